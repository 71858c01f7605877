#include "videomaker/app/QlvProgram.h"

#include "core/AppLog.h"
#include "engine/base/Numbers.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/QlvApplication.h"
#include "videomaker/app/QlvForm.h"
#include "widgets/TerminationWatch.h"
#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QProgressDialog>

#include <atomic>
#include <string>

namespace {

// The main window while the event loop runs, for the error report of an escaped exception.
class TReportedForm {
public:
    explicit TReportedForm(TQlvForm &Form)
        : FApp(dynamic_cast<TQlvApplication *>(QCoreApplication::instance())) {
        if (FApp)
            FApp->Form = &Form;
    }
    ~TReportedForm() {
        if (FApp)
            FApp->Form = nullptr;
    }

private:
    TQlvApplication *FApp;
};

} // namespace

int RunQlvToVideo(const TQlvCommandLine &Command, TUserDialogs &Dialogs, TDesktopOpener &Desktop) {
    TQlvForm form(Dialogs, Desktop);
    const TReportedForm reported(form);
    try {
        form.ActionsOpenGL.CreateOpenGL();
    } catch (const std::exception &e) {
        // Converting without textures would only make a wrong video.
        AppLog().LogW(std::string("OpenGL not started: ") + e.what());
        Dialogs.Message("Не удалось запустить OpenGL, создание видео невозможно.",
                        TMsgFlags::IconError);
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
    const bool ok = LoadQlvProject(Command.ProjectFile, loaded, error, &cancel, [&](double f) {
        progress.setValue(Round(f * 100));
        QCoreApplication::processEvents();
    });
    // Closing the progress window emits canceled() too: only the user's own cancel counts.
    const bool cancelledByUser = cancel.load();
    progress.close();
    if (!ok) {
        if (!cancelledByUser)
            Dialogs.Message("Не удалось открыть файл как проект, возможно он имеет неверный "
                            "формат или поврежден.",
                            TMsgFlags::IconInformation);
        return 3;
    }
    form.SetShow(loaded.ProjectName, std::move(loaded.ShowPart), loaded.AspectType,
                 loaded.ProjectFolder);
    form.show();
    form.ApplyMode(Command.Mode);
    const TTerminationWatch termination([&form] { form.EndOnTermination(); });
    return QApplication::exec();
}
