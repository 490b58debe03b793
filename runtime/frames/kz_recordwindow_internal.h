#pragma once
// What the parts of the record window share and nothing outside them uses: the properties that
// mark a control's state, and the form's font. Only the record window's .cpp files include it.
class QFont;

namespace kz::recordwindow {

// Set on a control the machine has locked (no typing, no popup).
inline constexpr const char* LockedProperty = "kzLocked";
// The index of a clickable picture.
inline constexpr const char* PictureProperty = "kzPicture";

// The font of everything on the form (but the mode box, in bold).
QFont formFont();

}  // namespace kz::recordwindow
