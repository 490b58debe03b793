#include "runtime/ui/kz_fit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>

namespace kz {

int captionWidth(const QLabel* l) {
    // Measuring lays the text out, and windows are opened again and again with the same captions:
    // each is measured once for everything its measure depends on (the text, the font, the style
    // and the label's own settings).
    if (l->wordWrap() || !l->pixmap().isNull() || l->movie() || !l->picture().isNull()) return l->sizeHint().width();
    const QMargins m = l->contentsMargins();
    QString key = l->text();
    for (const QString& part : {l->font().toString(), l->style()->name()}) key += QChar(0x1f) + part;
    for (const qint64 n : {qint64(reinterpret_cast<quintptr>(l->style())), qint64(l->margin()), qint64(l->indent()),
                           qint64(l->textFormat()), qint64(l->alignment()), qint64(l->frameWidth()), qint64(m.left()),
                           qint64(m.top()), qint64(m.right()), qint64(m.bottom()), qint64(l->buddy() != nullptr)})
        key += QChar(0x1f) + QString::number(n);
    static QHash<QString, int> widths;
    auto found = widths.constFind(key);
    if (found != widths.constEnd()) return *found;
    if (widths.size() >= 4096) widths.clear();
    return *widths.insert(key, l->sizeHint().width());
}

int listWidthForEntries(const QComboBox* combo) {
    if (combo->count() == 0) return 0;
    const QFontMetrics fm(combo->font());
    int text = 0;
    for (int i = 0; i < combo->count(); ++i) text = std::max(text, fm.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, fm.height()), combo).width();
}

void widenToCaption(QLabel* caption) {
    caption->resize(std::max(caption->width(), captionWidth(caption)), caption->height());
}

int buttonWidthForCaption(const QPushButton* b) {
    QString caption = b->text();
    caption.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    int text = QFontMetrics(b->font()).horizontalAdvance(caption);
    if (!b->icon().isNull()) text += b->iconSize().width() + 4;
    // The style draws the caption in the button's contents: what the frame takes around them
    // does not change with the width.
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    if (b->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (b->isFlat()) option.features |= QStyleOptionButton::Flat;
    const int frame = b->width() - b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
    return text + frame;
}

namespace {

// Whether w stands on a row as the clerk reads it: a box, a list, a button, a grid or a caption
// (a label with a text). The parts that lie beneath them (frames, bands, lines and pictures, a
// bar's picture among them) do not: they keep their places while the row makes room.
bool standsOnItsRow(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().isNull() && !label->movie() && label->picture().isNull() && !label->text().isEmpty();
    return w->metaObject() != &QFrame::staticMetaObject;
}

// The visible controls and captions of w's parent that stand wholly left of w on its row.
QList<QWidget*> standingBefore(const QWidget* w) {
    QList<QWidget*> before;
    const QWidget* parent = w->parentWidget();
    if (!parent) return before;
    const QRect place = w->geometry();
    for (QObject* child : parent->children()) {
        auto* other = qobject_cast<QWidget*>(child);
        if (!other || other == w || other->isWindow() || !other->isVisibleTo(parent) || !standsOnItsRow(other)) continue;
        const QRect r = other->geometry();
        if (r.right() < place.left() && r.top() <= place.bottom() && r.bottom() >= place.top()) before << other;
    }
    return before;
}

}  // namespace

void keepCaptionClear(QLabel* caption, const QWidget* box) {
    QWidget* parent = caption->parentWidget();
    if (!parent || parent != box->parentWidget()) return;
    const QRect c = caption->geometry(), b = box->geometry();
    if (c.left() >= b.left() || c.bottom() < b.top() || c.top() > b.bottom()) return;
    const int over = c.left() + captionWidth(caption) - b.left();
    if (over <= 0) return;
    int room = c.left();
    for (const QWidget* w : standingBefore(caption)) room = std::min(room, c.left() - w->geometry().right() - 3);
    caption->move(c.left() - std::clamp(over, 0, std::max(room, 0)), c.top());
}

void widenInside(QWidget* control, int width) {
    const int given = control->width();
    control->resize(width, control->height());
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    const int over = control->geometry().right() - (parent->width() - 1);
    if (over <= 0) return;
    // What stands before it on its row, the nearest first.
    QList<QWidget*> before = standingBefore(control);
    std::sort(before.begin(), before.end(),
              [](const QWidget* a, const QWidget* b) { return a->geometry().right() > b->geometry().right(); });
    // How far the row can make room: each one before it moves as far as the one after it moved,
    // less what its gap holds beyond two pixels, and none goes past the parent's left edge.
    int room = control->x();
    {
        int slack = 0, nextLeft = control->x();
        for (const QWidget* w : before) {
            const int gap = nextLeft - w->geometry().right() - 1;
            slack += gap - std::min(gap, 2);
            room = std::min(room, w->x() + slack);
            nextLeft = w->x();
        }
    }
    int moved = std::min(over, std::max(room, 0));
    // Where the row has no more room, the control takes what is left up to the parent's edge
    // (never less than it was given).
    if (moved < over) control->resize(std::max(given, width - (over - moved)), control->height());
    int nextLeft = control->x();  // where the one after it stood
    control->move(control->x() - moved, control->y());
    for (QWidget* w : before) {
        const int gap = nextLeft - w->geometry().right() - 1;
        const int needed = moved - (gap - std::min(gap, 2));
        if (needed <= 0) break;
        nextLeft = w->x();
        w->move(w->x() - needed, w->y());
        moved = needed;
    }
}

}  // namespace kz
