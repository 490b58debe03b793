#pragma once
// Run-time errors of the system: a number and a description, raised as a C++ exception and
// handed by the window traps to the one object error handler (kz_locfu_mod).
#include <QString>
#include <exception>
#include <string>

namespace kz {

class KzError : public std::exception {
public:
    KzError(int number, QString description)
        : m_number(number), m_description(std::move(description)),
          m_what(QStringLiteral("Error %1: %2").arg(number).arg(m_description).toStdString()) {}
    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    std::string m_what;
};

// Error numbers the runtime raises or recognises.
namespace err {
constexpr int InvalidCall = 5;  // a call the program may not make (now): a fault of the program
constexpr int PathNotFound = 76;
constexpr int InvalidPicture = 481;
constexpr int InvalidPropertyValue = 381;
constexpr int NoSuchMethod = 438;  // the called object has no such method: "not available"
constexpr int RowExists = 1050;        // "Ja existe o registro": an INSERT met an existing key
constexpr int RowInUse = 1103;         // "O registro esta sendo utilizado": a row held elsewhere
constexpr int LibraryInit = 1055;
constexpr int Database = 1060;
constexpr int DuplicateKey = 3022;
}  // namespace err

[[noreturn]] inline void raiseError(int number, const QString& description) {
    throw KzError(number, description);
}

// Thrown by the test seam of the program end so that a test sees "the program ended here"
// and nothing after the end runs. The real end never throws: the process exits.
struct ProgramEnded {
    int exitCode = 0;
};

}  // namespace kz
