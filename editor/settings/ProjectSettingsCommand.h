#pragma once
// "Настройки проекта" of the main window: the settings dialog over the window's show, strip,
// player and undo history, shown modally and freed.
// User-interface thread only.

class TMainForm;
class THistorySlideShowManager;
class TSlideShowSettings;

// Shows the dialog over Settings and History (History may be null: the project's own undo step
// is recorded then); its modal result (1 saved, 2 cancelled).
int ShowProjectSettings(TMainForm &Form, TSlideShowSettings *Settings,
                        THistorySlideShowManager *History);
// The window's command: the dialog over the project's settings and undo history.
void ProjectSettingsCommand(TMainForm &Form);
