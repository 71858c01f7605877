/*
 * Drives layer property pages and the add and replace commands of a running slide editor, then
 * reads back the layer, its first key frame and the history count. The tests put a layer on the
 * slide, select it and wait for the editor to bring up the matching page before they touch a
 * widget. Gallery choices are queued beforehand in dialogs.GalleryAnswers and used up in order,
 * with an empty optional standing for a cancel. The count saved as steps before an action shows
 * how many undo records the action made.
 */
#include "PagesFixture.h"

#include "engine/base/RenderContextIds.h"
#include "engine/show/KeyFrames.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/LayerPanels.h"
#include "slideeditor/pages/PageClipart.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/ReflectionControls.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

namespace {

class PanelsTest : public PagesFixture {
protected:
    // Puts Layer on the open editor's slide and selects it.
    TLayer *addAndSelect(std::unique_ptr<TLayer> Layer, const char *Page) {
        // The slide takes ownership in Add, so the plain pointer has to be taken before the move;
        // it stays usable as long as the slide keeps the layer.
        TLayer *layer = Layer.get();
        {
            // The show lock covers only the change of the slide. The block ends it before the wait
            // below lets the editor process events.
            auto lock = LockShow(SlideContainer.get());
            slide()->Add(std::move(Layer));
            slide()->Sort();
            // Sort may move the new layer, so its index is looked up only afterwards.
            slide()->setSelected(slide()->IndexOf(layer));
        }
        // This only asks the editor to follow the new selection. The page switches later, from the
        // event loop, which is why the wait follows.
        editor->mSelectedUpdate = 1;
        EXPECT_TRUE(waitFor(
            [&] { return editor->PageControlLayers->currentWidget() == editor->LayerPage(Page); }));
        return layer;
    }
    // Light-leak textures in a folder of their own with their opacity list.
    std::string sunlightFolder() {
        std::filesystem::create_directories(path("Sunlight"));
        // The number is a percentage: 35 becomes an alpha of 0.35 on the layer. A texture without
        // a line here gets full opacity.
        std::ofstream(path("Sunlight/Params.dat")) << "leak.png=35\r\n";
        return path("Sunlight/");
    }
};

TEST_F(PanelsTest, ANestedSlideLayerNamesWhichSlideItShows) {
    open();
    auto nested = std::make_unique<TZelLayerSlide>();
    // With false the layer shows the slide after the current one, so on the first slide the label
    // reads number 2.
    nested->mCurrentSlide = false;
    TLayer *layer = addAndSelect(std::move(nested), "PageLayerSlide");
    auto *panel = editor->findChild<TFormLayerSlide *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LabelLayerSlideNum->text(), "Слайд №2");

    // The panel's buttons edit the current key frame, so the one examined below must be made
    // current first.
    layer->mKeyFrames.SetCurrent(0);
    TKeyFrame *frame = layer->mKeyFrames.GetItems(0);
    // Scale, shift and angle are moved off their neutral values 1, 0 and 0, so that the reset has
    // something to undo.
    frame->KeyFrameValue[KeyFrameValueScaleX] = 2;
    frame->KeyFrameValue[KeyFrameValueTranslateX] = 0.3;
    frame->KeyFrameValue[KeyFrameValueAngleOYZ] = 20;
    const int steps = editor->HistoryManager->Count();
    panel->ButtonResetScale->click();
    EXPECT_EQ(frame->KeyFrameValue[KeyFrameValueScaleX], 1);
    EXPECT_EQ(frame->KeyFrameValue[KeyFrameValueTranslateX], 0);
    EXPECT_EQ(frame->KeyFrameValue[KeyFrameValueAngleOYZ], 0);
    panel->ButtonRotateSlide2->click();
    EXPECT_EQ(frame->KeyFrameValue[KeyFrameValueAngleOXY], 90);
    // The reset and the rotation are separate user actions, so they leave one record apiece.
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);
}

