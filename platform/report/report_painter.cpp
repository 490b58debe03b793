#include "platform/report/report_painter.h"

#include "platform/report/i2of5.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace kzreport {
namespace {

const QString DefaultFace = QStringLiteral("Liberation Sans");
const QString GridFace = QStringLiteral("Liberation Mono");
constexpr int DefaultPointSize = 10;
constexpr double PointsPerUnit = 72.0 / UnitsPerInch;

// The fixed-pitch face's advance as a share of its size, so a cell of the grid holds one character.
double gridAdvanceRatio() {
    static const double ratio = [] {
        QFont f(GridFace);
        f.setPixelSize(1000);
        const double r = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0')) / 1000.0;
        return r > 0.1 ? r : 0.6;
    }();
    return ratio;
}

// Printer codes that some forms still carry draw nothing: control characters, and an escape
// with the character that completes its command (ESC "0", ESC "2": the line spacing).
QString printable(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() == 27) {
            ++i;
            continue;
        }
        if (c.unicode() >= 32 || c == QLatin1Char('\n') || c == QLatin1Char('\t')) out += c;
    }
    return out;
}

}  // namespace

int qtTextFlags(int f) {
    int q = 0;
    if (f & align::Right) q |= Qt::AlignRight;
    else if (f & align::Center) q |= Qt::AlignHCenter;
    else q |= Qt::AlignLeft;
    if (f & align::SingleLine) {
        q |= Qt::TextSingleLine;
        if (f & align::Bottom) q |= Qt::AlignBottom;
        else if (f & align::VCenter) q |= Qt::AlignVCenter;
        else q |= Qt::AlignTop;
    } else {
        q |= Qt::AlignTop;
    }
    if (f & align::WordBreak) q |= Qt::TextWordWrap;
    if (f & align::NoClip) q |= Qt::TextDontClip;
    if (f & align::ExpandTabs) q |= Qt::TextExpandTabs;
    return q;
}

PagePainter::PagePainter(QPainter& painter, const Document& doc, double zoom)
    : m_p(painter), m_doc(doc), m_fontScale(zoom * doc.contentScale()) {
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    m_scale = m_fontScale * dpi / UnitsPerInch;
    m_fonts.resize(doc.styles.size());
}

QRect PagePainter::gridBox(const QRect& box, const TextGrid& g) {
    auto snap = [](int v, int step) { return int(std::lround(double(v) / step)) * step; };
    const int left = snap(box.left(), g.cellWidth);
    int right = snap(box.left() + box.width(), g.cellWidth);
    if (right <= left) right = left + g.cellWidth;
    const int top = snap(box.top(), g.lineHeight);
    int bottom = snap(box.top() + box.height(), g.lineHeight);
    if (bottom <= top) bottom = top + g.lineHeight;
    return QRect(left, top, right - left, bottom - top);
}

QRectF PagePainter::map(const QRect& r) const {
    return QRectF(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
}

double PagePainter::penWidth(int pen) const { return std::max(pen, 1) * m_scale; }

const QFont& PagePainter::font(int style) {
    auto& slot = m_fonts[size_t(style)];
    if (!slot) {
        const TextStyle& s = m_doc.styles[size_t(style)];
        QFont f;
        double points;
        if (m_doc.isTextMode()) {
            f.setFamily(GridFace);
            points = m_doc.grid.cellWidth * PointsPerUnit / gridAdvanceRatio();
        } else {
            f.setFamily(s.family.trimmed().isEmpty() ? DefaultFace : s.family);
            points = s.size > 0 ? s.size : DefaultPointSize;
        }
        f.setPointSizeF(points * m_fontScale);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setUnderline(s.underline);
        f.setStrikeOut(s.strikeOut);
        f.setHintingPreference(QFont::PreferNoHinting);
        // Texts are laid out without kerning, as the reports were drawn. A fixed-pitch face has
        // no kerning to leave out, and switching it off costs the text layout dearly.
        if (!QFontInfo(f).fixedPitch()) f.setKerning(false);
        slot = f;
    }
    return *slot;
}

void PagePainter::paint(int page) {
    if (page < 0 || page >= int(m_doc.pages.size())) return;
    m_currentFont = -1;
    m_penSet = false;
    m_p.save();
    m_p.setRenderHint(QPainter::Antialiasing, false);
    for (const Op& op : m_doc.pages[size_t(page)].ops) {
        std::visit(
            [this](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, TextOp>) drawText(o);
                else if constexpr (std::is_same_v<T, LineOp>) drawLine(o);
                else if constexpr (std::is_same_v<T, RectOp>) drawRect(o);
                else drawImage(o);
            },
            op);
    }
    m_p.restore();
}

