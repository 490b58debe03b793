// Holds RDECRPT13.
#include "invoices/payment_document_report.h"

#include "invoices/collection_barcode.h"
#include "runtime/text/kz_strf_mod.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/core/kz_money.h"
#include "runtime/reports/kz_reportframe.h"
#include "runtime/reports/kz_rview.h"
#include "runtime/core/kz_stdfu_mod.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/text/kzdtfun_mod.h"

#include <QRect>
#include <optional>
#include <vector>

namespace {

// ---- the page ---------------------------------------------------------------------------------------
// Positions are page units (96 to the inch), left, top, right, bottom; a document always starts
// a page of its own at line 0. Copy 2 lies 343 units below copy 1, copy 3 686 units below and
// mostly one unit further left.

struct Box {
    // The numbers are edges, not a width and a height. Box{16, 8, 586, 47} is therefore 570 units
    // wide and 39 high, and moving a box means changing both edges of the pair.
    int left, top, right, bottom;
};
using Copies = std::array<std::optional<Box>, 3>;
// Marks, in the tables below, a copy on which the item is absent. The loops in draw() test each
// optional and skip an empty one, so the item is left off that copy.
constexpr std::nullopt_t None = std::nullopt;

// A new font needs a case in setFont() and a place in the list of fonts that draw() runs through.
// Texts whose font is missing from that list are never drawn.
enum class Font { Regular7, Bold7, Bold8, Bold9, Bold10, Bars };

// The kinds of content a text can have. Literal takes its words from the table itself, and the
// others are looked up for each document by textOf(), where a value without a case comes out
// empty. DueDate and DueDateCopy are two different columns, rec_dtv and rec_dtvo, printed in boxes
// 19 and 08.
enum class Value {
    Literal, MunicipalityName, DocumentNumber, MunicipalityCode, Registration, TaxpayerName, Taxpayer, Month, Year,
    DueDateCopy, Reference, IssueDate, Tax, DueDate, Invoiced, Correction, Remark, Fine, Interest, Discount, Fee,
    Total, Address1, Address2, Address3, Typeable1, Typeable2, Typeable3, Typeable4, Bars, CutLine,
};

// One text of the page with its place on each of the three copies. The literal counts only when
// value is Value::Literal. The alignment goes unchanged to KZDrawText.
struct Text {
    Value value;
    QString literal;
    Font font;
    int alignment;
    Copies boxes;
};

// A fixed caption. The captions hold accented letters and are decoded as UTF-8, so this source
// must stay saved in that encoding or they print garbled.
Text lit(const char* text, Font font, int alignment, Copies boxes) {
    return {Value::Literal, QString::fromUtf8(text), font, alignment, boxes};
}
// A text that depends on the document. Its literal stays empty because textOf() supplies the words
// at drawing time.
Text val(Value value, Font font, int alignment, Copies boxes) { return {value, QString(), font, alignment, boxes}; }

// The boxes of the three copies, drawn after the grey one.
const std::vector<Copies>& frames() {
    // Built at the first call and reused for all later documents. Most rows are one frame repeated
    // at the offsets given above. The frame of rows 09 to 12 is not: it ends at 215 on copy 1,
    // which would be 558 on copy 2, but there it runs on to 582, since only copy 1 needs the space
    // below for the address.
    static const std::vector<Copies> f = {
        {Box{16, 8, 586, 47}, Box{16, 351, 586, 390}, Box{15, 694, 585, 733}},        // header
        {Box{586, 8, 751, 25}, Box{586, 351, 751, 368}, Box{585, 694, 750, 711}},     // "No. da GUIA:"
        {Box{586, 25, 751, 47}, Box{586, 368, 751, 390}, Box{585, 711, 750, 733}},    // 01
        {Box{16, 47, 586, 71}, Box{16, 390, 586, 414}, Box{15, 733, 585, 757}},       // 02
        {Box{586, 47, 751, 71}, Box{586, 390, 751, 414}, Box{585, 733, 750, 757}},    // 05
        {Box{16, 71, 586, 95}, Box{16, 414, 586, 438}, Box{15, 757, 585, 781}},       // 04
        {Box{586, 71, 751, 95}, Box{586, 414, 751, 438}, Box{585, 757, 750, 781}},    // 08
        {Box{16, 95, 416, 119}, Box{16, 438, 416, 462}, Box{15, 781, 412, 805}},      // 06
        {Box{416, 95, 586, 119}, Box{416, 438, 586, 462}, Box{412, 781, 585, 805}},   // 07
        {Box{586, 95, 751, 119}, Box{586, 438, 751, 462}, Box{585, 781, 750, 805}},   // 11
        {Box{16, 119, 136, 143}, Box{16, 462, 136, 486}, Box{15, 805, 135, 829}},     // 09
        {Box{136, 119, 244, 143}, Box{136, 462, 244, 486}, Box{135, 805, 243, 829}},  // 10
        {Box{244, 119, 586, 143}, Box{244, 462, 586, 486}, Box{243, 805, 585, 829}},  // 19
        {Box{586, 119, 751, 143}, Box{586, 462, 751, 486}, Box{585, 805, 750, 829}},  // 13
        {Box{586, 143, 751, 167}, Box{586, 486, 751, 510}, Box{585, 829, 750, 853}},  // 14
        {Box{586, 167, 751, 191}, Box{586, 510, 751, 534}, Box{585, 853, 750, 877}},  // 15
        {Box{586, 191, 751, 215}, Box{586, 534, 751, 558}, Box{585, 877, 750, 901}},  // 16
        {Box{586, 215, 751, 239}, Box{586, 558, 751, 582}, Box{585, 901, 750, 925}},  // 17
        {Box{586, 239, 751, 263}, Box{586, 582, 751, 606}, Box{585, 925, 750, 949}},  // 18
        {Box{16, 119, 586, 215}, Box{16, 462, 586, 582}, Box{15, 805, 585, 925}},     // rows 09 to 12
        {Box{16, 215, 586, 335}, None, None},                                         // address area
        {Box{586, 263, 751, 335}, None, None},                                        // below 18
        {None, Box{286, 582, 586, 606}, Box{285, 925, 585, 949}},                     // "NÃO RECEBER"
    };
    return f;
}
// Lies inside the address area of copy 1 (16 to 586 across, 215 to 335 down) and behind the name
// and the three address lines, whose boxes run from 152 to 574 across and from 230 to 287 down.
// Moving the address means moving this box too.
constexpr Box GreyBox{148, 227, 580, 292};

// The lines that frame the space for the bank's mechanical authentication (no bottom edge).
const std::vector<Box>& rules() {
    // Left and right are equal in each entry, so these are upright strokes, 40 units long. The
    // first three belong to copy 2 and the last three to copy 3; copy 1 has none.
    static const std::vector<Box> r = {
        {16, 582, 16, 622}, {286, 582, 286, 622}, {751, 582, 751, 622},
        {15, 926, 15, 966}, {285, 925, 285, 965}, {750, 925, 750, 965},
    };
    return r;
}

const std::vector<Box>& pictures() {
    // One place for the picture on each copy, 39 units wide and 35 high, left of the header texts
    // that start at 72 or 73.
    static const std::vector<Box> p = {{19, 11, 58, 46}, {19, 354, 58, 389}, {18, 697, 57, 732}};
    return p;
}

const std::vector<Text>& texts() {
    using F = Font;
    using V = Value;
    // The order of the entries decides the drawing order only among texts of the same font,
    // because draw() goes through the whole table once per font. The address lines stand on copy 1
    // alone, the typeable blocks and the bars on copies 2 and 3. A value may appear more than
    // once: the municipality's name is both in the header and in box 06.
    static const std::vector<Text> t = {
        val(V::MunicipalityName, F::Bold7, 16, {Box{73, 11, 579, 22}, Box{73, 354, 579, 365}, Box{72, 697, 579, 708}}),
        lit("No. da GUIA:", F::Regular7, 256, {Box{591, 12, 646, 23}, Box{591, 355, 646, 366}, Box{590, 698, 645, 709}}),
        val(V::DocumentNumber, F::Bold7, 17, {Box{656, 12, 735, 23}, Box{656, 355, 735, 366}, Box{655, 698, 734, 709}}),
        lit("CNPJ:", F::Regular7, 256, {Box{73, 23, 100, 34}, Box{73, 366, 100, 377}, Box{72, 709, 99, 720}}),
        val(V::MunicipalityCode, F::Bold7, 16, {Box{108, 23, 317, 34}, Box{108, 366, 317, 377}, Box{107, 709, 316, 720}}),
        lit("01 - Inscrição municipal", F::Regular7, 256,
            {Box{591, 25, 686, 36}, Box{591, 368, 686, 379}, Box{590, 711, 685, 722}}),
        lit("ISSQN - IMPOSTO SOBRE SERVIÇO DE QUALQUER NATUREZA", F::Bold7, 0,
            {Box{73, 35, 580, 46}, Box{73, 378, 580, 389}, Box{72, 721, 580, 732}}),
        val(V::Registration, F::Bold7, 16, {Box{611, 35, 735, 46}, Box{611, 378, 735, 389}, Box{610, 721, 734, 732}}),
        lit("02 - Nome do contribuinte responsável", F::Regular7, 256,
            {Box{21, 47, 177, 58}, Box{21, 390, 177, 401}, Box{20, 733, 176, 744}}),
        lit("05 - Competência", F::Regular7, 256, {Box{591, 48, 662, 59}, Box{591, 391, 662, 402}, Box{590, 734, 661, 745}}),
        val(V::TaxpayerName, F::Bold7, 16, {Box{41, 59, 400, 70}, Box{41, 402, 400, 413}, Box{40, 745, 399, 756}}),
        lit("CNPJ/CPF:", F::Regular7, 256, {Box{404, 59, 453, 70}, Box{404, 402, 453, 413}, Box{404, 745, 453, 756}}),
        val(V::Taxpayer, F::Bold7, 16, {Box{456, 59, 580, 70}, Box{456, 402, 580, 413}, Box{456, 745, 580, 756}}),
        val(V::Month, F::Bold7, 2, {Box{676, 59, 699, 70}, Box{676, 402, 699, 413}, Box{675, 745, 698, 756}}),
        lit("/", F::Bold8, 256, {Box{700, 59, 705, 71}, Box{700, 402, 705, 414}, Box{699, 745, 704, 757}}),
        val(V::Year, F::Bold7, 2, {Box{708, 59, 735, 70}, Box{708, 402, 735, 413}, Box{707, 745, 734, 756}}),
        lit("04 - Referência", F::Regular7, 256, {Box{21, 71, 82, 82}, Box{21, 414, 82, 425}, Box{20, 757, 81, 768}}),
        lit("08 -Vencimento", F::Regular7, 256, {Box{591, 71, 655, 82}, Box{591, 414, 655, 425}, Box{590, 757, 654, 768}}),
        // The due date and the total stand in boxes as tall as their fonts, so that neither is cut
        // at its foot; the total's caption moves up to its frame's edge to make room.
        val(V::DueDateCopy, F::Bold9, 0, {Box{611, 82, 735, 96}, Box{611, 425, 735, 439}, Box{610, 768, 734, 782}}),
        val(V::Reference, F::Bold7, 16, {Box{41, 83, 400, 94}, Box{41, 426, 400, 437}, Box{40, 769, 399, 780}}),
        lit("06 - Emitente", F::Regular7, 256, {Box{21, 95, 74, 106}, Box{21, 438, 74, 449}, Box{20, 781, 73, 792}}),
        lit("07 - Data de emissão/cálculo", F::Regular7, 256,
            {Box{421, 95, 538, 106}, Box{421, 438, 538, 449}, Box{420, 781, 537, 792}}),
        lit("11 - Valor do tributo", F::Regular7, 256,
            {Box{591, 96, 669, 107}, Box{591, 439, 669, 450}, Box{590, 782, 668, 793}}),
        val(V::MunicipalityName, F::Bold7, 16, {Box{41, 107, 400, 118}, Box{41, 450, 400, 461}, Box{40, 793, 399, 804}}),
        val(V::IssueDate, F::Bold7, 0, {Box{441, 107, 565, 118}, Box{441, 450, 565, 461}, Box{440, 793, 564, 804}}),
        val(V::Tax, F::Bold7, 2, {Box{611, 107, 735, 118}, Box{611, 450, 735, 461}, Box{610, 793, 734, 804}}),
        lit("09 - Valor Faturado", F::Regular7, 256, {Box{21, 119, 98, 130}, Box{21, 462, 98, 473}, Box{20, 805, 97, 816}}),
        lit("10 - Unidade de valor", F::Regular7, 256,
            {Box{141, 120, 226, 131}, Box{141, 463, 226, 474}, Box{140, 806, 225, 817}}),
        lit("13 - Correção monetária", F::Regular7, 256,
            {Box{591, 120, 688, 131}, Box{591, 463, 688, 474}, Box{590, 806, 687, 817}}),
        val(V::DueDate, F::Bold10, 0, {Box{441, 122, 565, 140}, Box{441, 465, 565, 483}, Box{440, 808, 564, 826}}),
        lit("19 - Válido para pagamento até", F::Bold7, 2,
            {Box{250, 125, 423, 141}, Box{258, 468, 431, 484}, Box{255, 811, 428, 827}}),
        val(V::Invoiced, F::Bold7, 2, {Box{41, 131, 124, 142}, Box{41, 474, 124, 485}, Box{40, 817, 123, 828}}),
        val(V::Correction, F::Bold7, 2, {Box{611, 131, 735, 142}, Box{611, 474, 735, 485}, Box{610, 817, 734, 828}}),
        lit("REAL", F::Bold7, 256, {Box{161, 132, 189, 143}, Box{161, 475, 189, 486}, Box{160, 818, 188, 829}}),
        lit("12 - Outras Informações", F::Regular7, 256,
            {Box{21, 145, 119, 156}, Box{21, 486, 119, 497}, Box{20, 829, 118, 840}}),
        lit("14 - Multa", F::Regular7, 256, {Box{591, 144, 631, 155}, Box{591, 487, 631, 498}, Box{590, 830, 630, 841}}),
        val(V::Remark, F::Bold7, 16, {Box{41, 158, 580, 211}, Box{41, 498, 580, 569}, Box{40, 841, 579, 912}}),
        val(V::Fine, F::Bold7, 2, {Box{611, 155, 735, 166}, Box{611, 498, 735, 509}, Box{610, 841, 734, 852}}),
        lit("15 - Juros", F::Regular7, 256, {Box{591, 168, 630, 179}, Box{591, 511, 630, 522}, Box{590, 854, 629, 865}}),
        val(V::Interest, F::Bold7, 2, {Box{611, 179, 735, 190}, Box{611, 522, 735, 533}, Box{610, 865, 734, 876}}),
        lit("16 - Desconto (%)", F::Regular7, 256,
            {Box{591, 192, 663, 203}, Box{591, 535, 663, 546}, Box{590, 878, 662, 889}}),
        val(V::Discount, F::Bold7, 2, {Box{611, 203, 735, 214}, Box{611, 546, 735, 557}, Box{610, 889, 734, 900}}),
        lit("17 - Tx.Expediente", F::Regular7, 256,
            {Box{591, 217, 666, 228}, Box{591, 560, 666, 571}, Box{590, 903, 665, 914}}),
        val(V::Fee, F::Bold7, 2, {Box{611, 227, 735, 238}, Box{611, 570, 735, 581}, Box{610, 913, 734, 924}}),
        val(V::TaxpayerName, F::Bold8, 16, {Box{152, 230, 574, 241}, None, None}),
        lit("19 - Autenticação Mecânica", F::Regular7, 256, {None, Box{86, 582, 200, 593}, Box{85, 925, 199, 936}}),
        lit("18 - Total a pagar", F::Regular7, 256,
            {Box{591, 239, 659, 250}, Box{591, 582, 659, 593}, Box{590, 925, 658, 936}}),
        val(V::Address1, F::Bold8, 16, {Box{152, 245, 574, 257}, None, None}),
        lit("*** NÃO RECEBER COM RASURAS ***", F::Bold7, 17, {None, Box{288, 590, 582, 605}, Box{290, 931, 584, 946}}),
        val(V::Total, F::Bold10, 2, {Box{611, 248, 735, 263}, Box{611, 591, 735, 606}, Box{610, 934, 734, 949}}),
        val(V::Address2, F::Bold8, 16, {Box{152, 260, 574, 272}, None, None}),
        val(V::Typeable1, F::Bold7, 17, {None, Box{337, 609, 424, 620}, Box{336, 952, 423, 963}}),
        val(V::Typeable2, F::Bold7, 17, {None, Box{429, 609, 516, 620}, Box{428, 952, 515, 963}}),
        val(V::Typeable3, F::Bold7, 17, {None, Box{521, 609, 608, 620}, Box{520, 952, 607, 963}}),
        val(V::Typeable4, F::Bold7, 17, {None, Box{613, 609, 700, 620}, Box{612, 952, 699, 963}}),
        val(V::Address3, F::Bold8, 16, {Box{152, 275, 574, 287}, None, None}),
        val(V::Bars, F::Bars, 17, {None, Box{292, 623, 747, 676}, Box{292, 967, 747, 1020}}),
        lit("via cliente", F::Regular7, 256, {Box{692, 319, 733, 330}, None, None}),
        lit("via caixa", F::Regular7, 256, {None, None, Box{20, 1009, 56, 1020}}),
        lit("via arrecadação", F::Regular7, 256, {None, Box{21, 672, 86, 683}, None}),
        val(V::CutLine, F::Regular7, 256, {Box{16, 336, 725, 347}, Box{16, 680, 725, 691}, None}),
    };
    return t;
}

// Sets the attributes for the texts drawn after it, so it must be called before the texts of that
// font. It draws nothing itself.
void setFont(Font font) {
    static const QString sans = QStringLiteral("Microsoft Sans Serif");
    struct Desc { QString name; int size; int bold; };
    // The lambda is run on the spot so that desc can be const. Bold9, for example, gives the sans
    // font at size 9 with bold 1.
    const Desc desc = [&]() -> Desc {
        switch (font) {
        case Font::Regular7: return {sans, 7, 0};
        case Font::Bold7: return {sans, 7, 1};
        case Font::Bold8: return {sans, 8, 1};
        case Font::Bold9: return {sans, 9, 1};
        case Font::Bold10: return {sans, 10, 1};
        // The bar code is printed as text: the characters that PGERACODIGOBARRA puts in m_bars are
        // shown in the font named cb. With another font they would appear as plain characters
        // instead of bars.
        case Font::Bars: return {QStringLiteral("cb"), 36, 0};
        }
        // Reached only by a value without a case above; it then prints in the small regular font.
        return {sans, 7, 0};
    }();
    KZRView::KZAttris(desc.name, desc.size, desc.bold, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255);
}

// ---- one document -------------------------------------------------------------------------------------


struct Document {
    // One row of ReportSql. The billing address and the register's address are both kept, and
    // addressLines() chooses between them when the document is drawn.
    QString taxpayer, reference, billingStreet, billingNumber, billingDistrict, billingCity, billingState;
    QString houseNumber, street, complement, district, city, state, remark, registration, taxpayerName;
    QString municipalityName, number;
    int32_t billingPostalCode = 0, postalCode = 0;
    kz::Date dueDate, dueDateCopy, issueDate;
    kz::Money fee, discount, interest, fine, correction, tax, invoiced;
};

// The numbers are the places of the columns in the select list of ReportSql, counted from 1: 5 is
// usr_cnpj, 24 rec_dtv and 38 rec_doc. A column added or moved in the middle of that list shifts
// the ones after it, so the two must be changed together. Columns 1 to 4, 6 to 8 and 10 are
// selected but not read here.
Document readRow(const kz::Stmt& s) {
    Document d;
    d.taxpayer = s.trimmed(5, 20);
    d.reference = s.trimmed(9, 60);
    d.billingStreet = s.trimmed(11, 60);
    d.billingNumber = s.trimmed(12, 5);
    d.billingDistrict = s.trimmed(13, 40);
    d.billingPostalCode = s.longValue(14);
    d.billingCity = s.trimmed(15, 40);
    d.billingState = s.trimmed(16, 2);
    d.houseNumber = s.trimmed(17, 5);
    d.street = s.trimmed(18, 60);
    d.complement = s.trimmed(19, 10);
    d.district = s.trimmed(20, 40);
    d.postalCode = s.longValue(21);
    d.city = s.trimmed(22, 60);
    d.state = s.trimmed(23, 2);
    d.dueDate = s.date(24);
    d.fee = s.currency(25);
    d.discount = s.currency(26);
    d.interest = s.currency(27);
    d.fine = s.currency(28);
    d.correction = s.currency(29);
    d.dueDateCopy = s.date(30);
    d.tax = s.currency(31);
    d.remark = s.trimmed(32, 254);
    d.invoiced = s.currency(33);
    d.issueDate = s.date(34);
    d.registration = s.trimmed(35, 15);
    d.taxpayerName = s.trimmed(36, 60);
    d.municipalityName = s.trimmed(37, 60);
    d.number = s.trimmed(38, 10);
    return d;
}

// The taxpayer's postal address: the billing address when there is one, else the register's,
// with the city of its postal code.
std::array<QString, 3> addressLines(const Document& d) {
    // The number is formatted to a width of 10 without decimals and then trimmed, so the padding
    // does not come between "CEP:" and the digits.
    const auto postal = [](int32_t code) { return kz_stdfu_mod::NumberToText(code, 10, 0).trimmed(); };
    // The billing street alone decides. Once it is filled, the number, district, postal code, city
    // and state are the billing ones as well, even where they are blank; the two addresses are
    // never mixed. In the register's address, street "Rua A", number "10" and complement "Sala 2"
    // give "Rua A, 10 - Sala 2". RTrim acts before the dash is added, so without a number the line
    // reads "Rua A, - Sala 2".
    if (d.billingStreet.trimmed().isEmpty())
        return {kz_strf_mod::RTrim(d.street + QStringLiteral(", ") + d.houseNumber) + QStringLiteral(" - ") + d.complement,
                d.district,
                kz_strf_mod::RTrim(QStringLiteral("CEP:") + postal(d.postalCode) + QStringLiteral(" - ") + d.city) +
                    QStringLiteral(" - ") + d.state};
    // Built like the register's address, but the first line has no complement, and the city and
    // state come from the taxpayer's own billing columns, not from the postal code.
    return {d.billingStreet + QStringLiteral(", ") + d.billingNumber, d.billingDistrict,
            kz_strf_mod::RTrim(QStringLiteral("CEP:") + postal(d.billingPostalCode) + QStringLiteral(" - ") + d.billingCity) +
                QStringLiteral(" - ") + d.billingState};
}

// ---- the report --------------------------------------------------------------------------------------

class PaymentDocumentReport : public kz::ReportFrame {
public:
    // Only stores the choices; nothing is read or printed until run() is called. In both arrays
    // element 0 is the lower limit and element 1 the upper one.
    PaymentDocumentReport(const QString& municipality, const std::array<QString, 2>& taxpayers, int16_t year,
                          int16_t month, const std::array<QString, 2>& documents)
        : ReportFrame(setup()), m_municipality(municipality), m_taxpayers(taxpayers), m_year(year), m_month(month),
          m_documents(documents) {}

protected:
    // The documents within both ranges, each on a page of its own.
    void body() override;
    // 66 lines of 12 at most.
    int32_t pageLinesOf(int32_t printable) const override { return printable < 792 ? printable : 792; }

private:
    // Static because the constructor passes its result to ReportFrame before this class's own
    // members exist.
    static kz::ReportSetup setup();
    // H4D0: the page routine. No header, no footer: a new page starts at line 0.
    void H4D0(int increment, bool footer, int testHeight);
    bool inRanges(const Document& d) const;
    void draw(const Document& d);
    // Needs the members worked out at the start of draw(): m_total, m_typeable, m_bars and
    // m_address. Called earlier, it would give the values of the document before.
    QString textOf(const Text& t, const Document& d) const;

