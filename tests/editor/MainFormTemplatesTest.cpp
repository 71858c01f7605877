// The main window's template pages and show-template commands.

#include "KalvarisPaths.h"
#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/AppDataManager.h"
#include "editor/templates/FormWizard.h"
#include "engine/show/SlideContainer.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// The settings member is constructed before SetUp runs, so the temporary settings are in place
// before the application and the window are made.
class MainFormTemplatesTest : public testing::Test {
protected:
    void SetUp() override { WidgetTestApp(Platform::XServer); }
    TempSettingsFile settings;
};

TEST_F(MainFormTemplatesTest, AddPageHoldsTheTemplatePagesAndTheWizardCommandOpensTheWizard) {
    auto form = std::make_unique<TMainForm>(
        QStringList{}, TMainFormOptions{.PlayerWindow = PlayerWindowOfTheDisplay()});
    // A backup left by an earlier run would make the start-up chain ask about it, so it is deleted
    // before the window is shown.
    form->ActionsProject->DeleteBackupProject();
    form->resize(1104, 700);
    form->showNormal();
    // PanelMain becomes enabled at the end of the start-up chain; until then the window is not
    // ready for commands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    auto *add = form->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    QStringList captions;
    for (int i = 0; i < add->count(); ++i)
        captions << add->tabText(i);
    EXPECT_TRUE(captions.contains("Коллажи"));
    EXPECT_TRUE(captions.contains("Титры"));
    EXPECT_TRUE(captions.contains("Заставки"));

    bool wizardShown = false;
    // trigger() returns only after the modal wizard closes, so the code that answers it is queued
    // beforehand and runs in the wizard's own event loop. A failed assertion inside leaves only
    // the lambda.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        if (auto *wizard = qobject_cast<TFormWizard *>(QApplication::activeModalWidget())) {
            wizardShown = true;
            wizard->reject();
        } else if (auto *box =
                       qobject_cast<TZelMessageDialog *>(QApplication::activeModalWidget())) {
            box->done(idNo); // a save question first
        }
    });
    form->Action("ItemWizard")->trigger();
    EXPECT_TRUE(wizardShown);
    // With the modified mark cleared, close() has no changes to ask about.
    form->ActionsProject->SetModified(false);
    form->close();
}

// A private application-data folder holding the shipped show templates.
struct AppDataWithShippedShows {
    // The process id keeps test processes that run side by side out of each other's folders.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("kalvaris-mainform-templates-" + std::to_string(::getpid()));
    // Leftovers are removed first, then the global manager is replaced, because the copy below
    // takes its target from the manager's AppDirectory.
    AppDataWithShippedShows() {
        std::filesystem::remove_all(root);
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", root.string() + "/");
        std::filesystem::create_directories(AppDataManager->AppDirectory + "Templates/Shows");
        std::filesystem::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/Shows",
                              AppDataManager->AppDirectory + "Templates/Shows",
                              std::filesystem::copy_options::recursive);
    }
    // The global manager is dropped before its folder is deleted, and stays null afterwards.
    ~AppDataWithShippedShows() {
        AppDataManager.reset();
        std::filesystem::remove_all(root);
    }
};

TEST_F(MainFormTemplatesTest, WizardToTheEndReplacesTheShow) {
    // Declared before the window, so it is destroyed after it: the window never outlives the data
    // folder.
    AppDataWithShippedShows appData;
    std::vector<std::string> photos;
    for (int i = 0; i < 8; ++i) {
        photos.push_back((appData.root / ("photo" + std::to_string(i) + ".jpg")).string());
        QImage image(40, 30, QImage::Format_RGB32);
        // Hues 0, 40 and so on up to 280 give eight different pictures.
        image.fill(QColor::fromHsv(i * 40, 200, 200));
        ASSERT_TRUE(image.save(QString::fromStdString(photos.back())));
    }
    auto form = std::make_unique<TMainForm>(
        QStringList{}, TMainFormOptions{.PlayerWindow = PlayerWindowOfTheDisplay()});
    form->ActionsProject->DeleteBackupProject();
    form->resize(1104, 700);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));

    bool finished = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        auto *wizard = qobject_cast<TFormWizard *>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        // The category is found by its caption. If none matches, the list keeps its current row
        // and the wizard goes on with that.
        for (int row = 0; row < wizard->ListBoxFolders->count(); ++row)
            if (wizard->ListBoxFolders->item(row)->text() == "Универсальные")
                wizard->ListBoxFolders->setCurrentRow(row);
        // The first Next leaves the category page, the second leaves the photo page, and the third
        // finishes the wizard and lets trigger() return.
        wizard->Next();
        wizard->AddPhotoFiles(photos);
        wizard->Next();
        // The caption is read before the last Next, while the wizard is still open.
        finished = wizard->ButtonNext->text() == "Готово";
        wizard->Next();
    });
    form->Action("ItemWizard")->trigger();
    EXPECT_TRUE(finished);
    // A new show already has one slide, so only a count above 1 shows that the wizard filled it.
    ASSERT_GT(SlideContainer->Count(), 1);
    EXPECT_TRUE(form->ActionsProject->IsModified());
    EXPECT_EQ(form->TimeLine->FrameList().Count(), SlideContainer->Count()) << "a cell per slide";
    form->ActionsProject->SetModified(false);
    form->close();
}

} // namespace
