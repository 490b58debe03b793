#pragma once
// The widths a control needs to show what it holds whole at the fonts and in the style the
// program draws with, which take more room than the widths the windows were laid out for. A
// window widens a control to them, never narrows it, and leaves its place as it is.
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace kz {

// The width a caption's label needs (its size hint's).
int captionWidth(const QLabel* label);

// The width a list needs to show its longest entry whole beside its arrow. An empty list needs
// no more than its window gives it (its entries come when the window is shown).
int listWidthForEntries(const QComboBox* list);

// Widens a caption to its text, never narrower than it was: a caption is never cut.
void widenToCaption(QLabel* caption);

// The width a button needs for its caption (and its icon) inside its frame.
int buttonWidthForCaption(const QPushButton* button);

// Gives a control the width it needs, and keeps it inside its parent: a control that would then
// run past the parent's right edge grows to the left instead, into the free room of its row. What
// stands before it on the row (its caption, the control before that and its caption) moves left
// with it only as far as that takes, each keeping clear of the one after it as before, up to two
// pixels. Frames, bands, lines and pictures lie beneath the row and stay where they are; nothing
// goes past the parent's left edge: where the row has no more room, the control is as wide as the
// parent leaves it (never narrower than it was).
void widenInside(QWidget* control, int width);

// A caption on the left of its box whose text would run under the box moves left into the free
// room before it on its row (keeping two pixels from the control or caption that stands there,
// and never past the parent's left edge).
void keepCaptionClear(QLabel* caption, const QWidget* box);

}  // namespace kz
