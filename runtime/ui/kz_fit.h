#pragma once
// The widths a control needs to show what it holds whole at the fonts and in the style the
// program draws with, which take more room than the widths the windows were laid out for. A
// window widens a control to them, never narrows it, and leaves its place as it is.
class QComboBox;
class QLabel;
class QPushButton;

namespace kz {

// The width a caption's label needs (its size hint's).
int captionWidth(const QLabel* label);

// The width a list needs to show its longest entry whole beside its arrow. An empty list needs
// no more than its window gives it (its entries come when the window is shown).
int listWidthForEntries(const QComboBox* list);

// The width a button needs for its caption (and its icon) inside its frame.
int buttonWidthForCaption(const QPushButton* button);

}  // namespace kz
