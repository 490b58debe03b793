// Holds PDECPRC17 and PDECPRC17A.
#include "declarations/item_preparation.h"

#include "declarations/panel_targets.h"
#include "runtime/db/kz_stmt.h"

#include <array>

namespace {

// Fills the item rows of a declaration in DECTRN02A1 from one of two sources, a fixed list of
// service names or the taxpayer's registered activities. Both constructors do their whole work
// when the object is created: they test the month, read the activities, probe each item key and
// then write what is needed. Control leaves either one through a commit, also when the month is
// closed. The SQL texts stand apart from the statements because the two procedures share some of
// them under different cursor names.
const char* const P01212 =
    "SELECT T2.leg_aliq, T1.leg_cod, T1.usr_cnpj, T1.prf_cod FROM (CADTRN041 T1 LEFT JOIN CADTRN12 T2 ON T2.prf_cod "
    "= T1.prf_cod AND T2.leg_cod = T1.leg_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY T1.prf_cod, "
    "T1.usr_cnpj, T1.leg_cod";
// Asks only whether the item exists, so it reads nothing but key columns; a fetch status of 101
// means it does not.
const char* const P01213 =
    "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item FROM DECTRN02A1 WHERE prf_cod = ? AND usr_cnpj = ? "
    "AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? AND spf_item = ?";
// Reads the row again with a lock, so that it cannot change between this read and the update that
// follows.
const char* const P01214 =
    "SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, spf_itema FROM DECTRN02A1 WHERE "
    "prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = ? AND spf_num = ? AND spf_item = ? FOR UPDATE OF "
    "DECTRN02A1";
// Leaves spf_itemv and spf_itemq out, which is what keeps entered amounts intact. The two new
// values take markers 1 and 2, so the key starts at 3.
const char* const P01215 =
    "UPDATE DECTRN02A1 SET spf_itemd=?, spf_itema=? WHERE prf_cod = ? AND usr_cnpj = ? AND cpt_ano = ? AND cpt_mes = "
    "? AND spf_num = ? AND spf_item = ?";
const char* const P01216 =
    "INSERT INTO DECTRN02A1 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item, spf_itemd, spf_itemv, "
    "spf_itemq, spf_itema, spf_cnae) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)";
// P01212 with the activity name in front, which moves the rate from column 1 to column 2.
const char* const P01222 =
    "SELECT T2.leg_nom, T2.leg_aliq, T1.leg_cod, T1.usr_cnpj, T1.prf_cod FROM (CADTRN041 T1 LEFT JOIN CADTRN12 T2 ON "
    "T2.prf_cod = T1.prf_cod AND T2.leg_cod = T1.leg_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY "
    "T1.prf_cod, T1.usr_cnpj, T1.leg_cod";

// The cut is made by insertItem alone. The longest fixed service name, item 9, has exactly 80
// characters, so only activity names can be shortened; the update in PDECPRC17 binds its text
// uncut and depends on that.
constexpr int DescriptionWidth = 80;

// Declares the text anew at each call, which lets one statement object serve every pass of a loop,
// and returns the statement so that binding can be chained.
kz::Stmt& use(kz::Stmt& s, const char* sql) {
    s.declare(kz::isWriteStatement(QString::fromLatin1(sql)), QString::fromLatin1(sql));
    return s;
}

// The item key: the declaration's five values and the item number.
struct ItemKey {
    // References, not copies: a key must not outlive the strings it was built from, so it is made
    // as a local beside them.
    const QString& prf_cod;
    const QString& usr_cnpj;
    int16_t cpt_ano, cpt_mes, spf_num, spf_item;
    // Relies on the SQL texts naming the six key columns in this same order. With first = 3 the
    // municipality goes to marker 3 and the item number to marker 8.
    kz::Stmt& bind(kz::Stmt& s, int first = 1) const {
        return s.setText(first, prf_cod)
            .setText(first + 1, usr_cnpj)
            .setShort(first + 2, cpt_ano)
            .setShort(first + 3, cpt_mes)
            .setShort(first + 4, spf_num)
            .setShort(first + 5, spf_item);
    }
};

// Whether the competence month is closed: its declaration then takes no item and no change.
bool monthClosed(const QString& owner, const QString& cursorId, const QString& prf_cod, int16_t cpt_ano, int16_t cpt_mes) {
    kz::Stmt closed(owner, cursorId);
    closed.declare(false, QStringLiteral("SELECT cpt_fech FROM DECTRN05 WHERE prf_cod = ? AND cpt_ano = ? AND cpt_mes = ?"));
    closed.setText(1, prf_cod).setShort(2, cpt_ano).setShort(3, cpt_mes);
    // The column is read only after a row was found. A month without a row in DECTRN05 counts as
    // open, as does a value other than SIM.
    const bool isClosed = closed.fetchFirst() == 0 && closed.trimmed(1) == QLatin1String("SIM");
    closed.release();
    return isClosed;
}

// A new item with value and quantity 0 (the INSERT's last column, the activity code, is 0).
void insertItem(kz::Stmt& insert, const ItemKey& key, const QString& description, kz::Money rate) {
    // The key fills markers 1 to 6, so the item's own values begin at 7.
    key.bind(insert)
        .setText(7, description.left(DescriptionWidth))
        .setCurrency(8, kz::Money())
        .setLong(9, 0)
        .setCurrency(10, rate);
    insert.execute();
}

}  // namespace

