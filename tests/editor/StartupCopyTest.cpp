// The first start: the shipped template folders are copied in "Подготовка к первому запуску",
// which shows its progress, cannot be closed by the user and ends with the copy; a second start
// shows nothing. Also the gallery pictures of that window and of the about window.

#include "editor/FormCopyToAppData.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/AppDataManager.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/CommonDialogs.h"

namespace fs = std::filesystem;

namespace {

void saveGallery(QWidget &window, const QString &name) {
    QDir().mkpath("gallery");
    EXPECT_TRUE(window.grab().save(QStringLiteral("gallery/%1.png").arg(name)));
}

class StartupCopyTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        previous = std::move(AppDataManager);
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", path("data") + "/");
        for (const char *kind : {"Slides", "Titles", "Collages", "Transitions", "Shows"}) {
            const fs::path shipped = folder / "program/Templates" / kind;
            fs::create_directories(shipped / "Sub");
            std::ofstream(shipped / "Version.dat") << "1.0\r\n";
            for (int i = 0; i < 20; ++i) {
                // Named: a literal put before a temporary string makes GCC 12 warn falsely.
                const std::string number = std::to_string(i);
                std::ofstream(shipped / "Sub" / ("t" + number + ".tmpfs")) << kind;
            }
        }
    }
    void TearDown() override {
        AppDataManager = std::move(previous);
        ScratchFolderTest::TearDown();
    }
    fs::path copied(const std::string &name) const {
        return folder / "data/Zel Software/KalvarisPRO/Templates" / name;
    }

    std::unique_ptr<TAppDataManager> previous;
};

// Watches the copy window while it is open: its progress, a close attempt and a picture.
struct CopyWindowWatch {
    std::vector<int> Progress;
    bool RefusedClose = false;
    bool Pictured = false;
    QTimer Timer;

    CopyWindowWatch() {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TFormCopyToAppData *>(window);
                if (!form || !form->isVisible())
                    continue;
                const int value = form->ProgressBar->value();
                if (Progress.empty() || Progress.back() != value)
                    Progress.push_back(value);
                if (!RefusedClose) {
                    form->close();
                    RefusedClose = form->isVisible();
                }
                if (!Pictured && value > 0) {
                    saveGallery(*form, QStringLiteral("startup-gallery-first-run-copy"));
                    Pictured = true;
                }
            }
        });
        Timer.start();
    }
};

} // namespace

TEST_F(StartupCopyTest, FirstStartShowsTheCopyWindowWhichEndsWithTheCopy) {
    {
        CopyWindowWatch watch;
        RunTemplateCopyWindow(path("program"));
        EXPECT_TRUE(watch.RefusedClose);
        EXPECT_TRUE(watch.Pictured);
        ASSERT_FALSE(watch.Progress.empty());
        EXPECT_EQ(watch.Progress.back(), 100);
    }
    for (const char *kind : {"Slides", "Titles", "Collages", "Transitions", "Shows"}) {
        EXPECT_TRUE(fs::exists(copied(kind) / "Version.dat")) << kind;
        EXPECT_TRUE(fs::exists(copied(kind) / "Sub/t19.tmpfs")) << kind;
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFormCopyToAppData *>(window) && window->isVisible());

    // Everything is up to date at the next start: no window.
    CopyWindowWatch second;
    RunTemplateCopyWindow(path("program"));
    QApplication::processEvents();
    EXPECT_TRUE(second.Progress.empty());
}

TEST_F(StartupCopyTest, GalleryOfTheAboutWindow) {
    TFormAbout about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    saveGallery(about, QStringLiteral("startup-gallery-about"));
}
