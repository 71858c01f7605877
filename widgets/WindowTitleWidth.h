#pragma once
// Windows at least as wide as their title: a message box or a small dialog sized to its text
// would have the window manager cut its title ("Громкость и эфф... ы"). User-interface thread
// only.

#include <QString>

class QFont;
class QWidget;

// The title the window manager shows for Title: Qt adds the program's display name.
QString ShownWindowTitle(const QString &Title);
// The program's own title names its message boxes and error reports when nothing else does. Its
// windows show their own captions: Qt adds nothing to them from now on.
void SetApplicationTitle(const QString &Title);
// The title given to SetApplicationTitle, else the application's display name.
QString ApplicationTitle();
// The width a title bar needs to show Title whole in Font, with its icon and buttons.
int TitleBarWidth(const QString &Title, const QFont &Font);
// Widens Window (a fixed-size one too) to TitleBarWidth of its title when it is narrower.
void WidenToTitle(QWidget &Window);
// From now on every dialog is widened to its title when it is shown (once per program).
void KeepDialogTitlesWhole();
