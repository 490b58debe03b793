// Holds the print class of OAVLIMP01, OAVLIMP02 and OAVLIMP03.
#include "printprograms/invoice/invoice_print.h"

#include "printprograms/common/print_main.h"
#include "printprograms/common/print_text.h"
#include "printprograms/common/text_print_job.h"
#include "printprograms/common/value_readers.h"
#include "printprograms/invoice/invoice_printed_flag.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/core/kz_axfun_screen.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/core/kz_error.h"
#include "runtime/core/kz_inputhold.h"
#include "runtime/core/kz_money.h"
#include "runtime/app/kz_pp_var.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/core/kz_seams.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/text/kzdtfun_mod.h"

#include <QCoreApplication>
#include <array>

namespace kzprint {

namespace {

using F = InvoiceField;

// ---- the three forms ------------------------------------------------------------------------------

std::vector<InvoiceCell> footer(int nameLine, int controlFirstColumn) {
    return {
        {F::TaxableValue, 0, 11, 24},  {F::WithheldIss, 0, 44, 57},
        {F::Iss, 0, 74, 87},           {F::Total, 0, 123, 136},
        {F::IssuerName, nameLine - FooterLine, 16, 75},
        {F::ControlNumber, 6, controlFirstColumn, controlFirstColumn + 7},
        {F::InvoiceNumber, 6, 124, 129},
    };
}

// The taker's and the bills' lines of models 1 and 2 (model 3 has its own).
std::vector<InvoiceCell> takerAndBills12(int postalCodeLine, int cityFirstColumn, int stateFirstColumn) {
    return {
        {F::TakerName, 23, 5, 64},
        {F::TakerPostalCode, postalCodeLine, 125, 133},
        {F::TakerStreet, 25, 5, 84},
        {F::TakerComplement, 25, 120, 129},
        {F::TakerDistrict, 27, 5, 44},
        {F::TakerCity, 27, cityFirstColumn, cityFirstColumn + 39},
        {F::TakerState, 27, stateFirstColumn, stateFirstColumn + 1},
        {F::TakerRegistration, 29, 53, 67},
        {F::TakerCnpj, 29, 86, 105},
        {F::TakerPhone, 29, 120, 128},
        {F::Bill1Number, 33, 5, 14},
        {F::Bill1Due, 33, 26, 35},
        {F::Bill1Value, 33, 48, 61},
        {F::Bill2Number, 33, 82, 91},
        {F::Bill2Due, 33, 101, 110},
        {F::Bill2Value, 33, 119, 132},
    };
}

// width has to equal the model's centringWidth, because readInvoice centres each text in that many
// columns before it is placed here. Model 1 passes 120 for both, models 2 and 3 pass 100.
std::vector<InvoiceCell> issuerLines(int firstLine, int firstColumn, int width) {
    std::vector<InvoiceCell> cells;
    const F lines[] = {F::IssuerLine1, F::IssuerLine2, F::IssuerLine3, F::IssuerLine4, F::IssuerLine5};
    // The last column is inclusive: from column 9 with width 120 the cell ends at 128.
    for (int i = 0; i < 5; ++i) cells.push_back({lines[i], firstLine + i, firstColumn, firstColumn + width - 1});
    return cells;
}

// a is taken by value, so the result is a new list with the cells of b after those of a, and the
// list passed as b stays unchanged.
std::vector<InvoiceCell> join(std::vector<InvoiceCell> a, const std::vector<InvoiceCell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The values are matched to the members of InvoicePrintModel by position. Cursor id and owner are
// both strings standing side by side, as are the three line and width numbers, so a swap would
// still compile. The issue date has three cells on one line of this form.
InvoicePrintModel makeModel1() {
    return {1, QStringLiteral("OAVLIMP01"), QStringLiteral("Declarações/Impressão NF Avulsa (Modelo 1)"),
            QStringLiteral("R01502"), QStringLiteral("RAVLIMP01"), 120, 34, 37,
            join(join(issuerLines(0, 9, 120),
                      {{F::InvoiceNumber, 20, 123, 128},
                       {F::IssueDate, 20, 8, 17},
                       {F::IssueDate, 20, 36, 45},
                       {F::IssueDate, 20, 58, 67}}),
                 takerAndBills12(23, 86, 135)),
            footer(57, 89)};
}

InvoicePrintModel makeModel2() {
    return {2, QStringLiteral("OAVLIMP02"), QStringLiteral("Declarações/Impressão NF Avulsa (Modelo 2)"),
            QStringLiteral("R01512"), QStringLiteral("RAVLIMP02"), 100, 34, 37,
            join(join(issuerLines(5, 0, 100),
                      {{F::InvoiceNumber, 11, 88, 93},
                       {F::IssueDate, 14, 117, 126},
                       {F::IssueDate, 17, 117, 126},
                       {F::IssueDate, 20, 117, 126}}),
                 takerAndBills12(27, 48, 106)),
            footer(57, 88)};
}

InvoicePrintModel makeModel3() {
    return {3, QStringLiteral("OAVLIMP03"), QStringLiteral("Declarações/Impressão NF Avulsa (Modelo 3)"),
            QStringLiteral("R01522"), QStringLiteral("RAVLIMP03"), 100, 33, 36,
            join(issuerLines(5, 0, 100),
                 {
                     {F::InvoiceNumber, 14, 118, 123},
                     {F::IssueDate, 17, 117, 126},
                     {F::IssueDate, 19, 117, 126},
                     {F::TakerName, 22, 5, 64},
                     {F::TakerPostalCode, 26, 125, 133},
                     {F::TakerStreet, 24, 5, 84},
                     {F::TakerComplement, 24, 120, 129},
                     {F::TakerDistrict, 26, 5, 44},
                     {F::TakerCity, 26, 47, 86},
                     {F::TakerState, 26, 106, 107},
                     {F::TakerRegistration, 28, 47, 61},
                     {F::TakerCnpj, 28, 82, 101},
                     {F::TakerPhone, 28, 120, 128},
                     {F::Bill1Number, 32, 5, 14},
                     {F::Bill1Due, 32, 26, 35},
                     {F::Bill1Value, 32, 48, 61},
                     {F::Bill2Number, 32, 76, 85},
                     {F::Bill2Due, 32, 98, 107},
                     {F::Bill2Value, 32, 119, 132},
                 }),
            footer(58, 88)};
}

// ---- what the form prints -------------------------------------------------------------------------

const QString MoneyPicture = QStringLiteral("###,###,##0.00;-##,###,##0.00");
const QString DatePicture = QStringLiteral("dd/mm/yyyy");


// The filter gets the same string for both of its arguments, so it is given a local copy and the
// caller's text stays as it was.
QString filtered(const QString& text) {
    QString t = text;
    PP_FILTRAALFANUMBERPLUS(t, t);
    return t;
}

// A default Item is an empty slot. The constructor recognises it by its value, which readInvoice
// sets only when it is above zero. The description is held in pieces of at most 60 characters, one
// for each printed line.
struct Item {
    kz::Money value, rate, unitPrice;
    int16_t quantity = 0;
    std::array<QString, 3> description;
};

// The invoice row, the texts built for printing and the control number of the value store.
struct Invoice {
    // Already centred and filtered, ready to print as they stand.
    std::array<QString, 5> issuerLines;
    QString issuerName;
    int32_t number = 0;
    kz::Date issueDate;
    kz::Money taxableValue, withheldIss, iss, total;
    QString takerName, takerStreet, takerComplement, takerDistrict, takerCity, takerState, takerRegistration,
        takerCnpj;
    int32_t takerPostalCode = 0, takerPhone = 0;
    QString bill1Number, bill2Number;
    kz::Date bill1Due, bill2Due;
    kz::Money bill1Value, bill2Value;
    std::array<Item, 3> items;
    // Empty when nothing was withheld; the constructor then prints no deductions line.
    QString deductions;
    // Not filled by readInvoice: the constructor copies it from the stored key.
    int32_t controlNumber = 0;
};

// The text of a cell together with the textalign value that drawCells passes on to the job.
struct FieldText {
    QString text;
    int alignment;
};

// Turns one field into the text and alignment to print, apart from its position, so the three
// forms share the pictures and differ only in their cells. A new InvoiceField needs a case here,
// otherwise its cell comes out empty.
FieldText fieldText(const Invoice& inv, F field) {
    using namespace kz_stdfu_mod;
    // The picture ">" turns the text to capitals.
    const auto upper = [](const QString& s) { return FieldText{Format(s, QStringLiteral(">")), textalign::WordBreak}; };
    const auto money = [](kz::Money m) { return FieldText{Format(m, MoneyPicture), textalign::Right}; };
    const auto date = [](const kz::Date& d) { return FieldText{kzdtfun_mod::FormatDate(d, DatePicture), textalign::Left}; };
    switch (field) {
    // Left aligned because the centring is already in the text as padding.
    case F::IssuerLine1: return {inv.issuerLines[0], textalign::Left};
    case F::IssuerLine2: return {inv.issuerLines[1], textalign::Left};
    case F::IssuerLine3: return {inv.issuerLines[2], textalign::Left};
    case F::IssuerLine4: return {inv.issuerLines[3], textalign::Left};
    case F::IssuerLine5: return {inv.issuerLines[4], textalign::Left};
    // Six digits with leading zeros, filling the six columns of the cell: 123 prints as 000123.
    // The part after the semicolon is for negative numbers and has one digit fewer, which leaves
    // room for the sign.
    case F::InvoiceNumber: return {Format(int64_t(inv.number), QStringLiteral("000000;-00000")), textalign::Right};
    case F::IssueDate: return date(inv.issueDate);
    case F::TakerName: return upper(inv.takerName);
    case F::TakerPostalCode:
        // The number loses its leading zeros in the column and gets them back here: 1234567 prints
        // as 01234-567, nine characters for the nine columns of the cell.
        return {Format(int64_t(inv.takerPostalCode), QStringLiteral("00000-000;-0000-000")), textalign::Right};
    case F::TakerStreet: return upper(inv.takerStreet);
    case F::TakerComplement: return upper(inv.takerComplement);
    case F::TakerDistrict: return upper(inv.takerDistrict);
    case F::TakerCity: return upper(inv.takerCity);
    case F::TakerState: return {Format(inv.takerState, QStringLiteral(">")), textalign::Left};
    case F::TakerRegistration: return {inv.takerRegistration, textalign::WordBreak};
    case F::TakerCnpj: return upper(inv.takerCnpj);
    case F::TakerPhone: return {Format(int64_t(inv.takerPhone), QStringLiteral("####-###0;-###-###0")), textalign::Right};
    case F::Bill1Number: return upper(inv.bill1Number);
    case F::Bill1Due: return date(inv.bill1Due);
    case F::Bill1Value: return money(inv.bill1Value);
    case F::Bill2Number: return upper(inv.bill2Number);
    case F::Bill2Due: return date(inv.bill2Due);
    case F::Bill2Value: return money(inv.bill2Value);
    case F::TaxableValue: return money(inv.taxableValue);
    case F::WithheldIss: return money(inv.withheldIss);
    case F::Iss: return money(inv.iss);
    case F::Total: return money(inv.total);
    case F::IssuerName: return upper(inv.issuerName);
    case F::ControlNumber:
        return {Format(int64_t(inv.controlNumber), QStringLiteral("00000000;-0000000")), textalign::Right};
    }
    // Reached only by a value that is no InvoiceField, since each enumerator returns from the
    // switch.
    return {};
}

// ---- the invoice statement --------------------------------------------------------------------------

const QString InvoiceSql = QStringLiteral(
    " SELECT T3.cid_cod, T2.usr_inscr, T2.usr_rsocial, T2.usr_nomefan, T2.usr_end, T2.usr_numero, "
    "  T2.usr_bairro, T2.usr_fone, T2.usr_foneddd, T2.usr_mail, T4.cid_nom, T2.cep_cod, "
    "  T4.cid_uf, T1.nf_dat, T1.nf_ded, T1.nf_iss, T1.nf_val, T1.nf_valtrib, T1.nf_issret, "
    "  T1.nf_num, T1.nf_csll, T1.nf_irrf, T1.nf_inss, T1.nf_cnpj, T1.nf_ie, T1.nf_rsocial, "
    "  T1.nf_end, T1.nf_numero, T1.nf_compl, T1.nf_bai, T1.nf_cid, T1.nf_est, T1.nf_cep, "
    "  T1.nf_fone, T1.nf_inscr, T1.nf_fat1n, T1.nf_fat1d, T1.nf_fat1v, T1.nf_fat2n, T1.nf_fat2d, "
    "  T1.nf_fat2v, T1.nf_desc1, T1.nf_desc2, T1.nf_desc3, T1.nf_val1, T1.nf_aliq1, T1.nf_qtd1, "
    "  T1.nf_vun1, T1.nf_val2, T1.nf_aliq2, T1.nf_qtd2, T1.nf_vun2, T1.nf_val3, T1.nf_aliq3, "
    "  T1.nf_qtd3, T1.nf_vun3, T1.nf_ctr, T1.cpt_mes, T1.cpt_ano, T1.usr_cnpj, T1.prf_cod "
    "  FROM (((DECTRN07 T1 LEFT JOIN CADTRN04 T2 ON T2.prf_cod = T1.prf_cod AND T2.usr_cnpj "
    "  = T1.usr_cnpj) LEFT JOIN CADTRN01 T3 ON T3.cep_cod = T2.cep_cod) LEFT JOIN CADTRN10 "
    "  T4 ON T4.cid_cod = T3.cid_cod) WHERE T1.prf_cod = ? and T1.usr_cnpj = ? and T1.cpt_ano "
    "  = ? and T1.cpt_mes = ? and T1.nf_ctr = ? ORDER BY T1.prf_cod, T1.usr_cnpj, T1.cpt_ano, "
    "  T1.cpt_mes, T1.nf_ctr  ");

// The row's columns and the texts built from them. taxpayer is the code the value store named.
Invoice readInvoice(const kz::Stmt& s, const QString& taxpayer, int centringWidth) {
    using kz_stdfu_mod::NumberToText;
    // The numbers in the reads below are positions in the select list of InvoiceSql, counted from
    // 1. Adding, removing or moving a column there shifts the reads after it, including the
    // computed ones of the items.
    Invoice inv;
    const QString registration = s.trimmed(2, 15), name = s.trimmed(3, 60), tradeName = s.trimmed(4, 60);
    const QString street = s.trimmed(5, 60), houseNumber = s.trimmed(6, 5), district = s.trimmed(7, 40);
    const int32_t phone = s.longValue(8);
    const int16_t areaCode = s.shortValue(9);
    const QString mail = s.trimmed(10, 50), city = s.trimmed(11, 60);
    const int32_t postalCode = s.longValue(12);
    const QString state = s.trimmed(13, 2);

    std::array<Line, 5> issuer;
    issuer[0].add(name);
    issuer[1].add(tradeName);
    // With street RUA A, number 10 and district CENTRO the third line reads "RUA A, 10 - CENTRO".
    issuer[2].add(street).add(QStringLiteral(", "), houseNumber).add(QStringLiteral(" - "), district);
    issuer[3].add(city).add(QStringLiteral("/")).add(state).add(QStringLiteral("   "), QStringLiteral("CEP:"));
    issuer[3].add(NumberToText(postalCode, 9, 0));
    // A phone of zero or less counts as none, and the area code is then left out with it.
    if (phone > 0) {
        issuer[3].add(QStringLiteral("   "), QStringLiteral("Tel.:"));
        issuer[3].add(QStringLiteral("("), NumberToText(areaCode, 2, 0));
        issuer[3].add(QStringLiteral(") "), NumberToText(phone, 9, 0));
    }
    issuer[4].add(QStringLiteral("CNPJ/CPF:")).add(taxpayer).add(QStringLiteral("    "), QStringLiteral("Inscr.Mun.:"));
    issuer[4].add(registration);
    if (!mail.trimmed().isEmpty()) issuer[4].add(QStringLiteral("    "), QStringLiteral("eMail:")).add(QStringLiteral(" "), mail);
    // The padding rewrites line in place and comes before the filter, so the filter sees the
    // finished line with its padding. Only two widths exist: a centringWidth other than 120 is
    // treated as 100.
    for (int i = 0; i < 5; ++i) {
        QString line = issuer[i].text();
        if (centringWidth == 120) PP_PADC_120{line};
        else PP_PADC_100{line};
        inv.issuerLines[i] = filtered(line);
    }
    inv.issuerName = filtered(name);

    inv.issueDate = s.date(14);
    inv.iss = s.currency(16);
    inv.total = s.currency(17);
    inv.taxableValue = s.currency(18);
    inv.withheldIss = s.currency(19);
    inv.number = s.longValue(20);
    // Kept local: these three only go into the deductions text and have no cell of their own on
    // the form.
    const kz::Money csll = s.currency(21), irrf = s.currency(22), inss = s.currency(23);
    inv.takerCnpj = s.trimmed(24, 20);
    inv.takerName = filtered(s.trimmed(26, 60));
    inv.takerStreet = filtered(Line().add(s.trimmed(27, 60)).add(QStringLiteral(", "), s.trimmed(28, 6)).text());
    inv.takerComplement = filtered(s.trimmed(29, 10));
    inv.takerDistrict = filtered(s.trimmed(30, 40));
    inv.takerCity = filtered(s.trimmed(31, 40));
    inv.takerState = s.trimmed(32, 2);
    inv.takerPostalCode = s.longValue(33);
    inv.takerPhone = s.longValue(34);
    inv.takerRegistration = s.trimmed(35, 15);
    inv.bill1Number = s.trimmed(36, 10);
    inv.bill1Due = s.date(37);
    inv.bill1Value = s.currency(38);
    inv.bill2Number = s.trimmed(39, 10);
    inv.bill2Due = s.date(40);
    inv.bill2Value = s.currency(41);

    // Deductions the taker withheld, with the net total they leave (the withheld ISS is not one).
    QStringList parts;
    // Adds a labelled amount only when it is above zero, so the text names just the taxes that
    // were withheld. The label goes through fromUtf8 because it arrives as a plain char string.
    const auto part = [&](const char* label, kz::Money amount) {
        if (amount > kz::Money()) parts << QString::fromUtf8(label) + NumberToText(amount, 8, 2);
    };
    part("IRRF: R$ ", irrf);
    part("INSS: R$ ", inss);
    part("CSLL/PIS/COFINS: R$ ", csll);
    // With a total of 1000.00, IRRF 15.00, INSS 110.00 and no CSLL, two parts are listed and the
    // net total is 1000 - 15 - 110 - 0 = 875.00. With no part at all the text stays empty, net
    // total included.
    if (!parts.isEmpty())
        inv.deductions = parts.join(QStringLiteral(" - ")) + QStringLiteral(" TOTAL LIQ.: R$ ") +
                         NumberToText(inv.total - irrf - inss - csll, 8, 2);

    for (int i = 0; i < 3; ++i) {
        // Each item has four columns in a row: value, rate, quantity, unit price. The second item
        // (i = 1) starts at 45 + 4 = 49, so its unit price is column 52. The descriptions stand
        // together before them, in columns 42 to 44.
        const int c = 45 + 4 * i;
        const kz::Money value = s.currency(c);
        // The slot stays at its defaults and the later items keep their own index, so an invoice
        // with only items 1 and 3 leaves the middle slot empty.
        if (value <= kz::Money()) continue;
        Item& item = inv.items[size_t(i)];
        item.value = value;
        item.rate = s.currency(c + 1);
        item.quantity = s.shortValue(c + 2);
        item.unitPrice = s.currency(c + 3);
        const QString description = filtered(s.trimmed(42 + i, 180));
        // Cut by position, not at words: 130 characters give pieces of 60, 60 and 10. Past the end
        // of the text mid returns an empty string, so short descriptions need no check.
        for (int k = 0; k < 3; ++k) item.description[size_t(k)] = description.mid(60 * k, 60);
    }
    return inv;
}

// Cell lines count from where the job stands, and the job is not moved here. The caller sets the
// height of the band aside first and advances past it afterwards.
void drawCells(TextPrintJob& job, const Invoice& inv, const std::vector<InvoiceCell>& cells) {
    for (const InvoiceCell& c : cells) {
        const FieldText t = fieldText(inv, c.field);
        job.cell(t.text, c.line, c.firstColumn, c.lastColumn, t.alignment);
    }
}

// Draws on three lines from the job's place: the figures share the first line with the first piece
// of the description. The description cell, columns 11 to 70, is exactly the 60 characters of a
// piece. The caller advances the three lines.
void drawItem(TextPrintJob& job, const Item& item) {
    using kz_stdfu_mod::Format;
    job.cell(Format(int64_t(item.quantity), QStringLiteral("###0;-##0")), 0, 3, 6, textalign::Right);
    for (int k = 0; k < 3; ++k) job.cell(item.description[size_t(k)], k, 11, 70, textalign::WordBreak);
    job.cell(Format(item.unitPrice, MoneyPicture), 0, 98, 111, textalign::Right);
    job.cell(Format(item.value, MoneyPicture), 0, 115, 128, textalign::Right);
    job.cell(Format(item.rate, QStringLiteral("##0.0;-#0.0")), 0, 132, 136, textalign::Right);
}

// The five values that name the invoice; the names of those the store does not hold.
struct StoredKey {
    // The members are usable as a key only while missing is empty; the constructor checks that
    // before anything else.
    QString municipality, taxpayer;
    int16_t year = 0, month = 0;
    int32_t controlNumber = 0;
    QStringList missing;
};

// missing() is asked last, after the five names have been looked up. The store holds texts, so
// year, month and control number are converted to the integer types the statements bind.
StoredKey readStoredKey() {
    StoredValues values;
    StoredKey key;
    key.municipality = values.text(QStringLiteral("sysImpPref"));
    key.taxpayer = values.text(QStringLiteral("sysUsrCNPJ"));
    key.year = kz_stdfu_mod::TextToInteger(values.text(QStringLiteral("sysCptAno")));
    key.month = kz_stdfu_mod::TextToInteger(values.text(QStringLiteral("sysCptMes")));
    key.controlNumber = kz_stdfu_mod::TextToLong(values.text(QStringLiteral("sysNfCtr")));
    key.missing = values.missing();
    return key;
}

}  // namespace

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid for the caller. A number outside 1 to 3, such as 0 or 4, gives index 0.
const InvoicePrintModel& invoicePrintModel(int model) {
    static const InvoicePrintModel models[] = {makeModel1(), makeModel2(), makeModel3()};
    return models[model >= 1 && model <= 3 ? model - 1 : 0];
}

// The whole run happens in the constructor, in a fixed order: key, print job, row lock, reading,
// drawing, finishing the job, marking. Each step that cannot go on records the failure and
// returns, so the later ones may rely on the earlier ones. fail carries this program's own
// message; failed is called when the job could not open or finish.
InvoicePrint::InvoicePrint(const InvoicePrintModel& model) {
    // Nothing to print without the values that name the invoice: said before a page is used.
    const StoredKey key = readStoredKey();
    if (!key.missing.isEmpty()) {
        fail(QStringLiteral("Nenhuma NF foi impressa: faltam os valores da impressão (%1).")
                 .arg(key.missing.join(QStringLiteral(", "))));
        KZ_AXFUN::SetMousePointer(KZ_AXFUN::SavedMousePointer);
        return;
    }
    // Begins in lower case because most messages use it after a colon.
    const QString invoiceText = QStringLiteral("a NF %1 do contribuinte %2 (%3/%4)")
                                    .arg(key.controlNumber)
                                    .arg(key.taxpayer)
                                    .arg(key.month)
                                    .arg(key.year);

    TextPrintJob job;
    if (!job.open(model.title, InvoiceLinesPerPage)) {
        failed();
        return;
    }
    // The invoice's row is taken before anything is printed, and held until it is marked. A run
    // that prints nothing gives the row back and drops its job before it says why.
    kz::WorkStep taking;
    // The WorkStep is created before the lock is asked for, so that its undo covers the lock as
    // well.
    const int16_t taken = PFRMPRC03B::take(key.municipality, key.taxpayer, key.year, key.month, key.controlNumber);
    if (taken != 0) {
        taking.undo();
        job.drop();
        // 103 gets its own text because printing again later can succeed; the other statuses get
        // the not found text.
        fail(taken == 103 ? QStringLiteral("Nenhuma NF foi impressa: %1 está em uso por outra estação. Imprima de novo "
                                           "quando ela terminar.")
                                .arg(invoiceText)
                          : QStringLiteral("Nenhuma NF foi impressa: %1 não foi encontrada.").arg(invoiceText));
        return;
    }
    job.pageBreak(TextPrintJob::LineHeight);
    job.controlStrings('0');

    // Cursor id and owner come from the model, so each of the three programs runs the statement
    // under its own names. The statement itself asks for no lock, as take has already got it.
    kz::Stmt stmt(model.owner, model.cursorId);
    stmt.declare(false, InvoiceSql);
    // The order follows the WHERE clause. Both codes are cut to 20 characters just as setKey does
    // in the marking procedure, so the row read here is the row that was locked.
    stmt.setText(1, key.municipality.left(20)).setText(2, key.taxpayer.left(20));
    stmt.setShort(3, key.year).setShort(4, key.month).setLong(5, key.controlNumber);
    // The row is held: it is there.
    stmt.fetchFirst();
    Invoice inv = readInvoice(stmt, key.taxpayer, model.centringWidth);
    inv.controlNumber = key.controlNumber;
    // The row's values have been copied into inv, so the drawing below needs the statement no
    // longer.
    stmt.release();

    // Cells are placed by line number, while pageBreak and advance take heights, hence the factor
    // L on their arguments.
    constexpr int L = TextPrintJob::LineHeight;
    job.pageBreak(model.blockLines * L);
    drawCells(job, inv, model.block);
    job.advance(model.blockLines * L);

    job.placeAt(model.firstItemLine);
    for (const Item& item : inv.items) {
        if (item.value > kz::Money()) {
            job.pageBreak(3 * L);
            drawItem(job, item);
            job.advance(3 * L);
        } else {
            job.pageBreak(L);
            job.advance(L);
        }
        job.pageBreak(L);
        job.advance(L);
    }

    // Placed by page line, so neither the number of items nor a missing deductions text moves what
    // follows.
    if (!inv.deductions.trimmed().isEmpty()) {
        job.placeAt(DeductionsLine);
        job.pageBreak(L);
        job.cell(inv.deductions, 0, 11, 90, textalign::WordBreak);
        job.advance(L);
    }

    job.placeAt(FooterLine);
    job.pageBreak(FooterLines * L);
    drawCells(job, inv, model.footer);
    job.advance(FooterLines * L);
    job.pageBreak(L);
    job.advance(L);

    // Marked only once the printer has taken the page: an invoice the printer refused stays
    // waiting to be printed.
    if (!job.finish()) {
        failed();
        return;
    }
    // Creating the object runs the procedure. Its commit also ends the lock that take got, so
    // nothing may rely on the held row after this. keep comes only after it returned without an
    // error.
    try {
        PFRMPRC03B(key.municipality, key.taxpayer, key.year, key.month, key.controlNumber);
        taking.keep();
    } catch (const kz::KzError& e) {
        // The page is already out and cannot be taken back; only the database work is undone, and
        // the message tells the user that the mark is missing.
        taking.undo();
        QString text = invoiceText;
        // Here the phrase opens the sentence: "a NF 12" becomes "A NF 12".
        text[0] = text[0].toUpper();
        fail(QStringLiteral("%1 foi impressa, mas não ficou marcada como impressa (%2).").arg(text, e.description()));
        return;
    }
    kz::handlePendingEvents();
}

}  // namespace kzprint
