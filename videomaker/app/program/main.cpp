// QlvToVideo: the project file and an optional mode word ("dvd", "web") from the editor.

#include "videomaker/app/QlvForm.h"

#include <QApplication>
#include <QMessageBox>

#include <optional>
#include <string>
#include <vector>

int main(int argc, char *argv[]) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<TQlvCommandLine> command = ParseQlvCommandLine(args);
    if (!command)
        return 1; // no project: no window
    QApplication app(argc, argv);
    TQlvForm form;
    try {
        form.ActionsOpenGL.CreateOpenGL();
    } catch (const std::exception &e) {
        // Converting without textures would only make a wrong video.
        QMessageBox::critical(nullptr, form.windowTitle(),
                              QString::fromStdString(std::string("OpenGL: ") + e.what()));
        return 2;
    }
    // Projects are read once the project reader is part of the build.
    QMessageBox::information(&form, form.windowTitle(),
                             QStringLiteral("Не удалось открыть файл как проект, возможно он "
                                            "имеет неверный формат или поврежден."));
    return 3;
}
