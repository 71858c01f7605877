/*
 * Prepares the process before the editor's windows exist and supplies the application object that
 * delivers Qt's events. An exception that escapes an event handler is caught in notify, described
 * by EditorExceptionFacts from the global show and main form, and shown in a modal report. Those
 * globals may still be null at that point, so each is tested before it is read.
 */
#include "editor/EditorStartup.h"

#include <QDateTime>

#include <cstdio>

#include "core/ZelFormUtils.h"
#include "editor/FormCopyToAppData.h"
#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"
#include "layers/FontContainer.h"
#include "layers/LayerImage.h"
#include "layers/TextAnimationWrapper.h"
#include "platform/fonts/Fonts.h"
#include "widgets/CommonDialogs.h"

void RunUnitStartup() {
    if (!LoadTextAnimationLibrary())
        std::fprintf(stderr, "Animated text is off: %s\n", TextAnimationLoadError().c_str());
    RegisterShippedFonts();
    VectorFonts.LoadFonts();
    RegisterEngineLayerKinds();
}

bool InitWebLinkParams() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return false;
    // The test is for a stored value, not for true, so a stored false is returned as well.
    // Otherwise the parity of the current second decides: second 7 gives false, second 8 true.
    if (auto flag = key.ReadBool("MainForm_AB"))
        return *flag;
    const bool flag = QDateTime::currentDateTime().time().second() % 2 == 0;
    key.WriteBool("MainForm_AB", flag);
    return flag;
}

void CopyTemplatesToAppData() {
    try {
        RunTemplateCopyWindow();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "The template copy failed: %s\n", e.what());
    }
}

TExceptionFacts EditorExceptionFacts(const std::exception &Error) {
    TExceptionFacts facts = FactsOf(Error);
    if (SlideContainer)
        facts.SlidesCount = SlideContainer->Count();
    if (MainForm && MainForm->ActionsOpenGL) {
        facts.Playing = MainForm->ActionsOpenGL->IsPlaying();
        if (MainForm->ActionsOpenGL->RenderThread)
            facts.GpuDescription = MainForm->ActionsOpenGL->RenderThread->gpuParameters();
    }
    return facts;
}

TKalvarisApplication::TKalvarisApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName("KalvarisPRO");
    setApplicationDisplayName("Калварис PRO");
}

bool TKalvarisApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        // Building or showing the report can throw too. That second exception is swallowed,
        // because Qt's event loop does not support exceptions passing through it.
        try {
            const TExceptionFacts facts = EditorExceptionFacts(e);
            TFormException form(MainForm);
            form.LoadFromException(facts);
            form.exec();
        } catch (...) {
        }
    }
    // Reached only after a caught exception: the event is reported as not handled.
    return false;
}
