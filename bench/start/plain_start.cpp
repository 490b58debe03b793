// The minimal Qt Widgets program the program start is compared with: one libpq connection, a
// main window like ours (a menu of six entries, a status bar, the same pictures, labels and boxes)
// shown, and over it a login dialog; "Confirmar" runs the user's and the municipality's selects
// and the open month's, closes the login and shows their values in the main window. It sets the
// same application font and Qt's Portuguese translations as ours, and nothing else.
//   plain_start PICTURE_FOLDER
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTranslator>

#include <cstdio>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

// Runs one statement with its parameters as text and lets the server work out their types. An
// error ends the program with code 2, but no rows found is not an error, so callers check
// PQntuples. The caller owns the result and must clear it.
PGresult* query(PGconn* c, const char* sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    // Only pointers into params are kept, which is enough because params lives until the call has
    // returned.
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
        std::exit(2);
    }
    return r;
}

// The picture is stretched to its place whatever its own size. A file that cannot be read gives an
// empty pixmap, so the label stays blank and the start goes on.
QLabel* picture(QWidget* parent, const QString& file, const QRect& place) {
    auto* l = new QLabel(parent);
    l->setGeometry(place);
    l->setScaledContents(true);
    l->setPixmap(QPixmap(file));
    return l;
}

QLineEdit* box(QWidget* parent, const char* name, const QRect& place) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setGeometry(place);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& place) {
    auto* l = new QLabel(text, parent);
    // font() returns a copy, so the bold version takes effect only through setFont.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setGeometry(place);
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the first widget is made, so that every window starts with it and none has to be
    // laid out again.
    app.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    auto* tr = new QTranslator(&app);
    // Installed only when the file was found; otherwise the standard texts of Qt stay in English.
    if (tr->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) app.installTranslator(tr);
    const QString pictures = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    PGconn* c = PQconnectdb("");
    // Checked before any window is made, so a failed connection ends with code 2 and nothing on
    // the screen.
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "connect: %s\n", PQerrorMessage(c));
        return 2;
    }

    QMainWindow menu;
    menu.setObjectName(QStringLiteral("PlainMenu"));
    menu.setWindowTitle(QStringLiteral("Menu Principal"));
    QMenu* access = menu.menuBar()->addMenu(QStringLiteral("Opções de Acesso"));
    // The entries only have to be there and be drawn; no action is connected to them.
    for (const char* entry : {"Emissão de NF Avulsa", "Consulta de NF Avulsa", "Impressão de Notas Fiscais",
                              "Impressão de Mensagem de Prorrogação de Entrega", "Teste de Impressão da NF", "Sair"})
        access->addAction(QString::fromUtf8(entry));
    menu.statusBar()->showMessage(QString());
    auto* content = new QWidget;
    // The fixed size of the central widget also determines the size of the window around it.
    content->setFixedSize(800, 540);
    menu.setCentralWidget(content);
    picture(content, pictures + QStringLiteral("/imagens/barra.gif"), QRect(0, 0, 800, 36));
    // Covers the same rectangle as the bar picture and is created after it, so it is drawn on top.
    // The dashes stay until the login supplies a name.
    auto* prf = new QLabel(QStringLiteral("---"), content);
    prf->setAlignment(Qt::AlignCenter);
    prf->setGeometry(0, 0, 800, 36);
    picture(content, pictures + QStringLiteral("/imagens/wtitulo.gif"), QRect(30, 56, 520, 70));
    picture(content, pictures + QStringLiteral("/imagens/quorvia.jpg"), QRect(590, 50, 180, 100));
    label(content, QStringLiteral("Competência ativa"), QRect(40, 190, 130, 22));
    // Kept in variables, like year, user and prf, because the login handler fills them in later.
    QLineEdit* month = box(content, "month", QRect(172, 189, 34, 24));
    QLineEdit* year = box(content, "year", QRect(222, 189, 52, 24));
    label(content, QStringLiteral("Usuário Ativo"), QRect(40, 236, 200, 20));
    QLineEdit* user = box(content, "user", QRect(40, 258, 380, 24));
    label(content, QStringLiteral("Versão"), QRect(40, 486, 60, 22));
    box(content, "version", QRect(96, 485, 80, 24))->setText(QStringLiteral("2.8.5"));
    (new QPushButton(QStringLiteral("Sair"), content))->setGeometry(670, 480, 100, 32);
    // Shown before the dialog is built, so that the login appears over a main window that is
    // already open.
    menu.show();

    // Declared after menu, so it is destroyed first and takes itself off its parent's list; menu
    // then does not delete an object that lives on the stack.
    QDialog login(&menu);
    login.setObjectName(QStringLiteral("PlainLogin"));
    login.setWindowTitle(QStringLiteral("Autenticação do usuário"));
    login.setFixedSize(430, 236);
    picture(&login, pictures + QStringLiteral("/imagens/barra.gif"), QRect(0, 0, 430, 30));
    (new QLabel(QStringLiteral("Sistema de Gestão de ISSQN - WEB"), &login))->setGeometry(0, 40, 430, 22);
    (new QLabel(QStringLiteral("Código de Acesso"), &login))->setGeometry(50, 80, 120, 21);
    auto* code = new QLineEdit(&login);
    code->setObjectName(QStringLiteral("code"));
    code->setGeometry(180, 78, 70, 22);
    (new QLabel(QStringLiteral("Senha de Acesso"), &login))->setGeometry(50, 112, 120, 21);
    auto* password = new QLineEdit(&login);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(180, 110, 200, 22);
    auto* ok = new QPushButton(QStringLiteral("Confirmar"), &login);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(60, 156, 95, 28);
    // Lets the Enter key in either field do the same as a click on this button.
    ok->setDefault(true);
    (new QPushButton(QStringLiteral("Renovar"), &login))->setGeometry(168, 156, 95, 28);
    auto* close = new QPushButton(QStringLiteral("Fechar"), &login);
    close->setGeometry(276, 156, 95, 28);
    // Makes exec return something other than Accepted, which ends the program with code 1.
    QObject::connect(close, &QPushButton::clicked, &login, &QDialog::reject);
    // Captures by reference, which holds because main stays in login.exec while the handler can
    // run.
    QObject::connect(ok, &QPushButton::clicked, &login, [&] {
        // The password as the users' rows store it is typed here already encoded.
        PGresult* r = query(c, "SELECT usrw_snh, usrw_prf, usrw_nom, usrw_cod FROM webusr WHERE usrw_cod = $1 AND usrw_snh = $2",
                            {code->text().toStdString(), password->text().toStdString()});
        if (PQntuples(r) == 0) return;
        // Copied out of the result, since the next two queries still need it after PQclear has
        // freed the row.
        const std::string municipality = PQgetvalue(r, 0, 1);
        user->setText(QString::fromUtf8(PQgetvalue(r, 0, 2)).trimmed().toUpper());
        PQclear(r);
        r = query(c, "SELECT prf_nom, prf_cod FROM admtrn01 WHERE prf_cod = $1", {municipality});
        // Without a matching row the dashes stay in the title bar, and the login goes on.
        if (PQntuples(r)) prf->setText(QString::fromUtf8(PQgetvalue(r, 0, 0)).trimmed());
        PQclear(r);
        // Of the months still marked NAO, the order and LIMIT 1 take the one with the lowest year
        // and, within it, the lowest month.
        r = query(c, "SELECT cpt_fech, cpt_mes, cpt_ano, prf_cod FROM dectrn05 WHERE prf_cod = $1 AND cpt_fech = 'NAO' "
                     "ORDER BY prf_cod, cpt_ano, cpt_mes LIMIT 1",
                  {municipality});
        // With no open month both boxes stay empty, and the login is still accepted.
        if (PQntuples(r)) {
            // Padded to two digits, so month 3 is shown as 03.
            month->setText(QString::fromLatin1(PQgetvalue(r, 0, 1)).rightJustified(2, QLatin1Char('0')));
            year->setText(QString::fromLatin1(PQgetvalue(r, 0, 2)));
        }
        PQclear(r);
        // Comes last, so the main window already holds all its values when the dialog closes.
        login.accept();
    });
    if (login.exec() != QDialog::Accepted) return 1;
    // Runs until the main window is closed. The connection stays open until then and is closed
    // afterwards.
    const int result = app.exec();
    PQfinish(c);
    return result;
}