// The panel shows a picture of the slide the layer shows above its name: slide 1 on blue, slide 2
// on amber, as the panel draws it on the screen.
TEST_F(PanelsTest, ANestedSlideLayerShowsAPictureOfItsSlide) {
    open();
    auto made = std::make_unique<TZelLayerSlide>();
    TZelLayerSlide *nested = made.get();
    addAndSelect(std::move(made), "PageLayerSlide");
    auto *panel = editor->findChild<TFormLayerSlide *>();
    ASSERT_NE(panel, nullptr);
    // Selecting the layer switches only the inner pages. The outer tab must be in front as well,
    // or the panel never becomes visible and its picture cannot be checked.
    editor->PageControl->setCurrentWidget(editor->PageLayer);
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    const struct {
        bool current;
        const char *caption;
        bool blue;
    } rows[] = {{false, "Слайд №2", false}, {true, "Слайд №1", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.caption);
        nested->mCurrentSlide = row.current;
        // The flag was written straight into the layer, so the panel has to be told to read it
        // again.
        panel->LayerSlideToComponents();
        EXPECT_EQ(panel->LabelLayerSlideNum->text().toStdString(), row.caption);
        ASSERT_TRUE(panel->Image32LayerSlide->isVisible());
        const QImage seen = panel->grab().toImage();
        // The grab has the panel's own coordinates, so the picture's corner is mapped into them
        // before a pixel is chosen.
        const QRect picture(panel->Image32LayerSlide->mapTo(panel, QPoint(0, 0)),
                            panel->Image32LayerSlide->size());
        // Left of the number, inside the screen's edge.
        const QColor colour = seen.pixelColor(picture.left() + 16, picture.center().y());
        // Comparing two channels with a margin of 60 tells blue from amber without fixing exact
        // shades.
        if (row.blue)
            EXPECT_GT(colour.blue(), colour.red() + 60) << colour.name().toStdString();
        else
            EXPECT_GT(colour.red(), colour.blue() + 60) << colour.name().toStdString();
        EXPECT_LT(picture.bottom(), panel->LabelLayerSlideNum->mapTo(panel, QPoint(0, 0)).y())
            << "the picture stands above the name";
    }
}

TEST_F(PanelsTest, ALightLeakTakesItsOpacityFromTheTextureList) {
    const std::string folder = sunlightFolder();
    const std::string leak = picture("Sunlight/leak.png", 250);
    const std::string plain = picture("Sunlight/plain.png", 200);
    open();
    const int layers = slide()->Count(), steps = editor->HistoryManager->Count();

    dialogs.GalleryAnswers = {std::nullopt};
    EXPECT_EQ(AddSunlightLayerFromGallery(editor.get()), nullptr);
    EXPECT_EQ(slide()->Count(), layers);
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "cancelled";
    EXPECT_EQ(dialogs.Galleries.back().Folder, "Images\\Sunlight");
    EXPECT_FALSE(editor->IsModified);

    dialogs.GalleryAnswers = {leak, plain};
    TLayer *first = AddSunlightLayerFromGallery(editor.get());
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], 0.35);
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(editor->PageControl->currentWidget(), editor->PageLayer);
    TLayer *second = AddSunlightLayerFromGallery(editor.get());
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], 1)
        << "no line for it in the list";
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);

    // The two successful adds may have set the flag. Clearing it makes the last expectation depend
    // on the failing add alone.
    editor->IsModified = false;
    // Gone by the time it is confirmed (an unreadable one shows the placeholder picture).
    dialogs.GalleryAnswers = {path("Sunlight/gone.png")};
    EXPECT_EQ(AddSunlightLayerFromGallery(editor.get()), nullptr);
    EXPECT_EQ(slide()->Count(), layers + 2);
    // A confirmed choice is recorded even when no layer comes of it: the history stands at three
    // more than at the start, the slide at two more layers. A cancel, as above, records nothing.
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 3);
    EXPECT_TRUE(editor->IsModified);
    (void)folder;
}

TEST_F(PanelsTest, TheAddMenuRunsTheLightLeakGallery) {
    open();
    QAction *item = editor->Commands.Action("ItemAddSunlightLayer");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_EQ(dialogs.Galleries.size(), 1u);
    EXPECT_EQ(dialogs.Galleries[0].Folder, "Images\\Sunlight");
}

TEST_F(PanelsTest, ReplacingALightLeakNeedsAnotherTexture) {
    sunlightFolder();
    const std::string leak = picture("Sunlight/leak.png", 250);
    const std::string plain = picture("Sunlight/plain.png", 200);
    open();
    dialogs.GalleryAnswers = {leak};
    ASSERT_NE(AddSunlightLayerFromGallery(editor.get()), nullptr);
    // The add command selects the new layer itself, so only the page switch has to be awaited.
    ASSERT_TRUE(waitFor([&] {
        return editor->PageControlLayers->currentWidget() == editor->LayerPage("PageLayerSunlight");
    }));
    auto *panel = editor->findChild<TFormLayerSunlight *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Image32Texture->pixmap().isNull());
    EXPECT_EQ(panel->Mask->ButtonSelect->text(), "Выбрать маску...");
    EXPECT_FALSE(panel->Mask->ButtonClear->isEnabled());
    const int steps = editor->HistoryManager->Count();

    dialogs.GalleryAnswers = {leak};
    // The click handler returns whether the texture changed. Choosing the file already in use
    // counts as no change and leaves no record.
    EXPECT_FALSE(panel->ButtonReplaceClick());
    EXPECT_EQ(dialogs.Galleries.back().Preset, leak);
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "the same texture";
    dialogs.GalleryAnswers = {plain};
    EXPECT_TRUE(panel->ButtonReplaceClick());
    EXPECT_EQ(TLayerCommands::PicturePath(*selected()), plain);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);

    dialogs.GalleryAnswers = {picture("mask.png")};
    panel->Mask->ButtonSelect->click();
    // The mask button's caption and the clear button depend on whether the layer has a mask, so
    // the pages are refreshed before they are read again.
    editor->PropertyPagesChanged(selected());
    EXPECT_EQ(panel->Mask->ButtonSelect->text(), "Заменить маску...");
    EXPECT_TRUE(panel->Mask->ButtonClear->isEnabled());
}

