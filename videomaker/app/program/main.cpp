// QlvToVideo: the project file and an optional mode word ("dvd", "web") from the editor.

#include "core/QtTranslations.h"
#include "dialogs/QtUserDialogs.h"
#include "videomaker/app/DesktopOpener.h"
#include "videomaker/app/QlvApplication.h"
#include "videomaker/app/QlvProgram.h"

#include <optional>
#include <string>
#include <vector>

int main(int argc, char *argv[]) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<TQlvCommandLine> command = ParseQlvCommandLine(args);
    if (!command)
        return 1; // no project: no window
    TQlvApplication app(argc, argv);
    LoadQtTranslations();
    TQtUserDialogs dialogs;
    TShellDesktopOpener desktop;
    return RunQlvToVideo(*command, dialogs, desktop);
}
