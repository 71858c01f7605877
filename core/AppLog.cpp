/*
 * Turns each message into a prefixed entry and passes it to WriteEntry, which hands it to the
 * observer and keeps nothing. Text stays in memory through LogToStrings, and Strings returns a
 * copy of that list. One mutex guards both the list and the observer.
 */
#include "core/AppLog.h"

#include "core/ZelUtils.h"

#include <QDateTime>
#include <QLocale>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string DemangledTypeName(const std::type_info &Type) {
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it; when demangling
    // fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : Type.name();
}

TAppLog::TAppLog() : FAppDataPath(GetAppDataFolder()) {
    ForceFolders(FAppDataPath);
    WriteEntry("APPBEGIN");
}

TAppLog::~TAppLog() { WriteEntry("APPEND"); }

void TAppLog::LogI(const std::string &Info) { WriteEntry("I: " + Info); }

void TAppLog::LogW(const std::string &Warning) { WriteEntry("W: " + Warning); }

void TAppLog::LogE(const std::exception &E) {
    // Through the reference, typeid gives the class actually thrown, not std::exception.
    WriteEntry("E: " + DemangledTypeName(typeid(E)) + " - " + E.what());
}

void TAppLog::LogToStrings(const std::string &Str) {
    const QString now =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    std::lock_guard lock(FLock);
    FStrings.push_back(now.toStdString() + ": " + Str);
}

std::vector<std::string> TAppLog::Strings() const {
    std::lock_guard lock(FLock);
    return FStrings;
}

void TAppLog::SetEntryObserver(std::function<void(const std::string &)> Observer) {
    std::lock_guard lock(FLock);
    FEntryObserver = std::move(Observer);
}

void TAppLog::WriteEntry(const std::string &Entry) {
    // The log is silent by design: entries are formed and dropped (shown only to an observer).
    std::lock_guard lock(FLock);
    if (FEntryObserver)
        FEntryObserver(Entry);
}

TAppLog &AppLog() {
    // A function-local static is built once, even when several threads make the first call
    // together.
    static TAppLog log;
    return log;
}
