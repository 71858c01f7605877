// The layer list's two views (thumbnails made by the thumbnail thread, or plain rows), renaming a
// row by its pencil or F2, the pop-up menu of the list and the preview, and the pictures of the
// top bar's mode buttons, which stand alone when the bar drops the captions.

#include "EditorWindowFixture.h"

#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/PreviewLayersThread.h"
#include "widgets/PanelEngine3D.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using LayerListViewTest = EditorWindowFixture;

// Reads one pixel from the middle of the row's 48 x 48 icon. QIcon may hand back a smaller pixmap
// than asked for but does not enlarge one; if (24, 24) then lies outside the picture, Qt answers
// an invalid colour, whose red and green read as 0. Such a row therefore counts as "not the red
// photo".
QColor centreOf(const QListWidgetItem *item) {
    const QImage picture = item->icon().pixmap(48, 48).toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(24, 24);
}

TEST_F(LayerListViewTest, ThumbnailViewShowsThePhotoAndPlainViewDropsIt) {
    open();
    editor->AddPhotos(host.pictures);
    ASSERT_EQ(editor->ListBoxLayers->count(), 1);
    EXPECT_EQ(editor->ButtonListLayersView->text(), "Показать эскизы");
    // The thread object lives only as long as the thumbnail view, so a null pointer here means the
    // editor opened with plain rows.
    EXPECT_EQ(editor->PreviewLayersThread, nullptr);

    editor->ButtonListLayersView->click();
    // The list's "tag" property holds the current view: 1 stands for thumbnails.
    EXPECT_EQ(editor->ListBoxLayers->property("tag").toInt(), 1);
    EXPECT_EQ(editor->ButtonListLayersView->text(), "Скрыть эскизы");
    ASSERT_NE(editor->PreviewLayersThread, nullptr);
    QListWidgetItem *row = editor->ListBoxLayers->item(0);
    EXPECT_EQ(row->sizeHint().height(), 52);
    // The box stands in until the thread has made the thumbnail of the red photo.
    ASSERT_TRUE(waitFor([&] {
        // The item is fetched again on each poll, so the wait does not rely on an earlier row
        // pointer staying valid while the list is refreshed.
        const QColor c = centreOf(editor->ListBoxLayers->item(0));
        return c.red() > 150 && c.green() < 90;
    })) << "thumbnail centre "
        << centreOf(editor->ListBoxLayers->item(0)).name().toStdString();

    editor->ButtonListLayersView->click();
    EXPECT_EQ(editor->PreviewLayersThread, nullptr) << "the thread stops with its view";
    EXPECT_EQ(editor->ListBoxLayers->item(0)->sizeHint().height(), 30);
    // The plain row keeps its kind's small picture, not the photo.
    const QColor plain = centreOf(editor->ListBoxLayers->item(0));
    // The whole "reddish" test is negated, so a missing or small icon passes as well; only a photo
    // left behind in the row fails.
    EXPECT_FALSE(plain.red() > 150 && plain.green() < 90) << plain.name().toStdString();
}

// The pointer at a place of the list: what the list shows there.
struct PointerShows {
    Qt::CursorShape cursor;
    QString hint;
};
// Sends a made-up move, in viewport coordinates, straight to the viewport. sendEvent returns after
// the handlers have run, so the cursor and the hint can be read on the next line, and the real
// pointer stays where it is.
PointerShows pointAt(QListWidget &list, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    return {list.viewport()->cursor().shape(), list.viewport()->toolTip()};
}

