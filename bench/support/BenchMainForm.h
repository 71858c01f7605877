#pragma once
// The real main window for the benchmarks: shown on the X server at the tests' size, every
// question answered by one set of bench dialogs.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <memory>

#include "bench/support/BenchEditorHosts.h"
#include "editor/MainForm.h"
#include "testkit/TestApplication.h"

// The player's own window on an X server, off the screen elsewhere.
inline TPlayerWindow BenchPlayerWindow() {
    return QGuiApplication::platformName() == "xcb" ? TPlayerWindow::Native
                                                    : TPlayerWindow::Offscreen;
}

// Every question answered No; progress windows run as in the program.
inline TBenchDialogs &BenchMainFormDialogs() {
    static TBenchDialogs dialogs;
    dialogs.ProgressAtOnce = false;
    return dialogs;
}

inline std::unique_ptr<TMainForm> ShownBenchMainForm() {
    testkit::application(testkit::Platform::XServer);
    auto form = std::make_unique<TMainForm>(
        QStringList(),
        TMainFormOptions{.Dialogs = &BenchMainFormDialogs(), .PlayerWindow = BenchPlayerWindow()});
    form->resize(1104, 700);
    form->show();
    QCoreApplication::processEvents();
    return form;
}
