#include "runtime/ui/kz_look.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace kz {

namespace {

// A caption, a picture, a frame or a line: it only draws.
bool onlyDraws(const QWidget* w) { return qobject_cast<const QLabel*>(w) || w->metaObject() == &QFrame::staticMetaObject; }

// A plain widget that holds controls (a page of a tab strip, a panel's content): its parts are laid
// out among themselves.
bool holdsControls(const QWidget* w) { return w->metaObject() == &QWidget::staticMetaObject; }

// Whether a part that draws takes the clerk's clicks: a picture he clicks, a caption with a link.
bool takesClicks(const QWidget* w) {
    if (w->property(TakesClicksProperty).toBool()) return true;
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().contains(QLatin1String("<a "), Qt::CaseInsensitive);
}

}  // namespace

void applyLook(QWidget* w, const Look& look) {
    if (look.isPlain()) return;
    QPalette palette = w->palette();
    if (look.text.isValid())
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, look.text);
    if (look.back.isValid()) {
        if (onlyDraws(w)) {
            palette.setColor(QPalette::Window, look.back);
            // Filled with its colour, not shown through.
            w->setAttribute(Qt::WA_TranslucentBackground, false);
            w->setAttribute(Qt::WA_NoSystemBackground, false);
            w->setAutoFillBackground(true);
        } else {
            palette.setColor(QPalette::Base, look.back);
        }
    }
    w->setPalette(palette);
    if (look.bold) {
        QFont font = w->font();
        font.setBold(true);
        w->setFont(font);
    }
}

QFrame* addShape(QWidget* parent, const QString& name, const QRect& place, const QColor& fill, bool line) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setGeometry(place);
    if (line) {
        shape->setFrameShape(QFrame::Box);
        shape->setFrameShadow(QFrame::Plain);
        shape->setLineWidth(1);
        QPalette palette = shape->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        shape->setPalette(palette);
    }
    if (fill.isValid()) applyLook(shape, Look{QColor(), fill, false});
    shape->show();
    return shape;
}

void layDrawnPartsBeneath(QWidget* form) {
    QList<QWidget*> drawn;
    for (QObject* child : form->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (onlyDraws(w)) drawn << w;
        else if (holdsControls(w)) layDrawnPartsBeneath(w);
    }
    // Lowered last first, each comes to lie beneath the ones lowered before it: they keep their
    // order among themselves (a bar's picture beneath the captions drawn on it, a band beneath
    // its captions).
    std::for_each(drawn.rbegin(), drawn.rend(), [](QWidget* w) { w->lower(); });
    for (QWidget* w : drawn) w->setAttribute(Qt::WA_TransparentForMouseEvents, !takesClicks(w));
}

}  // namespace kz