void PagePainter::drawText(const TextOp& t) {
    const TextStyle& s = m_doc.styles[size_t(t.style)];
    const QRect box = m_doc.isTextMode() ? gridBox(t.box, m_doc.grid) : t.box;
    if (s.opaque) m_p.fillRect(map(box), QColor::fromRgb(s.back));
    if (!m_doc.isTextMode() && isBarCodeFont(s.family)) {
        drawBars(t, s);
        return;
    }
    if (m_currentFont != t.style) {
        m_p.setFont(font(t.style));
        m_currentFont = t.style;
    }
    if (!m_penSet || m_currentPen != s.fore) {
        m_p.setPen(QColor::fromRgb(s.fore));
        m_currentPen = s.fore;
        m_penSet = true;
    }
    QRectF area = map(box);
    if (m_doc.isTextMode()) {
        // A text that fills its cells exactly must not wrap on a rounding of the face's advance:
        // half a cell of slack, which no further character fits in, on the side the text grows.
        const double slack = 0.5 * m_doc.grid.cellWidth * m_scale;
        if (t.flags & align::Right) area.adjust(-slack, 0, 0, 0);
        else if (t.flags & align::Center) area.adjust(-slack / 2, 0, slack / 2, 0);
        else area.adjust(0, 0, slack, 0);
    }
    m_p.drawText(area, qtTextFlags(t.flags), printable(t.text));
}

void PagePainter::drawBars(const TextOp& t, const TextStyle& s) {
    // At the size the reports use (36 points) a narrow module is one unit and the bars 48 high.
    // A scanner needs ten modules of white on either side: in a box too narrow for the bars and
    // their quiet zones the modules shrink until all fit, and the zones are painted white.
    constexpr double QuietModules = 10;
    const double heightUnits = (s.size > 0 ? s.size : 36) / PointsPerUnit;
    double module = heightUnits / 48.0;
    const auto bars = i2of5::layout(t.text);
    if (bars.bars.empty()) return;
    const double boxWidth = t.box.width();
    if (boxWidth > 0 && (bars.width + 2 * QuietModules) * module > boxWidth)
        module = boxWidth / (bars.width + 2 * QuietModules);
    const double width = bars.width * module;
    const double quiet = QuietModules * module;
    double x = t.box.left() + quiet;
    if (t.flags & align::Right) x = t.box.left() + boxWidth - width - quiet;
    else if (t.flags & align::Center) x = t.box.left() + (boxWidth - width) / 2.0;
    const double h = t.box.height() > 0 ? std::min(heightUnits, double(t.box.height())) : heightUnits;
    const QColor color = QColor::fromRgb(s.fore);
    const bool clip = !(t.flags & align::NoClip);
    if (clip) {
        m_p.save();
        m_p.setClipRect(map(t.box), Qt::IntersectClip);
    }
    m_p.fillRect(QRectF((x - quiet) * m_scale, t.box.top() * m_scale, (width + 2 * quiet) * m_scale, h * m_scale),
                 Qt::white);
    for (const auto& b : bars.bars)
        m_p.fillRect(QRectF((x + b.x * module) * m_scale, t.box.top() * m_scale, b.width * module * m_scale, h * m_scale),
                     color);
    if (clip) m_p.restore();
}

void PagePainter::drawLine(const LineOp& l) {
    QPen pen(QColor::fromRgb(l.color), penWidth(l.pen));
    pen.setCapStyle(Qt::FlatCap);
    m_p.setPen(pen);
    m_penSet = false;
    m_p.drawLine(QPointF(l.line.x1() * m_scale, l.line.y1() * m_scale),
                 QPointF(l.line.x2() * m_scale, l.line.y2() * m_scale));
}

void PagePainter::drawRect(const RectOp& r) {
    m_p.setPen(QPen(QColor::fromRgb(r.color), penWidth(r.pen)));
    m_penSet = false;
    m_p.setBrush(r.filled ? QBrush(QColor::fromRgb(r.back)) : QBrush(Qt::NoBrush));
    m_p.drawRect(map(r.rect));
    m_p.setBrush(Qt::NoBrush);
}

void PagePainter::drawImage(const ImageOp& i) {
    QRect box = i.box;
    if (box.width() <= 0 || box.height() <= 0) box.setSize(i.image.size());
    m_p.drawImage(map(box), i.image);
}

}  // namespace kzreport
