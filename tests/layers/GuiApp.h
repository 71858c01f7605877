#pragma once
// Text needs Qt's font database, which needs a QGuiApplication; tests make one off-screen.

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

inline void EnsureGuiApplication() {
    static std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tests_layers";
    static char *argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
}
