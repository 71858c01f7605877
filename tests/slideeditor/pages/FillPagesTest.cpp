/*
 * Drives the slide background page and the shape page through their controls, then compares the
 * data in the layer with the number of undo steps. Both pages hold the same kind of fill controls,
 * but they differ in when a gradient change is recorded. Choosers are answered from lists queued
 * in dialogs before the click, and an answer that is missing or empty counts as Cancel. Shape
 * edits are stored after a delay, so those tests wait for the step before they read the layer.
 */
#include "PagesFixture.h"

#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/pages/FillControls.h"
#include "slideeditor/pages/PageShape.h"
#include "slideeditor/pages/PageSlideBackground.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Adds ways to get at the two pages. A test calls openWithBackground for the slide background, or
// open and then shapePage for a shape.
class FillPagesTest : public PagesFixture {
protected:
    // The background layer is added before the editor opens, so it is part of the starting state
    // and the tests count steps from there.
    void openWithBackground() {
        TBackgroundData fill;
        fill.SingleColor = 0x0000FF;
        ASSERT_TRUE(AddBackgroundLayer(slide(), fill, SlideContainer.get()));
        open();
        page = editor->findChild<TPageSlideBackground *>();
        ASSERT_NE(page, nullptr);
        page->BackgroundToComponents();
    }
    TBackgroundData &background() const {
        // A reference into the layer itself, so it shows the current fill. The slide must have a
        // background layer when this is called.
        return dynamic_cast<TZelLayerBackground *>(FindBackgroundLayer(slide()))->BackgroundData;
    }
    // Adds a new shape of the given kind and waits until the editor has turned to the shape page,
    // which shows the selected shape.
    TPageShape *shapePage(int Kind) {
        editor->AddShape(Kind);
        EXPECT_TRUE(waitFor([&] {
            return editor->PageControlLayers->currentWidget() == editor->LayerPage("PageShape");
        }));
        return editor->findChild<TPageShape *>();
    }

    // Null until openWithBackground has found the page.
    TPageSlideBackground *page = nullptr;
};

TEST_F(FillPagesTest, ASlideWithoutBackgroundShowsNoFillControls) {
    open();
    auto *background = editor->findChild<TPageSlideBackground *>();
    ASSERT_NE(background, nullptr);
    background->BackgroundToComponents();
    EXPECT_FALSE(background->PanelSlideBackground->isVisibleTo(background));
    EXPECT_FALSE(background->PanelTitleBackground->isVisibleTo(background));
}

TEST_F(FillPagesTest, ATypeWithoutItsFileOpensTheChooserAndCancelKeepsTheType) {
    openWithBackground();
    TFillControls *fill = page->Fill;
    EXPECT_TRUE(fill->Radios[btColor]->isChecked());
    EXPECT_TRUE(fill->Swatches[0]->isVisibleTo(fill));
    const int steps = editor->HistoryManager->Count();

    // An empty answer stands for a chooser closed with Cancel.
    dialogs.GalleryAnswers = {std::nullopt};
    fill->Radios[btTexture]->click();
    ASSERT_EQ(dialogs.Galleries.size(), 1u);
    EXPECT_EQ(dialogs.Galleries[0].Folder, "") << "the texture gallery";
    EXPECT_EQ(background().BackgroundType, btColor);
    EXPECT_TRUE(fill->Radios[btColor]->isChecked()) << "the radio buttons went back";
    EXPECT_EQ(editor->HistoryManager->Count(), steps);

    // No answer is left for this chooser, which also counts as Cancel, so the type and the step
    // count stay as they were.
    fill->Radios[btPhoto]->click();
    EXPECT_EQ(dialogs.Galleries.back().Folder, "Images\\Background");
    EXPECT_TRUE(dialogs.Galleries.back().ShowOpenFile);
    EXPECT_EQ(editor->HistoryManager->Count(), steps);

    // A gradient needs no file, so the type changes at once and one step is recorded.
    fill->Radios[btGradient]->click();
    EXPECT_EQ(background().BackgroundType, btGradient);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_EQ(fill->Panels[0]->height(), 58);
    EXPECT_EQ(fill->Panels[1]->height(), 28);
    EXPECT_TRUE(fill->GradientList->isVisibleTo(fill));
    EXPECT_FALSE(fill->Swatches[0]->isVisibleTo(fill));

    const std::string texture = picture("tile.png");
    dialogs.GalleryAnswers = {texture};
    // The button opens the gallery directly. Choosing a picture there also switches the type from
    // gradient to texture, both in one step.
    fill->TextureButton->click();
    EXPECT_EQ(background().BackgroundType, btTexture);
    EXPECT_EQ(background().TextureFile, texture);
    EXPECT_EQ(fill->Panels[1]->height(), 61);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);
}

