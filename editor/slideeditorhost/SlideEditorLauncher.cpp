#include "editor/slideeditorhost/SlideEditorLauncher.h"

#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"
#include "project/HistorySlideShow.h"

#include "services/controls/ZelMessageDialog.h"
#include "slideeditor/FormEditor.h"
#include "timeline/TimeLine.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>

void TMainSlideEditorHost::StartRender(bool Restore) {
    FForm.ActionsOpenGL->StartRender(kSlideEditorContext, Restore, false);
}

void TMainSlideEditorHost::StartSaveFrame(TRenderThread *Thread, const std::string &TimeText) {
    FForm.ActionsOpenGL->StartSaveFrame(FForm.ActionsProject->ProjectFile, TimeText,
                                        FForm.AskImageFileName, Thread);
}

int TMainSlideEditorHost::Ask(const std::string &Text, unsigned Flags) {
    return ZelMessageBox(Text, Flags);
}

std::vector<std::string> TMainSlideEditorHost::ChoosePictures() {
    return FForm.AskOpenFiles ? FForm.AskOpenFiles(PictureFilter) : std::vector<std::string>{};
}

bool ShowSlideEditor(TMainForm &Form, bool AudioPage) {
    if (!SlideContainer || SlideContainer->Count() == 0)
        return false;
    int index = Form.TimeLine ? Form.TimeLine->FrameIndex() : -1;
    if (index < 0)
        index = SlideContainer->getCurrentNum();
    if (!SlideContainer->GetItems(index))
        return false;
    SlideContainer->SetSelectedSlide(index);
    // The whole show before the edit: it becomes one undo step when the editor saves.
    THistorySlideShowManager *history = Form.ActionsProject->HistoryManager.get();
    std::unique_ptr<THistorySlideShowRecord> record =
        history ? history->CreateRecord(thssrtStandard) : nullptr;
    Form.ActionsOpenGL->PrepareEditor();
    TMainSlideEditorHost host(Form);
    bool saved = false;
    {
        TFormEditor editor(&host, &Form);
        editor.ButtonAddTemplate->hide();
        if (AudioPage)
            editor.PageControl->setCurrentWidget(editor.PageAudio);
        saved = editor.exec() == TFormEditor::mrOk;
    }
    if (saved) {
        Form.ActionsProject->IsModified = true;
        if (history && record)
            history->AddRecord(std::move(record));
        Form.ActionsProject->UpdateHistoryItems();
    }
    TActionsOpenGL::CheckEmptyTempFiles();
    return saved;
}
