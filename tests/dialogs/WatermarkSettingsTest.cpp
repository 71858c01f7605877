/*
 * Drives the watermark designer through its own controls and checks the layers that come out on
 * its canvas, then checks the notice about a first watermark. A change in a control does not reach
 * the selected layer at once: TimerUpdateLayers applies it a little later, so the tests wait for
 * the layer's value before they check it. Layer frames are in pixels of the 1280 x 720 canvas,
 * while mouse events need widget coordinates. Questions to the user go through form.Dialogs, which
 * the tests point at scripted answers queued before the click that asks for them.
 */
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

#include "core/ZelFormUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "dialogs/QtUserDialogs.h"
#include "layers/logo/WatermarkText.h"
#include "widgets/FontsBox.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/ZelMessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Sends the event straight to the widget and returns after it has been handled. The buttons
// argument is the state after the event, so a release passes NoButton although the left button is
// the one that changed.
void SendMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class WatermarkSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        form.resize(800, 700);
        // The canvas size that the expected frames and font heights in the tests below are worked
        // out from.
        form.FillWatermarkBackground(1280, 720);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // A QWidget can't be constructed without a QApplication, and the form is a member, so a call
    // in SetUp would come too late. This member makes the application while the fixture itself is
    // being constructed.
    struct TApp {
        TApp() { WidgetTestApp(); }
    } app; // before the form
    TempSettingsFile settings;
    TFormWatermarkSettings form;

    // Adds a 200 x 100 red picture through the open-picture dialog.
    TImageLayer *AddLogo() {
        const QString file = pictures.filePath(QStringLiteral("logo.png"));
        QImage picture(200, 100, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The ASSERT macros need a function that returns void, so this one uses EXPECT and leaves
        // it to the callers to check the returned layer for null.
        EXPECT_TRUE(picture.save(file));
        TScriptedUserDialogs dialogs;
        // One answer, holding one file, has to be waiting before the click, as the button asks for
        // the picture while the click is being handled.
        dialogs.OpenAnswers.push_back({file.toStdString()});
        form.Dialogs = &dialogs;
        form.ButtonAddWatermark1->click();
        // One picture per click.
        EXPECT_EQ(dialogs.OpenMultiple, std::vector<bool>{false});
        // The scripted dialogs end with this function while the form lives on, so the pointer is
        // cleared first.
        form.Dialogs = nullptr;
        // A newly added layer becomes the selection. The cast gives null if nothing, or a layer of
        // another kind, is selected.
        return dynamic_cast<TImageLayer *>(form.FSelection);
    }
    TTextLayer *AddText() {
        form.ButtonAddWatermark2->click();
        return dynamic_cast<TTextLayer *>(form.FSelection);
    }
    // Counts the applications of pending control changes.
    void CountTimerRuns() {
        // Counts only from the call on, so a test calls it after adding its layer.
        QObject::connect(&form.TimerUpdateLayers, &QTimer::timeout, [this] { ++timerRuns; });
    }
    QTemporaryDir pictures;
    int timerRuns = 0;
};

