// The editor program: start-up routines, the application, the main window, the event loop.

#include "core/QtTranslations.h"
#include "editor/EditorStartup.h"
#include "editor/MainForm.h"
#include "editor/TerminationWatch.h"
#include "widgets/CommonDialogs.h"

int main(int argc, char **argv) {
    TKalvarisApplication app(argc, argv);
    LoadQtTranslations();
    RunUnitStartup();
    InitWebLinkParams();
    CopyTemplatesToAppData();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TMainForm form(arguments);
    TDragDropForm dragDrop(&form);
    form.show();
    // SIGTERM closes the window as the user would: unsaved changes are asked about.
    const TTerminationWatch termination([&form] { form.close(); });
    return app.exec();
}