const QString& PDECPRC17::Service(int item) {
    // The position in this list is the stored item number. Inserting or reordering a name would
    // make the next run put another service's description on items that already hold amounts. The
    // array is static, so the returned references stay valid.
    static const std::array<QString, ServiceCount> services = {
        QStringLiteral("Abertura de Contas em Geral"),
        QStringLiteral("Acesso, Movimentação e Consulta a Contas em Geral"),
        QStringLiteral("Administração de Fundos Quaisquer"),
        QStringLiteral("Agenciamento de notícias."),
        QStringLiteral("Agenciamento de publicidade e propaganda"),
        QStringLiteral("Agenciamento marítimo."),
        QStringLiteral("Agenciamento, corretagem ou intermediação de bens móveis ou imóveis"),
        QStringLiteral("Agenciamento, corretagem ou intermediação de câmbio"),
        QStringLiteral("Agenciamento, corretagem ou intermediação de contratos de arrendamento mercantil"),
        QStringLiteral("Agenciamento, corretagem ou intermediação de direitos de propriedade industrial"),
        QStringLiteral("Agenciamento, corretagem ou intermediação de títulos em geral"),
        QStringLiteral("Arrendamento Mercantil (Leasing) de quaisquer bens"),
        QStringLiteral("Cadastro, Elaboração de Ficha Cadastral, Renovação Cadastral"),
        QStringLiteral("Compensação de cheques e títulos quaisquer"),
        QStringLiteral("Custódia em geral, inclusive títulos e valores imobiliários."),
        QStringLiteral("Devolução, Protesto e Manutenção de Títulos"),
        QStringLiteral("Distribuição de bens de terceiros."),
        QStringLiteral("Emissão, Fornecimento, Cancelamento E Oposição de Cheques."),
        QStringLiteral("Emissão, Reemissão e Fornecimento de Avisos e Comprovantes em Geral."),
        QStringLiteral("Emissão, Reemissão, Cancelamento e Baixa de Ordens de Pagamento"),
        QStringLiteral("Emissão, Reemissão, Cancelamento e Registro de Contrato de Crédito"),
        QStringLiteral("Fornecimento ou Emissão de Atestado em Geral"),
        QStringLiteral("Fornecimento, Emissão e Manutenção de Cartão Magnético"),
        QStringLiteral("Locação e Manutenção de Cofres Particulares"),
        QStringLiteral("Representação de qualquer natureza, inclusive comercial."),
        QStringLiteral("Serviços Relacionados a Cobranças"),
        QStringLiteral("Serviços Relacionados A Crédito Imobiliário."),
        QStringLiteral("Serviços relacionados a operação de câmbio em geral"),
        QStringLiteral("Outros Serviços"),
    };
    // Item 1 is index 0 and item 29 is index 28; at() throws for a number outside that range, 0
    // included.
    return services.at(static_cast<size_t>(item - 1));
}

