// The crafted media table through the video maker: its project load and a conversion in the real
// window end for every row within a gigabyte, the file is named as one that could not be used,
// and what is reported as made is there.

#include "QlvFormFixture.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/pages/FrameQuality.h"

#include "tests/support/CraftedMedia.h"
#include "tests/support/MarkedClip.h"
#include "tests/support/MemoryLimit.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CraftedMediaConversion : public QlvFormFixture,
                               public testing::WithParamInterface<TCraftedCase> {};

TEST_P(CraftedMediaConversion, EndsWithItsFileNamedAndNothingFalselyMade) {
    const TCraftedMedia row = CraftedMediaRows().at(GetParam().Row);
    const TCraftedUse use = GetParam().Use;
    const fs::path rowFolder = folder / (row.Name + "-" + CraftedUseName(use));
    fs::create_directories(rowFolder);
    const std::string file = row.Make(rowFolder);
    const std::string project = WriteCraftedProject(rowFolder, use, file);
    ASSERT_TRUE(MakeForm().empty());
    dialogs.Messages.clear();
    TFifoWatchdog watchdog(rowFolder, std::chrono::seconds(20));
    const TCraftedLog log;
    const std::string made = (rowFolder / "made.avi").string();
    TLoadedProject loaded;
    const std::size_t grown = residentGrowthDuring([&] {
        std::string error;
        ASSERT_TRUE(LoadQlvProject(project, loaded, error)) << error;
        form->SetShow(loaded.ProjectName, loaded.ShowPart, loaded.AspectType);
        form->show();
        form->ApplyMode(TQlvMode::Choice);
        Click(form->AviButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
        form->FrameQuality->PosBarFrameSize->setValue(0);
        dialogs.SaveAnswers.push_back(made);
        Click(form->NextButton);
        // Thirty pictures of 64 megapixels are read row by row under the sanitizers: on a
        // loaded machine that takes minutes of the clock, not a hang (the watchdog tells a
        // wait on a FIFO).
        WaitForConversion(240000);
    });
    EXPECT_FALSE(watchdog.Fired()) << "the conversion waited on a FIFO";
    EXPECT_LT(grown, (std::size_t{1} << 30) + sanitizerDataHeadroom)
        << "the peak memory grew by " << (grown >> 20) << " MB";
    ASSERT_FALSE(dialogs.Messages.empty());
    const std::string question = dialogs.Messages.front();
    const std::string finish = form->FinishTitle->text().toStdString();
    // A FIFO or a device is asked about with the files that are gone; music that is a
    // list is silence named on the finish page; a clip, photo or GIF that cannot be used
    // shows its placeholder, its file named in the log.
    const bool music = use == TCraftedUse::Music;
    const std::string missing = "Некоторые файлы слайд-шоу не были найдены. Продолжить?\n";
    std::error_code notAFile;
    if (row.NamedBytes > 0) {
        // Told by its beginning: the whole would fill the question with 40 MB.
        EXPECT_TRUE(question.starts_with(missing + CraftedNamed(row, file)))
            << question.substr(0, 400);
        EXPECT_LT(question.size(), missing.size() + 4096);
    } else if (!fs::is_regular_file(file, notAFile)) {
        EXPECT_EQ(question, missing + file);
    } else if (music) {
        EXPECT_NE(finish.find(file), std::string::npos) << finish;
    } else if (CraftedFileRefused(row, use)) {
        EXPECT_TRUE(log.Names(file)) << "nothing told that the file was not used";
    } else if (row.Good) {
        EXPECT_FALSE(log.Names(file)) << "a good clip was refused";
    }
    EXPECT_EQ(dialogs.Messages.back(), "Создание видео успешно завершено.");
    const TProbe probe = Probe(made);
    EXPECT_GT(probe.frames, 0);
    if (!row.MarkShownAt.empty()) {
        EXPECT_EQ(MarkedCornerOfClip(FrameOfVideo(made, probe.frames / 2)),
                  row.MarkShownAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CraftedMediaConversion, testing::ValuesIn(CraftedCases()),
                         CraftedCaseName);

} // namespace
