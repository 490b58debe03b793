#pragma once
// A two-button message window: the caller sets the message and the captions, shows it modally
// and reads which button was clicked from its tag ("0" the cancel button, "1" the default one).
#include <QDialog>

class QLabel;
class QPushButton;

class KZ_MsgBox : public QDialog {
    Q_OBJECT
public:
    explicit KZ_MsgBox(QWidget* parent = nullptr);
    QLabel* M;
    QPushButton* CM1[2];
    const QString& tag() const { return m_tag; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_tag;
};
