#pragma once
// Paints the recorded pages of a report document on any paint device: the preview's page view,
// a printer, a PDF file. Coordinates are mapped from the report's units to device pixels here,
// so fonts are laid out at the device's own resolution.
#include "platform/report/report_document.h"

#include <QFont>
#include <optional>
#include <vector>

class QPainter;

namespace kzreport {

// The Qt text flags for the reports' text flags.
int qtTextFlags(int flags);

class PagePainter {
public:
    // zoom 1 paints the page at its real size on the device; the page's top-left corner is the
    // painter's origin.
    PagePainter(QPainter& painter, const Document& doc, double zoom = 1.0);
    void paint(int page);

    // Where a text of a text-mode document goes: its box moved onto the character grid.
    static QRect gridBox(const QRect& box, const TextGrid& grid);

private:
    QRectF map(const QRect& r) const;
    const QFont& font(int style);
    void drawText(const TextOp& t);
    void drawBars(const TextOp& t, const TextStyle& s);
    void drawLine(const LineOp& l);
    void drawRect(const RectOp& r);
    void drawImage(const ImageOp& i);
    double penWidth(int pen) const;

    QPainter& m_p;
    const Document& m_doc;
    double m_fontScale;  // factor on point sizes
    double m_scale;      // device pixels per unit
    std::vector<std::optional<QFont>> m_fonts;
    int m_currentFont = -1;
    QRgb m_currentPen = 0;
    bool m_penSet = false;
};

}  // namespace kzreport
