// The layer list's two views (thumbnails made by the thumbnail thread, or plain rows), the
// pop-up menu of the list and the preview, and the pictures of the top bar's mode buttons, which
// stand alone when the bar drops the captions.

#include "EditorWindowFixture.h"

#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/PreviewLayersThread.h"
#include "widgets/PanelEngine3D.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using LayerListViewTest = EditorWindowFixture;

QColor centreOf(const QListWidgetItem *item) {
    const QImage picture = item->icon().pixmap(48, 48).toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(24, 24);
}

TEST_F(LayerListViewTest, ThumbnailViewShowsThePhotoAndPlainViewDropsIt) {
    open();
    editor->AddPhotos(host.pictures);
    ASSERT_EQ(editor->ListBoxLayers->count(), 1);
    EXPECT_EQ(editor->ButtonListLayersView->text(), "Показать эскизы");
    EXPECT_EQ(editor->PreviewLayersThread, nullptr);

    editor->ButtonListLayersView->click();
    EXPECT_EQ(editor->ListBoxLayers->property("tag").toInt(), 1);
    EXPECT_EQ(editor->ButtonListLayersView->text(), "Скрыть эскизы");
    ASSERT_NE(editor->PreviewLayersThread, nullptr);
    QListWidgetItem *row = editor->ListBoxLayers->item(0);
    EXPECT_EQ(row->sizeHint().height(), 52);
    // The box stands in until the thread has made the thumbnail of the red photo.
    ASSERT_TRUE(waitFor([&] {
        const QColor c = centreOf(editor->ListBoxLayers->item(0));
        return c.red() > 150 && c.green() < 90;
    })) << "thumbnail centre "
        << centreOf(editor->ListBoxLayers->item(0)).name().toStdString();

    editor->ButtonListLayersView->click();
    EXPECT_EQ(editor->PreviewLayersThread, nullptr) << "the thread stops with its view";
    EXPECT_EQ(editor->ListBoxLayers->item(0)->sizeHint().height(), 30);
    // The plain row keeps its kind's small picture, not the photo.
    const QColor plain = centreOf(editor->ListBoxLayers->item(0));
    EXPECT_FALSE(plain.red() > 150 && plain.green() < 90) << plain.name().toStdString();
}

TEST_F(LayerListViewTest, TheViewIsRememberedForTheNextEditor) {
    open();
    editor->ButtonListLayersView->click();
    editor->ButtonCancel->click();
    editor.reset();
    open();
    EXPECT_EQ(editor->ListBoxLayers->property("tag").toInt(), 1);
    EXPECT_NE(editor->PreviewLayersThread, nullptr);
}

TEST_F(LayerListViewTest, NarrowTopBarKeepsThePicturesOfTheModeButtons) {
    open();
    for (QToolButton *button :
         {editor->ButtonCameraMode, editor->ButtonAddLayer, editor->ButtonSnowMode}) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        if (button->text().isEmpty()) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
        }
    }
    const QImage camera = editor->ButtonCameraMode->icon().pixmap(24, 24).toImage();
    editor->ButtonCameraMode->click();
    const QImage layers = editor->ButtonCameraMode->icon().pixmap(24, 24).toImage();
    EXPECT_NE(camera, layers) << "camera mode shows the way back to the layers";
}

TEST_F(LayerListViewTest, EditMenuFollowsTheCommandsAndMarksPhotos) {
    open();
    auto item = [&](const char *name) { return &editor->Commands.Require(name); };
    editor->PopupMenuEdit->popup(editor->PanelPlayer->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(item("ItemDoubleLayer")->isEnabled()) << "nothing is selected";
    EXPECT_FALSE(item("ItemImageLayerAsClipart")->isVisible());
    editor->PopupMenuEdit->hide();

    editor->AddPhotos(host.pictures);
    auto *photo = dynamic_cast<TZelLayerImage *>(selected());
    ASSERT_NE(photo, nullptr);
    editor->PopupMenuEdit->popup(editor->PanelPlayer->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(item("ItemDoubleLayer")->isEnabled());
    EXPECT_TRUE(item("ItemImageLayerAsClipart")->isVisible());
    EXPECT_FALSE(item("ItemImageLayerAsClipart")->isChecked());
    item("ItemImageLayerAsClipart")->trigger();
    EXPECT_TRUE(photo->EffectsAndCropData.UseAsClipart) << "show templates keep this picture";
    EXPECT_TRUE(editor->IsModified);

    const int layers = slide()->Count();
    item("ItemDoubleLayer")->trigger();
    EXPECT_EQ(slide()->Count(), layers + 1);
    EXPECT_NE(selected(), photo) << "the copy is selected";
    editor->PopupMenuEdit->hide();
}

} // namespace
