// Holds WDECWKP17 and WKZ0134.
#include "invoices/invoice_lists.h"

#include "declarations/panel_targets.h"
#include "runtime/db/kz_stmt.h"
#include "runtime/frames/kz_listwindow.h"
#include "runtime/ui/kz_yearlist.h"

using kz::ListColumn;
using kz::ListFilter;
using kz::ListParam;
using kz::ListDesc;
namespace fld = kz::fld;

namespace {

// The caller's taxpayer, year and month, shown locked above the grid: nothing is filtered.
QVector<ListFilter> competenceOf(int labelX, int boxX, int yearLabelX, int yearX, int monthLabelX, int monthX,
                                 bool yearFirst) {
    // The input numbers are positions in the inputs list that displayInvoiceList builds: 1 is the
    // taxpayer, 2 the year, 3 the month. Position 0, the municipality, selects rows but has no box
    // here. The label runs up to its box, so its width is boxX - labelX: 990 - 0 = 990 for
    // WDECWKP17, 1200 - 300 = 900 for WKZ0134.
    const ListFilter taxpayer{.kind = ListFilter::Kind::Locked, .control = "edtKZA190", .label = "CNPJ/CPF",
                              .labelRect = QRect(labelX, 660, boxX - labelX, 285), .boxRect = QRect(boxX, 660, 1650, 285),
                              .maxLength = 20, .upperCase = true, .input = 1};
    const ListFilter year{.kind = ListFilter::Kind::Locked, .control = "cmbKZA342", .label = "Ano",
                          .labelRect = QRect(yearLabelX, 660, 360, 285), .boxRect = QRect(yearX, 660, 750, 285),
                          .fill = kz::FillCompetenceYears, .input = 2};
    const ListFilter month{.kind = ListFilter::Kind::Locked, .control = "cmbKZA343", .label = "Mês",
                           .labelRect = QRect(monthLabelX, 660, 360, 285), .boxRect = QRect(monthX, 660, 570, 285),
                           .fill = kz::FillCompetenceMonths, .input = 3};
    // The order follows the screen from left to right: WDECWKP17 has the year box at 6510 before
    // the month box at 7770, while WKZ0134 has the month at 7125 before the year at 8295.
    return yearFirst ? QVector<ListFilter>{taxpayer, year, month} : QVector<ListFilter>{taxpayer, month, year};
}

// Binds the four placeholders that both lists' WHERE clauses share. The entries stand in the order
// of the question marks (prf_cod, usr_cnpj, cpt_ano, cpt_mes), so a reordered WHERE needs a
// reordered list here, and in the inputs of displayInvoiceList if the positions change.
QVector<ListParam> competenceParams() {
    return {{ListParam::From::Input, 0, {}, fld::Text},
            {ListParam::From::Input, 1, {}, fld::Text},
            {ListParam::From::Input, 2, {}, fld::Integer},
            {ListParam::From::Input, 3, {}, fld::Integer}};
}

ListColumn controlNumber(int width) {
    // The negative half of the picture has one digit fewer, which leaves room for the sign within
    // the same eight characters.
    return {.field = "nf_ctr", .type = fld::Long, .caption = "N/Controle", .width = width, .maxLength = 8,
            .rightAligned = true, .picture = "00000000;-0000000", .digits = 8};
}
ListColumn invoiceNumber(int width) {
    return {.field = "nf_num", .type = fld::Long, .caption = "N/N.Fiscal", .width = width, .maxLength = 6,
            .rightAligned = true, .picture = "000000;-00000", .digits = 6};
}
ListColumn day() {
    return {.field = "nf_dia", .type = fld::Integer, .caption = "Dia", .width = 375, .maxLength = 2,
            .rightAligned = true, .picture = "#0;-0", .digits = 2};
}
ListColumn total(const char* caption) {
    return {.field = "nf_val", .type = fld::Currency, .caption = caption, .width = 1380, .maxLength = 14,
            .rightAligned = true, .picture = "###,###,##0.00;-##,###,##0.00", .digits = 12, .decimals = 2};
}

}  // namespace

