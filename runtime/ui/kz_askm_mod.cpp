/*
 * Builds and runs a modal dialog that asks for several values at once, one row per value.
 * AskValues lays out the rows, each with a text box or a three-item drop-down, then waits in exec
 * until the dialog closes; the answers are copied out only after OK. Meanwhile the dialog's event
 * filter checks the keys typed into a text box against that row's type and picture. Both find a
 * row by its index, so the dialog's lists of row controls must stay equally long.
 */
#include "runtime/ui/kz_askm_mod.h"
#include "runtime/ui/kz_axfun.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The layout figures are in twips, and the integer division drops the rest: 8000 / 15 gives 533
// pixels.
constexpr int TwipsPerPixel = 15;

bool upperPicture(const QString& picture) {
    if (picture == QLatin1String("@!")) return true;
    // The empty picture has to be excluded by hand, since its count of 0 would equal its size.
    return !picture.isEmpty() && picture.count(QLatin1Char('!')) == picture.size();
}
}  // namespace

AskDia2::AskDia2(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AskDia2"));
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    setFont(f);
    AskBtn[0] = new QPushButton(QStringLiteral("OK"), this);
    AskBtn[0]->setObjectName(QStringLiteral("AskBtn_0"));
    AskBtn[0]->setDefault(true);
    AskBtn[1] = new QPushButton(QStringLiteral("Cancel"), this);
    AskBtn[1]->setObjectName(QStringLiteral("AskBtn_1"));
    connect(AskBtn[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(AskBtn[1], &QPushButton::clicked, this, &QDialog::reject);
}

bool AskDia2::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    const int i = box ? static_cast<int>(AskTBox.indexOf(box)) : -1;
    if (i < 0) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        KZ_AXFUN::SelectAllOnEntry(box);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys without printable text, such as arrows and control codes, go on to the box;
        // returning true further down swallows a key instead.
        if (t.isEmpty() || t.at(0).unicode() < 32 || key->key() == Qt::Key_Backspace) return false;
        const int type = LType[i]->text().toInt();
        const QChar c = t.at(0);
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (type == 0) return !(digit || c == QLatin1Char('.') || c == QLatin1Char('-'));
        if (type == 1) return !(digit || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-'));
        // insert replaces the selection and respects the maximum length as typing would; the
        // original key must then be swallowed, or the letter would appear twice.
        if (type == 2 && upperPicture(LPic[i]->text()) && t != t.toUpper()) {
            box->insert(t.toUpper());
            return true;
        }
    }
    return false;
}

namespace kz_askm_mod {

QString SplitFirst(QString& text) {
    const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
    if (bar < 0) {
        const QString all = text;
        text.clear();
        return all;
    }
    const QString first = text.left(bar);
    text = text.mid(bar + 1);
    return first;
}

void AskValues(int n, const QString& title, const QVector<int>& types, const QVector<int>& lengths,
               const QStringList& labels, QStringList& values, const QStringList& pictures, const QVector<int>& kinds,
               bool& cancelled) {
    AskDia2 dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.LinkTopic = QStringLiteral("KZ_ASK") + title.left(8) + QString::number(n);
    const int windowWidth = 8000 / TwipsPerPixel;
    const int boxHeight = QLineEdit().sizeHint().height();
    const int letter = QFontMetrics(dlg.font()).horizontalAdvance(QLatin1Char('N'));
    int bottom = 0;
    for (int i = 0; i < n; ++i) {
        const int top = static_cast<int>((1 + 1.5 * i) * boxHeight);
        QString label = labels.value(i);
        auto* lbl = new QLabel(&dlg);
        lbl->move(800 / TwipsPerPixel, top);
        // Type and picture are kept in hidden labels that the event filter reads back; a missing
        // type counts as 2, text.
        auto* type = new QLabel(QString::number(types.value(i, 2)), &dlg);
        auto* pic = new QLabel(pictures.value(i), &dlg);
        type->hide();
        pic->hide();
        dlg.LType << type;
        dlg.LPic << pic;
        if (kinds.value(i) == 1) {
            lbl->setText(SplitFirst(label));
            auto* combo = new QComboBox(&dlg);
            // The caption is already taken off, and each call takes one item more; a label with
            // too few items gives empty entries.
            for (int k = 0; k < 3; ++k) combo->addItem(SplitFirst(label));
            combo->setCurrentIndex(0);
            combo->move(4000 / TwipsPerPixel, top);
            dlg.AskCombo << combo;
            dlg.AskTBox << nullptr;
        } else {
            lbl->setText(label);
            auto* box = new QLineEdit(values.value(i), &dlg);
            const int length = lengths.value(i);
            if (length > 0) box->setMaxLength(length);
            const int maxWidth = windowWidth - 50 / TwipsPerPixel - 4000 / TwipsPerPixel;
            // One letter wider than the length, but within the window: with 9-pixel letters a
            // length of 10 gives 99 pixels, and from a length of 29 on the cap of 533 - 3 - 266 =
            // 264 applies.
            box->setGeometry(4000 / TwipsPerPixel, top, std::min(letter * (length + 1), maxWidth), boxHeight);
            box->installEventFilter(&dlg);
            dlg.AskTBox << box;
            dlg.AskCombo << nullptr;
        }
        lbl->adjustSize();
        dlg.AskLabel << lbl;
        bottom = top + boxHeight;
    }
    const int buttonsTop = bottom + boxHeight;
    dlg.AskBtn[0]->move(windowWidth / 2 - dlg.AskBtn[0]->sizeHint().width() - 10, buttonsTop);
    dlg.AskBtn[1]->move(windowWidth / 2 + 10, buttonsTop);
    dlg.setFixedSize(windowWidth, buttonsTop + dlg.AskBtn[0]->sizeHint().height() + boxHeight);

    cancelled = dlg.exec() != QDialog::Accepted;
    if (cancelled) return;
    while (values.size() < n) values << QString();
    // In the order of the drop-down's items, so the index picks the code whatever the items are
    // called.
    static const char* const devices[] = {"SCR", "PRN", "FIL"};
    for (int i = 0; i < n; ++i) {
        if (QComboBox* combo = dlg.AskCombo[i]) values[i] = QString::fromLatin1(devices[std::clamp(combo->currentIndex(), 0, 2)]);
        else values[i] = dlg.AskTBox[i]->text();
    }
}

}  // namespace kz_askm_mod
