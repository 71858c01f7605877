/*
 * Pins down user-visible texts, web addresses and file dialog filters. Filters are stored as
 * alternating label and pattern parts separated by bars, and FilterToQt turns that form into the
 * one Qt's file dialogs read. The expected strings are written out in full, so a changed text has
 * to be changed here too.
 */
#include "core/ZelLocalization.h"
#include "widgets/DialogFilters.h"

#include <gtest/gtest.h>

namespace {

using namespace ZelLocalization;

TEST(ZelLocalization, MainWindowFiltersKeepTheirStoredForm) {
    // The label is shorter than the pattern list on purpose of display only: *.oga, *.opus and
    // *.wave are matched but not shown.
    EXPECT_EQ(MusicOpenFilter(),
              "Музыкальные файлы (*.mp3; *.ogg; *.aac; *.m4a; *.mp4; *.wma; *.wav; *.flac)"
              "|*.mp3;*.ogg;*.oga;*.opus;*.mp4;*.m4a;*.aac;*.wma;*.wav;*.wave;*.flac"
              "|Все файлы (*.*)|*.*");
    EXPECT_EQ(SaveImageFilter(), "Файлы JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Файлы PNG (*.png)|*.png|"
                                 "Файлы BMP (*.bmp)|*.bmp");
    // Building them again gives the same text: nothing at run time rewrites the texts.
    EXPECT_EQ(MusicOpenFilter(), MusicOpenFilter());
}

TEST(ZelLocalization, TextsAreKeptAsWritten) {
    EXPECT_EQ(sMsg_ProektBylIzmenenSokhranit, "Проект был изменен. Сохранить изменения?");
    EXPECT_EQ(sMsgButtonNoToAll, "Нет для всех");
    EXPECT_EQ(sColorDialogTitle, "Выбор цвета");
}

TEST(ZelLocalization, WebAddressesJoinHostPathAndCampaign) {
    EXPECT_EQ(SiteUrl(sUrlSupport), std::string(sSiteHost) + "/support.php");
    EXPECT_NE(NewTemplatesUrl(true), NewTemplatesUrl(false));
    // Appended parameters stay in the address, so the expectation is built from the text read just
    // before and not from a fixed string.
    const std::string before = WelcomeUrl();
    AppendWelcomeUrlParameters("&x=1");
    EXPECT_EQ(WelcomeUrl(), before + "&x=1");
}

TEST(DialogFilters, StoredFormBecomesQtForm) {
    // The brackets in the label are rebuilt from the pattern part, so *.m4a appears although the
    // label omitted it. Letters become two-case sets such as [pP] while digits stay, and patterns
    // that differ only in case collapse into one. An empty or missing pattern and *.* all become
    // *, though *.* keeps its own spelling in the label.
    const std::pair<const char *, const char *> cases[] = {
        {"Файлы PNG (*.png)|*.png", "Файлы PNG (*.[pP][nN][gG])"},
        {"Музыка (*.mp3; *.aac)|*.mp3;*.m4a; *.aac|Все файлы|*.*",
         "Музыка (*.[mM][pP]3 *.[mM]4[aA] *.[aA][aA][cC]);;Все файлы (*.*)"},
        {"Картинки|", "Картинки (*)"},
        {"Одно имя", "Одно имя (*)"},
        {"|*.txt", "(*.[tT][xX][tT])"},
        {"Видео|*.mp4; *.MP4;*.Mp4", "Видео (*.[mM][pP]4)"},
        {"Видео\t(*.mp4)\t|*.mp4|Все|", "Видео (*.[mM][pP]4);;Все (*)"},
        {"", ""},
    };
    for (const auto &[stored, qt] : cases)
        EXPECT_EQ(FilterToQt(stored), qt) << stored;
}

} // namespace
