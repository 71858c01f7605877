// The shipped effect templates applied in the real window as a user applies them (a double click
// on the effects page, the page's buttons): the photo stays in the player, in its cell and in the
// saved project, and every category the page offers holds templates.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QDeadlineTimer>
#include <QKeySequence>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "editor/ActionsStoryBoard.h"
#include "editor/EditorRules.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/templates/ActionsTitles.h"
#include "engine/show/KeyFrames.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorRules.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

class ShippedEffectsTest : public StripWindowTest {
protected:
    TMainForm &onEffectsPage() {
        TMainForm &window = started();
        window.PageControl->setCurrentIndex(1);
        effects = window.ActionsEffects.get();
        effects->ShowEffects(0);
        QCoreApplication::processEvents();
        return window;
    }
    // The template's caption, as the page shows it under its picture.
    std::string caption(int Index) const {
        return effects->BrowserEffects->Caption(Index).toStdString();
    }
    // A double click on the template's picture while the cell is selected.
    void doubleClickTemplate(TMainForm &window, int Cell, int Index) {
        window.TimeLine->DeselectAll(-1);
        window.TimeLine->SelectFrame(Cell, true, true);
        TThumbnailView *view = effects->BrowserEffects;
        view->SetSelectedIndex(Index);
        view->EnsureVisible(Index);
        const QPoint centre = view->ThumbnailRect(Index).center() - QPoint(0, view->ViewTop());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    }
    // The cell's picture shows the photo once it is drawn again.
    bool cellShowsPhoto(TMainForm &window, int Cell) {
        return QTest::qWaitFor(
            [&] {
                const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(Cell)->PreviewData;
                return cell && !cell->Empty() && photoPixels(*cell) > sampledPixels(*cell) / 20;
            },
            10000);
    }
    // The layers a user sees in the slide editor's list.
    static int listedLayers(const TSlide &Slide) {
        int count = 0;
        for (int i = 0; i < Slide.Count(); ++i)
            count += IsListedLayer(*Slide.GetItems(i)) ? 1 : 0;
        return count;
    }
    // Every picture layer of the slide keeps a positive size at every key frame.
    static void expectPositiveScales(TSlide &Slide, const std::string &What) {
        for (int i = 0; i < Slide.Count(); ++i) {
            auto *image = dynamic_cast<TZelLayerImage *>(Slide.GetItems(i));
            if (!image)
                continue;
            for (int k = 0; k < image->mKeyFrames.Count(); ++k) {
                const TKeyFrameValueArray &v = image->mKeyFrames.GetItems(k)->KeyFrameValue;
                EXPECT_GT(v[KeyFrameValueScaleX], 0.05) << What << ", key frame " << k;
                EXPECT_GT(v[KeyFrameValueScaleY], 0.05) << What << ", key frame " << k;
            }
        }
    }
    TActionsEffects *effects = nullptr;
};

TEST_F(ShippedEffectsTest, EveryTemplateKeepsThePhotoInThePlayerTheCellAndTheSavedProject) {
    TMainForm &window = onEffectsPage();
    const int templates = effects->BrowserEffects->Count();
    ASSERT_GE(templates, 4);
    std::vector<size_t> layers;
    for (int t = 0; t < templates; ++t) {
        SCOPED_TRACE(caption(t));
        window.ActionsStoryBoard->AddImages({photos[size_t(t) % photos.size()]});
        const int cell = SlideContainer->Count() - 1;
        doubleClickTemplate(window, cell, t);
        TSlide *slide = SlideContainer->GetItems(cell);
        ASSERT_TRUE(slide->mIsEffectApply) << "the double click applied the template";
        const TBitmap32 frame = frameOfSlide(window, cell);
        EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 10) << "the player shows the photo";
        EXPECT_TRUE(cellShowsPhoto(window, cell)) << "the cell shows the photo";
        expectPositiveScales(*slide, "applied");
        layers.push_back(size_t(listedLayers(*slide)));
    }
    const std::string project = (root / "effects.qlvp").string();
    dialogs.SaveAnswers.push_back(project);
    ASSERT_TRUE(window.ActionsProject->SaveProject(true, false));
    ASSERT_TRUE(window.ActionsProject->LoadProject(project, false, false));
    ASSERT_EQ(SlideContainer->Count(), templates);
    for (int t = 0; t < templates; ++t) {
        SCOPED_TRACE(caption(t));
        TSlide *slide = SlideContainer->GetItems(t);
        EXPECT_EQ(size_t(listedLayers(*slide)), layers[size_t(t)]) << "no layer added by saving";
        expectPositiveScales(*slide, "saved");
        const TBitmap32 frame = frameOfSlide(window, t);
        EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 10) << "the reopened show";
    }
}