TEST_F(FillPagesTest, ColoursAndSizesRecordOnlyRealChangesButTheSlideGradientAlways) {
    openWithBackground();
    TFillControls *fill = page->Fill;
    const int steps = editor->HistoryManager->Count();
    // The first answer is the colour the background already has, the second is a new one.
    dialogs.ColorAnswers = {0x0000FF, 0x00FF00};
    fill->Swatches[0]->click();
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "the same colour";
    fill->Swatches[0]->click();
    EXPECT_EQ(background().SingleColor, 0x00FF00);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);

    fill->TextureBar->setValue(background().TextureSize);
    // setValue does not send sliderReleased, so the signal is sent by hand. The release is what
    // stores the size.
    emit fill->TextureBar->sliderReleased();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "released on its old position";
    fill->TextureBar->setValue(12);
    emit fill->TextureBar->sliderReleased();
    EXPECT_EQ(background().TextureSize, 12);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);

    fill->GradientChanged(background().GradientType);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 3) << "kept: every change is a step";

    auto *shape = shapePage(4);
    const int shapeSteps = editor->HistoryManager->Count();
    // The gradient the shape already has is passed in again.
    shape->Fill->GradientChanged(ShapeFill(selected())->GradientType);
    EXPECT_EQ(editor->HistoryManager->Count(), shapeSteps) << "shapes record only changes";
    shape->Fill->GradientChanged(3);
    EXPECT_EQ(ShapeFill(selected())->GradientType, 3);
    EXPECT_EQ(editor->HistoryManager->Count(), shapeSteps + 1);
}

// With a gradient fill the shape page keeps to its panel: the style list shows its arrow and the
// star's boxes stand whole inside the right edge.
TEST_F(FillPagesTest, AGradientShapeKeepsThePageWithinItsPanel) {
    open();
    TPageShape *shape = shapePage(2);
    ASSERT_NE(shape, nullptr);
    shape->Fill->Radios[btGradient]->click();
    ASSERT_TRUE(waitFor([&] { return shape->Fill->GradientList->isVisible(); }));
    QScrollArea *scroll = nullptr;
    // Climbs through the parents to the nearest scroll area, whose viewport is the visible width
    // the page has to fit.
    for (QWidget *up = shape->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea *>(up);
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    const QWidget *panel = scroll->viewport();
    for (QWidget *w :
         {static_cast<QWidget *>(shape->Fill->GradientList),
          static_cast<QWidget *>(shape->EditShape1), static_cast<QWidget *>(shape->EditShape2)}) {
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // Maps the widget's right edge into the viewport, so the nesting of panels in between does
        // not matter.
        EXPECT_LE(w->mapTo(panel, QPoint(w->width(), 0)).x(), panel->width())
            << w->objectName().toStdString() << " reaches past the panel";
    }
}

TEST_F(FillPagesTest, ShapeOptionsFollowTheKindAndStoreOnce) {
    open();
    TPageShape *shape = shapePage(4);
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->PanelShapeParams1->isVisibleTo(shape));
    EXPECT_FALSE(shape->PanelShapeParams2->isVisibleTo(shape));
    EXPECT_EQ(shape->LabelShape1->text(), "Закругление:");
    const int steps = editor->HistoryManager->Count();
    // The blank before the unit is removed at once and the slider follows the text, before
    // anything is stored.
    shape->EditShape1->setText("40 %");
    EXPECT_EQ(shape->EditShape1->text(), "40%");
    EXPECT_EQ(shape->EditShape1->cursorPosition(), 3);
    EXPECT_EQ(shape->TrackBarShape1->value(), 40);
    shape->EditShape1->setText("100%");
    ASSERT_TRUE(waitForSteps(steps + 1));
    // Gives a late second step the time to appear, so the next check really shows that both texts
    // made one step.
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    // 100% of the rounding is stored as 0.3.
    EXPECT_DOUBLE_EQ(selected()->radius3, 0.3);

    shape = shapePage(2);
    EXPECT_EQ(shape->LabelShape1->text(), "Толщина:");
    EXPECT_EQ(shape->TrackBarShape1->minimum(), 10);
    EXPECT_EQ(shape->TrackBarShape1->maximum(), 98);
    EXPECT_TRUE(shape->PanelShapeParams2->isVisibleTo(shape));
    const int starSteps = editor->HistoryManager->Count();
    // Two controls are changed without a pause between them, and the pair must be stored as a
    // single step.
    shape->EditShape1->setText("50%");
    shape->TrackBarShape2->setValue(7);
    ASSERT_TRUE(waitForSteps(starSteps + 1));
    EXPECT_DOUBLE_EQ(selected()->radius2, 0.5);
    EXPECT_EQ(selected()->numPoints, 7);

    editor->ButtonUndo->click();
    // The text is not compared with a fixed number, only with the 7 that was undone.
    EXPECT_TRUE(waitFor([&] { return shape->EditShape2->text() != "7"; }))
        << "the page shows the restored star";
}

TEST_F(FillPagesTest, AShapePhotoFromAFileMustExistAndDiffer) {
    open();
    TPageShape *shape = shapePage(1);
    const int steps = editor->HistoryManager->Count();
    // This path names a file that was never made, so the choice is refused and nothing is
    // recorded.
    dialogs.MediaAnswers = {path("missing.png")};
    EXPECT_FALSE(shape->Fill->ChoosePhotoFile());
    const std::string file = picture("fill.png");
    // The same file is offered twice. The first choice changes the fill, and the second returns
    // false as it would change nothing, which leaves one step in all.
    dialogs.MediaAnswers = {file, file};
    EXPECT_TRUE(shape->Fill->ChoosePhotoFile());
    EXPECT_FALSE(shape->Fill->ChoosePhotoFile());
    EXPECT_EQ(ShapeFill(selected())->BackgroundType, btPhoto);
    EXPECT_EQ(ShapeFill(selected())->PhotoFile, file);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
}

} // namespace
