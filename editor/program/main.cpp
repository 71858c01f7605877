// The editor program: start-up routines, the application, the main window, the event loop.

#include "core/QtTranslations.h"
#include "editor/EditorStartup.h"
#include "editor/MainForm.h"
#include "widgets/CommonDialogs.h"
#include "widgets/TerminationWatch.h"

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
    const TTerminationWatch termination([&form] { form.EndOnTermination(); });
    return app.exec();
}