TEST_F(ShippedEffectsTest, RandomEffectsKeepEveryPhotoVisible) {
    TMainForm &window = onEffectsPage();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    dialogs.DefaultButton = idYes;
    // The button's menu: "all effects".
    window.Action("ItemRandomEffects0")->trigger();
    for (int cell = 0; cell < SlideContainer->Count(); ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(SlideContainer->GetItems(cell)->mIsEffectApply);
        expectPositiveScales(*SlideContainer->GetItems(cell), "random");
        const TBitmap32 frame = frameOfSlide(window, cell);
        EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 10);
        EXPECT_TRUE(cellShowsPhoto(window, cell));
    }
}

// A collage before the framed slide is split into one slide per photo: the frame, the status
// line and the player stay on the framed slide, and Ctrl+Home moves that slide.
TEST_F(ShippedEffectsTest, AfterRandomEffectsSplitSlidesOneSlideIsCurrent) {
    TMainForm &window = onEffectsPage();
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    for (int i = 0; i < views.BrowserCollages->Count(); ++i)
        if (views.BrowserCollages->Caption(i) == "Путешествие_1")
            views.BrowserCollages->SetSelectedIndex(i);
    answerCollageWithFourPhotos();
    views.ButtonCollageAdd->click();
    window.ActionsStoryBoard->AddImages({photos[5]});
    ASSERT_EQ(SlideContainer->Count(), 2);
    window.TimeLine->SelectFrame(1, true, true);
    ASSERT_EQ(photoFilesOf(*SlideContainer->GetItems(1)), std::set<std::string>{photos[5]});

    dialogs.DefaultButton = idYes;
    window.Action("ItemRandomEffects0")->trigger();
    const int count = SlideContainer->Count();
    ASSERT_EQ(count, 5) << "the collage's four photos on four slides";
    const int framed = window.TimeLine->FrameIndex();
    EXPECT_EQ(framed, 4);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(window.TimeLine->FrameList().GetItem(i)->Select(), i == framed) << i;
    EXPECT_EQ(SlideContainer->GetSelectedSlide(), framed) << "the player's slide";
    EXPECT_EQ(window.StatusText->text().toStdString(), StatusBarText(count, framed));
    EXPECT_EQ(photoFilesOf(*SlideContainer->GetItems(framed)), std::set<std::string>{photos[5]});

    QAction *toBegin = window.Action("ItemMoveSlides1");
    ASSERT_EQ(toBegin->shortcut(), QKeySequence("Ctrl+Home"));
    toBegin->trigger();
    EXPECT_EQ(photoFilesOf(*SlideContainer->GetItems(0)), std::set<std::string>{photos[5]})
        << "Ctrl+Home moved the framed slide";
}

// Undo gives the slide and its cell back; "Сбросить анимацию" keeps the photo's size and its
// background.
TEST_F(ShippedEffectsTest, UndoAndResetAnimationGiveThePhotoBack) {
    TMainForm &window = onEffectsPage();
    window.ActionsStoryBoard->AddImages({photos[0]});
    TSlide *slide = SlideContainer->GetItems(0);
    const TBitmap32 before = frameOfSlide(window, 0);
    const int photoBefore = photoPixels(before);
    ASSERT_GT(photoBefore, sampledPixels(before) / 10);
    doubleClickTemplate(window, 0, 0);
    ASSERT_TRUE(SlideContainer->GetItems(0)->mIsEffectApply);
    window.Action("ItemUndo")->trigger();
    slide = SlideContainer->GetItems(0);
    EXPECT_FALSE(slide->mIsEffectApply);
    EXPECT_TRUE(cellShowsPhoto(window, 0)) << "the cell after undo";
    EXPECT_GT(photoPixels(frameOfSlide(window, 0)), sampledPixels(before) / 10);

    doubleClickTemplate(window, 0, 0);
    dialogs.DefaultButton = idYes;
    effects->ButtonResetAnimation->click();
    slide = SlideContainer->GetItems(0);
    EXPECT_NE(FindBackgroundLayer(slide), nullptr) << "the slide keeps a background";
    expectPositiveScales(*slide, "reset");
    const TBitmap32 reset = frameOfSlide(window, 0);
    EXPECT_NEAR(photoPixels(reset), photoBefore, photoBefore / 10) << "the photo's former size";
    EXPECT_TRUE(cellShowsPhoto(window, 0));
}

