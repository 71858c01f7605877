#pragma once
// The main window's start beyond its own settings: the stored placement, texture quality and
// template-preview count, the online addresses and the automatic update check, the help menu's
// update check and video course, the "Язык" menu, the start page's fade and the informational
// windows of the start-up chain. User-interface thread only.

class TMainForm;

// Run once the window, its action objects and its settings are made.
void StartupAfterCreate(TMainForm &Form);
// The start page fades in over 800 ms.
void FadeInStartPage(TMainForm &Form);
// At most one informational window (review request, e-book offer, news); none of the later ones
// at the user's first start.
void ShowStartupWindows(TMainForm &Form);
// The placement and the preview count, into the settings the window saves.
void SaveStartupSettings(TMainForm &Form);
