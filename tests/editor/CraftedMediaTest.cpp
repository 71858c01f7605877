// The crafted media table through the editor's real window: a project using each row's file
// opens, plays and stops within a gigabyte, and the file is named as one that could not be used
// (a good clip of an odd shape plays, named nowhere, a turned one shown turned in the player).

#include "editor/MainForm.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/FrameStart.h"
#include "engine/show/SlideContainer.h"
#include "tests/editor/StripWindowFixture.h"
#include "tests/support/CraftedMedia.h"
#include "tests/support/MarkedClip.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/ProjectWindowTest.h"

namespace fs = std::filesystem;

namespace {

class CraftedMediaInTheEditor : public ProjectWindowTest,
                                public testing::WithParamInterface<TCraftedCase> {};

TEST_P(CraftedMediaInTheEditor, OpensPlaysAndIsNamed) {
    const TCraftedMedia row = CraftedMediaRows().at(GetParam().Row);
    const TCraftedUse use = GetParam().Use;
    const fs::path folder = settings.Folder.filePath("crafted").toStdString();
    const fs::path rowFolder = folder / (row.Name + "-" + CraftedUseName(use));
    fs::create_directories(rowFolder);
    const std::string file = row.Make(rowFolder);
    const std::string project = WriteCraftedProject(rowFolder, use, file);
    dialogs.Messages.clear();
    TFifoWatchdog watchdog(rowFolder, std::chrono::seconds(20));
    const TCraftedLog log;
    std::unique_ptr<TMainForm> form;
    const std::size_t grown = residentGrowthDuring([&] {
        form = opened(project);
        form->FrameStart->HideFrame();
        QTest::mouseClick(form->ButtonPlay, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->ButtonPlay->isChecked(); }, 30000));
        QTest::mouseClick(form->ButtonPlay, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ButtonPlay->isChecked(); }, 30000));
    });
    EXPECT_EQ(form->ActionsProject->ProjectFile, project);
    if (!row.MarkShownAt.empty()) {
        const auto corner = [](const TBitmap32 &frame) {
            return MarkedCornerOfClip(frame.ConstView());
        };
        const TBitmap32 frame = PlayerFrameAt(*form, 1, [&](const TBitmap32 &shown) {
            return corner(shown) == row.MarkShownAt;
        });
        EXPECT_EQ(corner(frame), row.MarkShownAt) << "the player";
    }
    // Music that is no file is named as the project opens; a list stays silent when it
    // plays, and a clip, photo or GIF shows its placeholder, its file named in the log.
    const std::vector<std::string> named{
        "Эти файлы музыки не найдены, они убраны из проекта:\n" + file};
    const bool music = use == TCraftedUse::Music;
    std::error_code notAFile;
    if (!dialogs.Messages.empty() || (music && !fs::is_regular_file(file, notAFile))) {
        EXPECT_EQ(dialogs.Messages, named);
    }
    if (CraftedFileRefused(row, use) && !music) {
        EXPECT_TRUE(log.Names(CraftedNamed(row, file)))
            << "nothing told that the file was not used";
    }
    if (row.Good) {
        EXPECT_FALSE(log.Names(file)) << "a good clip was refused";
    }
    EXPECT_FALSE(watchdog.Fired()) << "the editor waited on a FIFO";
    EXPECT_LT(grown, (std::size_t{1} << 30) + sanitizerDataHeadroom)
        << "the peak memory grew by " << (grown >> 20) << " MB";
    form->close();
    form.reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, CraftedMediaInTheEditor, testing::ValuesIn(CraftedCases()),
                         CraftedCaseName);

} // namespace
