// The list window's filters: a typed or chosen value read and shown again, a changed one asking
// for a reload, the keys a box takes, its calculator or calendar, and the value a filter gives
// the statement.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_listwindow_internal.h"

#include "runtime/core/kz_axfun_screen.h"
#include "runtime/core/kz_seams.h"
#include "runtime/db/kz_db.h"
#include "runtime/text/kz_stdfu_dates.h"
#include "runtime/text/kz_stdfu_format.h"
#include "runtime/text/kz_stdfu_misc.h"
#include "runtime/text/kzdtfun_mod.h"
#include "runtime/ui/kz_axfun.h"
#include "runtime/ui/kz_calc.h"
#include "runtime/ui/kz_mcal_mod.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace kz {

using namespace listwindow;

namespace {

// Whether a filter's new value differs from the kept one: texts without their trailing blanks,
// money, dates and numbers by value.
bool differs(const QVariant& a, const QVariant& b) {
    if (a.metaType() == QMetaType::fromType<Money>() || b.metaType() == QMetaType::fromType<Money>())
        return moneyOf(a) != moneyOf(b);
    if (a.metaType() == QMetaType::fromType<Date>() || b.metaType() == QMetaType::fromType<Date>())
        return !(dateOf(a) == dateOf(b));
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return rtrim(a.toString()) != rtrim(b.toString());
    return a.toLongLong() != b.toLongLong();
}

}  // namespace

// ---- filters --------------------------------------------------------------------------------------

void ListWindow::readFilters() { ReadCurrentField(); }

void ListWindow::readFilter(int f) {
    const ListFilter& s = m_desc.filters[f];
    FilterControl& fc = m_filters[static_cast<size_t>(f)];
    QVariant value;
    switch (s.kind) {
    case ListFilter::Kind::Locked: return;
    case ListFilter::Kind::Text:
        value = fc.box->text();
        break;
    case ListFilter::Kind::Number: {
        // The field refused a text that is no number before it came to be read.
        QString text = readTypedNumber(fc.box->text(), numberReading(s)).value_or(QStringLiteral("0"));
        if (s.numberType == fld::Currency) value = QVariant::fromValue(KZ_AXFUN::ClampCurrency(text, s.digits, s.decimals));
        else if (s.numberType == fld::Integer) value = static_cast<int>(KZ_AXFUN::ClampInteger(text, s.digits));
        else value = static_cast<int>(KZ_AXFUN::ClampLong(text, s.digits));
        break;
    }
    case ListFilter::Kind::Date: {
        int16_t error = 0;
        value = QVariant::fromValue(kz_stdfu_mod::TextToDate(fc.box->text(), DatePicture, dateOf(m_filterValues[f]), error));
        m_dateError = error != 0;
        break;
    }
    case ListFilter::Kind::ValueList:
        value = fc.values->GetIdx(fc.list->currentIndex());
        if (value.isNull()) value = blankKey(m_filterEntries[f]);
        break;
    }
    if (differs(value, m_filterValues[f])) {
        RequestRefresh(Request::Field);
        m_firstLine = true;
    }
    m_filterValues[f] = value;
    if (s.kind == ListFilter::Kind::Text) {
        if (s.upperCase && fc.box->text() != fc.box->text().toUpper()) fc.box->setText(fc.box->text().toUpper());
    } else {
        showFilter(f);
    }
}

void ListWindow::showFilter(int f) {
    const ListFilter& s = m_desc.filters[f];
    FilterControl& fc = m_filters[static_cast<size_t>(f)];
    const QVariant& v = m_filterValues[f];
    switch (s.kind) {
    case ListFilter::Kind::Text: {
        const QString t = rtrim(v.toString());
        fc.box->setText(s.upperCase ? t.toUpper() : t);
        break;
    }
    case ListFilter::Kind::Number:
        fc.box->setText(s.numberType == fld::Currency ? kz_stdfu_mod::FormatNumber(moneyOf(v), s.picture)
                                                      : kz_stdfu_mod::FormatNumber(static_cast<int64_t>(v.toLongLong()), s.picture));
        break;
    case ListFilter::Kind::Date: fc.box->setText(kzdtfun_mod::FormatDate(dateOf(v), DatePicture)); break;
    case ListFilter::Kind::ValueList: fc.values->SetIdx(v); break;
    case ListFilter::Kind::Locked:
        if (fc.values) fc.values->SetIdx(input(s.input));
        else fc.box->setText(input(s.input).toString().toUpper());
        break;
    }
}

void ListWindow::showFilters() {
    for (int f = 0; f < m_desc.filters.size(); ++f) ShowControl([this, f] { showFilter(f); });
}