TEST_F(LayerListViewTest, ThePencilRenamesTheLayerAndAPressElsewhereKeepsTheName) {
    open();
    editor->AddPhotos(host.pictures);
    // Without its page in front the list would not be visible, and both the grab and the clicks
    // below need a list that is laid out and shown.
    editor->PageControl->setCurrentWidget(editor->PageSlide); // the page of the list
    QListWidget &list = *editor->ListBoxLayers;
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.count(), 1);
    ASSERT_TRUE(list.item(0)->isSelected());
    const QRect row = list.visualItemRect(list.item(0));
    // Twelve pixels in from the right edge, which is inside the strip searched for yellow below.
    const QPoint pencil(row.right() - 12, row.center().y());

    // The selected row shows its pencil beside the right edge.
    const QImage shown = list.viewport()->grab().toImage();
    // Searches a 16 x 16 square, from 24 to 9 pixels left of the row's right edge, and counts the
    // pixels that look yellow. More than 10 of the 256 are enough, so the exact shape and
    // smoothing of the pencil do not matter.
    int yellow = 0;
    for (int x = row.right() - 24; x < row.right() - 8; ++x)
        for (int y = row.center().y() - 8; y < row.center().y() + 8; ++y) {
            const QColor c = shown.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 150 && c.blue() < 90;
        }
    EXPECT_GT(yellow, 10) << "no pencil on the selected row";

    const struct {
        QPoint at;
        Qt::CursorShape cursor;
        const char *hint;
    } places[] = {
        {pencil, Qt::PointingHandCursor, "Переименовать слой"},
        {QPoint(row.left() + 8, row.center().y()), Qt::PointingHandCursor, ""}, // visibility
        {row.center(), Qt::ArrowCursor, ""},
    };
    // The pencil comes first on purpose of order: the empty hints expected afterwards also show
    // that its hint is taken away when the pointer moves on.
    for (const auto &place : places) {
        const PointerShows seen = pointAt(list, place.at);
        EXPECT_EQ(seen.cursor, place.cursor) << place.at.x();
        EXPECT_EQ(seen.hint, QString::fromUtf8(place.hint)) << place.at.x();
    }

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pencil);
    // The cast gives null both when no box is open and when the box is not a line edit, so one
    // assertion covers the two cases.
    auto *box = qobject_cast<QLineEdit *>(editor->LayerNameBox());
    ASSERT_NE(box, nullptr) << "a click on the pencil opens the name box";
    EXPECT_EQ(pointAt(list, pencil).hint, QString()) << "no hint while a name is edited";
    box->selectAll();
    QTest::keyClicks(box, "Sea view");
    // A label takes no focus: only the program's watch on presses keeps the name.
    QLabel *label = nullptr;
    // Takes the first visible label that has text and refuses focus. Pressing it cannot move the
    // focus out of the name box, so a box that closed on focus loss alone would stay open and fail
    // the checks below.
    for (QLabel *candidate : editor->findChildren<QLabel *>())
        if (!label && candidate->isVisible() && candidate->focusPolicy() == Qt::NoFocus &&
            !candidate->text().isEmpty())
            label = candidate;
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    // Runs the events already posted, so that work queued by the press is done before the box and
    // the name are checked.
    QTest::qWait(0);

    EXPECT_EQ(editor->LayerNameBox(), nullptr);
    EXPECT_EQ(selected()->UserName, "Sea view");
    EXPECT_EQ(list.item(0)->text(), "Sea view");

    // F2 on the list opens the box too; Escape leaves the name as it was.
    list.setFocus();
    // The name typed before is the starting point here: after Escape the layer must still read
    // "Sea view", not "Other".
    QTest::keyClick(&list, Qt::Key_F2);
    box = qobject_cast<QLineEdit *>(editor->LayerNameBox());
    ASSERT_NE(box, nullptr) << "F2 on the selected row opens the name box";
    box->selectAll();
    QTest::keyClicks(box, "Other");
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::qWait(0);
    EXPECT_EQ(editor->LayerNameBox(), nullptr);
    EXPECT_EQ(selected()->UserName, "Sea view");
}

TEST_F(LayerListViewTest, TheViewIsRememberedForTheNextEditor) {
    open();
    editor->ButtonListLayersView->click();
    editor->ButtonCancel->click();
    // The first editor is destroyed before the second opens, so the view can only come from
    // something that outlives the window. Cancel was pressed, which shows that the choice of view
    // is kept apart from the changes to the slide.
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
        // A button may stand without a caption only if its hint still says what it does.
        if (button->text().isEmpty()) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
        }
    }
    // QIcon has no comparison of its own, so both states are rendered to images of the same size
    // and compared pixel by pixel.
    const QImage camera = editor->ButtonCameraMode->icon().pixmap(24, 24).toImage();
    editor->ButtonCameraMode->click();
    const QImage layers = editor->ButtonCameraMode->icon().pixmap(24, 24).toImage();
    EXPECT_NE(camera, layers) << "camera mode shows the way back to the layers";
}

TEST_F(LayerListViewTest, EditMenuFollowsTheCommandsAndMarksPhotos) {
    open();
    auto item = [&](const char *name) { return &editor->Commands.Require(name); };
    // popup() returns at once, unlike exec(), and emits aboutToShow first, so the states of the
    // commands can be checked while the menu is open.
    editor->PopupMenuEdit->popup(editor->PanelPlayer->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(item("ItemDoubleLayer")->isEnabled()) << "nothing is selected";
    EXPECT_FALSE(item("ItemImageLayerAsClipart")->isVisible());
    editor->PopupMenuEdit->hide();

    editor->AddPhotos(host.pictures);
    auto *photo = dynamic_cast<TZelLayerImage *>(selected());
    ASSERT_NE(photo, nullptr);
    // The menu is opened a second time because the selection has changed since; the same two
    // commands must now give the opposite answers.
    editor->PopupMenuEdit->popup(editor->PanelPlayer->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(item("ItemDoubleLayer")->isEnabled());
    EXPECT_TRUE(item("ItemImageLayerAsClipart")->isVisible());
    EXPECT_FALSE(item("ItemImageLayerAsClipart")->isChecked());
    item("ItemImageLayerAsClipart")->trigger();
    EXPECT_TRUE(photo->EffectsAndCropData.UseAsClipart) << "show templates keep this picture";
    EXPECT_TRUE(editor->IsModified);

    const int layers = slide()->Count();
    // Duplicating adds exactly one layer and moves the selection to it, so selected() no longer
    // answers the photo.
    item("ItemDoubleLayer")->trigger();
    EXPECT_EQ(slide()->Count(), layers + 1);
    EXPECT_NE(selected(), photo) << "the copy is selected";
    editor->PopupMenuEdit->hide();
}

} // namespace
