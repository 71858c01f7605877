#pragma once
// The main window's commands that do more than call one action: the pop-up menus of the page and
// player buttons (photo placement, random transitions and effects, the transition views), the
// "Создать" page, the player's controls in full screen, the still-frame save and the captions
// that fit the page widths.
//
// User-interface thread only.

#include "editor/MainCommands.h"

#include <string>

class TMainForm;

// Builds the pop-ups and page buttons and binds them; once, after the action objects exist.
void BindMainFormCommands(TMainForm &Form);

// Badges of new transitions show during three weeks from this version's first start, which the
// program's settings remember; Now is a date-time number (days).
bool NewTransitionBadgesShown(double Now);

// "Удалить": the selected track when the strip has one, else the selected slides.
void DeleteSelectedCommand(TMainForm &Form, const TCommandRow &Row);
// The random items of the row's category: the question first, then one undo step of new
// transitions.
void RandomTransitionsCommand(TMainForm &Form, const TCommandRow &Row);
void RandomEffectsCommand(TMainForm &Form, const TCommandRow &Row);
// "Создать свои переходы": the outside transition editor on a new transition when it is
// installed, else the slide editor's transition mode on a new one.
void NewTransitionCommand(TMainForm &Form, const TCommandRow &Row);
// "Редактировать переход": the selected transition of the user's own (or the selected slide's,
// when it is one of the user's) in the outside transition editor, else in the slide editor.
void EditTransitionCommand(TMainForm &Form, const TCommandRow &Row);
// "Удалить" of a transition view's pop-up: a user transition, after its question.
void DeleteUserTransitionCommand(TMainForm &Form, const TCommandRow &Row);
// "Сохранить стоп-кадр": the player's frame into the chosen picture file; a write that fails is
// reported.
void SaveFrameCommand(TMainForm &Form, const TCommandRow &Row);
// The still-frame file chosen in the save dialog, with its extension; empty when cancelled.
std::string AskFrameFileName(TMainForm &Form, const std::string &Proposed);
// The file a frame is written to: the chosen name, with ".jpg" added when it names none of the
// picture types offered.
std::string FrameFileWithExtension(const std::string &Chosen);

// The page buttons show their captions only where they fit; on every page resize.
void FitPageButtonCaptions(TMainForm &Form);
// The four buttons under the slide-template view, by the width of their page.
void FitSlideTemplateButtons(TMainForm &Form);
// The page change: the music preview pauses and the picture preview clears.
void PageChanged(TMainForm &Form);
// Full screen: a move to a new position over the player shows its controls for a while; a click
// toggles them. False when the event is not one of these.
bool PlayerMouseInFullscreen(TMainForm &Form, int X, int Y, bool Click);
// The menu-state facts only the window knows: the big buttons of the "Создать" page, the slide
// clipboard, the lane of the track pop-up and the volume of the selected slides.
void FillWindowFacts(TMainForm &Form, TMenuFacts &Facts);
// After the show changed as a whole (new, open, paste, undo): the page buttons and the browser's
// marks of used files follow it.
void RefreshPagesForShow(TMainForm &Form);
// A new project starts on the photo browser with the play-head at its start.
void ShowFirstPageAtStart(TMainForm &Form);