PDECPRC17::PDECPRC17(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                     int16_t spf_num) {
    kz_Init_all();
    if (monthClosed(QStringLiteral("PDECPRC17"), QStringLiteral("P01217"), prf_cod, cpt_ano, cpt_mes)) {
        kz::CommitWork();
        EndCall();
        return;
    }
    // One rate for every service: that of the activity with the lowest code.
    kz::Money rate;
    kz::Stmt activities(QStringLiteral("PDECPRC17"), QStringLiteral("P01212"));
    use(activities, P01212).setText(1, prf_cod).setText(2, usr_cnpj);
    // Only the first row is fetched, and the ordering by leg_cod makes it the lowest code. Without
    // a row the rate keeps its default value.
    if (activities.fetchFirst() != 101) rate = activities.currency(1);
    activities.release();

    kz::Stmt exists(QStringLiteral("PDECPRC17"), QStringLiteral("P01213"));
    kz::Stmt lock(QStringLiteral("PDECPRC17"), QStringLiteral("P01214"));
    kz::Stmt update(QStringLiteral("PDECPRC17"), QStringLiteral("P01215"));
    kz::Stmt insert(QStringLiteral("PDECPRC17"), QStringLiteral("P01216"));
    for (int16_t item = 1; item <= ServiceCount; ++item) {
        const ItemKey key{prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, item};
        const QString& description = Service(item);
        // Probing first decides between inserting and renewing, so a second run over the same
        // declaration adds no duplicate items.
        if (key.bind(use(exists, P01213)).fetchFirst() == 101) {
            insertItem(use(insert, P01216), key, description, rate);
            insert.release();
        } else {
            // An item deleted between the two reads is left alone.
            if (key.bind(use(lock, P01214)).fetchFirst() != 101) {
                key.bind(use(update, P01215).setText(1, description).setCurrency(2, rate), 3);
                update.execute();
                update.release();
            }
            lock.release();
        }
        exists.release();
    }
    // One commit after the loop covers all the items, instead of one for each.
    kz::CommitWork();
    EndCall();
}

// Walks the activities in code order and passes each to U113E2 through the members m_item, m_name
// and m_rate, which must therefore be set before the call.
PDECPRC17A::PDECPRC17A(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                       int16_t spf_num) {
    kz_Init_all();
    if (monthClosed(QStringLiteral("PDECPRC17A"), QStringLiteral("P01225"), prf_cod, cpt_ano, cpt_mes)) {
        kz::CommitWork();
        EndCall();
        return;
    }
    m_item = 1;
    kz::Stmt activities(QStringLiteral("PDECPRC17A"), QStringLiteral("P01222"));
    use(activities, P01222).setText(1, prf_cod).setText(2, usr_cnpj);
    // The cursor stays open while items are written; the commit comes only after it is released.
    for (int16_t status = activities.fetchFirst(); status != 101; status = activities.fetchNext()) {
        // An activity code without a row in the service list gives an empty name and rate 0.
        m_name = activities.trimmed(1);
        m_rate = activities.currency(2);
        U113E2(prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num);
        // The number follows the activity's place in the cursor: with three activities and item 2
        // already present, items 1 and 3 are inserted.
        ++m_item;  // whether the item was written or not
    }
    activities.release();
    kz::CommitWork();
    EndCall();
}

// Unlike PDECPRC17 it has no update branch, so it needs no locking read: an item found by the
// probe keeps its old description and rate.
void PDECPRC17A::U113E2(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                        int16_t spf_num) {
    const ItemKey key{prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, m_item};
    kz::Stmt exists(QStringLiteral("PDECPRC17A"), QStringLiteral("P01223"));
    if (key.bind(use(exists, P01213)).fetchFirst() == 101) {
        kz::Stmt insert(QStringLiteral("PDECPRC17A"), QStringLiteral("P01224"));
        insertItem(use(insert, P01216), key, m_name, m_rate);
        insert.release();
    }
    exists.release();
}

// The competence-month panel prepares its item declarations by name.
KZ_REGISTER(paneltargets::ItemPreparation, "PDECPRC17",
            [](QString& prf, QString& usr, int16_t& ano, int16_t& mes, int16_t& num) { PDECPRC17(prf, usr, ano, mes, num); });
// The temporary object does its work in the constructor and is gone when the call ends. Although
// the registry passes references, the constructor takes constants and copies, so the caller's
// values do not change.
KZ_REGISTER(paneltargets::ItemPreparation, "PDECPRC17A",
            [](QString& prf, QString& usr, int16_t& ano, int16_t& mes, int16_t& num) { PDECPRC17A(prf, usr, ano, mes, num); });