TEST_F(WatermarkSettingsTest, AddMoveChangeOpacityAndSave) {
    TImageLayer *logo = AddLogo();
    ASSERT_NE(logo, nullptr);
    // The largest 2:1 frame inside the middle third (426..852 x 240..480).
    EXPECT_NEAR(logo->Location.Left, 426, 1);
    // The third is about 426 wide and 240 high. At 2:1 the width is the limit: 426 wide gives 213
    // high, which fits into the 240.
    EXPECT_NEAR(logo->Location.Right, 852, 1);
    EXPECT_NEAR(logo->Location.Bottom - logo->Location.Top, 213, 1);
    EXPECT_EQ(form.PageControlWatermark->currentWidget(), form.PageWMImage);
    EXPECT_TRUE(form.ButtonDeleteWatermark->isEnabled());

    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(form.PageControlWatermark->currentWidget(), form.PageWMText);
    EXPECT_EQ(form.EditText->text(), QStringLiteral("ТЕКСТ"));
    EXPECT_TRUE(text->Text.ShadowEnable());
    const double w = text->Location.Right - text->Location.Left;
    // A new text is centred across the canvas. Its width depends on the font that draws it, so the
    // expected left edge is worked out from the measured width.
    EXPECT_NEAR(text->Location.Left, std::floor((1280 - w) / 2), 1);

    // Drag the text 100 canvas pixels right and 50 down.
    const TFloatRect before = text->Location;
    QWidget *view = form.Image32Watermark;
    // The view shows the canvas at its own scale, so both points are converted to widget
    // coordinates. The press lands in the middle of the text.
    const QPointF from = form.Image32Watermark->FromCanvas(
        {(before.Left + before.Right) / 2, (before.Top + before.Bottom) / 2});
    const QPointF to = form.Image32Watermark->FromCanvas(
        {(before.Left + before.Right) / 2 + 100, (before.Top + before.Bottom) / 2 + 50});
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(form.FSelection, text);
    EXPECT_NEAR(text->Location.Left, before.Left + 100, 2);
    EXPECT_NEAR(text->Location.Top, before.Top + 50, 2);
    // The selection frame has to move along with the layer it surrounds.
    EXPECT_NEAR(form.FRBLayer->Location.Left, text->Location.Left, 1);

    form.TrackBarTextAlpha->setValue(50);
    // The number box follows the slider at once, while the layer gets the value only when the
    // timer runs. Half of 255 is 127.5, which is rounded to 128.
    EXPECT_EQ(form.EditTextAlpha->Value(), 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->Bitmap.MasterAlpha == 128; }));

    form.ButtonSave->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const std::string saved = SaveWatermarkLayers(form.Canvas);
    // The saved text is loaded into a canvas of half the size in both directions, so positions
    // that are stored relative to the canvas must come back halved.
    TLogoCanvas small;
    small.Bitmap.SetSize(640, 360);
    LoadWatermarkLayers(small, saved);
    // Only the logo and the text are saved: the selection frame is a layer of the form's canvas
    // too, but it does not come back. The order is kept, with the logo at 0 and the text, added
    // later, at 1.
    ASSERT_EQ(small.Layers().size(), 2u);
    auto *reread = dynamic_cast<TTextLayer *>(small.Layers()[1].get());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->OriginalText, "ТЕКСТ");
    EXPECT_EQ(reread->Bitmap.MasterAlpha, 128);
    EXPECT_NEAR(reread->Location.Left, text->Location.Left / 2, 1);
    EXPECT_NE(dynamic_cast<TImageLayer *>(small.Layers()[0].get()), nullptr);
}

TEST_F(WatermarkSettingsTest, QuickChangesApplyOnceAfterTheLast) {
    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    CountTimerRuns();
    // Three changes follow each other with no event loop between them, so the timer can't fire
    // before the last one.
    for (const char *typed : {"A", "AB", "ABC"})
        form.EditText->setText(QString::fromUtf8(typed));
    EXPECT_EQ(text->OriginalText, "ТЕКСТ"); // nothing applied yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->OriginalText == "ABC"; }));
    // One run applied all three: "A" and "AB" never reached the layer as steps of their own.
    EXPECT_EQ(timerRuns, 1);
    EXPECT_EQ(text->Text.FontName(), "Arial"); // kept even where the box lacks it
    EXPECT_FALSE(form.TimerUpdateLayers.isActive());
}

TEST_F(WatermarkSettingsTest, FontSizeIsAShareOfTheCanvasHeight) {
    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    form.EditTextFontSize->SetValue(50);
    // 50 % of the 720 pixels of canvas height is 360.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->Text.FontHeight() == 360; }));
    // Opacity alone leaves the height, also when it follows a size change at once.
    form.EditTextFontSize->SetValue(40);
    form.EditTextAlpha->SetValue(30);
    // 30 % of 255 is 76.5: the half goes to the even 76.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->Bitmap.MasterAlpha == 76; }));
    // 40 % of 720 is 288. The size change made just before the opacity change must not be lost
    // when both are applied together.
    EXPECT_FLOAT_EQ(text->Text.FontHeight(), 288);
    form.EditTextAlpha->SetValue(60);
    // 60 % of 255 is 153. This time only the opacity has changed, and the height has to stay at
    // 288.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->Bitmap.MasterAlpha == 153; }));
    EXPECT_FLOAT_EQ(text->Text.FontHeight(), 288);
    // Filling the controls from the layer writes nothing back.
    form.SelectLayer(nullptr, true);
    // Dropping the selection and taking it up again refills the controls. If that counted as a
    // change by the user, the timer would be running afterwards.
    form.SelectLayer(text, true);
    EXPECT_EQ(form.EditTextFontSize->Value(), 40);
    EXPECT_FALSE(form.TimerUpdateLayers.isActive());
}

