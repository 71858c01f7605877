// The start page of the real main window as it fades in at start-up: its picture bands, the
// site's picture and the recent projects' pictures are drawn, not empty boxes, and the site's
// picture opens the site once it has an address.

#include "editor/MainForm.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "core/ZelFormUtils.h"
#include "editor/FrameStart.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

namespace {

// How many different colours a widget shows, counted on a coarse grid.
size_t coloursSeen(QWidget &widget) {
    const QImage shot = widget.grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y) & 0xF0F0F0);
    return colours.size();
}

} // namespace

TEST(StartupPicturesTest, StartPageShowsItsPicturesAndTheSitePictureOpensTheSite) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    TScriptedUserDialogs dialogs;
    auto form = ShowMainForm(&dialogs, PlayerWindowOfTheDisplay());
    ASSERT_TRUE(MainFormReady(*form));
    TFrameStart &start = *form->FrameStart;
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.isVisible(); }, 3000));
    // The fade ends: the page is drawn without its effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return start.graphicsEffect() == nullptr; }, 10000));

    for (const char *name : {"ImageTop", "ImageBottom", "ImageLeft", "ImageRight", "ImageStart"}) {
        SCOPED_TRACE(name);
        auto *picture = start.findChild<QLabel *>(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_GT(picture->width(), 0);
        EXPECT_GT(picture->height(), 0);
        EXPECT_TRUE(
            start.rect().contains(QRect(picture->mapTo(&start, QPoint(0, 0)), picture->size())));
    }
    // The named band and the site's picture are drawings, not flat boxes.
    EXPECT_GT(coloursSeen(*start.findChild<QLabel *>("ImageTop")), 20u);
    EXPECT_GT(coloursSeen(*start.ImageStart), 20u);
    // Each recent project has its picture beside it, the empty places too.
    for (QLabel *project : start.LabelProject) {
        auto *row = project->parentWidget();
        bool pictured = false;
        for (auto *picture : row->findChildren<QLabel *>())
            pictured |= !picture->pixmap().isNull() && picture->isVisible() &&
                        std::abs(picture->geometry().center().y() -
                                 project->geometry().center().y()) < project->height();
        EXPECT_TRUE(pictured) << project->text().toStdString();
    }
    QDir().mkpath("gallery");
    EXPECT_TRUE(form->grab().toImage().save("gallery/startup-start-page.png"));

    // Without an address the picture opens nothing; with one it opens the site.
    QTest::mouseClick(start.ImageStart, Qt::LeftButton);
    EXPECT_TRUE(dialogs.Addresses.empty());
    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Site", "https://example.org/");
    }
    QTest::mouseClick(start.ImageStart, Qt::LeftButton);
    EXPECT_EQ(dialogs.Addresses, std::vector<std::string>{"https://example.org/"});
    form->ActionsProject->SetModified(false);
}
