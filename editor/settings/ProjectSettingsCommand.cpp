/*
 * Runs the project settings dialog over the main window. Without settings or a show it answers 2,
 * the same as a cancel; otherwise playback is paused before the dialog opens.
 */
#include "editor/settings/ProjectSettingsCommand.h"

#include "editor/MainForm.h"
#include "editor/wiring/MainProjectSettingsHost.h"
#include "engine/show/SlideContainer.h"

int ShowProjectSettings(TMainForm &Form, TSlideShowSettings *Settings,
                        THistorySlideShowManager *History) {
    if (Settings == nullptr || !SlideContainer)
        return 2;
    Form.ActionsOpenGL->PauseIfPlaying();
    // Declared before the dialog, which keeps a reference to it, so it is destroyed after the
    // dialog.
    TMainProjectSettingsHost host(Form, *Settings, History, Form.Dialogs);
    TFormSettings dialog(host, &Form);
    return Form.Dialogs.Ask(dialog);
}

void ProjectSettingsCommand(TMainForm &Form) {
    ShowProjectSettings(Form, &Form.ActionsProject->Settings,
                        Form.ActionsProject->HistoryManager.get());
}
