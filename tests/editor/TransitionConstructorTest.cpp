// Transitions of the user's own, made in the slide editor's transition mode from the main window
// where no outside transition editor is installed: "Создать свои переходы" opens the constructor,
// the saved transition shows under "По шаблонам", applies to a slide, plays in the player and is
// kept by the saved project; "Редактировать переход" reopens it. The collage and title sheets
// open their selected template in the slide editor.

#include "KalvarisPaths.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "editor/storyboard/ActionsTransitions.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/Slide.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "slideeditor/FormEditor.h"
#include "widgets/ThumbnailView.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *OwnTransition = "Мой переход";

// A pixel near a photo's colour.
bool near(TColor32 c, const QColor &photo) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return std::abs(r - photo.red()) < 50 && std::abs(g - photo.green()) < 50 &&
           std::abs(b - photo.blue()) < 50;
}

// The photos at the left and right edges of a frame, at mid height.
struct TEdges {
    TColor32 Left = 0, Right = 0;
};
TEdges edgesOf(const TBitmap32 &frame) {
    const int y = frame.Height() / 2;
    return {frame.Pixel(frame.Width() * 3 / 100, y), frame.Pixel(frame.Width() * 97 / 100, y)};
}

// The nested-slide layers of a transition template: slide 1 (outgoing), slide 2 (incoming).
std::vector<TZelLayerSlide *> slideLayersOf(TSlide *Slide) {
    std::vector<TZelLayerSlide *> layers;
    for (int i = 0; Slide && i < Slide->Count(); ++i)
        if (auto *nested = dynamic_cast<TZelLayerSlide *>(Slide->GetItems(i)))
            layers.push_back(nested);
    return layers;
}

TZelLayerSlide *incomingOf(TSlide *Slide) {
    for (TZelLayerSlide *layer : slideLayersOf(Slide))
        if (!layer->mCurrentSlide)
            return layer;
    return nullptr;
}

// What the constructor showed while it was open.
struct TEditorSeen {
    bool Opened = false, TransitionMode = false;
    QString Title;
    std::string TemplateName;
    int SlideLayers = 0;
};

class TransitionConstructorTest : public StripWindowTest {
protected:
    void TearDown() override {
        delete nameAnswer;
        StripWindowTest::TearDown();
    }

    // A show of a red and a blue photo of the show's proportions (so that they reach the frame's
    // edges), the transitions page open.
    TMainForm &startedWithTwoPhotos() {
        std::vector<std::string> wide;
        for (int colour : {0, 2}) {
            wide.push_back((root / ("wide" + std::to_string(colour) + ".jpg")).string());
            QImage image(640, 360, QImage::Format_RGB32);
            image.fill(PhotoColours[colour]);
            EXPECT_TRUE(image.save(QString::fromStdString(wide.back()), nullptr, 95));
        }
        TMainForm &window = started();
        window.ActionsStoryBoard->AddImages(wide);
        EXPECT_EQ(SlideContainer->Count(), 2);
        window.PageControl->setCurrentIndex(2);
        return window;
    }

    // Runs Work inside the modal slide editor once it shows; Work closes it.
    TEditorSeen inEditor(std::function<void(TFormEditor &)> Work,
                         const std::function<void()> &Open) {
        TEditorSeen seen;
        QObject guard; // a shot left over when the editor never opened dies with it
        QTimer::singleShot(0, &guard, [&seen, Work] {
            ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
            TFormEditor &editor = *FormEditor;
            seen.Opened = true;
            seen.Title = editor.windowTitle();
            seen.TransitionMode = editor.IsEditTemplateMode && editor.IsTransitionTemplate;
            seen.TemplateName = editor.TemplateName;
            seen.SlideLayers = int(slideLayersOf(editor.GetCurrentSlide()).size());
            Work(editor);
            if (FormEditor && FormEditor->isVisible())
                FormEditor->ButtonCancel->click(); // a failed check still closes the editor
        });
        Open();
        EXPECT_EQ(FormEditor, nullptr) << "the editor is freed after it closed";
        return seen;
    }

