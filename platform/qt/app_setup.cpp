#include "platform/qt/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kzplat {

void setupApplication(QApplication& app, const QString& programName) {
    QCoreApplication::setApplicationName(programName);
#ifdef __GLIBC__
    // Memory a window gives back as it goes (its pixels, the rows it read) stays with the program
    // for the next one, up to some tens of megabytes: memory handed back to the system and taken
    // again costs a page fault for every page as it is first written, a good part of a window's
    // opening on a virtual machine.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    QFont::insertSubstitution(QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont base(QStringLiteral("Liberation Sans"), 8);
    app.setFont(base);
    // Numbers are formatted by the runtime itself; the locale only serves Qt's own dialogs.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_pt_BR", "qt_pt_BR"}) {
        auto* tr = new QTranslator(&app);
        if (tr->load(QString::fromLatin1(name), dir)) app.installTranslator(tr);
        else delete tr;
    }
}

}  // namespace kzplat