    // The code is used twice: as the first parameter of the query and as the text printed after
    // "CNPJ:" in the header.
    QString m_municipality;
    std::array<QString, 2> m_taxpayers;
    int16_t m_year, m_month;
    std::array<QString, 2> m_documents;

    // Worked out for the document being drawn.
    kz::Money m_total;
    // Up to four blocks are printed, one for each of Typeable1 to Typeable4.
    QStringList m_typeable;
    QString m_bars;
    std::array<QString, 3> m_address;
};

kz::ReportSetup PaymentDocumentReport::setup() {
    kz::ReportSetup s;
    s.objectName = QStringLiteral("RDECRPT13");
    s.programName = QStringLiteral("RdecRpt13");
    s.title = RDECRPT13::title();
    // The boxes are laid out for this sheet. At 96 units to the inch, upright A4 is about 794 by
    // 1123 units, and the boxes reach 751 across and 1020 down; turned sideways, the third copy
    // would fall off the page.
    s.orientation = 1;  // portrait
    s.paperSize = 9;    // A4
    return s;
}

// Moves the line on by increment and starts a new page when testHeight more units no longer fit,
// or when a break was forced. If they fit, only the line changes. For example, with the line at
// m_pageLines + 1, as draw() leaves it, any increment and height of zero or more lead to a break.
void PaymentDocumentReport::H4D0(int increment, bool footer, int testHeight) {
    const int old = m_line;
    m_line += increment;
    if (!m_forcedBreak && old + increment + testHeight <= m_pageLines) return;
    // Cleared before the footer test, so a forced break is used up by this call even when it
    // returns without a new page.
    m_forcedBreak = false;
    // A footer call ends here: the line keeps its increment and no page is started.
    if (footer) return;
    m_line = 0;
    newPage();
    // Attributes set earlier do not carry over to the new page, which is why draw() chooses its
    // fonts only after calling this method.
    resetAttributes();
}

// Both limits are included. The comparison is one of texts, character by character, so "9" comes
// after "10"; it follows the order of the numbers only where they have the same length. An empty
// upper limit lets only empty values through.
bool PaymentDocumentReport::inRanges(const Document& d) const {
    // Trailing blanks are taken off the values and the limits alike, so a limit padded with blanks
    // still matches the same code without them.
    const QString taxpayer = kz_strf_mod::RTrim(d.taxpayer), number = kz_strf_mod::RTrim(d.number);
    return taxpayer >= kz_strf_mod::RTrim(m_taxpayers[0]) && taxpayer <= kz_strf_mod::RTrim(m_taxpayers[1]) &&
           number >= kz_strf_mod::RTrim(m_documents[0]) && number <= kz_strf_mod::RTrim(m_documents[1]);
}

// Turns one entry of the table into the words to print. Most names and codes go through the
// upper-case pattern, while the registration and the remark are printed as they were read.
QString PaymentDocumentReport::textOf(const Text& t, const Document& d) const {
    using kz_stdfu_mod::Format;
    // The part after the semicolon is for negative amounts. The zeros force at least one digit and
    // two decimals, so an amount of zero prints as a zero with two decimals and not as an empty
    // box.
    const QString money = QStringLiteral("###,###,##0.00;-##,###,##0.00");
    const QString upper = QStringLiteral(">");
    const QString date = QStringLiteral("dd/mm/yyyy");
    switch (t.value) {
    case Value::Literal: return t.literal;
    case Value::MunicipalityName: return Format(d.municipalityName, upper);
    case Value::DocumentNumber: return Format(d.number, upper);
    case Value::MunicipalityCode: return Format(m_municipality, upper);
    case Value::Registration: return d.registration;
    case Value::TaxpayerName: return Format(d.taxpayerName, upper);
    case Value::Taxpayer: return Format(d.taxpayer, upper);
    // Padded with zeros: month 3 prints as 03. The year below is padded to four digits in the same
    // way.
    case Value::Month: return Format(int64_t(m_month), QStringLiteral("00;-0"));
    case Value::Year: return Format(int64_t(m_year), QStringLiteral("0000;-000"));
    case Value::DueDateCopy: return kzdtfun_mod::FormatDate(d.dueDateCopy, date);
    case Value::Reference: return Format(d.reference, upper);
    case Value::IssueDate: return kzdtfun_mod::FormatDate(d.issueDate, date);
    case Value::Tax: return Format(d.tax, money);
    case Value::DueDate: return kzdtfun_mod::FormatDate(d.dueDate, date);
    case Value::Invoiced: return Format(d.invoiced, money);
    case Value::Correction: return Format(d.correction, money);
    case Value::Remark: return d.remark;
    case Value::Fine: return Format(d.fine, money);
    case Value::Interest: return Format(d.interest, money);
    case Value::Discount: return Format(d.discount, money);
    case Value::Fee: return Format(d.fee, money);
    case Value::Total: return Format(m_total, money);
    case Value::Address1: return m_address[0];
    case Value::Address2: return m_address[1];
    case Value::Address3: return m_address[2];
    // value() gives an empty text for an index beyond the list, so fewer than four blocks leave
    // blank places instead of failing.
    case Value::Typeable1: return m_typeable.value(0);
    case Value::Typeable2: return m_typeable.value(1);
    case Value::Typeable3: return m_typeable.value(2);
    case Value::Typeable4: return m_typeable.value(3);
    case Value::Bars: return m_bars;
    // 284 characters, a dash and a blank 142 times, drawn in the narrow strips between copies 1
    // and 2 and between copies 2 and 3.
    case Value::CutLine: return QStringLiteral("- ").repeated(142);
    }
    // Reached only if a Value has no case above; its box then stays empty.
    return {};
}

// Prints the three copies of one document on one page. The derived members come first because
// textOf() reads them, then the page break, then the shapes, and the texts last so that they lie
// on top of the grey box.
void PaymentDocumentReport::draw(const Document& d) {
    // The same sum that ReportSql requires to be above zero, so the two must change together. With
    // tax 100, correction 2, fine 5, interest 1, discount 3 and fee 4 the total is 109.
    m_total = d.tax + d.correction + d.fine + d.interest - d.discount + d.fee;
    // The typeable blocks and the bars are both made from d.reference, which is also the text
    // printed in box 04, so all three belong to the same reference.
    m_typeable = collection::typeableBlocks(d.reference);
    // The member still holds the bars of the document before. Emptying it keeps them from being
    // printed again should the call below leave it unchanged.
    m_bars.clear();
    PGERACODIGOBARRA(d.reference, m_bars);
    m_address = addressLines(d);

    // The height of 1032 covers the lowest box, which ends at 1020. After the break m_line is 0;
    // the shapes below use their positions as they stand and the texts add m_line, so they line up
    // only from that line.
    H4D0(0, false, 1032);

    KZRView::KzDrawRect(GreyBox.left, GreyBox.top, GreyBox.right, GreyBox.bottom, 1, 0, 0, 0, 1, 224, 224, 224);
    // The frames follow the grey box, which would otherwise be painted over any edge it touched.
    for (const Copies& copies : frames())
        for (const auto& b : copies)
            if (b) KZRView::KzDrawRect(b->left, b->top, b->right, b->bottom, 1, 0, 0, 0, 0, 255, 255, 255);
    for (const Box& l : rules()) KZRView::KzDrawLine(l.left, l.top, l.right, l.bottom, 1, 0, 0, 0);
    // The path is relative, so the picture is looked for from the program's working directory. The
    // same file serves all three copies.
    for (const Box& p : pictures())
        KZRView::KzDrawBitmap(QStringLiteral(".\\imagens\\cliente.gif"), p.left, p.top, p.right, p.bottom);
    // One pass over the table for each font, so the font is set six times per document and not
    // once per text.
    for (Font font : {Font::Regular7, Font::Bold7, Font::Bold8, Font::Bold9, Font::Bold10, Font::Bars}) {
        setFont(font);
        for (const Text& t : texts()) {
            if (t.font != font) continue;
            // Worked out once per entry and then drawn on each copy that has a box for it, so the
            // copies cannot differ.
            const QString text = textOf(t, d);
            for (const auto& b : t.boxes)
                if (b) KZRView::KZDrawText(text, b->left, m_line + b->top, b->right, m_line + b->bottom, t.alignment);
        }
    }
    // The next document starts a page of its own.
    m_line = m_pageLines + 1;
}

// The left joins keep a document whose municipality, taxpayer or postal code has no record; the
// columns of that table are then null. The register's city is found in two steps, from the postal
// code to the city code (T4) and from there to the name and state (T5). A null in any of the six
// amounts makes the sum null and leaves the row out. Only rows with 'NAO' in all three flags are
// taken, in the order of their document numbers.
const QString ReportSql = QStringLiteral(
    " SELECT T4.cid_cod, T1.prf_cod, T1.rec_ano, T1.rec_mes, T1.usr_cnpj, T1.rec_carne,   T1.rec_canc, T1.rec_ss, "
    "T1.rec_ref, T1.rec_aliq, T3.usr_endcob, T3.usr_numcob, T3.usr_baicob,   T3.usr_cepcob, T3.usr_cidcob, "
    "T3.usr_ufcob, T3.usr_numero, T3.usr_end, T3.usr_compl,   T3.usr_bairro, T3.cep_cod, T5.cid_nom, T5.cid_uf, "
    "T1.rec_dtv, T1.rec_txe, T1.rec_desc,   T1.rec_juros, T1.rec_multa, T1.rec_cm, T1.rec_dtvo, T1.rec_vlr, "
    "T1.rec_obs, T1.rec_fat,   T1.rec_dte, T3.usr_inscr, T3.usr_rsocial, T2.prf_nom, T1.rec_doc FROM ((((RECTRN01   "
    "T1 LEFT JOIN ADMTRN01 T2 ON T2.prf_cod = T1.prf_cod) LEFT JOIN CADTRN04 T3 ON T3.prf_cod   = T1.prf_cod AND "
    "T3.usr_cnpj = T1.usr_cnpj) LEFT JOIN CADTRN01 T4 ON T4.cep_cod   = T3.cep_cod) LEFT JOIN CADTRN10 T5 ON "
    "T5.cid_cod = T4.cid_cod) WHERE (T1.prf_cod   = ?) AND (T1.rec_ano = ?) AND (T1.rec_mes = ?) AND (( T1.rec_vlr "
    "+ T1.rec_cm + T1.rec_multa   + T1.rec_juros - T1.rec_desc + T1.rec_txe) > 0) AND (T1.rec_carne = 'NAO') AND "
    "(T1.rec_canc   = 'NAO') AND (T1.rec_ss = 'NAO') ORDER BY T1.prf_cod, T1.rec_doc  ");

// The query narrows the rows to one municipality, year and month; the ranges of taxpayers and
// documents are tested here, row by row.
void PaymentDocumentReport::body() {
    kz::Stmt stmt(QStringLiteral("RDECRPT13"), QStringLiteral("R01572"));
    stmt.declare(false, ReportSql);
    // The parameters follow the order of the question marks in ReportSql: municipality, year,
    // month. The municipality is cut to 20 characters for the query only.
    stmt.setText(1, m_municipality.left(20)).setShort(2, m_year).setShort(3, m_month);
    // Status 101 ends the loop. When fetchFirst() already returns it, nothing is drawn.
    for (int16_t status = stmt.fetchFirst(); status != 101; status = stmt.fetchNext()) {
        const Document d = readRow(stmt);
        // A row outside the ranges is passed over before draw() is called, so it leaves no blank
        // page.
        if (inRanges(d)) draw(d);
    }
    stmt.release();
}

}  // namespace

// Constructing the object is what runs the report. The report object is a temporary that lives
// until run() returns, so nothing of the run is kept afterwards.
RDECRPT13::RDECRPT13(const QString& municipality, const std::array<QString, 2>& taxpayers, int16_t year, int16_t month,
                     const std::array<QString, 2>& documents) {
    PaymentDocumentReport(municipality, taxpayers, year, month, documents).run();
}