    // The name dialog of a new template, answered when it shows inside the editor's save.
    void nameTemplateWhenAsked(const QString &Name) {
        delete nameAnswer;
        nameAnswer = new QTimer;
        nameAnswer->setInterval(50);
        QObject::connect(nameAnswer, &QTimer::timeout, [this, Name] {
            auto *dialog =
                qobject_cast<TFormSaveTemplateSlide *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            nameAnswer->stop();
            ++namesAsked;
            dialog->Edit->setText(Name);
            dialog->ButtonOk->click();
        });
        nameAnswer->start();
    }

    // "Создать свои переходы", saved in the constructor as it opened, under OwnTransition.
    TEditorSeen makeOwnTransition(TMainForm &window) {
        auto *create = window.findChild<QToolButton *>("ButtonCreateTransitions");
        EXPECT_NE(create, nullptr);
        if (!create)
            return {};
        nameTemplateWhenAsked(QString::fromUtf8(OwnTransition));
        return inEditor([](TFormEditor &editor) { editor.ButtonSave->click(); },
                        [create] { create->click(); });
    }

    std::string ownFolder() const {
        return AppDataManager->AppDirectory + "Templates/Transitions/User/" + OwnTransition + "/";
    }

    // Selects slide Index on the strip, as a click on its cell.
    void selectSlide(TMainForm &window, int Index) {
        window.TimeLine->DeselectAll(-1);
        window.TimeLine->SelectFrame(Index, true, true);
    }

    // The first slide's transition, half-way through, in the player.
    TEdges midTransition(TMainForm &window) {
        TSlide *first = SlideContainer->GetItems(0);
        const double middle = first->mBeginTime + first->mTimeLength - first->mAnimationLength / 2;
        const TBitmap32 frame = PlayerFrameAt(window, middle, [](const TBitmap32 &f) {
            const TEdges e = edgesOf(f);
            return (near(e.Left, PhotoColours[0]) || near(e.Left, PhotoColours[2])) &&
                   (near(e.Right, PhotoColours[0]) || near(e.Right, PhotoColours[2]));
        });
        return edgesOf(frame);
    }

    QTimer *nameAnswer = nullptr;
    int namesAsked = 0;
};

