/*
 * Shows a bold, word-wrapped message over two buttons and turns a click on either, or Escape, into
 * a tag. Both ways out run the same click handler, which stores the button's index before it hides
 * the dialog, so a caller woken by the hide finds the answer there.
 */
#include "runtime/ui/kz_msgbox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

KZ_MsgBox::KZ_MsgBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KZ_MsgBox"));
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setBold(true);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    M = new QLabel(this);
    M->setObjectName(QStringLiteral("M"));
    M->setWordWrap(true);
    layout->addWidget(M);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    for (int i = 0; i < 2; ++i) {
        CM1[i] = new QPushButton(this);
        CM1[i]->setObjectName(QStringLiteral("CM1_%1").arg(i));
        buttons->addWidget(CM1[i]);
        connect(CM1[i], &QPushButton::clicked, this, [this, i] {
            m_tag = QString::number(i);
            hide();
        });
    }
    CM1[1]->setDefault(true);
}

void KZ_MsgBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred, 500 twips above the bottom of the screen.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // 500 / 15 is an integer division giving 33 pixels: on a screen 1080 high at y 0, a frame
        // 120 high lands at 1079 - 33 - 120 = 926.
        move(g.x() + (g.width() - frameGeometry().width()) / 2, g.bottom() - 500 / 15 - frameGeometry().height());
    }
}

void KZ_MsgBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CM1[0]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
