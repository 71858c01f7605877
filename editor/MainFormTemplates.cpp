// The main window's side of the templates: the collage, title and slide template pages beside
// the browser on the add page, and the show-template commands with what they call in the
// project, the player and the start page.

#include "editor/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/FrameStart.h"
#include "editor/MainFormHeaders.h"
#include "editor/slideeditorhost/SlideEditorLauncher.h"
#include "editor/templates/TemplateDialogs.h"
#include "editor/wiring/MainAfterPasteHost.h"
#include "editor/wiring/MainShowTemplatesHost.h"
#include "editor/wiring/MainTitlesHost.h"
#include "engine/base/MyTimer.h"
#include "engine/show/SlideContainer.h"
#include "slideeditor/FormEditor.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"

namespace {

// The add page becomes a tab widget: what the page held first (the browser), then the template
// pages.
void placeTemplatePages(QWidget *Page, QTabWidget *Templates) {
    auto *tabs = new QTabWidget(Page);
    tabs->setObjectName("PageControlAdd");
    if (QLayout *layout = Page->layout()) {
        if (layout->count() > 0)
            if (QWidget *first = layout->itemAt(0)->widget()) {
                layout->removeWidget(first);
                tabs->addTab(first, "Обзор");
            }
        layout->addWidget(tabs);
    } else {
        auto *own = new QVBoxLayout(Page);
        own->setContentsMargins(0, 0, 0, 0);
        own->addWidget(tabs);
    }
    while (Templates->count() > 0) {
        const QString caption = Templates->tabText(0);
        tabs->addTab(Templates->widget(0), caption);
    }
    Templates->deleteLater();
}

// The slide editor's template store is the template pages': names are checked and templates
// written there, and the user's own slide templates are shown after a save.
class TTemplateEditorHost : public TMainSlideEditorHost {
public:
    TTemplateEditorHost(TMainForm &Form) : TMainSlideEditorHost(Form), FForm(Form) {}

    bool SaveAsTemplate(const TTemplateSave &Save) override {
        return FForm.ActionsTitles->SaveAsTemplate(Save.Gpu, Save.Slide, Save.Name, Save.Transition,
                                                   Save.Picture, Save.AppVer, Save.AppDate);
    }
    bool IsFoundTemplate(const std::string &Name, bool Transition) override {
        return FForm.ActionsTitles->IsFoundTemplate(Name, Transition ? "Templates/Transitions/User/"
                                                                     : "Templates/Slides/User/");
    }
    void ShowUserTemplates() override {
        FForm.ActionsTitles->RestoreCategories(FForm.ActionsTitles->TitlesCategory(), 2);
    }
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &Check) override {
        TFormSaveTemplateSlide dialog(QApplication::activeWindow());
        dialog.Prepare([&Check](QObject *, const std::string &text) { return Check(text); }, {}, {},
                       {});
        const TFormSaveTemplateSlide::Answer chosen = FForm.Dialogs.Ask(dialog);
        if (!chosen)
            return std::nullopt;
        return TTemplateName{chosen->Name, chosen->Version, chosen->VersionDate};
    }

private:
    TMainForm &FForm;
};

// Calls Placed whenever the watched widget was resized.
class TResizeWatcher : public QObject {
public:
    TResizeWatcher(QObject *Parent, std::function<void()> Placed)
        : QObject(Parent), FPlaced(std::move(Placed)) {}
    bool eventFilter(QObject *Watched, QEvent *Event) override {
        if (Event->type() == QEvent::Resize)
            FPlaced();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FPlaced;
};

} // namespace

int TMainForm::runTemplateEditor(const std::string &TemplateName, bool Transition, bool OnlyPreview,
                                 const QString &AddToShowCaption) {
    if (!SlideContainer || SlideContainer->Count() == 0)
        return 2;
    // The temporary template slide is the last one; the editor edits the current slide.
    SlideContainer->SetSelectedSlide(SlideContainer->Count() - 1);
    ActionsOpenGL->PrepareEditor();
    TTemplateEditorHost host(*this);
    int result = 2;
    {
        TFormEditor editor(&host, Dialogs, this);
        editor.SetTemplateMode(TemplateName, Transition);
        if (!AddToShowCaption.isEmpty())
            editor.ButtonAddToShow->setText(AddToShowCaption);
        if (OnlyPreview)
            editor.SetOnlyPreviewMode(true);
        result = Dialogs.Ask(editor);
    }
    ActionsStoryBoard->UpdateTime(TLengthSource::Slides);
    TActionsOpenGL::CheckEmptyTempFiles();
    return result;
}

