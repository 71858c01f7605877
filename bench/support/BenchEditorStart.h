#pragma once
// The editor as the program starts it, for the benches that drive its main window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchMainForm.h"
#include "editor/EditorStartup.h"
#include "editor/templates/FormWizard.h"
#include "widgets/ThumbnailView.h"

// The program's start before its window: layer kinds, fonts, and the shipped templates in the
// user's folder (run with XDG_DATA_HOME in a scratch folder).
inline bool StartBenchProgram() {
    testkit::application(testkit::Platform::XServer);
    if (QGuiApplication::platformName() != "xcb")
        return false;
    static const bool started = [] {
        RunUnitStartup();
        CopyTemplatesToAppData();
        return true;
    }();
    return started;
}

// The shown window on a new project, a question about unsaved changes answered No; none (and the
// bench skipped) without an X server.
inline std::unique_ptr<TMainForm> ReadyBenchMainForm(benchmark::State &state) {
    if (!StartBenchProgram()) {
        state.SkipWithError("the player needs an X server");
        return nullptr;
    }
    auto form = ShownBenchMainForm();
    (void)QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000);
    return form;
}

// Runs the wizard on the first template with Photos, through "Готово"; BeforeDone runs just
// before the click. False when the wizard did not get there.
inline bool RunBenchWizard(TMainForm &Form, const std::vector<std::string> &Photos,
                           const std::function<void()> &BeforeDone) {
    TBenchDialogs &dialogs = BenchMainFormDialogs();
    dialogs.RunWindows = true;
    dialogs.OpenAnswer = Photos;
    bool reached = false;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        TFormWizard *wizard = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    wizard = qobject_cast<TFormWizard *>(QApplication::activeModalWidget());
                    return wizard != nullptr;
                },
                10000))
            return;
        wizard->ListBoxFolders->setCurrentRow(0);
        wizard->BrowserTemplates->SetSelectedIndex(0);
        wizard->ButtonNext->click();
        if (wizard->PageControl->currentIndex() == TFormWizard::pgImages) {
            wizard->ButtonAddPhotos1->click();
            // The photo page's thumbnails belong to the page, not to "Готово".
            (void)QTest::qWaitFor([&] {
                return wizard->BrowserPhotos->FinishedCount() == wizard->BrowserPhotos->Count();
            });
            wizard->ButtonNext->click();
        }
        if (wizard->PageControl->currentIndex() != TFormWizard::pgMusic) {
            wizard->reject();
            return;
        }
        reached = true;
        BeforeDone();
        wizard->ButtonNext->click();
    });
    Form.Action("ItemWizard")->trigger();
    dialogs.RunWindows = false;
    dialogs.OpenAnswer.clear();
    return reached;
}
