// The data grid's headers, which measure each label once, and its scroll bars, drawn at rest
// from a picture of a look the style drew before.
#include "runtime/ui/kz_grid.h"
#include "runtime/ui/kz_grid_internal.h"

#include <QApplication>
#include <QDataStream>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kz {

// ---- the headers ----------------------------------------------------------------------------

namespace {

// A section's size depends only on its label, the font, the style and the sort mark (no model
// role other than the label is given here). Qt sizes a header by measuring its sections again
// after every reset of the model and every row inserted or removed (the first and last hundred row
// selectors, every column heading), and each measure lays the label's text out: each label is
// measured once per header, and once per process for headers that draw with the application's
// own style, since every grid of a window shows the same headings at each opening.
class GridHeader : public QHeaderView {
public:
    GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel* m = model();
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const QString label = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        // The header's own font and style change events come after its viewport's, where Qt
        // measures the sections again: the measures are checked against what they were made for.
        if (m_sortMarkShown != isSortIndicatorShown() || m_style != style() || m_font != font()) {
            m_sizes.clear();
            m_sortMarkShown = isSortIndicatorShown();
            m_style = style();
            m_font = font();
        }
        auto found = m_sizes.constFind(label);
        if (found == m_sizes.constEnd()) found = m_sizes.insert(label, measure(logicalIndex, label));
        return *found;
    }

private:
    QSize measure(int logicalIndex, const QString& label) const {
        // A style sheet or a style of the header's own may size sections by rules of their own.
        if (style() != QApplication::style() || testAttribute(Qt::WA_StyleSheet))
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        static QHash<QString, QSize> known;
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|")
                                .arg(int(orientation()))
                                .arg(int(isSortIndicatorShown()))
                                .arg(int(defaultAlignment()))
                                .arg(int(textElideMode()))
                                .arg(logicalDpiX())
                                .arg(logicalDpiY())
                                .arg(reinterpret_cast<quintptr>(style()))
                                .arg(style()->name()) +
                            font().key() + QLatin1Char('|') + label;
        auto found = known.constFind(key);
        if (found != known.constEnd()) return *found;
        if (known.size() >= 4096) known.clear();
        return *known.insert(key, QHeaderView::sectionSizeFromContents(logicalIndex));
    }

    mutable QHash<QString, QSize> m_sizes;
    mutable bool m_sortMarkShown = false;
    mutable const QStyle* m_style = nullptr;
    mutable QFont m_font;
};

}  // namespace

// ---- the scroll bars -----------------------------------------------------------------------------

namespace {

// Fusion draws a scroll bar from gradients and full-length lines, and the raster engine hands
// every fill taller than about a hundred lines to its worker threads: the grid's two bars cost as
// much as a screenful of cells at each paint, though they look the same at every opening of a
// window. A bar at rest (not pressed, no part under the pointer) whose look was drawn before is
// drawn by the style into a picture, kept under everything its style option and the style read
// (state, geometry, range and position, palette, font, the background colour of the view it
// belongs to), and painted from the picture afterwards. A picture with any pixel not fully opaque is not used, so what is
// shown is always exactly what the style's drawing would leave on the screen.
class ScrollBarPictures : public QObject {
public:
    explicit ScrollBarPictures(QObject* parent) : QObject(parent) {}

    void watch(QScrollBar* bar) {
        bar->installEventFilter(this);
        m_bars.insert(bar, BarState{});
    }

    // How many paints were taken from a kept picture (to show that they are), and whether
    // pictures are used at all (off: every paint is the bar's own).
    static qint64& picturesPainted() {
        static qint64 count = 0;
        return count;
    }
    static bool& used() {
        static bool on = true;
        return on;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto found = m_bars.find(object);
        if (found == m_bars.end()) return false;
        // A bar being destroyed is no scroll bar any more when its QWidget part sends its last
        // events: it is forgotten.
        auto* bar = qobject_cast<QScrollBar*>(object);
        if (!bar) {
            m_bars.erase(found);
            return false;
        }
        BarState& state = *found;
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave: {
            // The part under the pointer, found as the bar finds it for its own drawing.
            QStyleOptionSlider opt = barOption(bar);
            state.hover = bar->style()->hitTestComplexControl(
                QStyle::CC_ScrollBar, &opt, static_cast<QHoverEvent*>(event)->position().toPoint(), bar);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            state.pressed = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & ~mouse->button())) state.pressed = false;
            break;
        }
        case QEvent::Paint:
            if (state.pressed || state.hover != QStyle::SC_None) break;
            return paintFromPicture(bar);
        default:
            break;
        }
        return false;
    }

