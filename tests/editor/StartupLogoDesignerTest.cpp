// The logo designer as the user reaches it: "Настройки проекта" of the real main window, the
// logo page on the player's current frame, and "Добавить логотип" through the window's dialogs.

#include "editor/MainForm.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "dialogs/DlgSettingsWatermark.h"
#include "editor/FrameStart.h"
#include "editor/settings/FormSettings.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"

TEST(StartupLogoDesignerTest, AddsAPictureOnThePlayersFrameInTheRealSettingsDialog) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    // Set before the window is built, so that data looked up through this variable lands in the
    // temporary folder.
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    QTemporaryDir pictures;
    const QString logo = pictures.filePath("logo.png");
    QImage blue(200, 100, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(logo));

    TScriptedUserDialogs dialogs;
    auto form = ShowMainForm(&dialogs, PlayerWindowOfTheDisplay());
    ASSERT_TRUE(MainFormReady(*form));
    // A red slide in the player.
    {
        // The slide is changed between beginLock and endLock because the player has a render
        // thread of its own.
        SlideContainer->beginLock();
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({1.0f, 0.0f, 0.0f});
        background->createGeometry(true);
        SlideContainer->GetItems(0)->Add(std::move(background));
        SlideContainer->endLock();
    }
    form->TimeLine->AddEmptyFrame();
    form->ActionsStoryBoard->FirstSlideEmpty = false;
    form->ActionsOpenGL->UpdateSlides();
    form->ActionsOpenGL->FormOnResize();
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    // The null test comes first, so a window without a render thread skips the test instead of
    // crashing it.
    if (!form->ActionsOpenGL->RenderThread ||
        !form->ActionsOpenGL->RenderThread->renderOneFrameAndWait())
        GTEST_SKIP() << "the player draws nothing here";

    // Queued before the dialog opens: the click on ButtonAddWatermark1 below asks for a file while
    // the handler is still running.
    dialogs.OpenAnswers.push_back({logo.toStdString()});
    bool shown = false;
    dialogs.OnExec = [&](QDialog &dialog) {
        auto *settingsDialog = dynamic_cast<TFormSettings *>(&dialog);
        if (!settingsDialog)
            return 0;
        shown = true;
        TFormWatermarkSettings &designer = *settingsDialog->Watermark;
        // The canvas is the player's frame: red, not the black of a canvas without one.
        const TBitmap32 &canvas = designer.Canvas.Bitmap;
        EXPECT_FALSE(canvas.Empty());
        // Red sits in bits 16 to 23 and blue in the lowest byte. The slide's {1, 0, 0} should give
        // about 255 and 0; black fails the first check, white the second.
        const TColor32 centre = canvas.Pixel(canvas.Width() / 2, canvas.Height() / 2);
        EXPECT_GT((centre >> 16) & 0xFF, 200u);
        EXPECT_LT(centre & 0xFF, 40u);
        settingsDialog->ShowPage(1);
        designer.ButtonAddWatermark1->click();
        // The cast gives null both for no selection and for another kind of layer. ASSERT_NE
        // cannot stand here, as its bare return does not compile in a lambda that returns int,
        // hence the if.
        auto *layer = dynamic_cast<TImageLayer *>(designer.FSelection);
        EXPECT_NE(layer, nullptr);
        if (layer) {
            EXPECT_EQ(layer->FileName(), logo.toStdString());
        }
        EXPECT_EQ(designer.PageControlWatermark->currentWidget(), designer.PageWMImage);
        return 2;
    };
    form->Action("ItemSettings2")->trigger();
    // The checks in the handler run only if the settings dialog came up; without this line the
    // test would pass when it never opened.
    EXPECT_TRUE(shown);
    // Exactly one request for files was made, and it was for a single file.
    EXPECT_EQ(dialogs.OpenMultiple, std::vector<bool>{false});
    form->ActionsProject->SetModified(false);
}
