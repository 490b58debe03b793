// Holds RDECRPT10, RDECRPT14, RDECRPT16, RDECRPT21 and RDECRPT22.
#include "receipts/receipt_report.h"

#include "runtime/db/kz_stmt.h"
#include "runtime/procs/pp_textdate.h"
#include "runtime/reports/kz_reportframe.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_strf_mod.h"

#include <QHash>
#include <QVariant>
#include <QVector>

namespace {

// The receipt of the first kind, as it reads its row; the other kinds read their own columns
// from their own table through the same joins.
const QString Rdecrpt10Sql =
    QStringLiteral(" SELECT T3.cep_cod, T4.cid_cod, T3.usr_inscr, T1.den_nf2, T1.den_nf1, T2.prf_nom, ") +
    QStringLiteral("  T5.cid_uf, T5.cid_nom, T3.usr_numero, T3.usr_end, T3.usr_rsocial, T1.den_num, T1.usr_cnpj, ") +
    QStringLiteral("  T1.prf_cod FROM ((((DECTRN08 T1 LEFT JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) ") +
    QStringLiteral("  LEFT JOIN CADTRN04 T3 ON T3.prf_cod = T1.prf_cod AND T3.usr_cnpj = T1.usr_cnpj) ") +
    QStringLiteral("  LEFT JOIN CADTRN01 T4 ON T4.cep_cod = T3.cep_cod) LEFT JOIN CADTRN10 T5 ON T5.cid_cod ") +
    QStringLiteral("  = T4.cid_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? and T1.den_num = ? ORDER ") +
    QStringLiteral("  BY T1.prf_cod, T1.usr_cnpj, T1.den_num  ");

// The statement of another kind: its select list, and the rest of the first kind's statement on
// its table and its number.
QString receiptSql(const QStringList& select, const QString& table, const QString& number) {
    // Takes everything from the first " FROM " on, which drops the first kind's select list and
    // keeps its joins, its three conditions and its order. Another " FROM " placed earlier in that
    // statement would move the cut.
    QString rest = Rdecrpt10Sql.mid(Rdecrpt10Sql.indexOf(QLatin1String(" FROM ")));
    // Each replace changes every occurrence: the table appears once, the number twice, in WHERE
    // and in ORDER BY. For RDECRPT16 the condition T1.den_num = ? becomes T1.ced_num = ?. The
    // first kind's constant is untouched, since rest is a copy.
    rest.replace(QLatin1String("DECTRN08"), table).replace(QLatin1String("den_num"), number);
    // No separator is needed before rest, because it begins with the space in front of FROM.
    return QStringLiteral(" SELECT ") + select.join(QStringLiteral(", ")) + rest;
}

// Chooses how readRow fetches the column: trimmed text, a short or a long.
enum class Type { Text, Short, Long };
// A column's place in the vector is its place in the select list. The size counts only for text;
// numbers leave it at 0.
struct Column {
    QString name;  // as selected ("T3.usr_inscr"); the receipt knows it without the alias
    Type type = Type::Text;
    int size = 0;
};

// What the receipt shows below "Tributo": the invoice range, the reference month, or nothing.
enum class Below { Invoices, ReferenceMonth, Nothing };

// Holds all that differs between the five receipts; the drawing code is shared. The report keeps a
// reference to it, so a description must outlive the report, as the function statics below do.
struct ReceiptDesc {
    QString object;
    QString cursorId;
    QString title;    // the document's name
    QString heading;  // drawn at the top
    QString sql;
    QVector<Column> columns;
    QString inscriptionLabel;
    Below below = Below::Nothing;
    // Written without the table's alias, because that is how readRow names the values. They are
    // read only when below is ReferenceMonth.
    QString month, year;  // the reference month's columns
    int headerHeight = 0;
    QString sentenceStart, sentenceEnd;
    // Also makes the signature block shorter, from 210 to 182.
    bool description = false;  // the description of the documents, below the sentence
};

Column C(const char* name, Type type = Type::Long) { return {QString::fromLatin1(name), type, 0}; }
Column T(const char* name, int size) { return {QString::fromLatin1(name), Type::Text, size}; }

// The space at the end is trimmed again by drawSentence, which puts its own single space between
// the two halves.
const QString Declaramos = QStringLiteral("Declaramos que o contribuinte acima citado ");
// Both forms of this label are padded with dots to line up their colon with the labels above and
// below in the fixed-pitch font.
const QString InscricaoMunicipal = QStringLiteral("Inscrição Municipal..:");
const QString InscrMun = QStringLiteral("Inscr.Mun............:");

// Here the statement is written by hand, so the columns must repeat its select list in the same
// order. A column added to only one of them would shift every later value to the wrong name.
const ReceiptDesc& rdecrpt10() {
    static const ReceiptDesc s{
        "RDECRPT10", "R01542", "Comprovante de Entrega de Declaração", "COMPROVANTE DE ENTREGA DE DECLARAÇÃO",
        Rdecrpt10Sql,
        {C("T3.cep_cod"), C("T4.cid_cod"), T("T3.usr_inscr", 15), C("T1.den_nf2"), C("T1.den_nf1"), T("T2.prf_nom", 60),
         T("T5.cid_uf", 2), T("T5.cid_nom", 60), T("T3.usr_numero", 5), T("T3.usr_end", 60), T("T3.usr_rsocial", 60),
         C("T1.den_num"), T("T1.usr_cnpj", 20), T("T1.prf_cod", 20)},
        InscricaoMunicipal, Below::Invoices, {}, {}, 392,
        Declaramos, "entregou as notas fiscais da sequência informada acima.", false};
    return s;
}

// Unlike the first kind, the select list is made from the columns themselves, so the order fetched
// and the order read cannot drift apart. The three kinds below do the same.
const ReceiptDesc& rdecrpt14() {
    static const ReceiptDesc s = [] {
        const QVector<Column> columns = {C("T3.cep_cod"), C("T4.cid_cod"), C("T1.den2_ano", Type::Short),
                                         C("T1.den2_mes", Type::Short), T("T2.prf_nom", 60), T("T5.cid_uf", 2),
                                         T("T5.cid_nom", 60), T("T3.usr_numero", 5), T("T3.usr_end", 60),
                                         T("T3.usr_rsocial", 60), T("T3.usr_inscr", 15), C("T1.den2_num"),
                                         T("T1.usr_cnpj", 20), T("T1.prf_cod", 20)};
        QStringList select;
        // The alias stays in the name here because the joined tables share column names such as
        // prf_cod.
        for (const Column& c : columns) select << c.name;
        return ReceiptDesc{"RDECRPT14", "R01582", "Comprovante de Entrega de Declaração (Financeiras)",
                           "COMPROVANTE DE ENTREGA DE DECLARAÇÃO DE FINANCEIRAS",
                           receiptSql(select, "DECTRN10", "den2_num"), columns, InscrMun, Below::ReferenceMonth,
                           "den2_mes", "den2_ano", 378, Declaramos,
                           "entregou a declaração de serviços prestados deste mês de referência.", false};
    }();
    return s;
}

// The one receipt that selects a description, ced_des, and prints it below the sentence. It has
// neither invoices nor a month, so its header is the shortest, 336.
const ReceiptDesc& rdecrpt16() {
    static const ReceiptDesc s = [] {
        const QVector<Column> columns = {C("T3.cep_cod"), C("T4.cid_cod"), T("T2.prf_nom", 60), T("T5.cid_uf", 2),
                                         T("T5.cid_nom", 60), T("T3.usr_numero", 5), T("T3.usr_end", 60),
                                         T("T3.usr_rsocial", 60), T("T3.usr_inscr", 15), T("T1.ced_des", 254),
                                         C("T1.ced_num"), T("T1.usr_cnpj", 20), T("T1.prf_cod", 20)};
        QStringList select;
        for (const Column& c : columns) select << c.name;
        return ReceiptDesc{"RDECRPT16", "R01602", "Comprovante de Entrega de Documentos",
                           "COMPROVANTE DE ENTREGA DE DOCUMENTOS", receiptSql(select, "DECTRN11", "ced_num"), columns,
                           InscrMun, Below::Nothing, {}, {}, 336, Declaramos,
                           "entregou nesta data os documentos abaixo relacionados conforme solicitado.", true};
    }();
    return s;
}

// Has the reference month like RDECRPT14, but with the longer label, its own opening words and a
// header of 406 instead of 378, which sets the sentence 28 lower.
const ReceiptDesc& rdecrpt21() {
    static const ReceiptDesc s = [] {
        const QVector<Column> columns = {C("T3.cep_cod"), C("T4.cid_cod"), C("T1.den3_ano", Type::Short),
                                         C("T1.den3_mes", Type::Short), T("T3.usr_inscr", 15), T("T2.prf_nom", 60),
                                         T("T5.cid_uf", 2), T("T5.cid_nom", 60), T("T3.usr_numero", 5),
                                         T("T3.usr_end", 60), T("T3.usr_rsocial", 60), C("T1.den3_num"),
                                         T("T1.usr_cnpj", 20), T("T1.prf_cod", 20)};
        QStringList select;
        for (const Column& c : columns) select << c.name;
        return ReceiptDesc{"RDECRPT21", "R01652", "Comprovante de Entrega de Declaração de Tomadores",
                           "COMPROVANTE DE ENTREGA DE DECLARAÇÃO DE TOMADORES", receiptSql(select, "DECTRN12", "den3_num"),
                           columns, InscricaoMunicipal, Below::ReferenceMonth, "den3_mes", "den3_ano", 406,
                           "Declaramos que o TOMADOR acima citado ", "entregou as notas fiscais deste mês de referência.",
                           false};
    }();
    return s;
}

// Draws nothing below the tax line, which ends 309 below the start; with a header of 406 the rest
// stays blank before the sentence.
const ReceiptDesc& rdecrpt22() {
    static const ReceiptDesc s = [] {
        const QVector<Column> columns = {C("T3.cep_cod"), C("T4.cid_cod"), T("T3.usr_inscr", 15), T("T2.prf_nom", 60),
                                         T("T5.cid_uf", 2), T("T5.cid_nom", 60), T("T3.usr_numero", 5),
                                         T("T3.usr_end", 60), T("T3.usr_rsocial", 60), C("T1.den4_num"),
                                         T("T1.usr_cnpj", 20), T("T1.prf_cod", 20)};
        QStringList select;
        for (const Column& c : columns) select << c.name;
        return ReceiptDesc{"RDECRPT22", "R01662", "Comprovante de Devolução de Formulários Vencidos",
                           "COMPROVANTE DE DEVOLUÇÃO DE FORMULÁRIOS VENCIDOS",
                           receiptSql(select, "DECTRN13", "den4_num"), columns, InscricaoMunicipal, Below::Nothing, {},
                           {}, 406, "Declaramos que o CONTRIBUINTE acima citado ",
                           "devolveu os formulários vencidos e não utilizados até presente data.", false};
    }();
    return s;
}

// Text flags: 0 left, 1 centred, 2 right, 16 word break, 256 no clipping.
constexpr int Centred = 1, Left = 256, LeftWrapped = 272, CentredWrapped = 273, Right = 258, RightWrapped = 274;

// Prints one receipt from one row: body() reads the row into m_row, and the draw methods take
// their values from there and work downwards along m_line. The sentence, description and signature
// each ask pageFor for room first and then move m_line past what they drew.
class ReceiptReport : public kz::ReportFrame {
public:
    ReceiptReport(const ReceiptDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int32_t number)
        : kz::ReportFrame(setupOf(desc)), m_desc(desc), m_prf(prf_cod), m_usr(usr_cnpj), m_number(number) {}

protected:
    void body() override;

private:
    // Static because it runs to build the base class, before m_desc and the other members exist.
    static kz::ReportSetup setupOf(const ReceiptDesc& desc) {
        kz::ReportSetup s;
        s.objectName = desc.object;
        s.title = desc.title;
        s.orientation = 1;
        s.paperSize = 9;
        return s;
    }
    // The receipt's page rule: a block that does not fit (and the first block) opens a page; the
    // first page begins at the first block's line, every later one at 28.
    void pageFor(int needed);
    void readRow(const kz::Stmt& statement);
    // A name that is not in m_row gives an empty string, so a mistyped column prints as a blank
    // and raises no error.
    QString value(const QString& column) const { return m_row.value(column).toString(); }
    QString upper(const QString& column) const { return kz_stdfu_mod::FormatLongText(value(column), QStringLiteral(">")); }
    // A missing column counts as 0 and prints as zeros, for example 000000.
    QString number(const QString& column, const QString& picture) const {
        return kz_stdfu_mod::FormatNumber(m_row.value(column).toLongLong(), picture);
    }
    void drawHeaderBlock(int b);
    void drawSentence();
    void drawDescription();
    void drawSignature();

