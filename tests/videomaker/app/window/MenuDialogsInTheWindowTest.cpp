// The DVD menu editor's two dialogs opened from the video maker's window: a picture that cannot
// be used is told with what is wrong with it, and the options dialog keeps its custom colours
// under their letters.

#include "QlvFormFixture.h"
#include "core/ZelFormUtils.h"
#include "videomaker/dvd/FormDVDOptions.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"

#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MenuDialogsInTheWindow : public QlvFormFixture {
protected:
    void SetUp() override {
        QlvFormFixture::SetUp();
        if (IsSkipped())
            return;
        ShowPhotoSlides({Qt::red, Qt::blue}, TQlvMode::Choice);
        OpenMenuEditor();
    }
};

TEST_F(MenuDialogsInTheWindow, UnusablePictureIsToldWithWhatIsWrong) {
    // A PNG cut after its first row of pixel data.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.save(QString::fromStdString(path("whole.png")));
    std::ifstream whole(path("whole.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    std::ofstream(path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(path("words.jpg")) << "not a picture";
    const struct {
        const char *file;
        const char *told;
    } cases[] = {
        {"words.jpg", "Это не картинка или её формат не поддерживается."},
        {"cut.png", "Данные картинки повреждены и не читаются."},
        {"gone.png", "Файл не найден или не читается."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.OnExec = [&](QDialog &Dialog) {
            if (auto *picture = dynamic_cast<TFormSelectDvdPreview *>(&Dialog)) {
                dialogs.OpenAnswers.push_back({path(c.file)});
                QTest::mouseClick(picture->ButtonOpen, Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        };
        const size_t before = dialogs.Messages.size();
        QTest::mouseClick(form->FrameDvdMenuEdit->ButtonPreview, Qt::LeftButton);
        ASSERT_EQ(dialogs.Messages.size(), before + 1);
        EXPECT_EQ(dialogs.Messages.back(), "Не удалось загрузить файл, возможно он поврежден.\n" +
                                               std::string(c.told) + "\n" + path(c.file));
    }
}

// Closed with OK or not, the options dialog writes its colours as "ColorA=RRGGBB||..." and reads
// them back as colours.
TEST_F(MenuDialogsInTheWindow, OptionsKeepTheirColoursUnderTheirLetters) {
    SaveCustomColors("Colors", {"FF0000", "00FF00"});
    std::vector<std::string> shown;
    dialogs.OnExec = [&](QDialog &Dialog) {
        if (auto *options = dynamic_cast<TFormDVDOptions *>(&Dialog))
            shown = options->ColorDialog.CustomColors;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonOptions, Qt::LeftButton);
    EXPECT_EQ(shown, (std::vector<std::string>{"FF0000", "00FF00"}));
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_EQ(key.ReadString("Colors").value_or(""), "ColorA=FF0000||ColorB=00FF00||");
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonOptions, Qt::LeftButton);
    EXPECT_EQ(shown, (std::vector<std::string>{"FF0000", "00FF00"}));
}

} // namespace
