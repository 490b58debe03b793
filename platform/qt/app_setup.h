#pragma once
// What every program sets up once on the application object: fonts, translations, names.
class QApplication;
class QString;

namespace kzplat {

// Font substitution (the classic Windows faces to the metric-compatible Liberation faces) and
// the Portuguese translations of Qt's own buttons and dialogs.
void setupApplication(QApplication& app, const QString& programName);

}  // namespace kzplat
