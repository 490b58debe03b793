// Holds RCADRPT09.
#include "registers/taxpayer_record_sheet.h"

#include "registers/register_targets.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/core/kz_fixedlists.h"
#include "runtime/reports/kz_reportframe.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kzdtfun_mod.h"

#include <QHash>

using namespace kz;

namespace {

// Read by position, so this list must keep the order of TaxpayerColumns, entry for entry; a column
// added to one alone shifts those after it to the wrong name and type. The left joins keep the
// taxpayer's row when its activity, postal code or city is not registered.
const char* const TaxpayerSql =
    "SELECT T3.cid_cod, T1.usr_cnpj, T1.prf_cod, T1.usr_grpfis, T1.usr_natjur, T1.usr_beneficio, T1.usr_regime, "
    "T2.cnae_nom, T1.usr_dti, T1.usr_substr, T1.usr_nomefan, T1.usr_rsocial, T1.usr_inscr, T1.cnae_cod, T1.usr_perc, "
    "T1.usr_ativo, T1.usr_celddd, T1.usr_faxddd, T1.usr_foneddd, T1.usr_obs, T1.usr_qtde, T1.tuf_cod, T1.usr_dtest, "
    "T1.usr_mail, T1.usr_cel, T1.usr_fax, T1.usr_fone, T1.usr_distrito, T1.usr_lote, T1.usr_quadra, T1.usr_zona, "
    "T1.usr_setor, T1.usr_compl, T1.usr_numero, T1.usr_end, T1.usr_bairro, T4.cid_nom, T4.cid_uf, T1.cep_cod, "
    "T1.usr_numcob, T1.usr_endcob, T1.usr_baicob, T1.usr_cidcob, T1.usr_ufcob, T1.usr_cepcob FROM (((CADTRN04 T1 LEFT "
    "JOIN CADTRN06 T2 ON T2.prf_cod = T1.prf_cod AND T2.cnae_cod = T1.cnae_cod) LEFT JOIN CADTRN01 T3 ON T3.cep_cod = "
    "T1.cep_cod) LEFT JOIN CADTRN10 T4 ON T4.cid_cod = T3.cid_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY "
    "T1.prf_cod, T1.usr_cnpj";
// The left join keeps an item that is missing from the municipality's list; an inner join would
// drop it from the sheet. body() reads positions 3 to 5: name, code and rate.
const char* const ItemsSql =
    "SELECT T1.prf_cod, T1.usr_cnpj, T2.leg_nom, T1.leg_cod, T2.leg_aliq FROM (CADTRN041 T1 LEFT JOIN CADTRN12 T2 ON "
    "T2.prf_cod = T1.prf_cod AND T2.leg_cod = T1.leg_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? ORDER BY "
    "T1.prf_cod, T1.usr_cnpj";

// The taxpayer's columns in the statement's order, by how they are read.
enum class Col { Text, Short, Long, Money, Date };
struct Column {
    const char* name;
    Col type;
    int size;
};
// The place in this array is the column number in the SELECT, counted from 1. The names become the
// keys of m_row, and the size is a text's cut length, 0 for the other types.
const Column TaxpayerColumns[] = {
    {"cid_cod", Col::Long, 0},       {"usr_cnpj", Col::Text, 20},     {"prf_cod", Col::Text, 20},
    {"usr_grpfis", Col::Short, 0},   {"usr_natjur", Col::Short, 0},   {"usr_beneficio", Col::Short, 0},
    {"usr_regime", Col::Short, 0},   {"cnae_nom", Col::Text, 500},    {"usr_dti", Col::Date, 0},
    {"usr_substr", Col::Text, 3},    {"usr_nomefan", Col::Text, 60},  {"usr_rsocial", Col::Text, 60},
    {"usr_inscr", Col::Text, 15},    {"cnae_cod", Col::Long, 0},      {"usr_perc", Col::Money, 0},
    {"usr_ativo", Col::Text, 3},     {"usr_celddd", Col::Short, 0},   {"usr_faxddd", Col::Short, 0},
    {"usr_foneddd", Col::Short, 0},  {"usr_obs", Col::Text, 60},      {"usr_qtde", Col::Money, 0},
    {"tuf_cod", Col::Text, 4},       {"usr_dtest", Col::Date, 0},     {"usr_mail", Col::Text, 50},
    {"usr_cel", Col::Long, 0},       {"usr_fax", Col::Long, 0},       {"usr_fone", Col::Long, 0},
    {"usr_distrito", Col::Text, 30}, {"usr_lote", Col::Text, 10},     {"usr_quadra", Col::Text, 10},
    {"usr_zona", Col::Text, 10},     {"usr_setor", Col::Text, 10},    {"usr_compl", Col::Text, 10},
    {"usr_numero", Col::Text, 5},    {"usr_end", Col::Text, 60},      {"usr_bairro", Col::Text, 40},
    {"cid_nom", Col::Text, 60},      {"cid_uf", Col::Text, 2},        {"cep_cod", Col::Long, 0},
    {"usr_numcob", Col::Text, 5},    {"usr_endcob", Col::Text, 60},   {"usr_baicob", Col::Text, 40},
    {"usr_cidcob", Col::Text, 40},   {"usr_ufcob", Col::Text, 2},     {"usr_cepcob", Col::Long, 0}};

// The part after the semicolon is for negative numbers. It gives up one digit place to the minus
// sign, so both parts have the same width: nine characters in Cep and Phone, two in Ddd.
const QString Cep = QStringLiteral("00000-000;-0000-000");
const QString Ddd = QStringLiteral("#0;-0");
const QString Phone = QStringLiteral("####-###0;-###-###0");
const QString Digit = QStringLiteral("0");

// The caption a coded field prints beside its code: the register's own for every code it offers
// (fiscal group 6 included), the column's "SEM ...***" for any other.
QString caption(const KeyCaptionList& list, int64_t code, const char* none) {
    for (const KeyCaption& k : list)
        if (k.key.toLongLong() == code) return k.caption;
    return QString::fromUtf8(none);
}

// A text in its box, offsets from the block's line L.
struct Box {
    QString text;
    // Only top and bottom are moved by the block's line; left and right are used as they stand, so
    // a block can slide down the page but not sideways.
    int left, top, right, bottom;
    int alignment;
};

// Prints one taxpayer. body() reads the row into m_row, then calls the block methods, which draw
// at the line they are given and leave it to body() to move m_line on. The blocks other than
// item() take their values from m_row, so readTaxpayer has to come first.
class RecordSheet : public ReportFrame {
public:
    RecordSheet(QString prf, QString usr)
        : ReportFrame({QStringLiteral("RCADRPT09"), QString(), QStringLiteral("Cadastros/Prontuário"), 13, 64}),
          m_prf(std::move(prf)), m_usr(std::move(usr)) {}

protected:
    void body() override;
    // H2I0: a compact header 42 high, and no footer.
    void drawHeader(int top) override;
    // Has to clear what drawHeader draws: its lowest mark is the rule at 28, which leaves 14 free
    // above the first block.
    int bodyOffset() const override { return 42; }
    void drawFooter(int) override {}

private:
    void readTaxpayer(const Stmt& stmt);
    // Hides the drawing method of the same name in ReportFrame, which is why the drawing calls are
    // qualified. A name that m_row lacks raises no error: it gives an empty text here and 0 in
    // number(), so a misspelt column simply prints blank.
    QString text(const char* name) const { return m_row.value(QLatin1String(name)).toString(); }
    QString upper(const char* name) const { return kz_stdfu_mod::FormatLongText(text(name), QStringLiteral(">")); }
    int64_t number(const char* name) const { return m_row.value(QLatin1String(name)).toLongLong(); }
    // Chooses the formatter by the type stored in the row. Money has to be caught first, because
    // the whole-number path below would not carry its decimals.
    QString picture(const char* name, const QString& picture) const {
        const QVariant v = m_row.value(QLatin1String(name));
        if (v.metaType() == QMetaType::fromType<kz::Money>()) return kz_stdfu_mod::FormatNumber(v.value<kz::Money>(), picture);
        return kz_stdfu_mod::FormatNumber(v.toLongLong(), picture);
    }
    QString date(const char* name) const {
        return kzdtfun_mod::FormatDate(m_row.value(QLatin1String(name)).value<kz::Date>(), QStringLiteral("dd/mm/yyyy"));
    }
    // The block's labels in the regular face, then its values in bold, both Courier New 10.
    static void draw(int line, const QVector<Box>& labels, const QVector<Box>& values);
    static void rectangle(int left, int top, int right, int bottom) {
        KZRView::KzDrawRect(left, top, right, bottom, 1, 0, 0, 0, 0, 255, 255, 255);
    }

