// QlvToVideo: the project file and an optional mode word ("dvd", "web") from the editor.

#include "core/QtTranslations.h"
#include "engine/base/Numbers.h"
#include "videomaker/app/DesktopOpener.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/QlvApplication.h"
#include "videomaker/app/QlvForm.h"
#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <atomic>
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
    TQlvForm form(dialogs, desktop);
    app.Form = &form;
    QApplication::setApplicationDisplayName(form.windowTitle());
    try {
        form.ActionsOpenGL.CreateOpenGL();
    } catch (const std::exception &e) {
        // Converting without textures would only make a wrong video.
        QMessageBox::critical(nullptr, form.windowTitle(),
                              QString::fromStdString(std::string("OpenGL: ") + e.what()));
        return 2;
    }
    // The window is not shown while the project loads: no command can reach the show then.
    QProgressDialog progress(QStringLiteral("Загрузка..."), QStringLiteral("Отмена"), 0, 100);
    progress.setWindowTitle(QStringLiteral("Загрузка..."));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    std::atomic<bool> cancel{false};
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    progress.show();
    TLoadedProject loaded;
    std::string error;
    const bool ok = LoadQlvProject(command->ProjectFile, loaded, error, &cancel, [&](double f) {
        progress.setValue(Round(f * 100));
        QCoreApplication::processEvents();
    });
    // Closing the progress window emits canceled() too: only the user's own cancel counts.
    const bool cancelledByUser = cancel.load();
    progress.close();
    if (!ok) {
        if (!cancelledByUser)
            QMessageBox::information(nullptr, form.windowTitle(),
                                     QStringLiteral("Не удалось открыть файл как проект, возможно "
                                                    "он имеет неверный формат или поврежден."));
        return 3;
    }
    form.SetShow(loaded.ProjectName, std::move(loaded.ShowPart), loaded.AspectType);
    form.show();
    form.ApplyMode(command->Mode);
    const int result = app.exec();
    app.Form = nullptr;
    return result;
}