    const ReceiptDesc& m_desc;
    QString m_prf, m_usr;
    int32_t m_number;
    QHash<QString, QVariant> m_row;  // by column name, without its table's alias
    // The line where the first page starts, until that page is opened; -1 from then on.
    int m_firstStart = -1;
};

// Statement columns count from 1, the vector from 0, hence i + 1.
void ReceiptReport::readRow(const kz::Stmt& s) {
    for (int i = 0; i < m_desc.columns.size(); ++i) {
        const Column& c = m_desc.columns[i];
        // "T3.usr_inscr" is stored as "usr_inscr". A name without a dot stays whole, as indexOf
        // gives -1 and the cut starts at 0. Two columns that differ only in their alias would
        // overwrite each other.
        const QString name = c.name.mid(c.name.indexOf(QLatin1Char('.')) + 1);
        switch (c.type) {
        case Type::Text: m_row.insert(name, s.trimmed(i + 1, c.size)); break;
        case Type::Short: m_row.insert(name, int(s.shortValue(i + 1))); break;
        case Type::Long: m_row.insert(name, int(s.longValue(i + 1))); break;
        }
    }
}

void ReceiptReport::pageFor(int needed) {
    // A block that ends exactly on m_pageLines still fits. A pending forced break opens a page
    // even when there is room.
    if (!m_forcedBreak && m_line + needed <= m_pageLines) return;
    m_forcedBreak = false;
    newPage();
    // Callers choose their font after pageFor, not before, because a new page resets the
    // attributes.
    resetAttributes();
    // True only for the page opened while m_line still stands at the value body() gave both
    // variables. Setting -1 makes the test fail from then on, so a later block that happens to
    // stand at 140 goes to 28 like the others.
    if (m_line == m_firstStart) m_firstStart = -1;
    else m_line = 28;
}

void ReceiptReport::body() {
    kz::Stmt statement(m_desc.object, m_desc.cursorId);
    statement.declare(false, m_desc.sql);
    statement.setText(1, m_prf.left(20));
    statement.setText(2, m_usr.left(20));
    statement.setLong(3, m_number);
    // 101 means that no row was found. Returning before the first pageFor means that no page is
    // opened for a receipt that does not exist.
    if (statement.fetchFirst() == 101) {
        statement.release();
        return;
    }
    readRow(statement);

    // Both get the same value so that pageFor recognises the first page and leaves its start at
    // 140.
    m_line = m_firstStart = 140;
    pageFor(m_desc.headerHeight);
    // m_line is read after pageFor, which may have changed it.
    drawHeaderBlock(m_line);
    m_line += m_desc.headerHeight;
    drawSentence();
    if (m_desc.description) drawDescription();
    drawSignature();
    statement.release();
}

// Draws relative to b and leaves m_line alone; body() adds the height afterwards. The data rows
// stand 28 apart, from b + 154 on, each in a box 15 high.
void ReceiptReport::drawHeaderBlock(int b) {
    // The path is relative, so the picture is looked for under the process's current directory.
    KZRView::KzDrawBitmap(QStringLiteral(".\\imagens\\cliente.gif"), 14, b, 89, b + 79);
    courier(10, true);
    text(upper("prf_nom"), 126, b, 605, b + 15, CentredWrapped);
    text(QStringLiteral("CNPJ:"), 266, b + 28, 305, b + 43, Left);
    // The municipality's key, prf_cod, is what prints beside this CNPJ label; the taxpayer's own
    // code comes further down.
    text(upper("prf_cod"), 322, b + 28, 481, b + 43, CentredWrapped);
    text(QStringLiteral("Dados do Contribuinte:"), 14, b + 154, 189, b + 169, Left);
    text(QStringLiteral("Nome.................:"), 14, b + 182, 189, b + 197, Left);
    text(upper("usr_rsocial"), 196, b + 182, 675, b + 197, LeftWrapped);
    text(m_desc.inscriptionLabel, 14, b + 210, 189, b + 225, Left);
    text(value("usr_inscr"), 196, b + 210, 315, b + 225, LeftWrapped);
    text(QStringLiteral("CNPJ/CPF:"), 511, b + 210, 582, b + 225, Left);
    text(upper("usr_cnpj"), 588, b + 210, 747, b + 225, LeftWrapped);
    text(QStringLiteral("Endereço.............:"), 14, b + 238, 189, b + 253, Left);
    text(upper("usr_end"), 196, b + 238, 675, b + 253, LeftWrapped);
    text(QStringLiteral("N/"), 686, b + 238, 701, b + 253, Left);
    text(value("usr_numero"), 707, b + 238, 746, b + 253, LeftWrapped);
    text(QStringLiteral("Município............:"), 14, b + 266, 189, b + 281, Left);
    text(upper("cid_nom"), 196, b + 266, 675, b + 281, LeftWrapped);
    text(upper("cid_uf"), 686, b + 266, 701, b + 281, Left);
    text(QStringLiteral("Tributo..............:"), 14, b + 294, 189, b + 309, Left);
    text(QStringLiteral("ISS - Imposto Sobre Serviços"), 196, b + 294, 419, b + 309, Left);
    // den_nf1 and den_nf2 are selected by the first kind only. Invoice 45 prints as 000045.
    if (m_desc.below == Below::Invoices) {
        text(QStringLiteral("Nf.Inicial...........:"), 14, b + 322, 189, b + 337, Left);
        text(number("den_nf1", QStringLiteral("000000;-00000")), 196, b + 322, 243, b + 337, Right);
        text(QStringLiteral("Nf.Final.............:"), 14, b + 350, 189, b + 365, Left);
        text(number("den_nf2", QStringLiteral("000000;-00000")), 196, b + 350, 243, b + 365, Right);
    } else if (m_desc.below == Below::ReferenceMonth) {
        text(QStringLiteral("Mês Referência.......:"), 14, b + 322, 189, b + 337, Left);
        // Month and year are drawn as separate pieces around the slash, so month 3 of 2005 reads
        // 03/2005.
        text(number(m_desc.month, QStringLiteral("00;-0")), 196, b + 322, 211, b + 337, Right);
        text(QStringLiteral("/"), 217, b + 322, 224, b + 337, Left);
        text(number(m_desc.year, QStringLiteral("0000;-000")), 231, b + 322, 262, b + 337, Right);
    }
    // The heading stands near the top but is drawn last, so the larger font is set once and need
    // not be switched back for the rows.
    courier(14, true);
    text(m_desc.heading, 14, b + 70, 748, b + 85, Centred);
}

void ReceiptReport::drawSentence() {
    const QString sentence = kz_strf_mod::RTrim(m_desc.sentenceStart) + QStringLiteral(" ") + m_desc.sentenceEnd;
    // Wrapped at 80 characters. The sentence of RDECRPT10 has 98, so it takes two lines and moves
    // m_line by 32.
    const int lines = kz_strf_mod::CountWrappedLines(sentence, 80);
    for (int i = 1; i <= lines; ++i) {
        // Room is asked line by line, so the sentence may run over to the next page. The font is
        // set again after each call, as a new page would have reset it.
        pageFor(16);
        courier(10, true);
        text(kz_strf_mod::GetWrappedLine(sentence, i, 80), 105, m_line, 744, m_line + 15, LeftWrapped);
        m_line += 16;
    }
}

void ReceiptReport::drawDescription() {
    // The description is kept together: if its 168 do not fit, the whole block moves to a new
    // page. Its box is 139 high, and text beyond that is cut off, not carried on.
    pageFor(168);
    courier(8, true);
    // Word break, clipped to its box.
    text(kz_strf_mod::RTrim(value("ced_des")), 105, m_line + 14, 748, m_line + 153, 16);
    m_line += 168;
}

void ReceiptReport::drawSignature() {
    QString inWords;
    // Writes the run date in words into inWords, which is then joined to the taxpayer's city as
    // stored, not in upper case.
    PP_DATAEXTENSO(m_runDate, inWords, 0);
    const QString placeAndDate = value("cid_nom") + QStringLiteral(", ") + inWords;
    // Below a description the block is 28 dots shorter, and its line with it.
    const int needed = m_desc.description ? 182 : 210;
    pageFor(needed);
    // Taken after pageFor, since a new page moves m_line; the positions below all count from it.
    const int l = m_line;
    // The line stands 28 above the end of the block: at l + 182 normally, at l + 154 below a
    // description. The place and date stay at l + 56 in both cases, so only the space for signing
    // shrinks.
    rule(203, l + needed - 28, 553, l + needed - 28);
    courier(10, false);
    text(QStringLiteral("Assinatura do Declarante"), 280, l + needed - 28, 471, l + needed - 13, Left);
    courier(10, true);
    text(placeAndDate, 105, l + 56, 744, l + 71, RightWrapped);
    m_line += needed;
}

}  // namespace

