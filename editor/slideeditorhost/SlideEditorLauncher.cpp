/*
 * Opens the slide editor on the slide framed in the main window and serves what the editor asks
 * for meanwhile. ShowSlideEditor picks the slide, takes an undo record, runs the editor modally
 * and keeps the record if the user saved. TMainSlideEditorHost passes the editor's requests on to
 * the main window's rendering, template, music and dialog objects.
 */
#include "editor/slideeditorhost/SlideEditorLauncher.h"

#include "editor/MainForm.h"
#include "editor/MainFormCommands.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/TemplateDialogs.h"
#include "editor/wiring/MainMusicHost.h"
#include "engine/show/SlideContainer.h"
#include "project/HistorySlideShow.h"

#include "slideeditor/FormEditor.h"
#include "timeline/TimeLine.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

void TMainSlideEditorHost::StartRender(bool Restore) {
    FForm.ActionsOpenGL->StartRender(kSlideEditorContext, Restore, false);
}

void TMainSlideEditorHost::StartSaveFrame(TRenderThread *Thread, const std::string &TimeText) {
    FForm.ActionsOpenGL->StartSaveFrame(
        FForm.ActionsProject->ProjectFile, TimeText,
        [this](const std::string &proposed) { return AskFrameFileName(FForm, proposed); }, Thread);
}

namespace {
// The category of the slide template pages that lists the user's own templates.
constexpr int kUserSlideTemplates = 2;
} // namespace

// Without the template pages nothing is stored and the answer is false, as for a failed save.
bool TMainSlideEditorHost::SaveAsTemplate(const TTemplateSave &Save) {
    if (!FForm.ActionsTitles)
        return false;
    return FForm.ActionsTitles->SaveAsTemplate(Save.Gpu, Save.Slide, Save.Name, Save.Transition,
                                               Save.Picture, Save.AppVer, Save.AppDate);
}

// Transitions and slides have separate user folders, so the same name may exist once in both.
bool TMainSlideEditorHost::IsFoundTemplate(const std::string &Name, bool Transition) {
    return FForm.ActionsTitles &&
           FForm.ActionsTitles->IsFoundTemplate(Name, Transition ? "Templates/Transitions/User/"
                                                                 : "Templates/Slides/User/");
}

void TMainSlideEditorHost::ShowUserTemplates() {
    // The first page, the slide templates' tab of the add page, the user's own category.
    FForm.PageControl->setCurrentIndex(0);
    if (auto *add = FForm.PageControl->widget(0)->findChild<QTabWidget *>("PageControlAdd"))
        add->setCurrentIndex(3);
    if (FForm.ActionsTitles)
        FForm.ActionsTitles->ShowSlides(kUserSlideTemplates);
}

// Returns nothing when the dialog is closed without an answer. The active window is its parent, so
// it opens over the slide editor when that is in front, not over the main window behind it.
std::optional<TTemplateName>
TMainSlideEditorHost::AskTemplateName(const std::function<bool(const std::string &)> &Check) {
    TFormSaveTemplateSlide dialog(QApplication::activeWindow());
    // The dialog also passes the object being checked, which the editor's check has no use for.
    // Holding Check by reference is fine because the dialog ends within this call.
    const auto check = [&Check](QObject *, const std::string &text) { return Check(text); };
    dialog.Prepare(check, {}, QString::fromUtf8("Добавить в шаблоны"), {});
    const TFormSaveTemplateSlide::Answer chosen = FForm.Dialogs.Ask(dialog);
    if (!chosen)
        return std::nullopt;
    return TTemplateName{chosen->Name, chosen->Version, chosen->VersionDate};
}

int TMainSlideEditorHost::Ask(const std::string &Text, TMsgFlags Flags) {
    return FForm.Dialogs.Message(Text, Flags);
}

void TMainSlideEditorHost::PlayMusic(int64_t Ms) { FForm.ActionsMusic->Play(Ms); }

void TMainSlideEditorHost::PauseMusic() { FForm.ActionsMusic->Pause(); }

std::vector<std::string> TMainSlideEditorHost::ChoosePictures() {
    return FForm.Dialogs.OpenFileNames({}, PictureFilter, true, {});
}

bool ShowSlideEditor(TMainForm &Form, bool AudioPage) {
    if (!SlideContainer || SlideContainer->Count() == 0)
        return false;
    // The strip's framed cell decides; without a strip or a framed cell the show's current slide
    // is taken.
    int index = Form.TimeLine ? Form.TimeLine->FrameIndex() : -1;
    if (index < 0)
        index = SlideContainer->getCurrentNum();
    if (!SlideContainer->GetItems(index))
        return false;
    SlideContainer->SetSelectedSlide(index);
    // The whole show before the edit: it becomes one undo step when the editor saves.
    THistorySlideShowManager *history = Form.ActionsProject->HistoryManager.get();
    // Must be taken before the editor opens, since the editor changes the slide in place and a
    // later record would hold the edited state.
    std::unique_ptr<THistorySlideShowRecord> record =
        history ? history->CreateRecord(thssrtStandard) : nullptr;
    Form.ActionsOpenGL->PrepareEditor();
    // The editor keeps a pointer to this host, so the host is declared outside the block and
    // outlives it.
    TMainSlideEditorHost host(Form);
    bool saved = false;
    {
        // Declared before the editor, so it is destroyed after it; both are gone before the
        // project's state is updated below.
        TSlideEditorSound sound(Form.MusicHost.get());
        TFormEditor editor(&host, Form.Dialogs, &Form);
        if (AudioPage)
            editor.PageControl->setCurrentWidget(editor.PageAudio);
        saved = Form.Dialogs.Ask(editor) == TFormEditor::mrOk;
    }
    if (saved) {
        Form.ActionsProject->SetModified(true);
        // After a cancel this is skipped and the record is simply dropped, leaving no empty undo
        // step.
        if (history && record)
            history->AddRecord(std::move(record));
        Form.ActionsProject->UpdateHistoryItems();
    }
    TActionsOpenGL::CheckEmptyTempFiles();
    return saved;
}