// The share of a frame that shows the template's sample photo: its sky and its hills.
double samplePhotoShare(const TBitmap32 &Frame) {
    int seen = 0, all = 0;
    for (int y = 0; y < Frame.Height(); y += 2)
        for (int x = 0; x < Frame.Width(); x += 2, ++all) {
            const TColor32 c = Frame.Pixel(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            seen += (b > r + 40 && b > 120) || (g > r + 25 && g > b + 10);
        }
    return all ? double(seen) / all : 0;
}

// The play button over a picked template opens "Просмотр": the editor plays the template on its
// sample photo, which fills the picture instead of an empty grey area.
TEST_F(ShippedEffectsTest, PreviewPlaysTheTemplateOnItsSamplePhoto) {
    TMainForm &window = onEffectsPage();
    window.ActionsStoryBoard->AddImages({photos[0]});
    effects->BrowserEffects->SetSelectedIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ButtonPlayTemplate->isVisible(); }, 5000));
    double share = 0;
    bool shown = false;
    QDeadlineTimer giveUp;
    // Looked at on every tick, never waited in: the window's thread turns its event loop while
    // the template's photo is processed, before the editor shows.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!FormEditor || !FormEditor->isVisible())
            return;
        if (!shown)
            giveUp.setRemainingTime(10000);
        shown = true;
        TBitmap32 frame;
        if (FormEditor->RenderThread)
            FormEditor->RenderThread->saveFrame(frame);
        share = samplePhotoShare(frame);
        if (share > 0.3 || giveUp.hasExpired()) {
            look.stop();
            FormEditor->close();
        }
    });
    look.start();
    window.ButtonPlayTemplate->click();
    look.stop();
    EXPECT_TRUE(shown) << "the editor opened";
    EXPECT_GT(share, 0.3) << "the sample photo fills the editor's picture";
    EXPECT_EQ(SlideContainer->Count(), 1) << "the template's slide went with the window";
}

TEST_F(ShippedEffectsTest, EveryCategoryThePageOffersHoldsTemplates) {
    onEffectsPage();
    QWidget *page = effects->BrowserEffects->parentWidget();
    QWidget *commands = effects->ButtonApplyEffect->parentWidget();
    QList<QToolButton *> categories;
    for (QToolButton *button : page->findChildren<QToolButton *>())
        if (button->parentWidget() != commands && !button->text().isEmpty())
            categories << button;
    ASSERT_EQ(categories.size(), 5);
    for (QToolButton *category : categories) {
        SCOPED_TRACE(category->text().toStdString());
        category->click();
        EXPECT_GT(effects->BrowserEffects->Count(), 0);
        EXPECT_FALSE(effects->LabelEmptyEffects->isVisible());
        for (int i = 0; i < effects->BrowserEffects->Count(); ++i)
            EXPECT_EQ(caption(i).find_first_of("/."), std::string::npos)
                << "a caption, not a folder name: " << caption(i);
    }
}

// Every transition sheet the page offers shows pictures, and a template's caption is its name,
// not the name of its picture file.
TEST_F(ShippedEffectsTest, TransitionSheetsShowCaptionedPictures) {
    TMainForm &window = started();
    window.PageControl->setCurrentIndex(2);
    TActionsTransitions &transitions = *window.ActionsTransitions;
    for (int group = 1; group <= int(transitions.TransitionGroups.size()); ++group) {
        SCOPED_TRACE(transitions.TransitionGroups[size_t(group - 1)].UserName);
        transitions.ShowPage(group, -1, nullptr);
        QCoreApplication::processEvents();
        TThumbnailView *shown = nullptr;
        for (TThumbnailView *view : transitions.BrowserTransitions)
            if (view && view->isVisible())
                shown = view;
        ASSERT_NE(shown, nullptr);
        if (transitions.TransitionGroups[size_t(group - 1)].GroupType != tgtFromPath ||
            group - 1 == transitions.GetUserGroupIndex())
            continue;
        ASSERT_GT(shown->Count(), 0);
        for (int i = 0; i < shown->Count(); ++i) {
            const std::string text = shown->Caption(i).toStdString();
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('.'), std::string::npos) << text;
        }
    }
}

// The template captions and the play hint are shown whole, in a window at its narrowest; every
// caption in the same type, a name too wide for one line wrapped between its words.
TEST_F(ShippedEffectsTest, CaptionsAndPlayHintAreShownWhole) {
    TMainForm &window = onEffectsPage();
    window.resize(window.minimumWidth(), 700);
    QCoreApplication::processEvents();
    TThumbnailView *view = effects->BrowserEffects;
    QWidget *page = view->parentWidget();
    QWidget *commands = effects->ButtonApplyEffect->parentWidget();
    for (QToolButton *category : page->findChildren<QToolButton *>()) {
        if (category->parentWidget() == commands || category->text().isEmpty())
            continue;
        SCOPED_TRACE(category->text().toStdString());
        category->click();
        for (int i = 0; i < view->Count(); ++i) {
            const QFontMetrics metrics(view->CaptionFont(i));
            const QStringList lines = view->CaptionLines(i);
            EXPECT_EQ(lines.join(' '), view->Caption(i));
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), view->CaptionRect(i).width())
                    << caption(i);
            EXPECT_LE(int(lines.size()) * metrics.height(), view->CaptionRect(i).height())
                << caption(i);
            EXPECT_EQ(view->CaptionFont(i).pointSizeF(), view->font().pointSizeF()) << caption(i);
        }
    }
    view->SetSelectedIndex(0);
    QLabel *hint = window.PanelHintAnimation;
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.Image32Preview->rect().contains(hint->geometry()))
        << "hint " << hint->geometry().width() << " wide in a preview "
        << window.Image32Preview->width() << " wide";
    const QRect room = hint->contentsRect();
    const QRect needed = hint->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::AlignCenter, hint->text());
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height());
}

} // namespace