// Constructing the object prints the receipt. The report is a temporary that is gone when the
// statement ends; nothing is kept in the RDECRPT10 object by this constructor, nor by the four
// below.
RDECRPT10::RDECRPT10(const QString& prf_cod, const QString& usr_cnpj, int32_t den_num) {
    ReceiptReport(rdecrpt10(), prf_cod, usr_cnpj, den_num).run();
}
RDECRPT14::RDECRPT14(const QString& prf_cod, const QString& usr_cnpj, int32_t den2_num) {
    ReceiptReport(rdecrpt14(), prf_cod, usr_cnpj, den2_num).run();
}
RDECRPT16::RDECRPT16(const QString& prf_cod, const QString& usr_cnpj, int32_t ced_num) {
    ReceiptReport(rdecrpt16(), prf_cod, usr_cnpj, ced_num).run();
}
RDECRPT21::RDECRPT21(const QString& prf_cod, const QString& usr_cnpj, int32_t den3_num) {
    ReceiptReport(rdecrpt21(), prf_cod, usr_cnpj, den3_num).run();
}
RDECRPT22::RDECRPT22(const QString& prf_cod, const QString& usr_cnpj, int32_t den4_num) {
    ReceiptReport(rdecrpt22(), prf_cod, usr_cnpj, den4_num).run();
}
