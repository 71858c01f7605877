#include "editor/settings/ProjectSettingsCommand.h"

#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"
#include "project/HistorySlideShow.h"
#include "timeline/TimeLine.h"

TProjectSettingsHost MainWindowSettingsHost(TMainForm &Form, TSlideShowSettings *Settings,
                                            THistorySlideShowManager *History) {
    TProjectSettingsHost h;
    h.Settings = Settings;
    h.Show = SlideContainer.get();
    TMainForm *form = &Form;
    h.AddUndoRecord = [form, History] {
        if (History != nullptr)
            History->AddRecord(thssrtStandard);
        else
            form->ActionsProject->CreateHistoryRecord();
    };
    h.LockHistory = [form, History] {
        if (History != nullptr)
            History->Lock();
        else
            form->ActionsProject->LockHistory();
    };
    h.UnlockHistory = [form, History] {
        if (History != nullptr)
            History->Unlock();
        else
            form->ActionsProject->UnlockHistory();
    };
    h.StripSlideCount = [form] { return form->TimeLine->FrameList().Count(); };
    h.SetStripRatio = [form](int, int) { form->ActionsStoryBoard->UpdateRatio(); };
    // The player stops drawing the slides whose backgrounds change and takes them again after.
    h.ReleasePlayerReferences = [form] { form->ActionsOpenGL->PauseIfPlaying(); };
    h.RetakePlayerReferences = [form] { form->ActionsOpenGL->mUpdateSlides.store(1); };
    h.UpdateTime = [form] {
        form->ActionsStoryBoard->UpdateTime();
        form->ActionsOpenGL->mUpdatePos.store(1);
        form->ActionsOpenGL->FormOnResize();
    };
    h.UpdateProportions = [form] { form->ActionsProject->UpdateProportions(); };
    h.SetModified = [form] { form->ActionsProject->IsModified = true; };
    h.UpdatePreviewSlides = [form](bool withProgress) {
        form->ActionsProject->UpdatePreviewSlides(withProgress);
    };
    h.RefreshStrip = [form] { form->TimeLine->update(); };
    h.PreviewFrameSize = [] {
        const TPoint canvas = SlideContainer ? SlideContainer->GetCanvasSize() : TPoint{640, 360};
        return QSize(canvas.X / 2, canvas.Y / 2);
    };
    return h;
}

int ShowProjectSettings(TMainForm &Form, TSlideShowSettings *Settings,
                        THistorySlideShowManager *History) {
    if (Settings == nullptr || !SlideContainer)
        return 2;
    Form.ActionsOpenGL->PauseIfPlaying();
    TFormSettings dialog(MainWindowSettingsHost(Form, Settings, History), &Form);
    return dialog.exec();
}

void ProjectSettingsCommand(TMainForm &Form) {
    ShowProjectSettings(Form, &Form.ActionsProject->Settings,
                        Form.ActionsProject->HistoryManager.get());
}