TEST_F(TransitionConstructorTest, ANewTransitionIsListedAppliedPlayedAndKeptByTheProject) {
    TMainForm &window = startedWithTwoPhotos();
    const TEditorSeen seen = makeOwnTransition(window);
    ASSERT_TRUE(seen.Opened) << "the slide editor opened; messages: " << dialogs.Messages.size();
    EXPECT_EQ(seen.Title, "Конструктор переходов");
    EXPECT_TRUE(seen.TransitionMode);
    EXPECT_EQ(seen.SlideLayers, 2) << "slide 1 and slide 2 to animate";
    EXPECT_EQ(namesAsked, 1);
    EXPECT_TRUE(fs::exists(ownFolder() + "Template.tmpfs"));
    EXPECT_TRUE(fs::exists(ownFolder() + "Preview.jpg"));
    EXPECT_EQ(SlideContainer->Count(), 2) << "the constructor's slide does not stay in the show";

    // "По шаблонам" shows it, selected, under the user's own group button.
    TActionsTransitions &tr = *window.ActionsTransitions;
    TThumbnailView *user = tr.BrowserTransitions[4];
    ASSERT_EQ(tr.ActiveBrowser(), user);
    ASSERT_EQ(user->Count(), 1);
    EXPECT_EQ(user->Caption(0).toStdString(), OwnTransition);
    EXPECT_EQ(user->SelectedIndex(), 0);
    const int group = tr.GetUserGroupIndex() + 1;
    QToolButton *groupButton = nullptr;
    for (QToolButton *button : tr.ButtonTransitions)
        if (button->isVisible() && button->property("tag").toInt() == group)
            groupButton = button;
    ASSERT_NE(groupButton, nullptr) << "the user's group has a button";
    EXPECT_EQ(groupButton->text(), "Мои переходы");
    EXPECT_TRUE(groupButton->isChecked());

    // A double click gives it to the selected first slide; it plays between red and blue.
    selectSlide(window, 0);
    user->viewport()->setFocus();
    QTest::mouseDClick(user->viewport(), Qt::LeftButton, {}, user->ThumbnailRect(0).center());
    TSlide *first = SlideContainer->GetItems(0);
    ASSERT_EQ(first->mAnimation, saTransitionSlide);
    EXPECT_EQ(slideLayersOf(first->mTransitionSlide.get()).size(), 2u);
    tr.StopTransition();
    // Slide 2 comes in from the right: half-way, red stays on the left, blue enters on the right.
    TEdges edges = midTransition(window);
    EXPECT_TRUE(near(edges.Left, PhotoColours[0])) << std::hex << edges.Left;
    EXPECT_TRUE(near(edges.Right, PhotoColours[2])) << std::hex << edges.Right;

    // The project keeps it: opened again, the slide has the transition and plays it.
    const std::string project = (root / "own.qlvp").string();
    dialogs.SaveAnswers.push_back(project);
    ASSERT_TRUE(window.ActionsProject->SaveProject(true, false));
    ASSERT_TRUE(window.ActionsProject->LoadProject(project, false, false));
    first = SlideContainer->GetItems(0);
    ASSERT_EQ(first->mAnimation, saTransitionSlide);
    EXPECT_NE(first->mTransitionSlidePath.find(std::string("User/") + OwnTransition),
              std::string::npos)
        << first->mTransitionSlidePath;
    EXPECT_EQ(slideLayersOf(first->mTransitionSlide.get()).size(), 2u);
    edges = midTransition(window);
    EXPECT_TRUE(near(edges.Left, PhotoColours[0])) << std::hex << edges.Left;
    EXPECT_TRUE(near(edges.Right, PhotoColours[2])) << std::hex << edges.Right;
}

TEST_F(TransitionConstructorTest, EditTransitionReopensItAndTheShowPlaysTheEdit) {
    TMainForm &window = startedWithTwoPhotos();
    ASSERT_TRUE(makeOwnTransition(window).Opened);
    TActionsTransitions &tr = *window.ActionsTransitions;
    TThumbnailView *user = tr.BrowserTransitions[4];
    ASSERT_EQ(user->Count(), 1);
    selectSlide(window, 0);
    tr.ApplyTransition(-1, false);
    ASSERT_EQ(SlideContainer->GetItems(0)->mAnimation, saTransitionSlide);

    auto *menu = window.findChild<QMenu *>("PopupTransitions");
    ASSERT_NE(menu, nullptr);
    user->SetSelectedIndex(0);
    emit menu->aboutToShow();
    QAction *edit = window.Action("ItemEditTransition");
    ASSERT_TRUE(edit->isEnabled());
    // Slide 2 now comes in from the left.
    const TEditorSeen seen = inEditor(
        [](TFormEditor &editor) {
            TZelLayerSlide *incoming = incomingOf(editor.GetCurrentSlide());
            ASSERT_NE(incoming, nullptr);
            {
                auto lock = LockShow(SlideContainer.get());
                incoming->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = -1.2;
            }
            editor.IsModified = true;
            editor.ButtonSave->click();
        },
        [edit] { edit->trigger(); });
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Title, "Конструктор переходов");
    EXPECT_TRUE(seen.TransitionMode);
    EXPECT_EQ(seen.TemplateName, ownFolder() + "Template.tmpfs");
    EXPECT_EQ(namesAsked, 1) << "an edited transition is saved in place, without a name";

    // The file holds the edit, no other transition was written, and the show plays the edit.
    TSlide saved;
    LoadTemplateSlide(SlideContainer.get(), &saved, ownFolder() + "Template.tmpfs", false, false,
                      false, true);
    ASSERT_NE(incomingOf(&saved), nullptr);
    EXPECT_DOUBLE_EQ(
        incomingOf(&saved)->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX], -1.2);
    EXPECT_EQ(user->Count(), 1);
    EXPECT_EQ(user->SelectedIndex(), 0);
    const TEdges edges = midTransition(window);
    EXPECT_TRUE(near(edges.Left, PhotoColours[2])) << std::hex << edges.Left;
    EXPECT_TRUE(near(edges.Right, PhotoColours[0])) << std::hex << edges.Right;
}

