#pragma once
// The shape every procedure of the system has.
//
// A procedure is a class created for one call and released after it. Its one public method
// bears the class's name, which in C++ makes it the constructor: creating the object is the
// call, and the caller lets the object go at once, so a call reads
//
//     PP_STRZERO(number, 6, text);
//
// (A procedure of one argument is called with braces, PP_X{arg};, since PP_X(arg); would
// declare a variable named arg.) Results come back through reference arguments.
//
// The call runs the class's kz_Init_all first (the object kind becomes "SCR", the procedure's
// own texts "", numbers 0, dates the empty date; what the procedure needs is created; an empty
// hook runs last), then does its work, and ends with EndCall, which sets the mouse pointer back
// to the one the program started with.
// A procedure has no error trap of its own: an error goes on to the trap of the window that
// called it, and the end of the call does not run.
#include <QString>

namespace kz {

// Whether a procedure that ends its call with a commit does so (as called by itself), or leaves
// its writes open for its caller, which makes them one transaction with its other writes and
// commits or undoes them all itself.
enum class Commit { AtEnd, ByCaller };

class Procedure {
public:
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

protected:
    Procedure() = default;
    ~Procedure() = default;

    // The common part of kz_Init_all. A procedure's own kz_Init_all calls it first, then resets
    // its members, creates what it needs and calls InitHook last.
    void kz_Init_all() { ObjectKind = QStringLiteral("SCR"); }
    // The hook kz_Init_all ends with; empty unless a procedure gives it work.
    void InitHook() {}
    // The end of every call: the screen's mouse pointer as the program started with it. (The
    // scratch database keeps no idle locks for a procedure to release.)
    void EndCall();

    QString ObjectKind;
};

}  // namespace kz