    void identification(int line);
    void item(int line, const QString& code, const QString& name, const kz::Money& rate);
    void address(int line);
    void billing(int line);

    QString m_prf, m_usr;
    QHash<QString, QVariant> m_row;
};

// Walks TaxpayerColumns and the statement's columns side by side. The type wrapped into the
// variant here is the one picture() and date() ask for later, so changing a getter means checking
// how the column is printed.
void RecordSheet::readTaxpayer(const Stmt& stmt) {
    m_row.clear();
    int n = 1;
    for (const Column& c : TaxpayerColumns) {
        QVariant v;
        switch (c.type) {
        case Col::Text: v = stmt.trimmed(n, c.size); break;
        case Col::Short: v = QVariant::fromValue(stmt.shortValue(n)); break;
        case Col::Long: v = QVariant::fromValue(stmt.longValue(n)); break;
        case Col::Money: v = QVariant::fromValue(stmt.currency(n)); break;
        case Col::Date: v = QVariant::fromValue(stmt.date(n)); break;
        }
        m_row.insert(QLatin1String(c.name), v);
        ++n;
    }
}

// For each block the order is fixed: pageRoutine gets the height, the block is drawn at m_line,
// then m_line grows by the same height. If the two numbers differ, blocks overlap or drift apart.
// On one page with two items, counted from the first block, the starts are 0, 186, 239, 292 for
// the address and 532 for billing.
void RecordSheet::body() {
    // Read before any page is started, since drawHeader prints m_client.
    PP_VARGET(QStringLiteral("sysCli"), m_client);

    Stmt taxpayer(m_setup.objectName, QStringLiteral("R00902"));
    taxpayer.declare(false, QString::fromLatin1(TaxpayerSql));
    taxpayer.setText(1, m_prf).setText(2, m_usr);
    if (taxpayer.fetchFirst() != 101) {
        readTaxpayer(taxpayer);

        pageRoutine(0, false, 186);
        identification(m_line);
        m_line += 186;

        Stmt items(m_setup.objectName, QStringLiteral("R00903"));
        items.declare(false, QString::fromLatin1(ItemsSql));
        items.setText(1, text("prf_cod")).setText(2, text("usr_cnpj"));
        // Without items the loop does nothing and the address block follows the identification
        // directly.
        for (int16_t status = items.fetchFirst(); status != 101; status = items.fetchNext()) {
            const QString name = items.trimmed(3, 500), code = items.trimmed(4, 5);
            const kz::Money rate = items.currency(5);
            pageRoutine(0, false, 53);
            item(m_line, code, name, rate);
            m_line += 53;
        }
        items.release();

        pageRoutine(0, false, 240);
        address(m_line);
        m_line += 240;

        pageRoutine(0, false, 102);
        billing(m_line);
        m_line += 102;
    }
    taxpayer.release();

    // The closing step, reached with or without a taxpayer: the position passed lies one past the
    // page's lines and the flag is set, unlike in the calls made for the blocks.
    m_line = 0;
    pageRoutine(m_pageLines + 1, true, 0);
}

// Two rows of text closed by a rule at 28: client, time and date in the upper one, title and page
// number in the lower. Positions are added to the page top received in t.
void RecordSheet::drawHeader(int t) {
    resetAttributes();
    rule(14, t + 28, 749, t + 28);
    KZRView::KzDrawBitmap(QStringLiteral("./imagens/cliente.gif"), 14, t, 48, t + 27);
    bold();
    ReportFrame::text(QStringLiteral("Data"), 651, t, 678, t + 13, 256);
    ReportFrame::text(kzdtfun_mod::FormatDate(m_runDate, QStringLiteral("dd/mm/yy")), 686, t, 748, t + 13, 2);
    ReportFrame::text(QStringLiteral("Hora"), 539, t, 566, t + 13, 256);
    ReportFrame::text(QStringLiteral("Pág."), 651, t + 15, 678, t + 28, 256);
    ReportFrame::text(kz_stdfu_mod::FormatNumber(m_pageCount, QStringLiteral("#####0;-####0")), 686, t + 14, 748, t + 27, 2);
    ReportFrame::text(kz_stdfu_mod::FormatLongText(m_setup.title, QStringLiteral(">")), 63, t + 14, 482, t + 27, 272);
    ReportFrame::text(m_client, 63, t, 433, t + 13, 16);
    ReportFrame::text(m_runTime, 574, t, 636, t + 13, 2);
}

// The labels go first and the values after them, so the face changes twice per block and not at
// each text. The bold face is still set on return; what is drawn next must choose its own.
void RecordSheet::draw(int l, const QVector<Box>& labels, const QVector<Box>& values) {
    courier(10, false);
    for (const Box& b : labels) ReportFrame::text(b.text, b.left, l + b.top, b.right, l + b.bottom, b.alignment);
    courier(10, true);
    for (const Box& b : values) ReportFrame::text(b.text, b.left, l + b.top, b.right, l + b.bottom, b.alignment);
}

// Rows are 18 apart, from CNPJ/CPF at 1 to the activity at 109. The frame ends at 169, and the
// strip between it and the rule at 185 holds the heading for the service-list items drawn next.
void RecordSheet::identification(int l) {
    rectangle(130, l + 1, 750, l + 169);
    rule(130, l + 185, 750, l + 185);
    // Labels and values belong together by their coordinates, not by their place in the two lists,
    // whose orders differ. The activity's name has a box 53 high, against 15 for the others, to
    // hold a long text.
    draw(l,
         {{"Inscr.Municipal", 10, 55, 129, 70, 256},
          {"Subst.Tribut.", 510, 55, 613, 70, 256},
          {"Início Ativ.", 298, 55, 393, 70, 256},
          {"Razão Social", 10, 19, 105, 34, 256},
          {"Nome Fantasia", 10, 37, 113, 52, 256},
          {"CNPJ/CPF", 10, 1, 73, 16, 256},
          {"Grupo Fiscal", 10, 73, 105, 88, 256},
          {"Nat.Jurídica", 10, 91, 105, 106, 256},
          {"CNAE", 10, 109, 41, 124, 256},
          {"Lista de Serviços / Alíquota ISSQN (%)", 130, 169, 433, 184, 256}},
         {{picture("cnae_cod", "0000000;-000000"), 140, 109, 195, 124, 258},
          {text("usr_inscr"), 140, 55, 259, 70, 272},
          {upper("usr_rsocial"), 140, 19, 619, 34, 272},
          {upper("usr_nomefan"), 140, 37, 619, 52, 272},
          {upper("usr_cnpj"), 140, 1, 299, 16, 272},
          {picture("usr_grpfis", Digit), 140, 73, 147, 88, 258},
          {picture("usr_natjur", Digit), 140, 91, 147, 106, 258},
          {upper("usr_substr"), 619, 55, 642, 70, 256},
          {date("usr_dti"), 399, 55, 478, 70, 256},
          {upper("cnae_nom"), 200, 109, 748, 162, 16},
          // Wider than the columns to their left: the longer captions would wrap into the rows
          // below them, and nothing else is drawn on these two rows.
          {caption(fixedlists::FiscalGroups(), number("usr_grpfis"), "SEM GRUPO FISCAL***"), 160, 73, 748, 88, 272},
          {caption(fixedlists::LegalNatures(), number("usr_natjur"), "SEM NAT.JURÍDICA***"), 160, 91, 748, 106, 272}});
}

// The two side rules stand at 130 and 750, the edges of the frames above and below, so consecutive
// items look like one continuous box.
void RecordSheet::item(int l, const QString& code, const QString& name, const kz::Money& rate) {
    rule(130, l, 130, l + 52);
    rule(750, l, 750, l + 52);
    // A name may have 500 characters in a box 51 high, hence the smaller face; size 10 is set
    // again for the rate and the code.
    courier(8, true);
    ReportFrame::text(name, 200, l, 679, l + 51, 16);
    courier(10, true);
    ReportFrame::text(kz_stdfu_mod::FormatNumber(rate, QStringLiteral("##0.0;-#0.0")), 685, l, 724, l + 15, 258);
    ReportFrame::text(code, 140, l, 179, l + 15, 272);
}

// Rows are again 18 apart, from 0 to 216. The frame is 236 high, which leaves 4 of the block's 240
// as a gap before billing.
void RecordSheet::address(int l) {
    rectangle(130, l, 750, l + 236);
    draw(l,
         {{"CEP", 5, 0, 28, 15, 256},
          {"UF", 229, 0, 244, 15, 256},
          {"Cidade", 5, 18, 52, 33, 256},
          {"Bairro", 5, 36, 52, 51, 256},
          {"Distrito", 5, 54, 68, 69, 256},
          {"Endereço", 5, 72, 68, 87, 256},
          {"Número", 650, 72, 697, 87, 256},
          {"Complemento", 5, 90, 92, 105, 256},
          {"Setor", 225, 90, 264, 105, 256},
          {"Zona", 360, 90, 391, 105, 256},
          {"Quadra", 490, 90, 537, 105, 256},
          {"Lote", 630, 90, 661, 105, 256},
          {"Fone", 5, 108, 36, 123, 256},
          {"Fax", 360, 108, 383, 123, 256},
          {"Celular", 590, 108, 645, 123, 256},
          {"e-Mail", 5, 126, 52, 141, 256},
          {"Benefício", 5, 144, 76, 159, 256},
          {"Regime", 5, 162, 52, 177, 256},
          {"Dt.Estimativa", 490, 162, 593, 177, 256},
          {"Unid.Fiscal", 5, 180, 92, 195, 256},
          {"Quantidade", 285, 180, 364, 195, 256},
          {"Perc.(%)", 5, 198, 68, 213, 256},
          {"Ativo ?", 286, 198, 341, 213, 256},
          {"Observação", 5, 216, 84, 231, 256}},
         {{picture("cep_cod", Cep), 140, 0, 211, 15, 258},
          {upper("cid_uf"), 250, 0, 265, 15, 256},
          {upper("cid_nom"), 140, 18, 619, 33, 272},
          {upper("usr_bairro"), 140, 36, 459, 51, 272},
          {upper("usr_distrito"), 140, 54, 356, 69, 16},
          {upper("usr_end"), 140, 72, 619, 87, 272},
          {text("usr_numero"), 710, 72, 749, 87, 272},
          {upper("usr_compl"), 140, 90, 219, 105, 272},
          {upper("usr_setor"), 270, 90, 349, 105, 272},
          {upper("usr_zona"), 400, 90, 479, 105, 272},
          {upper("usr_quadra"), 545, 90, 624, 105, 272},
          {upper("usr_lote"), 670, 90, 749, 105, 272},
          {picture("usr_foneddd", Ddd), 140, 108, 155, 123, 258},
          {picture("usr_fone", Phone), 160, 108, 231, 123, 258},
          {picture("usr_faxddd", Ddd), 390, 108, 405, 123, 258},
          {picture("usr_fax", Phone), 410, 108, 481, 123, 258},
          {picture("usr_celddd", Ddd), 650, 108, 665, 123, 258},
          {picture("usr_cel", Phone), 670, 108, 741, 123, 258},
          {text("usr_mail"), 140, 126, 539, 141, 272},
          {picture("usr_beneficio", Digit), 140, 144, 147, 159, 258},
          {caption(fixedlists::TaxBenefits(), number("usr_beneficio"), "SEM BENEFÍCIO***"), 160, 144, 479, 159, 272},
          {picture("usr_regime", Digit), 140, 162, 147, 177, 258},
          {caption(fixedlists::TaxRegimes(), number("usr_regime"), "SEM REGIME***"), 160, 162, 479, 177, 272},
          {date("usr_dtest"), 625, 162, 704, 177, 256},
          {text("tuf_cod"), 140, 180, 171, 195, 272},
          {picture("usr_qtde", QStringLiteral("#####0.000;-####0.000")), 370, 180, 449, 195, 258},
          {picture("usr_perc", QStringLiteral("##0.0000;-#0.0000")), 140, 198, 203, 213, 258},
          {upper("usr_ativo"), 369, 198, 392, 213, 256},
          {upper("usr_obs"), 140, 216, 619, 231, 272}});
}

// Drawn whether or not the billing address is filled.
void RecordSheet::billing(int l) {
    rectangle(130, l, 750, l + 101);
    draw(l,
         {{"CEP", 10, 25, 33, 40, 256},
          {"UF", 229, 25, 244, 40, 256},
          {"Cidade", 10, 43, 57, 58, 256},
          {"Bairro", 10, 61, 57, 76, 256},
          {"Endereço", 10, 79, 73, 94, 256},
          {"Número", 640, 79, 687, 94, 256}},
         {{picture("usr_cepcob", Cep), 140, 25, 211, 40, 258},
          {upper("usr_ufcob"), 250, 25, 265, 40, 256},
          {upper("usr_cidcob"), 140, 43, 459, 58, 272},
          {upper("usr_baicob"), 140, 61, 459, 76, 272},
          {upper("usr_endcob"), 140, 79, 619, 94, 272},
          {text("usr_numcob"), 700, 79, 739, 94, 272}});
    // draw() has left its own face set, so the heading sets its attributes before it is drawn.
    KZRView::KZAttris(QStringLiteral("Courier New"), 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 255, 255, 255);
    ReportFrame::text(QStringLiteral("Endereço de Cobrança "), 140, l + 1, 307, l + 16, 256);
}

}  // namespace

// The temporary sheet runs to its end inside this constructor. The RCADRPT09 object keeps nothing
// and can be discarded at once.
RCADRPT09::RCADRPT09(const QString& prf_cod, const QString& usr_cnpj) { RecordSheet(prf_cod, usr_cnpj).run(); }

namespace {
// A constructor has no address to register, so this plain function stands in for it.
void printRecordSheet(const QString& prf_cod, const QString& usr_cnpj) { RCADRPT09 sheet(prf_cod, usr_cnpj); }
}  // namespace

// Lets the register window print the sheet through CallByName without including this class; the
// two text arguments must agree with that call.
KZ_REGISTER(registertargets::TaxpayerReport, "RCADRPT09", &printRecordSheet);
