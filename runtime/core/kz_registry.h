#pragma once
// Objects that are reached by name (the call by name, the main menu's targets) register here when
// their subsystem is linked in, so a caller finds them without a compile-time dependency.
// Each kind of call has a registry of its own, named by the kind itself, so that two kinds whose
// calls have the same signature never share names: a name answers only the calls of the kind it
// was registered for, never another kind's call with that kind's arguments. A kind is declared as
//   struct RegisterWindow : kz::NamedRegistry<RegisterWindow, int16_t(const QString&, const QString&)> {};
#include "runtime/core/kz_error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace kz {

template <typename Kind, typename Signature>
class NamedRegistry {
public:
    using Fn = std::function<Signature>;
    static void add(const QString& name, Fn fn) { table().insert(name, std::move(fn)); }
    static void remove(const QString& name) { table().remove(name); }
    static const Fn* find(const QString& name) {
        auto it = table().constFind(name);
        return it == table().constEnd() ? nullptr : &it.value();
    }
    // The names registered, sorted.
    static QStringList names() {
        QStringList all = table().keys();
        all.sort();
        return all;
    }

private:
    static QHash<QString, Fn>& table() {
        static QHash<QString, Fn> t;
        return t;
    }
};

// Calls the object registered under name; raises error 438 ("not available") when none is.
template <typename Registry, typename... Args>
auto callRegistered(const QString& name, Args&&... args) {
    const auto* fn = Registry::find(name);
    if (!fn) raiseError(err::NoSuchMethod, QStringLiteral("Object doesn't support this property or method"));
    return (*fn)(std::forward<Args>(args)...);
}

// Registers at static-initialisation time: KZ_REGISTER(Registry, "NAME", fn).
struct Registrar {
    template <typename R, typename F>
    Registrar(R*, const QString& name, F fn) { R::add(name, std::move(fn)); }
};
#define KZ_REG_CAT2(a, b) a##b
#define KZ_REG_CAT(a, b) KZ_REG_CAT2(a, b)
#define KZ_REGISTER(Registry, name, fn) \
    static ::kz::Registrar KZ_REG_CAT(kzRegistrar_, __LINE__)(static_cast<Registry*>(nullptr), name, fn)

}  // namespace kz