void ListWindow::filterLostFocus(int f) {
    // A date that is no date: the message, and the cursor back in the box.
    if (!m_dateError) return;
    m_dateError = false;
    FilterControl& fc = m_filters[static_cast<size_t>(f)];
    seams::messageBox(QStringLiteral("Data invalida"), m_desc.dateTitle, mb::OkOnly);
    if (fc.box && fc.box->isVisible() && fc.box->isEnabled()) fc.box->setFocus(Qt::OtherFocusReason);
    SetCurrentField(fc.number);
}

void ListWindow::openPicker(int f) {
    const ListFilter& s = m_desc.filters[f];
    QPointer<QLineEdit> box = m_filters[static_cast<size_t>(f)].box;
    // The value the calculator or calendar gives is the filter's, without asking for a reload:
    // the list follows it at the next "Renovar" or other change.
    SetCalculatorOpen(true);
    Event([&] {
        box->setEnabled(false);
        if (s.kind == ListFilter::Kind::Date) {
            const QString text = kz_mcal_mod::ShowCalendar(box->text(), this, s.boxRect.y(), s.boxRect.x(), s.boxRect.width(),
                                                           DatePicture, 2 * KZ_AXFUN::CaptionHeight, box);
            if (!box) return;
            box->setText(text);
            int16_t error = 0;
            m_filterValues[f] = QVariant::fromValue(kz_stdfu_mod::TextToDate(text, DatePicture, dateOf(m_filterValues[f]), error));
            m_dateError = error != 0;
        } else {
            const double chosen = KZCALC_MOD::ShowCalculator(box->text(), numberReading(s), box);
            if (!box) return;
            QString text = QString::number(chosen, 'f', s.numberType == fld::Currency ? s.decimals : 0);
            if (s.numberType == fld::Currency) m_filterValues[f] = QVariant::fromValue(KZ_AXFUN::ClampCurrency(text, s.digits, s.decimals));
            else if (s.numberType == fld::Integer) m_filterValues[f] = static_cast<int>(KZ_AXFUN::ClampInteger(text, s.digits));
            else m_filterValues[f] = static_cast<int>(KZ_AXFUN::ClampLong(text, s.digits));
            showFilter(f);
        }
        box->setEnabled(true);
        box->setFocus(Qt::OtherFocusReason);
    });
    if (box) box->setEnabled(true);
    SetCalculatorOpen(false);
}

int ListWindow::filterOf(QObject* o) const {
    for (size_t f = 0; f < m_filters.size(); ++f)
        if (o && (m_filters[f].box == o || m_filters[f].list == o)) return static_cast<int>(f);
    return -1;
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    const int f = (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
                   event->type() == QEvent::ContextMenu)
                      ? filterOf(watched)
                      : -1;
    if (f >= 0 && m_filters[static_cast<size_t>(f)].box) {
        const ListFilter& s = m_desc.filters[f];
        QLineEdit* box = m_filters[static_cast<size_t>(f)].box;
        const bool picker = s.kind == ListFilter::Kind::Number || s.kind == ListFilter::Kind::Date;
        if (event->type() == QEvent::KeyPress && !box->isReadOnly()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier)) {
                const QChar ch = text.at(0);
                // A number takes digits, its signs and control keys; other keys are dropped.
                if (s.kind == ListFilter::Kind::Number && !isNumberKey(ch)) return true;
                // Typed letters of an upper-case box go in as capitals.
                if (s.kind == ListFilter::Kind::Text && s.upperCase && !kz_stdfu_mod::IsControlKey(ch.unicode()) &&
                    text != text.toUpper()) {
                    box->insert(text.toUpper());
                    return true;
                }
            }
        } else if (event->type() == QEvent::MouseButtonPress && picker &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // A box that takes no typing takes nothing from its calculator or calendar either.
            if (!isCalculatorOpen() && !box->isReadOnly()) openPicker(f);
            return true;
        } else if (event->type() == QEvent::ContextMenu && picker) {
            return true;
        }
    }
    return WorkPanel::eventFilter(watched, event);
}

QVariant ListWindow::paramOfFilter(int f) const {
    const ListFilter& s = m_desc.filters[f];
    const QVariant& v = m_filterValues[f];
    // A text goes as a LIKE pattern of the filter's width, or as it is where the list compares with "=".
    const auto text = [&s](const QVariant& t) {
        return s.likeWidth > 0 ? QVariant(kz_CSLIK_mod::PadLikePattern(t.toString(), s.likeWidth)) : QVariant(t.toString());
    };
    switch (s.kind) {
    case ListFilter::Kind::Text: return text(v);
    case ListFilter::Kind::ValueList: return isTextKey(m_filterEntries[f]) ? text(v) : v;
    case ListFilter::Kind::Locked: return input(s.input);
    default: return v;
    }
}

}  // namespace kz
