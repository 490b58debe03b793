// Every window the keyboard walk opens, read as the clerk reads it: each button, label, drop-down
// list and box shows its caption or value whole, measured with the control's own font against the
// room its style leaves for the text (a drop-down list every entry it can show, so that the check
// does not hang on the day's date); no list lies over a control beside it, no caption runs under
// one; and no menu shows a "-" beside the line of a separator. The windows are reached through
// the same entries as the keyboard walk (the registries, the windows their own buttons open, the
// main menu after a login, the about window), on the demo rows.
#include "runtime/frames/kz_listwindow.h"
#include "runtime/frames/kz_recordwindow.h"
#include "runtime/ui/kz_window.h"
#include "tests/menu/window_entries.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QtMath>

namespace {

using namespace windowentries;

// ---- what a control shows, against its room ---------------------------------------------------------

// A caption as it is drawn: a mnemonic's "&" is no character of it ("&&" is one "&").
QString drawnCaption(QString text) {
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

// One line per text that does not show whole ("window: button name "text" N px of text in M px"),
// per list over another control and per separator that shows a text.
class Reading {
public:
    explicit Reading(QWidget* window) : m_window(window) {}

    QStringList faults() {
        for (QWidget* w : m_window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(m_window) || insideAnotherControl(w)) continue;
            if (auto* b = qobject_cast<QPushButton*>(w)) readButton(b);
            else if (auto* b = qobject_cast<QCheckBox*>(w)) readCheck(b, QStyle::SE_CheckBoxContents);
            else if (auto* b = qobject_cast<QRadioButton*>(w)) readCheck(b, QStyle::SE_RadioButtonContents);
            else if (auto* l = qobject_cast<QLabel*>(w)) readLabel(l);
            else if (auto* c = qobject_cast<QComboBox*>(w)) readList(c);
            else if (auto* e = qobject_cast<QLineEdit*>(w)) readBox(e);
        }
        for (QMenu* menu : m_window->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->isSeparator() && !a->text().isEmpty())
                    m_faults << QStringLiteral("%1: the separator of menu \"%2\" shows \"%3\" beside its line")
                                    .arg(m_window->objectName(), menu->title(), a->text());
        return m_faults;
    }

private:
    // The controls beside w in its parent that a list could lie over, or, with above, those that
    // are drawn over it (a parent draws its children in their order) and so could hide a text.
    static QList<QWidget*> controlsBeside(const QWidget* w, bool above = false) {
        QList<QWidget*> out;
        if (!w->parentWidget()) return out;
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = above ? siblings.indexOf(const_cast<QWidget*>(w)) + 1 : 0; i < siblings.size(); ++i) {
            auto* other = qobject_cast<QWidget*>(siblings[i]);
            if (!other || other == w || other->isWindow() || !other->isVisibleTo(w->window())) continue;
            if (qobject_cast<QLineEdit*>(other) || qobject_cast<QComboBox*>(other) || qobject_cast<QAbstractButton*>(other) ||
                qobject_cast<QAbstractItemView*>(other) || qobject_cast<QAbstractSpinBox*>(other))
                out << other;
        }
        return out;
    }
    static QString nameOf(const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }

    // A control that is part of another one (a list's own box, a grid's editor) is read with it.
    bool insideAnotherControl(const QWidget* w) const {
        for (const QWidget* p = w->parentWidget(); p && p != m_window; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
                qobject_cast<const QAbstractItemView*>(p))
                return true;
        return false;
    }

    void check(const QWidget* w, const char* what, const QString& text, int needed, int room) {
        if (needed <= room) return;
        m_faults << QStringLiteral("%1: %2 %3 \"%4\" %5 px of text in %6 px")
                        .arg(m_window->objectName(), QLatin1String(what), w->objectName(), text)
                        .arg(needed)
                        .arg(room);
    }

    static int advance(const QWidget* w, const QString& text) { return QFontMetrics(w->font()).horizontalAdvance(text); }

    // The first and last columns the letters of a text take, from where it is drawn: a caption is
    // cut only where its letters are. The text is drawn as the control draws it, in black on
    // white; the faint edge of a letter's smoothing (under a quarter of its darkness) does not
    // count.
    struct Ink {
        int first = 0, last = -1;
        int width() const { return last - first + 1; }
    };
    static Ink ink(const QWidget* w, const QString& text) {
        const QFontMetrics fm(w->font());
        const int margin = fm.height();
        QImage image(fm.horizontalAdvance(text) + 2 * margin, 3 * fm.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(w->font());
            painter.setPen(Qt::black);
            painter.drawText(margin, margin + fm.ascent(), text);
        }
        Ink out{image.width(), -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 192) {
                    out.first = std::min(out.first, x - margin);
                    out.last = std::max(out.last, x - margin);
                }
        if (out.last < out.first) out = Ink{};
        return out;
    }

