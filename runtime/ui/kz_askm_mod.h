#pragma once
// A dialog that asks for up to a given number of values: numbers, dates, texts, or the choice of
// an output device (screen, printer or file).
#include <QDialog>
#include <QStringList>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class AskDia2 : public QDialog {
    Q_OBJECT
public:
    explicit AskDia2(QWidget* parent = nullptr);

    QVector<QLabel*> AskLabel;
    QVector<QLineEdit*> AskTBox;   // null for a field that is a drop-down
    QVector<QComboBox*> AskCombo;  // null for a field that is a text box
    QVector<QLabel*> LType, LPic;  // hidden: each field's type and picture
    QPushButton* AskBtn[2];        // "OK" (default) and "Cancel"

    // The topic that tells the dialog's showing apart: "KZ_ASK", the title's first 8
    // characters and the number of fields.
    QString LinkTopic;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace kz_askm_mod {

// The part of text before its first "|" (all of it when there is none); text keeps the part
// after it, or becomes empty.
QString SplitFirst(QString& text);

// Asks for n values. Field i has a type (0 number: digits, ".", "-"; 1 date: digits, ".", "/",
// "-"; 2 text: any character, upper-cased when its picture is "@!" or all "!"), a length, a label,
// a value, a picture and a kind (1: a drop-down whose label reads "caption|item1|item2|item3" and
// whose value comes back as "SCR", "PRN" or "FIL"; any other: a text box). Values come back only
// when the dialog was left with "OK"; cancelled tells.
void AskValues(int n, const QString& title, const QVector<int>& types, const QVector<int>& lengths,
               const QStringList& labels, QStringList& values, const QStringList& pictures, const QVector<int>& kinds,
               bool& cancelled);

}  // namespace kz_askm_mod