private:
    struct BarState {
        QStyle::SubControl hover = QStyle::SC_None;
        bool pressed = false;
    };

    // The bar's option as it makes it itself to draw at rest.
    static QStyleOptionSlider barOption(const QScrollBar* bar) {
        struct Opener : QScrollBar {
            using QScrollBar::initStyleOption;
        };
        QStyleOptionSlider opt;
        (bar->*(&Opener::initStyleOption))(&opt);
        opt.subControls = QStyle::SC_All;
        return opt;
    }

    static bool paintFromPicture(QScrollBar* bar) {
        if (!used()) return false;
        QStyle* style = bar->style();
        if (style != QApplication::style() || bar->testAttribute(Qt::WA_StyleSheet) ||
            style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            return false;
        const QStyleOptionSlider opt = barOption(bar);
        const qreal ratio = bar->devicePixelRatioF();
        // The style takes the bar's background from the view around it.
        const QWidget* view = bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
        QByteArray key;
        {
            QDataStream out(&key, QIODevice::WriteOnly);
            out << quintptr(style) << style->name() << qint32(opt.state) << qint32(opt.direction) << opt.rect
                << qint32(opt.orientation) << opt.minimum << opt.maximum << opt.sliderPosition << opt.sliderValue
                << opt.singleStep << opt.pageStep << opt.upsideDown << qint32(opt.subControls)
                << qint32(opt.activeSubControls) << opt.palette << bar->font().key() << opt.fontMetrics.fontDpi()
                << ratio << qint32(bar->foregroundRole()) << qint32(bar->backgroundRole()) << bar->layoutDirection()
                << (view ? view->palette().color(QPalette::Base) : QColor());
        }
        // A picture is made for a look drawn before: a bar scrolled through many positions draws
        // each new one itself, as it would without pictures.
        static QHash<QByteArray, QImage> pictures;
        static QSet<QByteArray> seen;
        auto found = pictures.constFind(key);
        if (found == pictures.constEnd()) {
            if (!seen.contains(key)) {
                if (seen.size() >= 1024) seen.clear();
                seen.insert(key);
                return false;
            }
            if (pictures.size() >= 64) pictures.clear();
            found = pictures.insert(key, drawPicture(bar, opt, ratio));
        }
        // Not fully opaque: the style's drawing blends with what lies under the bar.
        if (found->isNull()) return false;
        QPainter p(bar);
        p.drawImage(QPointF(0, 0), *found);
        ++picturesPainted();
        return true;
    }

    static QImage drawPicture(QScrollBar* bar, const QStyleOptionSlider& opt, qreal ratio) {
        const QSize size = opt.rect.size() * ratio;
        if (size.isEmpty() || opt.rect.topLeft() != QPoint(0, 0)) return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // The painter starts as a painter opened on the bar would.
            QPainter p(&image);
            const QPalette& palette = bar->palette();
            p.setPen(QPen(palette.brush(bar->foregroundRole()), 1));
            p.setBackground(palette.brush(bar->backgroundRole()));
            p.setFont(QFont(bar->font(), &image));
            p.setLayoutDirection(bar->layoutDirection());
            bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, bar);
        }
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255) return {};
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }

    QHash<QObject*, BarState> m_bars;
};

}  // namespace

qint64 KzDataGrid::scrollBarPicturesPainted() { return ScrollBarPictures::picturesPainted(); }
void KzDataGrid::useScrollBarPictures(bool on) { ScrollBarPictures::used() = on; }

QHeaderView* grid::newHeader(Qt::Orientation orientation, QWidget* parent) { return new GridHeader(orientation, parent); }

void grid::keepScrollBarPictures(QAbstractScrollArea* view) {
    auto* pictures = new ScrollBarPictures(view);
    pictures->watch(view->horizontalScrollBar());
    pictures->watch(view->verticalScrollBar());
}

}  // namespace kz