    // A push button draws its caption centred in its contents, beside its icon.
    void readButton(QPushButton* b) {
        const QString text = drawnCaption(b->text());
        if (text.isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        if (b->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (b->isFlat()) option.features |= QStyleOptionButton::Flat;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        check(b, "button", b->text(), ink(b, text).width() + icon, room.width());
    }

    // A check box or option button draws its caption beside its mark.
    void readCheck(QAbstractButton* b, QStyle::SubElement contents) {
        const QString text = drawnCaption(b->text());
        if (text.isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect room = b->style()->subElementRect(contents, &option, b);
        check(b, "button", b->text(), ink(b, text).width(), room.width());
    }

    // A label draws its text in its contents, less its margin and indent, placed by its alignment;
    // a label with a buddy shows its "&" as a mnemonic. Rich text (a link) is read as the words it
    // shows.
    void readLabel(QLabel* l) {
        if (!l->pixmap().isNull() || l->text().trimmed().isEmpty()) return;
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->indent() > 0) room.setWidth(room.width() - l->indent());
        const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (rich) {
            if (l->wordWrap()) return;  // a document wraps its words itself
            QTextDocument document;
            document.setDefaultFont(l->font());
            document.setDocumentMargin(0);
            document.setHtml(l->text());
            check(l, "label", document.toPlainText(), qCeil(document.idealWidth()), room.width());
            return;
        }
        const QString text = l->buddy() ? drawnCaption(l->text()) : l->text();
        const QFontMetrics fm(l->font());
        if (l->wordWrap()) {
            const QRect needed = fm.boundingRect(room, int(l->alignment()) | Qt::TextWordWrap, text);
            check(l, "label", l->text(), needed.width(), room.width());
            return;
        }
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QRect placed = fm.boundingRect(room, int(l->alignment() & Qt::AlignHorizontal_Mask), line);
            const Ink drawn = ink(l, line);
            const int left = placed.left() + drawn.first, right = placed.left() + drawn.last;
            const QRect letters = QRect(QPoint(left, placed.top()), QPoint(right, placed.bottom())).translated(l->pos());
            for (const QWidget* other : controlsBeside(l, true))
                if (other->geometry().intersects(letters))
                    m_faults << QStringLiteral("%1: label %2 \"%3\" runs under %4").arg(m_window->objectName(), l->objectName(), line, nameOf(other));
            if (left < room.left() || right > room.right())
                m_faults << QStringLiteral("%1: label %2 \"%3\" letters from %4 to %5 px, its room from %6 to %7 px")
                                .arg(m_window->objectName(), l->objectName(), line)
                                .arg(left)
                                .arg(right)
                                .arg(room.left())
                                .arg(room.right());
        }
    }

    // A drop-down list draws its chosen entry in its edit field, a pixel in from each side, cut
    // short with "…" where it does not fit; any entry may be the chosen one.
    void readList(QComboBox* c) {
        if (c->isEditable()) {  // its own box shows the entry
            if (c->lineEdit()) readBox(c->lineEdit());
            return;
        }
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.frame = c->hasFrame();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        const int room = field.width() - 2;
        const QFontMetrics fm(c->font());
        QString widest;
        for (int i = 0; i < c->count(); ++i)
            if (fm.elidedText(c->itemText(i), Qt::ElideRight, room) != c->itemText(i) &&
                fm.horizontalAdvance(c->itemText(i)) > fm.horizontalAdvance(widest))
                widest = c->itemText(i);
        for (const QWidget* other : controlsBeside(c))
            if (other->geometry().intersects(c->geometry()))
                m_faults << QStringLiteral("%1: drop-down list %2 lies over %3").arg(m_window->objectName(), c->objectName(), nameOf(other));
        if (!widest.isEmpty())
            m_faults << QStringLiteral("%1: drop-down list %2 shows \"%3\" as \"%4\" (%5 px of text in %6 px)")
                            .arg(m_window->objectName(), c->objectName(), widest, fm.elidedText(widest, Qt::ElideRight, room))
                            .arg(fm.horizontalAdvance(widest))
                            .arg(room);
    }

    // A box draws its text inside its frame and its text margins.
    void readBox(QLineEdit* e) {
        const QString text = e->displayText();
        if (text.isEmpty()) return;
        QStyleOptionFrame option;
        option.initFrom(e);
        option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        option.features = QStyleOptionFrame::None;
        QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
        room = room.marginsRemoved(e->textMargins());
        constexpr int horizontalMargin = 2;  // the box's own, on each side of its text
        check(e, "box", text, advance(e, text), room.width() - 2 * horizontalMargin);
    }

    QWidget* m_window;
    QStringList m_faults;
};

// ---- the walk ---------------------------------------------------------------------------------------

class CaptionWalk : public DemoWindows {};

TEST_F(CaptionWalk, EveryWindowShowsItsCaptionsAndValuesWholeAndItsMenusSeparatorsAsLinesOnly) {
    ASSERT_EQ(kz::seams::programLauncher().get(), &kztest::programs());
    const WindowsRead read = readEveryWindow(c, QStringLiteral("caption walk"), [](QWidget* w) { return Reading(w).faults(); });
    EXPECT_TRUE(read.faults.isEmpty()) << read.faults.join("\n").toStdString();
    // The walk reaches the windows whose captions or values once did not read whole, and the
    // windows whose menus are built the standard way.
    for (const char* name : {"WKZABOUT", "WKZ00U4", "WDECWKP17", "WKZ0134", "WDECWKP09", "WDECWKP09A", "WDECWKP09B",
                             "WDECWKP11", "WKZ00X4", "WKZ0184", "WWKP00WEB", "TDECTRN02A", "TDECTRN02B", "UQUORVIAWEB"})
        EXPECT_TRUE(read.windows.contains(QLatin1String(name))) << name << " was not read";
}

}  // namespace
