#pragma once
// What the forms draw beyond their own grey and black: a text in a colour of its own or bold, a
// heading on a band of colour, a frame around a group of fields, a band behind them. And the parts
// of a form that only draw (captions, pictures, frames, lines): they lie beneath every box, list,
// button and grid, and a click on one goes to what lies beneath it, so that a caption wider than
// its room never keeps the clerk out of the box beside it.
#include <QColor>
#include <QRect>
#include <QString>

class QFrame;
class QWidget;

namespace kz {

// The colours the forms name.
namespace colours {
inline const QColor Blue{0, 0, 255};
inline const QColor Red{255, 0, 0};
inline const QColor DarkBlue{0, 0, 128};
inline const QColor Yellow{255, 255, 0};
inline const QColor PaleYellow{255, 255, 192};
}  // namespace colours

// How a control or a caption is drawn: its text's colour, the colour behind its text, a bold
// text. An invalid colour leaves the form's own. Every member has an initializer of its own, so
// that a look written with fewer values ({colour}) leaves the rest as they are without a warning.
struct Look {
    QColor text{};
    QColor back{};
    bool bold = false;
    bool isPlain() const { return !text.isValid() && !back.isValid() && !bold; }
};

// Draws w so: a box, a list or a button its text in that colour on that colour; a caption or a
// frame filled with that colour behind its text.
void applyLook(QWidget* w, const Look& look);

// A frame around a group of fields (a line along its edges), or a band of colour behind them
// (filled, no line), placed in pixels on parent. It only draws.
QFrame* addShape(QWidget* parent, const QString& name, const QRect& place, const QColor& fill, bool line);

// A caption or picture that takes the clerk's clicks itself (a picture clicked to draw a number)
// carries this property set to true: it is laid beneath the controls all the same, but keeps its
// clicks where no control lies over it.
inline constexpr const char* TakesClicksProperty = "kzTakesClicks";

// Lays the parts of form that only draw (its captions, pictures, frames and lines, on the form and
// on each of its pages), beneath the controls beside them, each kept in its place among the
// others, and lets a click on one go through to what lies beneath (unless it takes clicks). Run
// once the form is built; running it again changes nothing.
void layDrawnPartsBeneath(QWidget* form);

}  // namespace kz
