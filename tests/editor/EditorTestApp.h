#pragma once
// One QApplication for every editor test: on the display server when there is one (the player
// draws into a native window), else off screen.

#include <QApplication>

#include <cstdlib>

inline QApplication &EditorTestApp() {
    static int argc = 1;
    static char name[] = "tests_editor";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *instance;
}