namespace invoices::descriptions {

const ListDesc& wdecwkp17() {
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. The inner s is an ordinary local that is returned into the static
    // one.
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WDECWKP17", "Declaração/Pesquisa de NF Avulsas", "WdecWkp17", QSize(8370, 6195),
                                     QRect(0, 990, 8370, 4620));
        s.loadAtStart = true;
        s.gridControl = "ctrS10gs";
        // The grid ends at 990 + 4620 = 5610, which leaves 150 above the buttons; a taller grid
        // needs this moved too.
        s.buttonsAt = 5760;
        s.cursorId = "W00473";
        // The WHERE clause fixes the first four sort columns to one value each, so the rows
        // effectively come in control number order. There is no condition on nf_canc: cancelled
        // invoices are listed as well.
        s.sql = {" SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_val, nf_dia, nf_num, nf_ctr FROM DECTRN07 ",
                 "  WHERE prf_cod = ? and usr_cnpj = ? and cpt_ano = ? and cpt_mes = ? ORDER BY prf_cod, ",
                 "  usr_cnpj, cpt_ano, cpt_mes, nf_ctr  "};
        // Kept in the order of the SELECT list; a column added or moved there has to be added or
        // moved here.
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"cpt_ano", fld::Integer},
                         {"cpt_mes", fld::Integer},   {"nf_val", fld::Currency},   {"nf_dia", fld::Integer},
                         {"nf_num", fld::Long},       {"nf_ctr", fld::Long}};
        s.params = competenceParams();
        s.filters = competenceOf(0, 990, 6150, 6510, 7410, 7770, true);
        // The last two columns, usr_rsocial and usr_cnpj, describe the issuing taxpayer and are
        // set on each row by acceptRow; the query itself does not select usr_rsocial.
        s.columns = {controlNumber(915),
                     invoiceNumber(900),
                     day(),
                     total("Vr.Total Serviços"),
                     {.field = "usr_rsocial", .size = 60, .caption = "Razão Social", .width = 4620},
                     {.field = "usr_cnpj", .size = 20, .caption = "CNPJ/CPF", .width = 1620}};
        // The flag marks the result as one that starts from the caller's control number; WKZ0134,
        // which does not read what its caller passed, leaves it out.
        s.results = {{"nf_ctr", true}};
        // The taxpayer's name, read again before every reload ("Renovar" shows a changed name).
        s.constantsStep = [](kz::ListWindow& w) {
            kz::Stmt name(QStringLiteral("WDECWKP17"), QStringLiteral("W00472"));
            name.declare(false, QStringLiteral(" SELECT usr_rsocial FROM CADTRN04 WHERE prf_cod = ? AND usr_cnpj = ?  "));
            name.setText(1, w.input(0).toString().left(20)).setText(2, w.input(1).toString().left(20));
            // A taxpayer that is not found gives an empty name, so a reload never leaves the
            // previous name standing.
            w.setMember(QStringLiteral("usr_rsocial"), name.fetchFirst() == 0 ? name.trimmed(1, 60) : QString());
            name.release();
        };
        // Every line repeats the taxpayer: its name and the code as the caller passed it.
        s.acceptRow = [](kz::ListWindow& w) {
            w.setRow(QStringLiteral("usr_rsocial"), w.member(QStringLiteral("usr_rsocial")));
            w.setRow(QStringLiteral("usr_cnpj"), w.input(1));
            // Returned for every row: this step only fills columns and filters nothing out.
            return true;
        };
        return s;
    }();
    return s;
}

const ListDesc& wkz0134() {
    static const ListDesc s = [] {
        ListDesc s = kz::loadAllList("WKZ0134", "Declaração/Pesquisa de NF Avulsa", "WKz0134", QSize(9360, 6195),
                                     QRect(300, 990, 8865, 4635));
        s.loadAtStart = true;
        s.gridControl = "ctrS14gs";
        s.buttonsAt = 5760;
        s.cursorId = "W01202";
        s.sql = {" SELECT prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_rsocial, nf_val, nf_dia, nf_ctr, nf_num ",
                 "  FROM DECTRN07 WHERE prf_cod = ? and usr_cnpj = ? and cpt_ano = ? and cpt_mes = ? ",
                 "  ORDER BY prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr  "};
        // Same rule as in WDECWKP17, but the order differs: nf_rsocial comes before the value, and
        // nf_ctr before nf_num.
        s.stmtColumns = {{"prf_cod", fld::Text, 20}, {"usr_cnpj", fld::Text, 20}, {"cpt_ano", fld::Integer},
                         {"cpt_mes", fld::Integer},   {"nf_rsocial", fld::Text, 60}, {"nf_val", fld::Currency},
                         {"nf_dia", fld::Integer},    {"nf_ctr", fld::Long},         {"nf_num", fld::Long}};
        s.params = competenceParams();
        s.filters = competenceOf(300, 1200, 7845, 8295, 6675, 7125, false);
        // The name here is nf_rsocial, stored on each invoice and selected with it, so this list
        // needs neither a constants step nor a row step.
        s.columns = {invoiceNumber(900), controlNumber(915), day(), total("Vr.Total"),
                     {.field = "nf_rsocial", .size = 60, .caption = "R.Social/Nome", .width = 4620}};
        s.results = {{"nf_num"}};
        return s;
    }();
    return s;
}

}  // namespace invoices::descriptions

namespace {

// Shared by both lists, which differ only in their description and in what number means: a control
// number for WDECWKP17, an invoice number for WKZ0134. The return value is 0 in either case, so
// callers learn of a choice through number alone.
int16_t displayInvoiceList(const ListDesc& desc, const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano,
                           int16_t cpt_mes, int32_t& number) {
    QVariantList results{number};
    // The positions here are what competenceParams and competenceOf refer to. fromValue keeps year
    // and month as 16-bit values; plain construction would promote them to int.
    const QVariantList inputs{prf_cod, usr_cnpj, QVariant::fromValue<int16_t>(cpt_ano), QVariant::fromValue<int16_t>(cpt_mes)};
    // number is written only when Display returns true; otherwise it keeps the caller's value.
    if (kz::ListWindow::Display(desc, inputs, results)) number = results.value(0).toInt();
    return 0;
}

}  // namespace

int16_t WDECWKP17::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                            int32_t& nf_ctr) {
    return displayInvoiceList(invoices::descriptions::wdecwkp17(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr);
}

int16_t WKZ0134::KZObjDsp(const QString& prf_cod, const QString& usr_cnpj, int16_t cpt_ano, int16_t cpt_mes,
                          int32_t& result) {
    return displayInvoiceList(invoices::descriptions::wkz0134(), prf_cod, usr_cnpj, cpt_ano, cpt_mes, result);
}

// Both lists are registered under the same target type, so their KZObjDsp signatures have to stay
// alike; the name alone tells them apart.
KZ_REGISTER(paneltargets::InvoiceList, QStringLiteral("WDECWKP17"), &WDECWKP17::KZObjDsp);
KZ_REGISTER(paneltargets::InvoiceList, QStringLiteral("WKZ0134"), &WKZ0134::KZObjDsp);
