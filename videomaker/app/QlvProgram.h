#pragma once
// What QlvToVideo does once its command line names a project: the window and its renderer, the
// project loaded under a progress window, then the page the mode word asks for and the event
// loop. The user's messages go through the dialogs it is given. User-interface thread; a
// QApplication must exist.

#include "videomaker/app/QlvRules.h"

class TDesktopOpener;
class TUserDialogs;

// The program's exit status: the event loop's, 2 without a renderer, 3 when the project could
// not be loaded (after the message that says so, unless the user stopped the load).
int RunQlvToVideo(const TQlvCommandLine &Command, TUserDialogs &Dialogs, TDesktopOpener &Desktop);
