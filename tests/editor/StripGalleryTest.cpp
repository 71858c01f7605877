// Pictures of the real main window with a wizard show, for a look by eye: the story board and the
// time line, a selected cell, the strip's pop-up open, the inline length editor and the player's
// button bar in both looks.

#include "tests/editor/StripWindowFixture.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "widgets/PanelEngine3D.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/skins/ActionsSkins.h"

namespace {

// The window as the user sees it: the player's frame where its panel is, an open pop-up on top.
void saveWindowPicture(TMainForm &form, const QString &name, QWidget *popup = nullptr) {
    const QImage window = form.grab().toImage();
    // A pop-up may reach past the window's edge, as it does on the screen: the picture grows.
    QRect area(QPoint(0, 0), window.size());
    const QPoint popupAt = popup ? form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))) : QPoint();
    if (popup)
        area = area.united(QRect(popupAt, popup->size()));
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.translate(-area.topLeft());
    painter.drawImage(QPoint(0, 0), window);
    if (form.PanelPlayer->isVisible()) {
        const TBitmap32 frame = form.ActionsOpenGL->GrabFrame();
        if (frame.Width() > 0)
            painter.drawImage(
                QRect(form.PanelPlayer->mapTo(&form, QPoint(0, 0)), form.PanelPlayer->size()),
                frame.ToQImage());
    }
    if (popup)
        painter.drawImage(popupAt, popup->grab().toImage());
    painter.end();
    QDir().mkpath("gallery");
    EXPECT_TRUE(picture.save("gallery/strip-gallery-" + name + ".png"));
}

TEST_F(StripWindowTest, GalleryOfTheStrip) {
    TMainForm &window = started();
    makeWizardShow();
    ASSERT_GT(window.TimeLine->FrameList().Count(), 2);
    // The photos decode on the load thread: the frame is drawn again until it shows one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window.ActionsOpenGL->RenderThread->renderOneFrameAndWait();
            const QImage frame = window.ActionsOpenGL->GrabFrame().ToQImage();
            for (int y = 0; y < frame.height(); y += 8)
                for (int x = 0; x < frame.width(); x += 8)
                    for (const QColor &photo : PhotoColours) {
                        const QColor seen = frame.pixelColor(x, y);
                        if (std::abs(seen.red() - photo.red()) +
                                std::abs(seen.green() - photo.green()) +
                                std::abs(seen.blue() - photo.blue()) <
                            60)
                            return true;
                    }
            return false;
        },
        10000));
    saveWindowPicture(window, "storyboard");

    window.TimeLine->SelectFrame(2, true, true);
    window.TimeLine->repaint();
    saveWindowPicture(window, "selected-cell");

    window.UpdateStripPopup();
    const TFrameImageInfo *place = nullptr;
    for (const TFrameImageInfo &info : window.TimeLine->CurrentFrames)
        if (info.Index == 2)
            place = &info;
    ASSERT_NE(place, nullptr);
    window.PopupStrip->popup(window.TimeLine->mapToGlobal(place->FrameRect.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.PopupStrip->isVisible(); }));
    saveWindowPicture(window, "popup", window.PopupStrip);
    window.PopupStrip->close();

    QTest::mouseClick(window.TimeLine, Qt::LeftButton, {}, place->FrameTimeRect.center());
    EXPECT_TRUE(window.TimeLine->Editor()->isVisible());
    saveWindowPicture(window, "inline-editor");
    window.TimeLine->HideDurationEditor(true);

    window.ButtonModeTimeLine->click();
    window.TimeLine->repaint();
    saveWindowPicture(window, "timeline");
    window.ButtonModeStoryboard->click();

    for (int skin : {1, 2}) {
        window.ActionsSkins->SelectSkin(skin, &window);
        QCoreApplication::processEvents();
        QDir().mkpath("gallery");
        EXPECT_TRUE(window.PanelPlayerBottom->grab().save(
            QString("gallery/strip-gallery-player-bar-%1.png").arg(skin)));
    }
    for (const char *name :
         {"storyboard", "selected-cell", "popup", "inline-editor", "timeline", "player-bar-1"})
        EXPECT_TRUE(QFile::exists(QString("gallery/strip-gallery-%1.png").arg(name)));
}

// The player's buttons show their pictures in both looks: no black boxes, and each has a drawn
// mark besides its face colour.
TEST_F(StripWindowTest, PlayerBarButtonsShowTheirPictures) {
    TMainForm &window = started();
    for (int skin : {1, 2}) {
        window.ActionsSkins->SelectSkin(skin, &window);
        QCoreApplication::processEvents();
        for (QToolButton *button : {window.ButtonPlay, window.ButtonStop, window.ButtonSaveFrame,
                                    window.ButtonFullscreen}) {
            SCOPED_TRACE(button->toolTip().toStdString() + ", look " + std::to_string(skin));
            const QImage face = button->grab().toImage();
            ASSERT_FALSE(face.isNull());
            const QColor corner = face.pixelColor(face.width() / 2, 2);
            int black = 0, marked = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const QColor c = face.pixelColor(x, y);
                    black += c.red() + c.green() + c.blue() < 30;
                    marked += std::abs(c.lightness() - corner.lightness()) > 60;
                }
            const int all = face.width() * face.height();
            EXPECT_LT(black, all / 4) << "a black box";
            EXPECT_GT(marked, all / 50) << "no picture on the button";
        }
    }
}

} // namespace
