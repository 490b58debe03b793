#pragma once
// The About window: the program's title and version. It opens without waiting and does not count
// as an open object. Its system-information button says there is none: no such tool is installed
// with the program.
#include <QDialog>
#include <cstdint>

class QLabel;

class WKZABOUT : public QDialog {
    Q_OBJECT
public:
    // Shows the About window (the one already shown, when there is one) and returns 0 at once.
    static int16_t KZObjDsp();
    // The window shown, if any.
    static WKZABOUT* current();

    // There is no system-information tool: says so.
    void StartSysInfo();
    // Reads a value kept under a full registry-style key path; -1 when it was read, else 0.
    static int16_t GetKeyValue(const QString& rootKey, const QString& keyPath, const QString& valueName, QString& value);

    // Makes the window reachable by its name through the call by name (done once; the static
    // registration of this file does it when the file is linked in).
    static void Register();

private:
    explicit WKZABOUT(QWidget* owner);
};
