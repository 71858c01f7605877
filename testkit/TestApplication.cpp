/*
 * Builds the widget application on first demand and hands the same object to later callers, after
 * setting the Qt platform its constructor will read.
 */
#include "testkit/TestApplication.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testkit {

namespace {

QApplication *made = nullptr;

} // namespace

QApplication &application(Platform platform) {
    if (QCoreApplication *existing = QCoreApplication::instance()) {
        if (auto *widgets = qobject_cast<QApplication *>(existing))
            return *widgets;
        std::fprintf(stderr, "a QCoreApplication was made before the widget application\n");
        std::abort();
    }
    const bool onXServer = platform == Platform::XServer && std::getenv("DISPLAY") != nullptr;
    // The last 0 leaves a value already in the environment alone.
    setenv("QT_QPA_PLATFORM", onXServer ? "xcb" : "offscreen", 0);
    // The program's own name, so that each program keeps its settings and logs apart.
    static int argc = 1;
    // QApplication keeps referring to argc and argv, so both are static.
    static char *argv[] = {program_invocation_short_name, nullptr};
    made = new QApplication(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Калварис PRO"));
    return *made;
}

void destroyApplication() {
    delete made;
    made = nullptr;
}

} // namespace testkit
