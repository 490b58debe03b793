#pragma once
// What the parts of the record window share and nothing outside them uses: the properties that
// mark a control's state, and the width a list needs for its entries. Only the record window's
// .cpp files include it.
class QComboBox;
class QFont;

namespace kz::recordwindow {

// Set on a control the machine has locked (no typing, no popup).
inline constexpr const char* LockedProperty = "kzLocked";
// The index of a clickable picture.
inline constexpr const char* PictureProperty = "kzPicture";

// The width a list needs to show its longest caption whole beside its arrow. An empty list needs
// no more than the form gives it (its entries come when the window is shown).
int comboWidthForEntries(const QComboBox* combo);

// The font of everything on the form (but the mode box, in bold).
QFont formFont();

}  // namespace kz::recordwindow
