#!/usr/bin/env python3
"""Writes the demo rows db/demo/020_*.sql .. 060_*.sql (run from anywhere; overwrites them).

One invented municipality, Vale Verde/SC, with its cities, postal codes, activity codes, service
list, taxpayers, support entities, service takers, forms, invoices, payment documents,
declarations and receipts, coherent with one another. CNPJ and CPF numbers get their check
digits here. Dates are written relative to the day the rows are loaded: months are counted back
from the current month (0 the current month, 1 and 2 the other open months, 3 and 4 closed ones,
as db/demo/010_adm.sql opens and closes them).
"""
import os
import random
import unicodedata
from decimal import Decimal

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "db", "demo")
PRF = "12.345.678/0001-95"
CITY = 4205  # the municipality's own city (admtrn01.prf_cidcod)
GUIA_FEE = Decimal("2.50")  # admtrn01.prf_txe

rnd = random.Random(20140820)


# ---- CNPJ / CPF ------------------------------------------------------------------------------
def _dv(digits, weights):
    s = sum(int(d) * w for d, w in zip(digits, weights))
    r = s % 11
    return "0" if r < 2 else str(11 - r)


def cnpj(base8, branch="0001"):
    n = base8 + branch
    n += _dv(n, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    n += _dv(n, [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    return f"{n[0:2]}.{n[2:5]}.{n[5:8]}/{n[8:12]}-{n[12:14]}"


def cpf(base9):
    n = base9
    n += _dv(n, list(range(10, 1, -1)))
    n += _dv(n, list(range(11, 1, -1)))
    return f"{n[0:3]}.{n[3:6]}.{n[6:9]}-{n[9:11]}"


_used = set()


def new_cnpj():
    while True:
        b = str(rnd.randint(10000000, 99999999))
        if b not in _used:
            _used.add(b)
            return cnpj(b)


def new_cpf():
    while True:
        b = str(rnd.randint(100000000, 999999999))
        if b not in _used and len(set(b)) > 1:
            _used.add(b)
            return cpf(b)


# ---- SQL text ----------------------------------------------------------------------------------
class Raw(str):
    """An SQL expression written as it stands."""


def lit(v):
    if isinstance(v, Raw):
        return str(v)
    if v is None:
        return "NULL"
    if isinstance(v, (int, Decimal)):
        return str(v)
    return "'" + str(v).replace("'", "''") + "'"


def ascii_only(text):
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode()


def month(back):
    return Raw(f"pg_temp.demo_ano({back})"), Raw(f"pg_temp.demo_mes({back})")


def date(back, day):
    return Raw(f"pg_temp.demo_date({back}, {day})")


def day(back, d):
    return Raw(f"pg_temp.demo_day({back}, {d})")


def ahead(days):
    return Raw(f"current_date + {days}")


EMPTY_DATE = "0001-01-01"

HELPERS = """-- Months counted back from the current one, and a day of such a month (in the current month
-- never after today).
CREATE OR REPLACE FUNCTION pg_temp.demo_month(back integer) RETURNS date LANGUAGE sql AS
$$ SELECT (date_trunc('month', current_date) - make_interval(months => back))::date $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_ano(back integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(year FROM pg_temp.demo_month(back))::smallint $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_mes(back integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(month FROM pg_temp.demo_month(back))::smallint $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_date(back integer, day integer) RETURNS date LANGUAGE sql AS
$$ SELECT pg_temp.demo_month(back) + least(day, CASE WHEN back = 0 THEN extract(day FROM current_date)::integer
                                                       ELSE 28 END) - 1 $$;
CREATE OR REPLACE FUNCTION pg_temp.demo_day(back integer, day integer) RETURNS smallint LANGUAGE sql AS
$$ SELECT extract(day FROM pg_temp.demo_date(back, day))::smallint $$;
"""

BARCODE = """-- The 44-digit collection bar code of a payment document: 8, 1, 7, the general check digit
-- (modulo 10), the amount in centavos, the municipality's agreement code, the due date, the
-- document number and the municipality's bar-code identifier.
CREATE OR REPLACE FUNCTION pg_temp.demo_barcode(amount numeric, due date, doc text) RETURNS text LANGUAGE sql AS $$
    WITH body AS (
        SELECT lpad(round(amount * 100)::bigint::text, 11, '0') || rpad(rtrim(prf_convenio), 4, '0')
               || to_char(due, 'YYYYMMDD') || doc || lpad(prf_idbarra::text, 7, '0') AS b
        FROM admtrn01 WHERE prf_cod = '12.345.678/0001-95'),
    total AS (
        SELECT b, sum(CASE WHEN p % 2 = 1 THEN (2 * d) / 10 + (2 * d) % 10 ELSE d END) AS s
        FROM body, LATERAL (SELECT p, substr('817' || b, p, 1)::integer AS d
                            FROM generate_series(1, 43) AS p) AS digits
        GROUP BY b)
    SELECT '817' || ((10 - s % 10) % 10)::text || b FROM total $$;
"""


def insert(table, cols, rows, comment=None):
    out = []
    if comment:
        out.append("-- " + comment)
    out.append(f"INSERT INTO {table} ({', '.join(cols)}) VALUES")
    lines = []
    for r in rows:
        assert len(r) == len(cols), (table, r)
        lines.append("    (" + ", ".join(lit(v) for v in r) + ")")
    out.append(",\n".join(lines) + ";")
    return "\n".join(out) + "\n"


def write(name, header, parts):
    path = os.path.join(DEMO, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(header.rstrip() + "\n")
        for p in parts:
            f.write("\n" + p)
    print("wrote", os.path.relpath(path, ROOT))


def money(v):
    return Decimal(v).quantize(Decimal("0.01"))


def tax(value, rate):
    t = (Decimal(value) * Decimal(rate) / 100)
    assert t == t.quantize(Decimal("0.01")), (value, rate)  # the demo keeps taxes exact to the cent
    return t.quantize(Decimal("0.01"))


# ---- reference data ------------------------------------------------------------------------------
CITIES = [  # code, name, state, area code
    (4205, "VALE VERDE", "SC", 49),
    (4206, "MORRO ALTO DO SUL", "SC", 49),
    (4207, "LAGOA BONITA", "SC", 49),
    (4208, "SÃO JOSÉ DAS PEDRAS", "SC", 49),
    (4209, "NOVA ESPERANÇA DO OESTE", "SC", 49),
    (4210, "PINHEIRAL DA SERRA", "SC", 49),
    (4211, "CAMPO LINDO", "SC", 49),
    (4201, "FLORIANÓPOLIS", "SC", 48),
    (4202, "JOINVILLE", "SC", 47),
    (4203, "CHAPECÓ", "SC", 49),
    (4204, "BLUMENAU", "SC", 47),
    (4101, "CURITIBA", "PR", 41),
    (4102, "CASCAVEL", "PR", 45),
    (4301, "PORTO ALEGRE", "RS", 51),
    (4302, "PASSO FUNDO", "RS", 54),
    (3501, "SÃO PAULO", "SP", 11),
    (3502, "CAMPINAS", "SP", 19),
    (3301, "RIO DE JANEIRO", "RJ", 21),
    (3101, "BELO HORIZONTE", "MG", 31),
    (5301, "BRASÍLIA", "DF", 61),
]
CITY_BY_CODE = {c[0]: c for c in CITIES}

# Postal codes: code, city, district, street.
VV_STREETS = [
    (89990000, "CENTRO", ""),
    (89990010, "CENTRO", "AVENIDA CENTRAL"),
    (89990020, "CENTRO", "RUA XV DE NOVEMBRO"),
    (89990030, "CENTRO", "RUA SETE DE SETEMBRO"),
    (89990040, "CENTRO", "RUA DO COMÉRCIO"),
    (89990050, "CENTRO", "RUA DA MATRIZ"),
    (89990060, "CENTRO", "TRAVESSA DA ESCOLA"),
    (89990070, "CENTRO", "RUA SANTA CATARINA"),
    (89990080, "CENTRO", "RUA PARANÁ"),
    (89990110, "JARDIM AMÉRICA", "RUA DAS ACÁCIAS"),
    (89990120, "JARDIM AMÉRICA", "RUA DAS HORTÊNSIAS"),
    (89990130, "JARDIM AMÉRICA", "RUA DOS IPÊS"),
    (89990140, "JARDIM AMÉRICA", "RUA DAS ORQUÍDEAS"),
    (89990210, "VILA NOVA", "RUA DOS PINHEIROS"),
    (89990220, "VILA NOVA", "RUA DAS ARAUCÁRIAS"),
    (89990230, "VILA NOVA", "RUA DA PAZ"),
    (89990240, "VILA NOVA", "RUA BOA VISTA"),
    (89990310, "BELA VISTA", "RUA DO SOL"),
    (89990320, "BELA VISTA", "RUA DAS FLORES"),
    (89990330, "BELA VISTA", "RUA DOS ESTUDANTES"),
    (89990340, "BELA VISTA", "AVENIDA DOS IMIGRANTES"),
    (89990410, "SÃO CRISTÓVÃO", "RUA DA FEIRA"),
    (89990420, "SÃO CRISTÓVÃO", "RUA DO CONTORNO"),
    (89990430, "SÃO CRISTÓVÃO", "RUA DOS GIRASSÓIS"),
    (89990510, "INDUSTRIAL", "AVENIDA DAS INDÚSTRIAS"),
    (89990520, "INDUSTRIAL", "RUA DOS TORNEIROS"),
    (89990530, "INDUSTRIAL", "RUA DA MADEIRA"),
    (89990610, "SANTA RITA", "RUA SANTA RITA"),
    (89990620, "SANTA RITA", "RUA DAS PALMEIRAS"),
    (89990630, "SANTA RITA", "RUA DO ARVOREDO"),
    (89990710, "PLANALTO", "RUA DO MIRANTE"),
    (89990720, "PLANALTO", "RUA DOS TROPEIROS"),
    (89990730, "PLANALTO", "RUA DO PARQUE"),
    (89990810, "LINHA BONITA", "ESTRADA GERAL LINHA BONITA"),
    (89990820, "LINHA BONITA", "ESTRADA DO AÇUDE"),
    (89990830, "RIO DAS TRUTAS", "ESTRADA GERAL RIO DAS TRUTAS"),
]
OTHER_CEPS = [
    (89985000, 4206, "CENTRO", ""),
    (89985010, 4206, "CENTRO", "RUA DA IGREJA"),
    (89987000, 4207, "CENTRO", ""),
    (89988000, 4208, "CENTRO", ""),
    (89989000, 4209, "CENTRO", ""),
    (89983000, 4210, "CENTRO", ""),
    (89984000, 4211, "CENTRO", ""),
    (88010400, 4201, "CENTRO", "RUA DAS GAIVOTAS"),
    (89201100, 4202, "CENTRO", "RUA DOS PRÍNCIPES"),
    (89801200, 4203, "CENTRO", "AVENIDA DAS NAÇÕES"),
    (89010300, 4204, "CENTRO", "RUA DAS MALHARIAS"),
    (80020100, 4101, "CENTRO", "RUA DAS ARAUCÁRIAS"),
    (85801300, 4102, "CENTRO", "AVENIDA DO OESTE"),
    (90010200, 4301, "CENTRO HISTÓRICO", "RUA DOS ANDRÉS"),
    (99010100, 4302, "CENTRO", "AVENIDA DOS TRIGAIS"),
    (1310100, 3501, "BELA VISTA", "AVENIDA DAS AMOREIRAS"),
    (13010100, 3502, "CENTRO", "RUA DAS TULIPAS"),
    (20040000, 3301, "CENTRO", "RUA DO PORTO"),
    (30130100, 3101, "CENTRO", "AVENIDA DOS MINERADORES"),
    (70040900, 5301, "ASA NORTE", "SETOR COMERCIAL NORTE QUADRA 2"),
]
CEPS = [(c, CITY, b, s) for c, b, s in VV_STREETS] + OTHER_CEPS
CEP_BY_CODE = {c[0]: c for c in CEPS}


def cep_text(c):
    s = f"{c:08d}"
    return s[:5] + "-" + s[5:]


# Activity codes: code, name, simplified regime.
CNAE = [
    (6201501, "Desenvolvimento de programas de computador sob encomenda", "SIM"),
    (6202300, "Desenvolvimento e licenciamento de programas de computador customizáveis", "SIM"),
    (6204000, "Consultoria em tecnologia da informação", "SIM"),
    (6311900, "Tratamento de dados, provedores de serviços de aplicação e serviços de hospedagem na internet", "SIM"),
    (9511800, "Reparação e manutenção de computadores e de equipamentos periféricos", "SIM"),
    (6920601, "Atividades de contabilidade", "SIM"),
    (6911701, "Serviços advocatícios", "SIM"),
    (7020400, "Atividades de consultoria em gestão empresarial, exceto consultoria técnica específica", "SIM"),
    (7111100, "Serviços de arquitetura", "SIM"),
    (7112000, "Serviços de engenharia", "SIM"),
    (7311400, "Agências de publicidade", "SIM"),
    (7420001, "Atividades de produção de fotografias, exceto aérea e submarina", "SIM"),
    (8610101, "Atividades de atendimento hospitalar, exceto pronto-socorro e unidades para atendimento a urgências", "NAO"),
    (8630503, "Atividade médica ambulatorial restrita a consultas", "SIM"),
    (8630504, "Atividade odontológica", "SIM"),
    (8650004, "Atividades de fisioterapia", "SIM"),
    (8511200, "Educação infantil - creche", "SIM"),
    (8513900, "Ensino fundamental", "SIM"),
    (8599604, "Treinamento em desenvolvimento profissional e gerencial", "SIM"),
    (4120400, "Construção de edifícios", "SIM"),
    (4321500, "Instalação e manutenção elétrica", "SIM"),
    (4322301, "Instalações hidráulicas, sanitárias e de gás", "SIM"),
    (4330404, "Serviços de pintura de edifícios em geral", "SIM"),
    (4520001, "Serviços de manutenção e reparação mecânica de veículos automotores", "SIM"),
    (4520005, "Serviços de lavagem, lubrificação e polimento de veículos automotores", "SIM"),
    (9602501, "Cabeleireiros, manicure e pedicure", "SIM"),
    (9602502, "Atividades de estética e outros serviços de cuidados com a beleza", "SIM"),
    (9313100, "Atividades de condicionamento físico", "SIM"),
    (5510801, "Hotéis", "SIM"),
    (5611201, "Restaurantes e similares", "SIM"),
    (4711302, "Comércio varejista de mercadorias em geral, com predominância de produtos alimentícios - supermercados", "SIM"),
    (3101200, "Fabricação de móveis com predominância de madeira", "SIM"),
    (8121400, "Limpeza em prédios e em domicílios", "SIM"),
    (8011101, "Atividades de vigilância e segurança privada", "NAO"),
    (6422100, "Bancos múltiplos, com carteira comercial", "NAO"),
    (6424703, "Cooperativas de crédito mútuo", "NAO"),
    (4930202, "Transporte rodoviário de carga, exceto produtos perigosos e mudanças, intermunicipal, interestadual e internacional", "SIM"),
    (6821801, "Corretagem na compra e venda e avaliação de imóveis", "SIM"),
    (7500100, "Atividades veterinárias", "SIM"),
    (8219999, "Preparação de documentos e serviços especializados de apoio administrativo não especificados anteriormente", "SIM"),
]

# The service list with ISS rates: code, name, short note, rate, origin flag (NAO: the place
# where the service is rendered must be given).
PROVIDER = "NO ESTABELECIMENTO DO PRESTADOR"
LOCAL = "NO LOCAL DA PRESTAÇÃO DO SERVIÇO"
SERVICES = [
    ("01.01", "Análise e desenvolvimento de sistemas.", "INFORMÁTICA", "2.0", "SIM"),
    ("01.02", "Programação.", "INFORMÁTICA", "2.0", "SIM"),
    ("01.03", "Processamento, armazenamento ou hospedagem de dados, textos, imagens, vídeos, páginas eletrônicas, aplicativos e sistemas de informação, entre outros formatos, e congêneres.", "INFORMÁTICA", "2.0", "SIM"),
    ("01.07", "Suporte técnico em informática, inclusive instalação, configuração e manutenção de programas de computação e bancos de dados.", "INFORMÁTICA", "3.0", "SIM"),
    ("04.01", "Medicina e biomedicina.", "SAÚDE", "2.0", "SIM"),
    ("04.03", "Hospitais, clínicas, laboratórios, sanatórios, manicômios, casas de saúde, prontos-socorros, ambulatórios e congêneres.", "SAÚDE", "2.0", "SIM"),
    ("04.08", "Terapia ocupacional, fisioterapia e fonoaudiologia.", "SAÚDE", "2.0", "SIM"),
    ("04.12", "Odontologia.", "SAÚDE", "2.0", "SIM"),
    ("05.01", "Medicina veterinária e zootecnia.", "VETERINÁRIA", "2.0", "SIM"),
    ("06.01", "Barbearia, cabeleireiros, manicuros, pedicuros e congêneres.", "BELEZA", "3.0", "SIM"),
    ("06.02", "Esteticistas, tratamento de pele, depilação e congêneres.", "BELEZA", "3.0", "SIM"),
    ("06.04", "Ginástica, dança, esportes, natação, artes marciais e demais atividades físicas.", "ESPORTES", "3.0", "SIM"),
    ("07.01", "Engenharia, agronomia, agrimensura, arquitetura, geologia, urbanismo, paisagismo e congêneres.", "ENGENHARIA", "3.0", "SIM"),
    ("07.02", "Execução, por administração, empreitada ou subempreitada, de obras de construção civil, hidráulica ou elétrica e de outras obras semelhantes.", "CONSTRUÇÃO CIVIL", "3.0", "NAO"),
    ("07.05", "Reparação, conservação e reforma de edifícios, estradas, pontes, portos e congêneres.", "CONSTRUÇÃO CIVIL", "3.0", "NAO"),
    ("07.10", "Limpeza, manutenção e conservação de vias e logradouros públicos, imóveis, chaminés, piscinas, parques, jardins e congêneres.", "LIMPEZA", "3.0", "NAO"),
    ("08.01", "Ensino regular pré-escolar, fundamental, médio e superior.", "EDUCAÇÃO", "2.0", "SIM"),
    ("08.02", "Instrução, treinamento, orientação pedagógica e educacional, avaliação de conhecimentos de qualquer natureza.", "EDUCAÇÃO", "2.0", "SIM"),
    ("09.01", "Hospedagem de qualquer natureza em hotéis, apart-service condominiais, flat, apart-hotéis, hotéis residência, residence-service, suite service, hotelaria marítima, motéis, pensões e congêneres.", "HOSPEDAGEM", "2.5", "SIM"),
    ("10.05", "Agenciamento, corretagem ou intermediação de bens móveis ou imóveis, não abrangidos em outros itens ou subitens.", "INTERMEDIAÇÃO", "5.0", "SIM"),
    ("11.02", "Vigilância, segurança ou monitoramento de bens, pessoas e semoventes.", "VIGILÂNCIA", "5.0", "NAO"),
    ("13.03", "Fotografia e cinematografia, inclusive revelação, ampliação, cópia, reprodução, trucagem e congêneres.", "FOTOGRAFIA", "3.5", "SIM"),
    ("14.01", "Lubrificação, limpeza, lustração, revisão, carga e recarga, conserto, restauração, blindagem, manutenção e conservação de máquinas, veículos, aparelhos, equipamentos, motores, elevadores ou de qualquer objeto.", "MANUTENÇÃO", "3.0", "SIM"),
    ("15.01", "Administração de fundos quaisquer, de consórcio, de cartão de crédito ou débito e congêneres, de carteira de clientes, de cheques pré-datados e congêneres.", "INSTITUIÇÕES FINANCEIRAS", "5.0", "SIM"),
    ("15.09", "Arrendamento mercantil (leasing) de quaisquer bens, inclusive cessão de direitos e obrigações, substituição de garantia, alteração, cancelamento e registro de contrato.", "INSTITUIÇÕES FINANCEIRAS", "5.0", "SIM"),
    ("15.14", "Fornecimento, emissão, reemissão, renovação e manutenção de cartão magnético, cartão de crédito, cartão de débito, cartão salário e congêneres.", "INSTITUIÇÕES FINANCEIRAS", "5.0", "SIM"),
    ("16.02", "Outros serviços de transporte de natureza municipal.", "TRANSPORTE", "2.0", "SIM"),
    ("17.01", "Assessoria ou consultoria de qualquer natureza, não contida em outros itens desta lista; análise, exame, pesquisa, coleta, compilação e fornecimento de dados e informações de qualquer natureza, inclusive cadastro e similares.", "CONSULTORIA", "5.0", "SIM"),
    ("17.02", "Datilografia, digitação, estenografia, expediente, secretaria em geral, resposta audível, redação, edição, interpretação, revisão, tradução, apoio e infra-estrutura administrativa e congêneres.", "APOIO ADMINISTRATIVO", "5.0", "SIM"),
    ("17.06", "Propaganda e publicidade, inclusive promoção de vendas, planejamento de campanhas ou sistemas de publicidade, elaboração de desenhos, textos e demais materiais publicitários.", "PUBLICIDADE", "5.0", "SIM"),
    ("17.14", "Advocacia.", "ADVOCACIA", "5.0", "SIM"),
    ("17.19", "Contabilidade, inclusive serviços técnicos e auxiliares.", "CONTABILIDADE", "5.0", "SIM"),
]
SERVICE = {s[0]: s for s in SERVICES}

UNITS = [("UFM", "UNIDADE FISCAL MUNICIPAL"), ("URM", "UNID. DE REFERÊNCIA MUNICIPAL"),
         ("UPF", "UNIDADE PADRÃO FISCAL"), ("VRM", "VALOR DE REFERÊNCIA MUNICIPAL")]
DOC_TYPES = [(1, "NF. Serviços"), (2, "NF. Conjugada"), (3, "Talonário"), (4, "Não Definido***")]


# ---- taxpayers ---------------------------------------------------------------------------------
class P:
    """A taxpayer (and its mirror among the service takers; optionally a support entity)."""

    def __init__(self, key, name, trade, code, grpfis, tpd, cnae, cep, num, items, **kw):
        self.key, self.name, self.trade, self.code = key, name, trade, code
        self.grpfis, self.tpd, self.cnae, self.cep, self.num, self.items = grpfis, tpd, cnae, cep, num, items
        self.natjur = kw.get("natjur", 0)
        self.substr = kw.get("substr", "NAO")
        self.ativo = kw.get("ativo", "SIM")
        self.ss = kw.get("ss", "NAO")
        self.regime = kw.get("regime", 0)
        self.benef = kw.get("benef", 0)
        self.entity = kw.get("entity", True)
        self.compl = kw.get("compl", "")
        self.mail = kw.get("mail", "")
        self.ie = kw.get("ie", "")
        self.inss = kw.get("inss", "")
        self.obs = kw.get("obs", "")
        self.atv = kw.get("atv", "")
        self.estimate = kw.get("estimate")  # (months back of the estimate date, unit, quantity, percent)
        self.billing = kw.get("billing")  # (street, number, district, city, state, postal code)
        self.fone = kw.get("fone", 0)
        self.cel = kw.get("cel", 0)
        self.fax = kw.get("fax", 0)
        self.dti = kw.get("dti", "2005-03-01")
        self.inscr = kw.get("inscr", "")


def fone():
    return int("3" + str(rnd.randint(5000000, 6999999)))


def cel():
    return int("9" + str(rnd.randint(1000000, 9999999)))


TAXPAYERS = [
    P("T1", "VALE VERDE TECNOLOGIA LTDA", "VV TECNOLOGIA", new_cnpj(), 0, 1, 6201501, 89990020, "410",
      ["01.01", "01.02", "01.07"], mail="contato@vvtecnologia.com.br", ie="ISENTO",
      atv="SISTEMAS DE GESTÃO", compl="SALA 2", dti="2009-05-04"),
    P("T2", "CONTÁBIL SERRANA LTDA", "ESCRITÓRIO SERRANO", new_cnpj(), 0, 1, 6920601, 89990030, "88",
      ["17.19", "17.02"], ss="SIM", mail="serrana@contabilserrana.com.br", atv="CONTABILIDADE",
      dti="1998-02-10"),
    P("T3", "ENGENHARIA ALICERCE LTDA", "ALICERCE ENGENHARIA", new_cnpj(), 0, 1, 7112000, 89990340, "1250",
      ["07.01", "07.02", "07.05"], mail="obras@alicerce.eng.br", ie="ISENTO", atv="PROJETOS E OBRAS",
      billing=("RUA DAS GAIVOTAS", "77", "CENTRO", "FLORIANÓPOLIS", "SC", 88010400), dti="2011-08-01"),
    P("T4", "CLÍNICA ODONTOLÓGICA SORRISO LTDA", "CLÍNICA SORRISO", new_cnpj(), 0, 1, 8630504, 89990050, "35",
      ["04.12"], atv="ODONTOLOGIA", compl="1º ANDAR", dti="2003-11-17"),
    P("T5", "BANCO COOPERATIVO DO VALE S.A.", "BANCOOP VALE", new_cnpj(), 1, 4, 6422100, 89990010, "500",
      ["15.01", "15.09", "15.14"], substr="SIM", atv="BANCO MÚLTIPLO", inss="10.123.45678/01",
      ie="ISENTO", dti="1987-06-01"),
    P("T6", "COOPERATIVA DE CRÉDITO VALE VERDE", "SICOOP VALE VERDE", new_cnpj(), 1, 4, 6424703, 89990070, "211",
      ["15.01", "15.14"], atv="COOPERATIVA DE CRÉDITO", dti="1994-09-12"),
    P("T7", "HOSPITAL SÃO LUCAS DO VALE", "HOSPITAL SÃO LUCAS", new_cnpj(), 0, 1, 8610101, 89990230, "900",
      ["04.03", "04.01"], substr="SIM", natjur=0, atv="HOSPITAL GERAL", benef=0,
      obs="ENTIDADE FILANTRÓPICA", dti="1975-03-19"),
    P("T8", "INDÚSTRIA DE MÓVEIS PINHO BRAVO LTDA", "MÓVEIS PINHO BRAVO", new_cnpj(), 4, 4, 3101200, 89990510,
      "3400", [], substr="SIM", natjur=1, ie="254.871.032", atv="FABRICAÇÃO DE MÓVEIS", dti="1992-01-06"),
    P("T9", "SUPERMERCADO BOA COMPRA LTDA", "BOA COMPRA", new_cnpj(), 4, 4, 4711302, 89990040, "150",
      [], natjur=1, ie="255.190.447", atv="SUPERMERCADO", dti="2001-04-23"),
    P("T10", "AUTO MECÂNICA TRÊS IRMÃOS LTDA ME", "MECÂNICA TRÊS IRMÃOS", new_cnpj(), 0, 3, 4520001, 89990420,
      "62", ["14.01"], ss="SIM", atv="MECÂNICA DE VEÍCULOS", dti="2006-07-03"),
    P("T11", "SALÃO BELEZA PURA LTDA ME", "BELEZA PURA", new_cnpj(), 6, 4, 9602501, 89990120, "14",
      ["06.01", "06.02"], ss="SIM", atv="CABELEIREIRO", dti="2012-02-01"),
    P("T12", "ACADEMIA CORPO EM FORMA LTDA", "CORPO EM FORMA", new_cnpj(), 6, 4, 9313100, 89990320, "270",
      ["06.04"], ss="SIM", atv="ACADEMIA", dti="2010-10-15"),
    P("T13", "ESCOLA INFANTIL CRESCER LTDA", "ESCOLA CRESCER", new_cnpj(), 0, 2, 8511200, 89990130, "45",
      ["08.01", "08.02"], atv="EDUCAÇÃO INFANTIL", dti="2004-01-20"),
    P("T14", "HOTEL SERRA VERDE LTDA", "HOTEL SERRA VERDE", new_cnpj(), 0, 2, 5510801, 89990010, "1020",
      ["09.01"], atv="HOTELARIA", mail="reservas@hotelserraverde.com.br", dti="1999-12-01"),
    P("T15", "TRANSPORTADORA RIO CLARO LTDA", "RIO CLARO TRANSPORTES", new_cnpj(), 5, 1, 4930202, 89801200,
      "3150", ["16.02"], atv="TRANSPORTE DE CARGAS", dti="2002-05-06", entity=False),
    P("T16", "VIGILÂNCIA GUARDIÃ LTDA", "GUARDIÃ SEGURANÇA", new_cnpj(), 0, 1, 8011101, 89990610, "19",
      ["11.02"], atv="VIGILÂNCIA PATRIMONIAL", inss="12.345.67890/12", dti="2008-03-03"),
    P("T17", "LIMPADORA BRILHO TOTAL LTDA", "BRILHO TOTAL", new_cnpj(), 0, 1, 8121400, 89990620, "301",
      ["07.10"], ss="SIM", regime=1, estimate=(14, "UFM", "150.000", "2.0000"), atv="LIMPEZA E CONSERVAÇÃO",
      dti="2013-04-01"),
    P("T18", "AGÊNCIA CRIATIVA PROPAGANDA LTDA", "CRIATIVA", new_cnpj(), 0, 1, 7311400, 89990060, "12",
      ["17.06", "17.01"], ss="SIM", atv="PUBLICIDADE", compl="SALA 14", dti="2014-01-13"),
    P("T19", "IMOBILIÁRIA CASA NOVA LTDA", "CASA NOVA IMÓVEIS", new_cnpj(), 0, 1, 6821801, 89990080, "400",
      ["10.05"], ativo="NAO", atv="CORRETAGEM DE IMÓVEIS", obs="ENCERROU AS ATIVIDADES", dti="2000-08-08"),
    P("T20", "MARCOS ANTÔNIO DALL'AGNOL", "DALL'AGNOL ADVOCACIA", new_cpf(), 3, 1, 6911701, 89990030, "120",
      ["17.14"], atv="ADVOCACIA", compl="SALA 3", dti="2007-02-12"),
    P("T21", "FERNANDA CRISTINA BORGES", "", new_cpf(), 2, 4, 8650004, 89990140, "58",
      ["04.08"], atv="FISIOTERAPIA", dti="2015-06-01"),
    P("T22", "JOÃO PEDRO SCHNEIDER", "", new_cpf(), 2, 4, 7111100, 89990720, "9",
      ["07.01"], atv="ARQUITETURA", benef=1, obs="ISENTO POR LEI MUNICIPAL", dti="2016-03-07"),
    P("T23", "RESTAURANTE SABOR DA COLÔNIA LTDA", "SABOR DA COLÔNIA", new_cnpj(), 4, 4, 5611201, 89990240,
      "77", [], natjur=1, ss="SIM", atv="RESTAURANTE", dti="2005-09-01", entity=False),
    P("T24", "INFORMÁTICA PONTO NET LTDA ME", "PONTO NET", new_cnpj(), 0, 1, 9511800, 89990410, "505",
      ["14.01", "01.07"], ss="SIM", atv="ASSISTÊNCIA TÉCNICA",
      billing=("RUA DOS PINHEIROS", "10", "VILA NOVA", "VALE VERDE", "SC", 89990210), dti="2017-05-02"),
    P("T25", "FISIO VIDA CLÍNICA LTDA", "FISIO VIDA", new_cnpj(), 0, 1, 8650004, 89990310, "66",
      ["04.08", "04.01"], regime=3, atv="FISIOTERAPIA", dti="2018-02-19"),
]
TP = {p.key: p for p in TAXPAYERS}
for i, p in enumerate(TAXPAYERS):
    p.inscr = f"{1000 + 37 * i:05d}"
    p.fone = fone()
    p.cel = cel() if i % 3 == 0 else 0
    p.fax = fone() if i % 5 == 0 else 0

# Support entities that are not taxpayers (issuers printed on forms of another taxpayer).
OTHER_ENTITIES = [
    ("ESCRITÓRIO CONTÁBIL ALFA LTDA", "ALFA CONTABILIDADE", new_cnpj(), "SIM", "LAGOA BONITA", "89987-000",
     "RUA DA IGREJA", "15", "CENTRO", ["17.19"]),
    ("GRÁFICA E EDITORA VALE DO SOL LTDA", "GRÁFICA VALE DO SOL", new_cnpj(), "NAO", "VALE VERDE", "89990-530",
     "RUA DA MADEIRA", "800", "INDUSTRIAL", ["17.06"]),
]

# Service takers that are not taxpayers: name, code, postal code, number, substitute.
PERSONS = ["MARIA DE LOURDES CAMARGO", "CARLOS EDUARDO RIBEIRO", "ANA PAULA MOREIRA", "ROBERTO CARLOS TONIAL",
           "LUCIANA APARECIDA VIEIRA", "PAULO HENRIQUE ZANELLA", "SANDRA REGINA PERIN", "JOSÉ LUIZ BATTISTI",
           "TEREZINHA DE FÁTIMA COSTA", "EDUARDO MARCON", "CLÁUDIA BEATRIZ FERRARI", "ADEMIR JOSÉ PEGORARO"]
FIRMS = [("COOPERATIVA AGROINDUSTRIAL VALE DO RIO", "SIM"), ("FRIGORÍFICO SERRA ALTA S.A.", "SIM"),
         ("MADEIREIRA TRÊS PINHEIROS LTDA", "NAO"), ("LATICÍNIOS COLONIAL LTDA", "NAO"),
         ("CONDOMÍNIO RESIDENCIAL DAS ACÁCIAS", "NAO"), ("ASSOCIAÇÃO COMERCIAL DE VALE VERDE", "NAO"),
         ("POSTO DE COMBUSTÍVEIS TREVO LTDA", "NAO"), ("AGROPECUÁRIA CAMPO LINDO LTDA", "NAO"),
         ("DISTRIBUIDORA DE BEBIDAS OESTE LTDA", "NAO"), ("CONSTRUTORA HORIZONTE SUL LTDA", "NAO")]
TAKERS = []
_vv = [c for c in CEPS if c[1] == CITY and c[3]]
for i, n in enumerate(PERSONS):
    c = _vv[(i * 7) % len(_vv)] if i < 9 else OTHER_CEPS[(i * 3) % len(OTHER_CEPS)]
    TAKERS.append((f"K{i + 1}", n, "", new_cpf(), c[0], str(10 + i * 13), "NAO"))
for i, (n, s) in enumerate(FIRMS):
    c = _vv[(i * 5 + 3) % len(_vv)] if i < 6 else OTHER_CEPS[7 + i]
    TAKERS.append((f"K{len(PERSONS) + i + 1}", n, n.split(" LTDA")[0].split(" S.A.")[0], new_cnpj(), c[0],
                   str(100 + i * 37), s))
TK = {t[0]: t for t in TAKERS}


def code_of(k):
    return TP[k].code if k in TP else TK[k][3]


def name_of(k):
    return TP[k].name if k in TP else TK[k][1]


# ---- 020: reference tables, postal codes and activity codes -----------------------------------
def file_020():
    parts = []
    parts.append(insert("cadtrn03", ["tdf_cod", "tdf_nom"], DOC_TYPES, "Fiscal document types."))
    parts.append(insert("cadtrn10", ["cid_cod", "cid_nom", "cid_uf"], [(c, n, uf) for c, n, uf, _ in CITIES],
                        "Cities: the municipality (4205), its neighbours and the places of some takers."))
    rows = []
    for code, cid, bai, street in CEPS:
        name, uf, ddd = CITY_BY_CODE[cid][1], CITY_BY_CODE[cid][2], CITY_BY_CODE[cid][3]
        rows.append((code, cid, bai, street, ddd, cep_text(code), name, uf))
    parts.append(insert("cadtrn01", ["cep_cod", "cid_cod", "cep_bai", "cep_end", "cep_ddd", "cep_cep", "cep_cid",
                                     "cep_uf"], rows, "Postal codes."))
    parts.append(insert("cadtrn06", ["prf_cod", "cnae_cod", "cnae_nom", "cnae_ss"],
                        [(PRF, c, n.upper(), s) for c, n, s in CNAE], "Activity codes (CNAE) of the municipality."))
    parts.append(insert("cadtrn09", ["prf_cod", "tuf_cod", "tuf_nom"], [(PRF, c, n) for c, n in UNITS],
                        "Fiscal unit types."))
    parts.append(insert("cadtrn12", ["prf_cod", "leg_cod", "leg_nom", "leg_locpag", "leg_obs", "leg_aliq", "leg_orig"],
                        [(PRF, c, n.upper(), PROVIDER if o == "SIM" else LOCAL, obs, Decimal(r), o)
                         for c, n, obs, r, o in SERVICES],
                        "The service list of the municipal law with its ISS rates."))
    write("020_reference.sql",
          "-- Demo rows: fiscal document types, cities, postal codes, activity codes, fiscal unit types and\n"
          "-- the municipality's service list with its ISS rates.", parts)


# ---- 030: taxpayers, support entities, service takers -----------------------------------------
def file_030():
    cols = ["prf_cod", "usr_cnpj", "usr_substr", "usr_ativo", "usr_nomefan", "usr_mail", "usr_inscr", "usr_rsocial",
            "cnae_cod", "usr_grpfis", "usr_natjur", "cep_cod", "usr_bairro", "usr_end", "usr_numero", "usr_compl",
            "usr_foneddd", "usr_fone", "usr_faxddd", "usr_fax", "usr_celddd", "usr_cel", "usr_regime",
            "usr_beneficio", "usr_dtest", "tuf_cod", "usr_qtde", "usr_perc", "usr_obs", "usr_dti", "usr_tpd",
            "usr_atvprinc", "usr_inss", "usr_ie", "usr_endcob", "usr_numcob", "usr_baicob", "usr_cidcob",
            "usr_ufcob", "usr_cepcob", "usr_ss", "pru_alqu", "pru_liv1", "pru_liv1c", "pru_liv1cpf", "pru_liv1din",
            "pru_liv2", "pru_liv2c", "pru_liv2cpf", "pru_liv2din"]
    rows = []
    for p in TAXPAYERS:
        cep = CEP_BY_CODE[p.cep]
        ddd = CITY_BY_CODE[cep[1]][3]
        est = p.estimate
        bill = p.billing or ("", "", "", "", "", 0)
        rows.append((PRF, p.code, p.substr, p.ativo, p.trade, p.mail, p.inscr, p.name, p.cnae, p.grpfis, p.natjur,
                     p.cep, cep[2], cep[3], p.num, p.compl, ddd, p.fone, ddd if p.fax else 0, p.fax,
                     ddd if p.cel else 0, p.cel, p.regime, p.benef,
                     date(est[0], 1) if est else EMPTY_DATE, est[1] if est else "UFM",
                     Decimal(est[2]) if est else 0, Decimal(est[3]) if est else 0, p.obs, p.dti, p.tpd, p.atv,
                     p.inss, p.ie, bill[0], bill[1], bill[2], bill[3], bill[4], bill[5], p.ss,
                     " ", " ", " ", " ", " ", " ", " ", " ", " "))
    parts = [HELPERS, insert("cadtrn04", cols, rows, "Taxpayers.")]
    parts.append(insert("cadtrn041", ["prf_cod", "usr_cnpj", "leg_cod"],
                        [(PRF, p.code, i) for p in TAXPAYERS for i in p.items],
                        "Their items of the service list."))

    kzcols = ["prf_cod", "usrkz_cnpj", "usrkz_inscr", "usrkz_rsocial", "usrkz_nomefan", "cnae_cod", "usrkz_grpfis",
              "usrkz_natjur", "usrkz_substr", "usrkz_bairro", "usrkz_cid", "usrkz_uf", "usrkz_cep", "usrkz_end",
              "usrkz_numero", "usrkz_compl", "usrkz_fone", "usrkz_fax", "usrkz_cel", "usrkz_mail", "usrkz_regime",
              "usrkz_beneficio", "tuf_cod", "usrkz_obs", "usrkz_ativo", "usrkz_dti", "usrkz_tpd", "usrkz_atvprinc",
              "usrkz_inss", "usrkz_ie", "usrkz_ss"]
    kz = []
    kzlines = []
    for p in TAXPAYERS:
        if not p.entity:
            continue
        cep = CEP_BY_CODE[p.cep]
        city = CITY_BY_CODE[cep[1]]
        kz.append((PRF, p.code, p.inscr, p.name, p.trade, p.cnae, p.grpfis, p.natjur, p.substr, cep[2], city[1],
                   city[2], cep_text(p.cep), cep[3], p.num, p.compl, f"({city[3]}) {str(p.fone)[:4]}-{str(p.fone)[4:]}",
                   p.fax, p.cel, p.mail, p.regime, p.benef, "UFM", p.obs, p.ativo, p.dti, p.tpd, p.atv, p.inss,
                   p.ie, p.ss))
        kzlines += [(PRF, p.code, i) for i in p.items]
    for i, (name, trade, code, ss, city, cep, street, num, bai, items) in enumerate(OTHER_ENTITIES):
        kz.append((PRF, code, f"{9001 + i:05d}", name, trade, 6920601 if i == 0 else 7311400, 0, 0, "NAO", bai, city,
                   "SC", cep, street, num, "", "(49) 3555-01%02d" % (10 + i), 0, 0, "", 0, 0, "UFM", "", "SIM",
                   "2010-01-04", 1, trade, "", "", ss))
        kzlines += [(PRF, code, it) for it in items]
    parts.append(insert("cadtrn04kz", kzcols, kz,
                        "Support entities: the taxpayers that use the competence panel (it looks codes up here),\n"
                        "-- and two issuers that are not taxpayers."))
    parts.append(insert("cadtrn04kz1", ["prf_cod", "usrkz_cnpj", "leg_cod"], kzlines, "Their service-list items."))

    tcols = ["prf_cod", "out_cnpj", "out_ativo", "out_nomefan", "out_mail", "out_inscr", "out_rsocial", "out_substr",
             "cep_cod", "out_end", "out_numero", "out_compl", "out_bairro", "out_foneddd", "out_fone", "out_faxddd",
             "out_fax", "out_obs", "out_ss"]
    trows = []
    for p in TAXPAYERS:  # as the mirror writes them
        cep = CEP_BY_CODE[p.cep]
        ddd = CITY_BY_CODE[cep[1]][3]
        trows.append((PRF, p.code, p.ativo, p.trade, p.mail, p.inscr, p.name, p.substr, p.cep, cep[3], p.num, p.compl,
                      cep[2], ddd, p.fone, ddd if p.fax else 0, p.fax, p.obs, " "))
    for key, name, trade, code, c, num, substr in TAKERS:
        cep = CEP_BY_CODE[c]
        ddd = CITY_BY_CODE[cep[1]][3]
        mail = "" if trade == "" else ascii_only(trade.lower()).replace(" ", "")[:20] + "@email.com.br"
        trows.append((PRF, code, "SIM", trade, mail, "", name, substr, c, cep[3] or "ESTRADA GERAL", num, "", cep[2],
                      ddd, fone(), 0, 0, "", "NAO"))
    parts.append(insert("cadtrn05", tcols, trows,
                        "Service takers: every taxpayer (as the taxpayer register mirrors it) and others."))
    write("030_registers.sql",
          "-- Demo rows: taxpayers with their service-list items, support entities and service takers.",
          parts)


# ---- items of a document: a provider's first three service-list items ---------------------------
def first_items(k):
    """The provider's first three items in code order: (code, name cut to 60, rate, origin)."""
    codes = sorted(TP[k].items)[:3]
    return [(c, SERVICE[c][1].upper()[:60], Decimal(SERVICE[c][3]), SERVICE[c][4]) for c in codes]


def city_text(cid):
    if cid == 0:
        return "LOCAL***"
    c = CITY_BY_CODE[cid]
    return f"{c[1]} / {c[2]}"


class Doc:
    """Three item slots with values and places, and the totals the windows compute from them."""

    def __init__(self, provider, values, cities=(0, 0, 0), withheld="NAO", cancelled=False):
        items = first_items(provider)
        self.slots = []
        for i in range(3):
            if i < len(items):
                code, name, rate, orig = items[i]
                v = money(values[i]) if i < len(values) else money(0)
                cid = cities[i] if i < len(cities) else 0
                assert orig == "SIM" or v == 0 or cid != 0, (provider, code)
                self.slots.append((code, name, rate, v, cid, city_text(cid), orig))
            else:
                self.slots.append(("", "", Decimal("0.0"), money(0), 0, "", "SIM"))
        self.val = sum(s[3] for s in self.slots)
        self.iss = sum(tax(s[3], s[2]) for s in self.slots)
        if cancelled:
            self.val = self.iss = money(0)
        self.withheld = withheld
        self.issret = self.iss if withheld == "SIM" else money(0)


# ---- 040: forms, stand-alone invoices, payment documents ----------------------------------------
X1, X2, C2, C1, C0 = 3, 4, 2, 1, 0  # months back: two closed, three open (C2 the oldest open)

# Stand-alone invoices: key, taxpayer, month back, form number, invoice number, day, taker,
# printed, item values, item quantities, item places, bills, INSS, IRRF, CSLL.
INVOICES = [
    ("I1", "T3", X1, 100001, 1, 12, "K15", "SIM", ("4500", "12000"), (1, 1), (0, CITY, CITY),
     [("001/1", X1, 27, "8250.00"), ("001/2", C2, 27, "8250.00")], "1320.00", "247.50", "165.00"),
    ("I2", "T4", C2, 100002, 1, 8, "K1", "SIM", ("800",), (2,), (0,), [], "0", "0", "0"),
    ("I3", "T3", C1, 100003, 2, 20, "T7", "SIM", ("0", "0", "8000"), (0, 0, 1), (0, CITY, CITY), [], "0", "0", "0"),
    ("I4", "T3", C0, 100004, 3, 31, "K16", "NAO", ("2200",), (1,), (0, CITY, CITY), [], "0", "0", "0"),
]
# Talonário and invoice forms released to taxpayers: taxpayer, first and last control number,
# first invoice number, type, printed, handed over, deadline, declared (control number -> month
# back), support entity printed on the form.
RELEASED = [
    ("T1", 2001, 2020, 1, 1, "SIM", "SIM", ahead(150), {**{c: X1 for c in range(2001, 2006)},
                                                        **{c: C2 for c in range(2006, 2011)}}, "T1"),
    ("T1", 2021, 2030, 21, 1, "NAO", "NAO", ahead(240), {}, "T1"),
    ("T2", 3001, 3010, 1, 1, "SIM", "SIM", ahead(90), {c: C2 for c in range(3001, 3004)}, "T2"),
    ("T2", 3011, 3018, 11, 1, "NAO", "NAO", ahead(240), {}, "T2"),
    ("T10", 5001, 5010, 1, 3, "SIM", "SIM", date(X2, 15), {}, "T10"),
    ("T16", 6001, 6005, 1, 1, "SIM", "SIM", ahead(20), {}, "T16"),
]
CONJUGATED = [  # taxpayer, first and last control number, declared (number -> month back), cancelled
    ("T13", 4001, 4010, {4001: X1, 4002: X1, 4003: X1, 4004: C2, 4005: C2, 4006: C2}, {4006}),
    ("T14", 4101, 4108, {4101: C2, 4102: C2}, set()),
]


class Guia:
    """The municipality's payment-document counter (admtrn01.prf_guia)."""
    counter = 0

    @classmethod
    def next(cls):
        cls.counter += 1
        return f"8{cls.counter:07d}00"


def rec_row(doc, taxpayer, back, issued, due, fat, vlr, aliq, avulso):
    p = TP[taxpayer]
    ano, mes = month(back)
    amount = vlr + GUIA_FEE
    return (PRF, doc, p.code, ano, mes, Raw(f"pg_temp.demo_barcode({amount}, {due}, '{doc}')"), 0, issued, due, due,
            fat, vlr, aliq, 0, 0, 0, 0, 0, 0, 0, 0, GUIA_FEE, "", "NAO", avulso, "NAO", "NAO", "NAO", p.ss)


REC_COLS = ["prf_cod", "rec_doc", "usr_cnpj", "rec_ano", "rec_mes", "rec_ref", "rec_bco", "rec_dte", "rec_dtvo",
            "rec_dtv", "rec_fat", "rec_vlr", "rec_aliq", "rec_cmo", "rec_cm", "rec_multao", "rec_multa",
            "rec_juroso", "rec_juros", "rec_desco", "rec_desc", "rec_txe", "rec_obs", "rec_cbr", "rec_avulso",
            "rec_carne", "rec_canc", "rec_dva", "rec_ss"]


def taker_fields(k):
    """The taker's data as the invoice holds it: code, state registration, name, street, number,
    complement, district, city, state, postal code, telephone, municipal registration."""
    if k in TP:
        p = TP[k]
        cep = CEP_BY_CODE[p.cep]
        city = CITY_BY_CODE[cep[1]]
        return (p.code, p.ie, p.name, cep[3], p.num, p.compl, cep[2], city[1], city[2], p.cep, p.fone, p.inscr)
    _, name, _, code, c, num, _ = TK[k]
    cep = CEP_BY_CODE[c]
    city = CITY_BY_CODE[cep[1]]
    return (code, "", name, cep[3] or "ESTRADA GERAL", num, "", cep[2], city[1], city[2], c, 0, "")


def file_040():
    parts = [HELPERS, BARCODE]
    stock = []
    for n in range(100001, 100031):
        used = any(inv[3] == n for inv in INVOICES)
        stock.append((PRF, n, 1, "SIM" if used else "NAO", "SIM" if n == 100005 else "NAO"))
    parts.append(insert("frmtrn01", ["prf_cod", "cfc_num", "tdf_cod", "cfc_utiliz", "cfc_canc"], stock,
                        "The stock of stand-alone invoice forms: four used by the invoices below, one cancelled,\n"
                        "-- the rest free to reserve."))

    fcols = ["prf_cod", "usr_cnpj", "cfc_ctr", "tdf_cod", "cfc_nf", "cfc_dtl", "cfc_imp", "cfc_entregue", "cfc_ano",
             "cfc_mes", "usrkz_cnpj"]
    forms = []
    for key, t, back, ctr, nf, d, *_ in INVOICES:
        forms.append((PRF, TP[t].code, ctr, 1, nf, date(back, d), "SIM", "SIM", 0, 0, " "))
    for t, first, last, nf, tdf, imp, entregue, dtl, declared, entity in RELEASED:
        for ctr in range(first, last + 1):
            back = declared.get(ctr)
            ano, mes = month(back) if back is not None else (0, 0)
            forms.append((PRF, TP[t].code, ctr, tdf, nf + ctr - first, dtl, imp, entregue, ano, mes,
                          TP[entity].code))
    parts.append(insert("frmtrn02", fcols, forms,
                        "Forms released to taxpayers: those of the stand-alone invoices, printed forms (some\n"
                        "-- declared in a month) and forms waiting to be printed for two taxpayers."))

    conj = []
    for t, first, last, declared, cancelled in CONJUGATED:
        for ctr in range(first, last + 1):
            back = declared.get(ctr)
            ano, mes = month(back) if back is not None else (0, 0)
            conj.append((PRF, TP[t].code, ctr, "SIM" if ctr in cancelled else "NAO", 2, ctr - first + 1, ano, mes,
                         "SIM", ahead(200)))
    parts.append(insert("frmtrn04", ["prf_cod", "usr_cnpj", "cfc1_ctr", "cfc1_canc", "tdf_cod", "cfc1_nf", "cfc1_ano",
                                     "cfc1_mes", "cfc1_imp", "cfc1_dtl"], conj, "Conjugated-invoice forms."))

    icols = ["prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "nf_ctr", "nf_dat", "nf_imp", "nf_impret", "nf_issret",
             "nf_val", "nf_valtrib", "nf_iss", "nf_canc", "nf_val1", "nf_val2", "nf_val3", "nf_ativ1", "nf_ativ2",
             "nf_ativ3", "nf_desc1", "nf_desc2", "nf_desc3", "nf_aliq1", "nf_aliq2", "nf_aliq3", "nf_num", "tdf_cod",
             "nf_dia", "nf_cnpj", "nf_ie", "nf_rsocial", "nf_end", "nf_numero", "nf_compl", "nf_bai", "nf_cid",
             "nf_est", "nf_cep", "nf_fone", "nf_inscr", "nf_fat1n", "nf_fat1d", "nf_fat1v", "nf_fat2n", "nf_fat2d",
             "nf_fat2v", "nf_item1", "nf_item2", "nf_item3", "nf_qtd1", "nf_qtd2", "nf_qtd3", "nf_vun1", "nf_vun2",
             "nf_vun3", "nf_cid1", "nf_cid2", "nf_cid3", "nf_cidn1", "nf_cidn2", "nf_cidn3", "nf_locr1", "nf_locr2",
             "nf_locr3", "nf_benef", "nf_ded", "nf_inss", "nf_irrf", "nf_csll"]
    invoices, recs = [], []
    for key, t, back, ctr, nf, d, taker, printed, values, qtys, cities, bills, inss, irrf, csll in INVOICES:
        withheld = "SIM" if (taker in TP and TP[taker].substr == "SIM") or (taker in TK and TK[taker][6] == "SIM") \
            else "NAO"
        doc = Doc(t, values, cities, withheld)
        ano, mes = month(back)
        tk = taker_fields(taker)
        slots = doc.slots
        qty = [qtys[i] if i < len(qtys) else 0 for i in range(3)]
        vun = [money(slots[i][3] / qty[i]) if qty[i] else money(0) for i in range(3)]
        b = bills + [("", None, None, "0")] * (2 - len(bills))
        bill_dates = [date(x[1], x[2]) if x[1] is not None else EMPTY_DATE for x in b]
        invoices.append((PRF, TP[t].code, ano, mes, ctr, date(back, d), printed, withheld, doc.issret, doc.val,
                         doc.val, doc.iss, "NAO", slots[0][3], slots[1][3], slots[2][3],
                         slots[0][1], slots[1][1], slots[2][1], slots[0][1], slots[1][1], slots[2][1],
                         slots[0][2], slots[1][2], slots[2][2], nf, 1, day(back, d)) + tk +
                        (b[0][0], bill_dates[0], money(b[0][3]), b[1][0], bill_dates[1], money(b[1][3]),
                         slots[0][0], slots[1][0], slots[2][0], qty[0], qty[1], qty[2], vun[0], vun[1], vun[2],
                         slots[0][4], slots[1][4], slots[2][4],
                         slots[0][5] if slots[0][0] else "", slots[1][5] if slots[1][0] else "",
                         slots[2][5] if slots[2][0] else "",
                         slots[0][6], slots[1][6], slots[2][6], 0, 0, money(inss), money(irrf), money(csll)))
        if printed == "SIM" and withheld == "NAO":  # one payment document per item with tax
            for code, name, rate, v, *_ in slots:
                if code and tax(v, rate) > 0:
                    issued = date(back, d)
                    recs.append(rec_row(Guia.next(), t, back, issued, issued, v, tax(v, rate), rate, "SIM"))
    parts.append(insert("dectrn07", icols, invoices,
                        "Stand-alone invoices: two printed in closed and open months, one withheld by its taker,\n"
                        "-- and one of the current month still waiting to be printed."))

    # The monthly payment documents of a taxpayer's and of a tax substitute's closed month.
    t1 = month_tax_t1()
    recs.append(rec_row(Guia.next(), "T1", X1, date(C2, 5), date(C2, 10), t1[0], t1[1], Decimal("0.0"), "NAO"))
    t7 = withheld_t7()
    recs.append(rec_row(Guia.next(), "T7", X1, date(C2, 6), date(C2, 10), t7[0], t7[1], Decimal("0.0"), "NAO"))
    parts.append(insert("rectrn01", REC_COLS, recs,
                        "Payment documents of the printed invoices and of the monthly closings below."))
    ano, mes = month(X1)
    parts.append(insert("dectrn01", ["prf_cod", "usr_cnpj", "enc_ano", "enc_mes", "enc_vlr"],
                        [(PRF, TP["T1"].code, ano, mes, t1[1])], "Monthly closings."))
    parts.append(insert("dectrn01a", ["prf_cod", "out_cnpj", "enct_ano", "enct_mes", "enct_vlr"],
                        [(PRF, TP["T7"].code, ano, mes, t7[1])]))
    parts.append(f"-- The payment-document counter: the last number issued above.\n"
                 f"UPDATE admtrn01 SET prf_guia = {Guia.counter} WHERE prf_cod = '{PRF}';\n")
    write("040_forms_invoices.sql",
          "-- Demo rows: invoice forms (stock, released, conjugated), stand-alone invoices, payment\n"
          "-- documents with their bar codes, monthly closings and the payment-document counter.", parts)


# ---- declarations --------------------------------------------------------------------------------
# Services rendered on forms: taxpayer, control number, month back, day, taker, item values.
RENDERED = [
    ("T1", 2001, X1, 3, "K13", ("2400", "0", "600")),
    ("T1", 2002, X1, 7, "T7", ("5200", "1800", "0")),
    ("T1", 2003, X1, 11, "K2", ("350",)),
    ("T1", 2004, X1, 18, "T5", ("7800", "0", "1500")),
    ("T1", 2005, X1, 25, "K17", ("1200", "400")),
    ("T1", 2006, C2, 4, "K13", ("2400", "0", "600")),
    ("T1", 2007, C2, 9, "T8", ("9600",)),
    ("T1", 2008, C2, 15, "K4", ("180", "0", "90")),
    ("T1", 2009, C2, 21, "T7", ("5200", "1800", "0")),
    ("T1", 2010, C2, 26, "T24", ("0", "2000")),
    ("T2", 3001, C2, 5, "T9", ("0", "1450")),
    ("T2", 3002, C2, 5, "T14", ("0", "980")),
    ("T2", 3003, C2, 6, "K18", ("300", "650")),
]
CONJ_RENDERED = [  # taxpayer, control number, month back, day, taker, item values
    ("T13", 4001, X1, 5, "K3", ("980", "250")),
    ("T13", 4002, X1, 5, "K5", ("980",)),
    ("T13", 4003, X1, 6, "K7", ("1150", "250")),
    ("T13", 4004, C2, 5, "K3", ("980", "250")),
    ("T13", 4005, C2, 5, "K5", ("980",)),
    ("T13", 4006, C2, 6, "K7", ("1150",)),
    ("T14", 4101, C2, 10, "K19", ("3600",)),
    ("T14", 4102, C2, 17, "T15", ("1240",)),
]
# Item-based declarations: taxpayer, month back, number, day, items (description, unit value,
# quantity, rate).
ITEMIZED = [
    ("T5", X1, 1, 10, [("TARIFAS DE MANUTENÇÃO DE CONTAS", "12.50", 842, "5.0"),
                       ("TARIFAS DE CARTÃO DE CRÉDITO E DÉBITO", "8.90", 410, "5.0"),
                       ("ADMINISTRAÇÃO DE FUNDOS DE INVESTIMENTO", "15000.00", 1, "5.0")]),
    ("T5", C2, 1, 10, [("TARIFAS DE MANUTENÇÃO DE CONTAS", "12.50", 850, "5.0"),
                       ("TARIFAS DE CARTÃO DE CRÉDITO E DÉBITO", "8.90", 420, "5.0"),
                       ("ARRENDAMENTO MERCANTIL - OPERAÇÕES DO MÊS", "2300.00", 3, "5.0")]),
    ("T6", C2, 1, 10, [("TARIFAS DE MANUTENÇÃO DE CONTAS", "9.80", 600, "5.0"),
                       ("EMISSÃO E RENOVAÇÃO DE CARTÕES", "15.00", 40, "5.0")]),
    ("T11", C2, 1, 30, [("CORTE DE CABELO", "35.00", 120, "3.0"),
                        ("MANICURE E PEDICURE", "25.00", 80, "3.0"),
                        ("DEPILAÇÃO", "40.00", 15, "3.0")]),
    ("T12", X1, 1, 28, [("MENSALIDADES DE MUSCULAÇÃO", "90.00", 140, "3.0"),
                        ("AULAS DE DANÇA", "70.00", 30, "3.0")]),
]
# Services contracted: contractor, month back, provider, type, document number, day, issue day,
# item values, places.
CONTRACTED = [  # tax substitutes
    ("T7", C2, "T16", 1, "000231", 5, 2, ("9600",), (CITY,)),
    ("T7", C2, "T17", 1, "001045", 10, 8, ("4200",), (CITY,)),
    ("T7", X1, "T16", 1, "000198", 5, 3, ("9600",), (CITY,)),
    ("T7", X1, "T1", 1, "000015", 18, 18, ("3000", "0", "1200"), ()),
    ("T8", C2, "T24", 1, "000077", 12, 12, ("1200", "300"), ()),
    ("T5", C2, "T15", 1, "004512", 7, 6, ("5000",), ()),
]
CONTRACTED_OTHERS = [  # contractors that are not tax substitutes
    ("T9", C2, "T16", 1, "000240", 3, 1, ("3200",), (CITY,)),
    ("T9", C2, "T24", 1, "000081", 14, 14, ("600",), ()),
    ("T9", X1, "T16", 1, "000205", 3, 1, ("3200",), (CITY,)),
    ("T14", C2, "T17", 1, "001050", 20, 19, ("1800",), (CITY,)),
]


def withheld_of(taker):
    return "SIM" if taker in TP and TP[taker].substr == "SIM" else "NAO"


def month_tax_t1():
    """T1's closed month: the value of its declared invoices and the tax it has to pay itself."""
    val = iss = money(0)
    for t, ctr, back, d, taker, values in RENDERED:
        if t == "T1" and back == X1:
            doc = Doc(t, values, withheld=withheld_of(taker))
            val += doc.val
            iss += doc.iss - doc.issret
    return val, iss


def withheld_t7():
    """The tax the substitute T7 withheld in its closed month."""
    val = iss = money(0)
    for c, back, prov, tdf, num, d, issue, values, cities in CONTRACTED:
        if c == "T7" and back == X1:
            doc = Doc(prov, values, cities, "SIM")
            val += doc.val
            iss += doc.issret
    return val, iss


def slot_values(doc):
    s = doc.slots
    return ([x[0] for x in s], [x[1] for x in s], [x[2] for x in s], [x[3] for x in s], [x[4] for x in s],
            [x[5] if x[0] else "" for x in s], [x[6] for x in s])


def file_050():
    parts = [HELPERS]
    cols = ["prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "cfc_ctr", "spu_dat", "spu_impret", "spu_issret", "spu_val",
            "spu_valtrib", "spu_iss", "spu_dte", "out_cnpj", "spu_dia", "spu_item1", "spu_item2", "spu_item3",
            "spu_ativ1", "spu_ativ2", "spu_ativ3", "spu_aliq1", "spu_aliq2", "spu_aliq3", "spu_val1", "spu_val2",
            "spu_val3", "spu_cid1", "spu_cid2", "spu_cid3", "spu_cidn1", "spu_cidn2", "spu_cidn3", "spu_locr1",
            "spu_locr2", "spu_locr3", "spu_benef", "spu_ded", "spu_obs"]
    rows = []
    for t, ctr, back, d, taker, values in RENDERED:
        doc = Doc(t, values, withheld=withheld_of(taker))
        it, at, al, va, ci, cn, lo = slot_values(doc)
        ano, mes = month(back)
        rows.append((PRF, TP[t].code, ano, mes, ctr, date(back, d), doc.withheld, doc.issret, doc.val, doc.val,
                     doc.iss, date(back, d), code_of(taker), day(back, d), *it, *at, *al, *va, *ci, *cn, *lo, 0, 0, ""))
    parts.append(insert("dectrn02", cols, rows,
                        "Services rendered on invoice forms, in a closed and in the oldest open month."))

    cols9 = ["prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "cfc1_ctr", "spu1_impret", "spu1_dat", "spu1_issret",
             "spu1_benef", "spu1_ded", "spu1_val", "spu1_valtrib", "spu1_iss", "spu1_dte", "out_cnpj", "spu1_dia",
             "spu1_item1", "spu1_item2", "spu1_item3", "spu1_aliq1", "spu1_aliq2", "spu1_aliq3", "spu1_ativ1",
             "spu1_ativ2", "spu1_ativ3", "spu1_val1", "spu1_val2", "spu1_val3", "spu1_cid1", "spu1_cid2",
             "spu1_cid3", "spu1_cidn1", "spu1_cidn2", "spu1_cidn3", "spu1_locr1", "spu1_locr2", "spu1_locr3",
             "spu1_obs"]
    cancelled = {c for _, _, _, _, cs in CONJUGATED for c in cs}
    rows = []
    for t, ctr, back, d, taker, values in CONJ_RENDERED:
        doc = Doc(t, values, withheld=withheld_of(taker), cancelled=ctr in cancelled)
        it, at, al, va, ci, cn, lo = slot_values(doc)
        ano, mes = month(back)
        rows.append((PRF, TP[t].code, ano, mes, ctr, doc.withheld, date(back, d), doc.issret, 0, 0, doc.val, doc.val,
                     doc.iss, date(back, d), code_of(taker), day(back, d), *it, *al, *at, *va, *ci, *cn, *lo, ""))
    parts.append(insert("dectrn09", cols9, rows,
                        "Services rendered on conjugated invoices (form 4006 is cancelled: its totals are 0)."))

    heads, items = [], []
    for t, back, num, d, lines in ITEMIZED:
        ano, mes = month(back)
        total = taxes = money(0)
        for i, (desc, unit, qty, rate) in enumerate(lines, 1):
            line_total = money(Decimal(unit) * qty)
            total += line_total
            taxes += tax(line_total, rate)
            items.append((PRF, TP[t].code, ano, mes, num, i, desc, money(unit), qty, Decimal(rate), 0))
        heads.append((PRF, TP[t].code, ano, mes, num, date(back, d), 0, total, total, taxes, day(back, d), 0, 0, ""))
    parts.append(insert("dectrn02a", ["prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num", "spf_dat", "spf_issret",
                                      "spf_val", "spf_valtrib", "spf_iss", "spf_dia", "spf_benef", "spf_ded",
                                      "spf_obs"], heads,
                        "Item-based declarations of financial institutions and of taxpayers that issue no\n"
                        "-- invoices ..."))
    parts.append(insert("dectrn02a1", ["prf_cod", "usr_cnpj", "cpt_ano", "cpt_mes", "spf_num", "spf_item",
                                       "spf_itemd", "spf_itemv", "spf_itemq", "spf_itema", "spf_cnae"], items,
                        "... and their items."))

    for table, prefix, data, withheld, comment in (
            ("dectrn03", "scu_", CONTRACTED, "SIM", "Services contracted by tax substitutes (tax withheld)."),
            ("dectrn14", "scu1_", CONTRACTED_OTHERS, "NAO", "Services contracted by contractors that are not tax substitutes.")):
        p = prefix
        if table == "dectrn03":
            cols = ["prf_cod", "out_cnpj", "cpt_ano", "cpt_mes", "usr_cnpj", "tdf_cod", p + "num", p + "impret",
                    p + "dat", p + "issret", p + "val", p + "valtrib", p + "iss", p + "dte", p + "dia", p + "dtpag"]
        else:
            cols = ["prf_cod", "out_cnpj", "cpt_ano", "cpt_mes", "usr_cnpj", "tdf_cod", p + "num", p + "dat",
                    p + "issret", p + "val", p + "valtrib", p + "iss", p + "dte", p + "dia", p + "impret"]
        cols += [f"{p}{c}{i}" for c in ("item", "ativ", "aliq", "val", "cid", "cidn", "locr") for i in (1, 2, 3)]
        cols.append(p + "benef")
        rows = []
        for c, back, prov, tdf, num, d, issue, values, cities in data:
            doc = Doc(prov, values, cities, withheld)
            it, at, al, va, ci, cn, lo = slot_values(doc)
            ano, mes = month(back)
            head = [PRF, TP[c].code, ano, mes, TP[prov].code, tdf, num]
            if table == "dectrn03":
                head += [withheld, date(back, d), doc.issret, doc.val, doc.val, doc.iss, date(back, issue), day(back, d),
                         EMPTY_DATE]
            else:
                head += [date(back, d), doc.issret, doc.val, doc.val, doc.iss, date(back, issue), day(back, d), withheld]
            rows.append(tuple(head + it + at + al + va + ci + cn + lo + [0]))
        parts.append(insert(table, cols, rows, comment))

    parts.append(insert("dectrn04", ["prf_cod", "usr_cnpj", "dnm_ano", "dnm_mes", "dnm_canc"],
                        [(PRF, TP["T12"].code, *month(C1), "NAO"), (PRF, TP["T22"].code, *month(X1), "NAO"),
                         (PRF, TP["T21"].code, *month(C2), "SIM")],
                        "No-movement declarations (the last one cancelled)."))
    write("050_declarations.sql",
          "-- Demo rows: declarations of services rendered (on invoice forms, on conjugated forms, item\n"
          "-- based) and contracted, in a closed month and in the oldest open month, and no-movement\n"
          "-- declarations.", parts)


# ---- 060: receipts -------------------------------------------------------------------------------
def file_060():
    parts = [HELPERS]
    parts.append(insert("dectrn08", ["prf_cod", "usr_cnpj", "den_num", "den_dat", "tdf_cod", "den_nf1", "den_nf2",
                                     "den_nom", "den_tpd", "den_doc"],
                        [(PRF, TP["T1"].code, 1, date(C2, 6), 1, 1, 5, "CLÁUDIO ROBERTO FAGUNDES", 1, "4.123.456"),
                         (PRF, TP["T2"].code, 2, date(C1, 7), 1, 1, 3, "ROSANE MARIA KLEIN", 12, new_cpf())],
                        "Receipts, numbered from the municipality's one counter: declarations of invoice issuers,"))
    parts.append(insert("dectrn10", ["prf_cod", "usr_cnpj", "den2_num", "den2_dat", "den2_ano", "den2_mes",
                                     "den2_nom", "den2_tpd", "den2_doc"],
                        [(PRF, TP["T5"].code, 3, date(C2, 9), *month(X1), "VALDECIR ANTÔNIO PRESTES", 4,
                          "01234567890")],
                        "of financial institutions,"))
    parts.append(insert("dectrn11", ["prf_cod", "usr_cnpj", "ced_num", "ced_dat", "ced_des"],
                        [(PRF, TP["T10"].code, 4, date(C1, 3),
                          "Livro de Registro de Prestação de Serviços nº 3, folhas 1 a 50.\n"
                          "Guias de recolhimento do ISSQN dos últimos doze meses."),
                         (PRF, TP["T3"].code, 8, date(C0, 2),
                          "Contrato de prestação de serviços de engenharia e a ART da obra \"Escola Municipal\".")],
                        "of documents handed in,"))
    parts.append(insert("dectrn12", ["prf_cod", "usr_cnpj", "den3_ano", "den3_mes", "den3_num", "den3_dat", "den3_nom",
                                     "den3_tpd", "den3_doc"],
                        [(PRF, TP["T7"].code, *month(X1), 5, date(C2, 8), "IVONE TEREZINHA ZAMBONI", 1, "2.345.678"),
                         (PRF, TP["T8"].code, *month(C2), 6, date(C1, 4), "GILMAR JOSÉ ROSSETTO", 3, "")],
                        "of service takers' declarations,"))
    parts.append(insert("dectrn13", ["prf_cod", "usr_cnpj", "den4_num", "den4_dat", "den4_nom", "den4_tpd",
                                     "den4_doc"],
                        [(PRF, TP["T10"].code, 7, date(C0, 1), "SÉRGIO LUIZ MARTINELLI", 2, "12345/00012-SC")],
                        "and of expired forms returned."))
    parts.append(f"-- The receipt counter: the last number issued above.\n"
                 f"UPDATE admtrn01 SET prf_cpent = 8 WHERE prf_cod = '{PRF}';\n")
    write("060_receipts.sql", "-- Demo rows: delivery receipts of the five kinds and the receipt counter.", parts)


if __name__ == "__main__":
    file_020()
    file_030()
    file_040()
    file_050()
    file_060()