TEST_F(PanelsTest, TheClipartPageStoresABurstOnceAndReplacesFromTheGallery) {
    const std::string art = picture("art.png", 90);
    const std::string other = picture("other.png", 30);
    open();
    TLayer *layer = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        // This routine works on the slide directly and needs the show lock. The selection is made
        // separately below.
        layer = AddClipartLayer(kSlideEditorContext, slide(), art, nullptr, 1);
    }
    ASSERT_NE(layer, nullptr);
    slide()->setSelected(slide()->IndexOf(layer));
    editor->mSelectedUpdate = 1;
    ASSERT_TRUE(waitFor([&] {
        return editor->PageControlLayers->currentWidget() == editor->LayerPage("PageClipart");
    }));
    auto *page = editor->findChild<TPageClipart *>();
    const int steps = editor->HistoryManager->Count();
    // Both edits fall within one run of the page's timer and must end up in a single record.
    page->Reflection->CheckBox->click();
    page->Reflection->EditSize->setText("100%");
    ASSERT_TRUE(waitForSteps(steps + 1));
    // Reaching the expected count is not enough, since a second timer could still add a record.
    // The count is checked again once no page has an edit waiting.
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_TRUE(selected()->mReflection);
    EXPECT_DOUBLE_EQ(selected()->mReflectionGradient, 1);

    dialogs.GalleryAnswers = {std::nullopt, art, other};
    // The three rounds are a cancel, the same file and a new file. Only the last one records,
    // which together with the reflection burst gives steps + 2.
    for (int i = 0; i < 3; ++i)
        TLayerCommands(*editor).ReplaceClipart();
    EXPECT_EQ(dialogs.Galleries.back().Folder, "Clipart");
    EXPECT_EQ(TLayerCommands::PicturePath(*selected()), other);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2) << "cancel and same file record nothing";
}

} // namespace

#include "slideeditor/pages/SlideEffectsToggle.h"

#include <QMenu>

namespace {

TEST_F(PanelsTest, TheSlideEffectsButtonOffersTheEffectsOrLeavesTheSnowMode) {
    open();
    ASSERT_NE(editor->findChild<TSlideEffectsToggle *>(), nullptr) << "the editor builds one";
    // A toggle of its own on the same editor, with a snow mode that counts; its commands go to a
    // registry of its own, beside the glow command its menu runs.
    int shown = 0, hidden = 0;
    // The handlers only count their calls, so the test sees which way the toggle went without real
    // snow on the slide.
    TCommandRegistry commands(*editor);
    commands.Add("ItemAddParticles", "glow", [] {});
    const auto toggle = std::make_unique<TSlideEffectsToggle>(
        *editor, commands,
        TSnowModeHandler{[&](QObject *) { ++shown; }, [&](QObject *) { ++hidden; }});
    toggle->ButtonSnowModeClick();
    EXPECT_TRUE(toggle->PopupMenuEffects->isVisible());
    const QList<QAction *> items = toggle->PopupMenuEffects->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Снег, листопад, облака и др.");
    EXPECT_EQ(items[1]->text(), "Свечения, огненные фигуры и текст");
    toggle->PopupMenuEffects->hide();
    items[0]->trigger();
    EXPECT_EQ(shown, 1);

    const int steps = editor->HistoryManager->Count();
    // The button decides by this flag: off, it opens the menu; on, it leaves snow mode at once and
    // records the change.
    slide()->UseSnow = true;
    toggle->ButtonSnowModeClick();
    EXPECT_FALSE(toggle->PopupMenuEffects->isVisible()) << "no menu: the mode is left at once";
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    // The second argument marks a restore: the hide handler runs again, but the history must stay
    // as it is.
    toggle->ItemSnowModeClick(nullptr, true);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "a restore records nothing";
    slide()->UseSnow = false;
}

} // namespace