void TMainForm::makeTemplatePreviewControls() {
    ButtonPlayTemplate = new QToolButton(Image32Preview);
    ButtonPlayTemplate->setObjectName("ButtonPlayTemplate");
    ButtonPlayTemplate->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ButtonPlayTemplate->setIconSize(QSize(48, 48));
    ButtonPlayTemplate->hide();
    PanelHintAnimation = new QLabel(
        "Для просмотра анимации нажмите кнопку Play на середине слайда...", Image32Preview);
    PanelHintAnimation->setObjectName("PanelHintAnimation");
    PanelHintAnimation->setAutoFillBackground(true);
    PanelHintAnimation->setWordWrap(true);
    PanelHintAnimation->setAlignment(Qt::AlignCenter);
    PanelHintAnimation->hide();
    // Both stay in the middle of the preview, the hint below the button: on one line where the
    // preview is wide enough, else wrapped to its width, never cut at its edges.
    const auto place = [this] {
        ButtonPlayTemplate->adjustSize();
        const QRect area = Image32Preview->rect();
        QLabel &hint = *PanelHintAnimation;
        const QMargins margins = hint.contentsMargins();
        const int natural = hint.fontMetrics().horizontalAdvance(hint.text()) + margins.left() +
                            margins.right() + 2 * hint.margin() + 4;
        const int width = std::max(1, std::min(natural, area.width() - 16));
        hint.resize(width, hint.heightForWidth(width));
        ButtonPlayTemplate->move(area.center() - ButtonPlayTemplate->rect().center());
        PanelHintAnimation->move((area.width() - PanelHintAnimation->width()) / 2,
                                 ButtonPlayTemplate->geometry().bottom() + 12);
    };
    place();
    Image32Preview->installEventFilter(new TResizeWatcher(Image32Preview, place));
}

void TMainForm::ShowPreview(int source) {
    ButtonPlayTemplate->setProperty("source", source);
    if (source == psEffects) {
        ActionsEffects->OnSelectPreview();
        return;
    }
    if (source >= psCollages && source <= psSlides) {
        TThumbnailView *views[] = {nullptr, ActionsTitles->Views().BrowserCollages,
                                   ActionsTitles->Views().BrowserTitles,
                                   ActionsTitles->Views().BrowserSlides};
        ActionsTitles->OnSelectPreview(views[source]);
        return;
    }
    ButtonPlayTemplate->hide();
    PanelHintAnimation->hide();
    if (source == 0)
        ActionsBrowser->OnSelectImage();
}

void TMainForm::bindTemplatePreviews() {
    connect(ButtonPlayTemplate, &QToolButton::clicked, this, [this] {
        PanelHintAnimation->hide();
        if (ButtonPlayTemplate->property("source").toInt() != psEffects) {
            ActionsTitles->PlayPreviewClick(ActionsTitles->VisibleView());
            return;
        }
        ButtonPlayTemplate->setProperty("uses", ButtonPlayTemplate->property("uses").toInt() + 1);
        if (ActionsEffects->EditEffect(true))
            ActionsEffects->ApplyEffect(-1);
    });
}

void TMainForm::createTemplates() {
    ShowTemplatesHost = std::make_unique<TMainShowTemplatesHost>(*this);
    ActionsShowTemplates = std::make_unique<TActionsShowTemplates>(*ShowTemplatesHost, Dialogs);

    TTemplateViews views;
    QTabWidget *pages = BuildTemplatePages(this, views);
    pages->hide();
    views.PreviewImage = Image32Preview;
    makeTemplatePreviewControls();
    views.ButtonPlayPreview = ButtonPlayTemplate;
    views.PanelHintAnimation = PanelHintAnimation;
    TitlesHost = std::make_unique<TMainTitlesHost>(*this);
    AfterPasteHost = std::make_unique<TMainAfterPasteHost>(*this);
    ActionsTitles = std::make_unique<TActionsTitles>(views, *TitlesHost, *AfterPasteHost, Dialogs);
    // Placed once every page of the add page is built (the browser comes after this object).
    QTimer::singleShot(0, this, [this, pages, views] {
        placeTemplatePages(PageControl->widget(0), pages);
        BindAddPageHeaders(*this);
        ActionsTitles->ShowCollages(views.ButtonAllCollages);
        ActionsTitles->RestoreCategories(Settings.TitlesIdx, Settings.TmpIdx);
        bindTemplatePreviews(); // the effects and the browser are made by now
    });
}
