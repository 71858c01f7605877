/*
 * Runs the main window's steps around its creation and closing: placement, stored settings, online
 * commands, the language menu and the start page's fade. StartupAfterCreate expects Form.Settings
 * to be loaded already, since it hands values from there to the engine and to a button. While the
 * window lives, the preview count is held in that button's "uses" property; SaveStartupSettings
 * copies it back, so it has to run before the settings are written.
 */
#include "editor/MainFormStartup.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMenuBar>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/online/ActionsMarketing.h"
#include "editor/online/FormUpdate.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "widgets/WindowPlacement.h"

namespace {

// Loading and saving must use the same name, or the window would not find its last placement.
constexpr char PlacementName[] = "MainForm";
constexpr int StartPageFadeMs = 800;

QMenu *menuOf(TMainForm &Form, const QString &title) {
    for (QAction *item : Form.menuBar()->actions())
        if (item->menu() && item->text() == title)
            return item->menu();
    return nullptr;
}

// The help menu's update check and video course are hidden while the product site is not set.
void showHelpCommands(TMainForm &Form) {
    Form.Action("ItemCheckUpdates")->setVisible(UpdateCheckAvailable(Form.Online));
    Form.Action("ItemVideoCourse")->setVisible(VideoCourseAvailable(Form.Online));
}

void addLanguageMenu(TMainForm &Form) {
    QMenu *settings = menuOf(Form, QStringLiteral("Настройки"));
    if (!settings)
        return;
    QMenu *languages = settings->addMenu(QStringLiteral("Язык"));
    languages->setObjectName("ItemLanguage");
    Form.ActionsLocalization->BuildLanguageMenu(languages);
}

} // namespace

void StartupAfterCreate(TMainForm &Form) {
    LoadWindowPlacement(Form, PlacementName, true);
    if (Form.Settings.MaxTextureType)
        TextureQuality.store(*Form.Settings.MaxTextureType);
    Form.ButtonPlayTemplate->setProperty("uses", Form.Settings.PreviewCount);
    // The addresses come first, because showHelpCommands decides from Form.Online which items to
    // show.
    Form.Online.Addresses = ReadOnlineAddresses();
    showHelpCommands(Form);
    addLanguageMenu(Form);
    // One automatic check per run, ten seconds after the start.
    QObject::connect(Form.TimerCheckUpdates, &QTimer::timeout, &Form, [&Form] {
        // Stopping the timer in its own handler keeps a repeating timer to a single check.
        Form.TimerCheckUpdates->stop();
        StartUpdateCheck(&Form, Form.Online);
    });
    Form.TimerCheckUpdates->start();
}

void FadeInStartPage(TMainForm &Form) {
    TFrameStart *page = Form.FrameStart;
    if (!page || !page->isVisible())
        return;
    auto *effect = new QGraphicsOpacityEffect(page);
    // Transparent from the start, so the page does not flash at full strength before the first
    // step of the fade.
    effect->setOpacity(0);
    // The page takes ownership of the effect; setting a null effect after the fade deletes it.
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(StartPageFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Drawn without the effect once opaque.
    QObject::connect(fade, &QPropertyAnimation::finished, page,
                     [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShowStartupWindows(TMainForm &Form) { ShowStartWindows(&Form, Form.Online, Form.IsFirstRun); }

void SaveStartupSettings(TMainForm &Form) {
    SaveWindowPlacement(Form, PlacementName);
    // Without the button, the count loaded at the start stays as it is.
    if (Form.ButtonPlayTemplate)
        Form.Settings.PreviewCount = Form.ButtonPlayTemplate->property("uses").toInt();
}