// A new text is in "Arial"; the box names it whether or not the system lists that family (its
// metric twin may draw it here), also when the text is selected again.
TEST_F(WatermarkSettingsTest, TheFontBoxNamesTheTextsFont) {
    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(form.FontsBoxText->currentText(), "Arial");
    form.SelectLayer(nullptr, true);
    form.SelectLayer(text, true);
    EXPECT_EQ(form.FontsBoxText->currentText(), "Arial");
    EXPECT_EQ(text->Text.FontName(), "Arial");
}

TEST_F(WatermarkSettingsTest, ProportionsBoxCoversTheOldFrame) {
    TImageLayer *logo = AddLogo();
    ASSERT_NE(logo, nullptr);
    form.CheckBoxImageProp->click(); // cleared: no frame changes
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logo->SaveProportions; }));
    // A 200 x 200 square is set straight into the layer, a shape the 2:1 picture could not have
    // while its proportions are kept.
    logo->Location = {100, 100, 300, 300};
    form.UpdateSelection();
    // Applies the controls directly, without waiting for the timer. With the box cleared the
    // square has to stay as it is.
    form.ComponentsToImageLayer();
    EXPECT_NEAR(logo->Location.Right - logo->Location.Left, 200, 1);
    EXPECT_NEAR(logo->Location.Bottom - logo->Location.Top, 200, 1);
    form.CheckBoxImageProp->click(); // ticked: 2:1 around the square
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->SaveProportions; }));
    // The height of 200 is kept and the width becomes 400 around the old centre at x = 200, so the
    // frame runs from 0 to 400. It covers the square instead of shrinking to 200 x 100 inside it.
    EXPECT_NEAR(logo->Location.Left, 0, 1);
    EXPECT_NEAR(logo->Location.Right, 400, 1);
    EXPECT_NEAR(logo->Location.Top, 100, 1);
    EXPECT_NEAR(logo->Location.Bottom, 300, 1);
}

// The text colour is picked through the host's dialogs, starting at the text's colour; without
// dialogs the button asks nothing.
TEST_F(WatermarkSettingsTest, TextColourIsPickedThroughTheHostsDialogs) {
    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    const uint32_t before = form.TextColor;
    // With form.Dialogs unset the click has to return with no window open and the colour
    // unchanged.
    form.ButtonTextColor->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form.TextColor, before);

    TScriptedUserDialogs dialogs;
    form.Dialogs = &dialogs;
    dialogs.ColorAnswers.push_back(0x0000FF); // red, as 0x00BBGGRR
    form.ButtonTextColor->click();
    // Only one answer was queued, so this second click finds none and counts as cancelled. The
    // colour picked first has to remain.
    form.ButtonTextColor->click(); // cancelled
    // Each click offers the current colour: the first shows the old one, the second the red just
    // picked.
    EXPECT_EQ(dialogs.ColorsShown, (std::vector<uint32_t>{before, 0x0000FF}));
    EXPECT_EQ(form.TextColor, 0x0000FFu);
    // TextColor has red in its low byte and the fill has it in the high one, so 0x0000FF becomes
    // 0xFF0000. The mask drops the alpha byte.
    EXPECT_EQ(text->Text.FillSolid() & 0xFFFFFF, 0xFF0000u);
    form.Dialogs = nullptr;
}

TEST_F(WatermarkSettingsTest, DeleteAndClearNeedLayers) {
    // Nothing selected: the button is off and the Delete key does nothing.
    EXPECT_FALSE(form.ButtonDeleteWatermark->isEnabled());
    // The key is pressed with the view focused and nothing selected; the same key deletes the text
    // further down.
    form.Image32Watermark->setFocus();
    QTest::keyClick(form.Image32Watermark, Qt::Key_Delete);
    TScriptedUserDialogs dialogs;
    form.Dialogs = &dialogs;
    form.ClearAll(); // an empty canvas asks nothing
    EXPECT_TRUE(dialogs.Messages.empty());

    TTextLayer *text = AddText();
    ASSERT_NE(text, nullptr);
    QTest::keyClick(form.Image32Watermark, Qt::Key_Delete);
    EXPECT_EQ(form.FSelection, nullptr);
    // The canvas is quite empty, so the selection frame was removed along with the text.
    EXPECT_TRUE(form.Canvas.Layers().empty());
    EXPECT_EQ(form.PageControlWatermark->currentWidget(), form.PageWMEmpty);

    AddText();
    AddText();
    const struct {
        int answer;
        size_t layersLeft;
    } answers[] = {{idNo, 3}, {idYes, 0}}; // 2 texts and the frame
    // "No" goes first and leaves all three layers, so "Yes" has the same three to remove.
    for (const auto &c : answers) {
        dialogs.Buttons.push_back(c.answer);
        form.ClearAll();
        EXPECT_EQ(form.Canvas.Layers().size(), c.layersLeft);
    }
    // Two messages for three calls of ClearAll: the one on the empty canvas added none.
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>(2, "Удалить все логотипы и текст?"));
    EXPECT_EQ(dialogs.MessageFlags, std::vector<TMsgFlags>(2, TMsgFlags::YesNoQuestion));
    EXPECT_EQ(form.FSelection, nullptr);
}

