#pragma once
// The real main window as a user first sees it: at the usual size, with no crash backup left by
// an earlier test. Callers check that the start-up chain has ended with MainFormReady.

#include "editor/ActionsProject.h"
#include "editor/MainForm.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>

// The player's own window where the display server gives one (X11), off the screen elsewhere.
inline TPlayerWindow PlayerWindowOfTheDisplay() {
    return QGuiApplication::platformName() == "xcb" ? TPlayerWindow::Native
                                                    : TPlayerWindow::Offscreen;
}

inline std::unique_ptr<TMainForm> ShowMainForm(TUserDialogs *dialogs = nullptr,
                                               TPlayerWindow playerWindow = TPlayerWindow::Native) {
    auto form = std::make_unique<TMainForm>(
        QStringList{}, TMainFormOptions{.Dialogs = dialogs, .PlayerWindow = playerWindow});
    form->ActionsProject->DeleteBackupProject();
    form->resize(1104, 700);
    form->showNormal();
    return form;
}

// The start-up chain has ended and the main panel takes input.
inline bool MainFormReady(TMainForm &form) {
    return QTest::qWaitFor([&] { return form.PanelMain->isEnabled(); }, 10000);
}