// On the standard sheet, "Редактировать переход" edits the selected slide's own transition.
TEST_F(TransitionConstructorTest, TheStandardSheetEditsTheSelectedSlidesOwnTransition) {
    TMainForm &window = startedWithTwoPhotos();
    ASSERT_TRUE(makeOwnTransition(window).Opened);
    TActionsTransitions &tr = *window.ActionsTransitions;
    selectSlide(window, 0);
    tr.ApplyTransition(-1, false);
    tr.ShowPage(1, -1, nullptr);
    ASSERT_EQ(tr.ActiveBrowser(), tr.BrowserTransitions[0]);
    auto *menu = window.findChild<QMenu *>("PopupTransitions");
    ASSERT_NE(menu, nullptr);
    QAction *edit = window.Action("ItemEditTransition");

    selectSlide(window, 1); // its transition is a standard one
    emit menu->aboutToShow();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(window.Action("ItemDelTransition")->isEnabled());
    selectSlide(window, 0);
    emit menu->aboutToShow();
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_FALSE(window.Action("ItemDelTransition")->isEnabled()) << "deleting is for its sheet";
    const TEditorSeen seen = inEditor([](TFormEditor &editor) { editor.ButtonCancel->click(); },
                                      [edit] { edit->trigger(); });
    ASSERT_TRUE(seen.Opened);
    EXPECT_TRUE(seen.TransitionMode);
    EXPECT_EQ(seen.TemplateName, ownFolder() + "Template.tmpfs");
    EXPECT_EQ(SlideContainer->Count(), 2);
}

// "Изменить коллаж" and "Изменить титры" open the selected template in the slide editor.
TEST_F(TransitionConstructorTest, CollageAndTitleSheetsEditTheSelectedTemplate) {
    const std::string titles = AppDataManager->AppDirectory + "Templates/Titles";
    fs::create_directories(titles);
    fs::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/Titles", titles,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TMainForm &window = started();
    window.PageControl->setCurrentIndex(0);
    auto *add = window.findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    window.ActionsTitles->ShowTitles(0);
    const struct {
        int tab;
        TThumbnailView *view;
        const char *button, *caption;
    } sheets[] = {{1, views.BrowserCollages, "ButtonCollageEdit", "Изменить коллаж"},
                  {2, views.BrowserTitles, "ButtonTitleEdit", "Изменить титры"}};
    for (const auto &sheet : sheets) {
        SCOPED_TRACE(sheet.caption);
        add->setCurrentIndex(sheet.tab);
        ASSERT_GT(sheet.view->Count(), 0);
        auto *button = window.findChild<QAbstractButton *>(sheet.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), sheet.caption);
        sheet.view->DeselectAll();
        EXPECT_FALSE(button->isEnabled()) << "nothing selected";
        sheet.view->SetSelectedIndex(0);
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        const TEditorSeen seen = inEditor([](TFormEditor &editor) { editor.ButtonCancel->click(); },
                                          [button] { button->click(); });
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Title, "Редактор заставок");
        EXPECT_FALSE(seen.TransitionMode);
        EXPECT_EQ(seen.TemplateName, window.ActionsTitles->GetTemplateName(sheet.view));
        EXPECT_EQ(window.TimeLine->FrameList().Count(), 0) << "the template was not added";
        EXPECT_EQ(SlideContainer->Count(), 1) << "only the empty project's placeholder";
        EXPECT_FALSE(window.ActionsProject->IsModified());
    }
}

} // namespace