TEST(FirstWatermarkNoticeTest, ShowsOnceAcrossRuns) {
    WidgetTestApp();
    // Made outside the loop, so that both runs read and write the same settings.
    TempSettingsFile settings;
    int shown = 0;
    for (int run = 0; run < 2; ++run) {
        // The notice's own event loop answers it; a notice not shown drops the answer.
        QObject guard;
        // The guard is the context of the timer: when it is destroyed at the end of a run, a shot
        // that has not fired is dropped with it. In the second run no notice opens a loop, so the
        // shot must not be left to answer something later.
        QTimer::singleShot(0, &guard, [&] {
            auto *notice = qobject_cast<TFormFirstWatermark *>(QApplication::activeModalWidget());
            if (!notice)
                return;
            ++shown;
            EXPECT_EQ(notice->windowTitle(), QStringLiteral("Сохранение логотипа"));
            notice->Button(QDialog::Accepted)->click();
        });
        TQtUserDialogs dialogs;
        // The result is true both when the notice is answered and when it is skipped.
        EXPECT_TRUE(ShowFirstWatermarkNotice(dialogs));
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        EXPECT_EQ(key.ReadBool("ShowFirstWatermark"), true);
    }
    EXPECT_EQ(shown, 1);
}

// The notice as the user reads it: its heading and two lines beside an information picture, and
// "Продолжить".
TEST(FirstWatermarkNoticeTest, ShowsItsTextsBesideAnInformationPicture) {
    WidgetTestApp();
    TempSettingsFile settings;
    bool shown = false;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto *notice = qobject_cast<TFormFirstWatermark *>(QApplication::activeModalWidget());
        ASSERT_NE(notice, nullptr);
        shown = true;
        QStringList texts;
        // Starts at the full width of the notice and is lowered to the left edge of the leftmost
        // text.
        int textsLeft = notice->width();
        // The picture is a label as well, but it has no text and is passed over. The texts are
        // joined in the order in which findChildren gives the labels.
        for (QLabel *label : notice->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty()) {
                texts << label->text();
                // A label may sit inside another widget, so its left edge is mapped into the
                // notice before edges are compared.
                textsLeft = std::min(textsLeft, label->mapTo(notice, QPoint(0, 0)).x());
            }
        EXPECT_EQ(texts.join('|').toStdString(),
                  "Обратите внимание!|Логотип и текст отображаются только на итоговом\nвидеофайле "
                  "и не видны во время работы в программе.");
        ASSERT_NE(notice->Picture, nullptr);
        EXPECT_TRUE(notice->Picture->isVisible());
        const QImage picture = notice->Picture->pixmap().toImage();
        EXPECT_EQ(picture.size(), QSize(32, 32));
        // Compared with the icon of the style in use, so the check holds whatever style the tests
        // run under.
        EXPECT_EQ(picture, QApplication::style()
                               ->standardIcon(QStyle::SP_MessageBoxInformation)
                               .pixmap(32, 32)
                               .toImage());
        // x = 32 is the right edge of the picture, which may touch the leftmost text but not run
        // into it.
        EXPECT_LE(notice->Picture->mapTo(notice, QPoint(32, 0)).x(), textsLeft)
            << "the picture stands left of the texts";
        EXPECT_EQ(notice->Button(QDialog::Accepted)->text().toStdString(), "Продолжить");
        notice->Button(QDialog::Accepted)->click();
    });
    TQtUserDialogs dialogs;
    EXPECT_TRUE(ShowFirstWatermarkNotice(dialogs));
    // The checks above are in a lambda that runs only while the notice is open; this line proves
    // that it did run.
    EXPECT_TRUE(shown);
}

// Not a check: draws the designer with a logo and a text selected, to look at:
// build/bin/logo-designer-gallery.png.
TEST_F(WatermarkSettingsTest, Gallery) {
    AddLogo();
    AddText();
    // Layout requests wait in the event queue and would otherwise not be carried out before the
    // grab.
    QCoreApplication::sendPostedEvents(); // the selection as laid out
    EXPECT_TRUE(form.grab().save(QStringLiteral("logo-designer-gallery.png")));
}

} // namespace
