#pragma once
// Whether a window's captions can be read at the fonts it really uses: each caption's text,
// measured with its label's font and placed by its alignment, must keep clear of the other
// captions' texts and of the window's controls, and stay inside the window; a button's text must
// fit the button, and the button keep clear of the window's edges; and no control may lie partly
// over another.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace kztest {

// One line per collision: "caption text" over "what", with the rectangles in the window's pixels.
// Two captions keep two pixels between them, so that they never run into one word.
inline QStringList captionCollisions(QWidget* window) {
    struct Item {
        QString what;
        QRect rect;
        const QWidget* widget;
    };
    QVector<Item> captions, controls;
    const auto inWindow = [window](const QWidget* w, const QRect& r) {
        return QRect(w->mapTo(window, r.topLeft()), r.size());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) continue;
            const QFontMetrics fm(l->font());
            int flags = int(l->alignment());
            if (l->wordWrap()) flags |= Qt::TextWordWrap;
            const QRect text = fm.boundingRect(l->contentsRect(), flags, l->text());
            captions.push_back({QStringLiteral("\"%1\"").arg(l->text()), inWindow(l, text), l});
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                   qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                   qobject_cast<QTabBar*>(w)) {
            // A control inside another one (a combo's own line edit) is that control.
            bool inner = false;
            for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
                    qobject_cast<QAbstractItemView*>(p) || qobject_cast<QPlainTextEdit*>(p) || qobject_cast<QTextEdit*>(p))
                    inner = true;
            if (inner) continue;
            controls.push_back({w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                                inWindow(w->parentWidget(), w->geometry()), w});
        }
    }
    const auto show = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QStringList out;
    for (int i = 0; i < captions.size(); ++i) {
        const Item& c = captions[i];
        if (!window->rect().contains(c.rect))
            out << c.what + show(c.rect) + QStringLiteral(" outside the window");
        for (int j = i + 1; j < captions.size(); ++j)
            if (c.rect.adjusted(-1, 0, 1, 0).intersects(captions[j].rect.adjusted(-1, 0, 1, 0))) out << c.what + show(c.rect) + " over " + captions[j].what + show(captions[j].rect);
        for (const Item& k : controls)
            if (c.rect.intersects(k.rect)) out << c.what + show(c.rect) + " over " + k.what + show(k.rect);
    }
    // A button's caption reads whole: its text inside the button, and the button inside the
    // window, its frame clear of the window's edges (a frame against the edge runs under the
    // window's border and reads as cut off).
    for (const Item& k : controls) {
        const auto* button = qobject_cast<const QPushButton*>(k.widget);
        if (!button || button->text().isEmpty()) continue;
        const QString what = QStringLiteral("button \"%1\"").arg(button->text());
        if (!window->rect().adjusted(1, 1, -1, -1).contains(k.rect))
            out << what + show(k.rect) + QStringLiteral(" against or past the window's edge") + show(window->rect());
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        const int needed = QFontMetrics(button->font()).horizontalAdvance(text) + 4;
        if (needed > k.rect.width()) out << what + show(k.rect) + QStringLiteral(" too narrow for its text (%1)").arg(needed);
    }
    // Nor may a box lie partly over another one (a list widened over its neighbour); a button
    // placed inside a box is the window's own design.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (const QRect a = controls[i].rect, b = controls[j].rect;
                a.intersects(b) && !a.contains(b) && !b.contains(a))
                out << controls[i].what + show(controls[i].rect) + " over " + controls[j].what + show(controls[j].rect);
    return out;
}

// The widgets of a form that show text (captions, boxes, lists, buttons, tab strips, grids, a
// list's drop-down once it has been opened) in another font than the given family at the given
// size, each as its name and the font it has.
inline QStringList fontsOtherThan(QWidget* form, const QString& family, int pointSize) {
    QStringList out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool showsText = qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                               qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w);
        if (!showsText) continue;
        if (w->font().family() != family || w->font().pointSize() != pointSize)
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                       QLatin1Char(' ') + w->font().family() + QLatin1Char(' ') + QString::number(w->font().pointSize());
    }
    for (QComboBox* combo : form->findChildren<QComboBox*>())
        if (combo->view() && combo->view()->window() != form->window() &&
            (combo->view()->font().family() != family || combo->view()->font().pointSize() != pointSize))
            out << combo->objectName() + QStringLiteral(" drop-down ") + combo->view()->font().family();
    out.sort();
    return out;
}

}  // namespace kztest
