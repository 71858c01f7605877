// A video made over an older file of the same name: the old file stays whole until the new video
// is complete, whether the export fails on a full disk or the program is ended by SIGTERM.

#include "QlvFormFixture.h"
#include "QlvProgramRunFixture.h"
#include "videomaker/app/QlvProgram.h"
#include "videomaker/pages/FrameQuality.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/FullDisk.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

QByteArray md5Of(const std::string &File) {
    QFile file(QString::fromStdString(File));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

std::set<std::string> namesIn(const std::string &Folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(Folder))
        names.insert(entry.path().filename().string());
    return names;
}

void writeOldVideo(const std::string &File) {
    std::ofstream(File, std::ios::binary) << std::string(3000, 'v');
}

// One slide of ten minutes: an export of it is far from done when the test ends it.
std::string saveLongProject(const std::string &Folder) {
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 600;
    slide->mAnimationLength = 0;
    auto photo = std::make_unique<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = WritePhoto(Folder + "red.png", Qt::red);
    photo->UpdateTexture(SlideContainer.get(), true, false);
    slide->Add(std::move(photo));
    SlideContainer->AddSlide(std::move(slide));
    TShowWriteOptions options;
    options.EmbedFiles = false;
    const TDocumentResult saved = SaveSlideShowToFile(Folder + "Long.qlvp", options);
    EXPECT_TRUE(saved.Ok) << saved.Error;
    SlideContainer->Clear();
    return Folder + "Long.qlvp";
}

// The new video has its first bytes: in a file that was not in Folder before, or in the old one.
bool videoBegun(const std::string &Folder, const std::set<std::string> &Before,
                const std::string &Old, const QByteArray &OldMd5) {
    for (const auto &entry : fs::directory_iterator(Folder)) {
        std::error_code error;
        if (!Before.count(entry.path().filename().string()) && entry.is_regular_file(error) &&
            entry.file_size(error) > 0 && entry.path().extension() == ".avi")
            return true;
    }
    return md5Of(Old) != OldMd5;
}

class ExportOverOldVideo : public QlvFormFixture {};

TEST_F(ExportOverOldVideo, ExportFailingOnAFullDiskKeepsTheOldVideo) {
    const FullDisk disk(path("full"), 16384);
    if (!disk.Ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    const std::string old = disk.Path("old.avi");
    writeOldVideo(old);
    const QByteArray before = md5Of(old);
    const std::set<std::string> namesBefore = namesIn(path("full"));
    ShowPhotoSlides({Qt::red, Qt::green, Qt::blue}, TQlvMode::Choice);
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    dialogs.SaveAnswers.push_back(old);
    Click(form->NextButton);
    WaitForConversion();
    EXPECT_EQ(form->TitleLabel->text().toStdString(), "Не удалось создать видео");
    EXPECT_EQ(md5Of(old), before);
    EXPECT_EQ(namesIn(path("full")), namesBefore) << "an unfinished file was left";
    EXPECT_FALSE(form->OpenFileButton->isEnabled()) << "the old video is offered as made";
    EXPECT_FALSE(form->OpenFolderButton->isEnabled());
}

// The same failure for any user: no file of this process may grow past a few kilobytes. The
// finish page offers nothing to open, since this run made nothing.
TEST_F(ExportOverOldVideo, FailedExportOffersNoOldVideoToOpen) {
    const std::string old = path("old.avi");
    writeOldVideo(old);
    const QByteArray before = md5Of(old);
    ShowPhotoSlides({Qt::red, Qt::green, Qt::blue}, TQlvMode::Choice);
    Click(form->AviButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    form->FrameQuality->PosBarFrameSize->setValue(0);
    dialogs.SaveAnswers.push_back(old);
    {
        const FileSizeLimit limit(4096);
        Click(form->NextButton);
        WaitForConversion();
    }
    ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
    EXPECT_EQ(form->TitleLabel->text().toStdString(), "Не удалось создать видео");
    EXPECT_EQ(md5Of(old), before);
    EXPECT_FALSE(form->OpenFileButton->isEnabled()) << "the old video is offered as made";
    EXPECT_FALSE(form->OpenFolderButton->isEnabled());
}

// The whole program, as the editor starts it: a long show converted over an old video, and
// SIGTERM once the new video has its first bytes.
class EndedWhileExporting : public QlvProgramRunTest {};

TEST_F(EndedWhileExporting, TerminationStopsTheExportAndKeepsTheOldVideo) {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    fs::create_directories(path("show"));
    const std::string project = saveLongProject(path("show") + "/");
    const std::string old = path("show/old.avi");
    writeOldVideo(old);
    const QByteArray before = md5Of(old);
    const std::set<std::string> namesBefore = namesIn(path("show"));
    TScriptedUserDialogs dialogs;
    dialogs.DefaultButton = idYes;
    dialogs.SaveAnswers.push_back(old);
    TFakeDesktopOpener desktop;
    bool started = false, signalled = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TQlvForm *>(window);
            if (!form || !form->isVisible())
                continue;
            if (!started) {
                started = true;
                form->AviButton->click();
                form->FrameQuality->PosBarFrameSize->setValue(0);
                form->NextButton->click();
                return;
            }
            if (!signalled && form->AviConverter->Running() &&
                videoBegun(path("show"), namesBefore, old, before)) {
                signalled = true;
                ::raise(SIGTERM);
            }
        }
    });
    watch.start();
    // A guard against a program that does not end: the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(120000);
    const int status = RunQlvToVideo({project, TQlvMode::Choice}, dialogs, desktop);
    watch.stop();
    guard.stop();
    if (status == 2)
        GTEST_SKIP() << "no renderer: " << dialogs.Messages.back();
    EXPECT_NE(status, 99) << "the program did not end on SIGTERM";
    EXPECT_TRUE(signalled);
    EXPECT_EQ(md5Of(old), before);
    EXPECT_EQ(namesIn(path("show")), namesBefore) << "an unfinished file was left";
}

} // namespace
