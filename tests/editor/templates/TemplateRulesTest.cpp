/*
 * Checks the rules behind the template pages and the wizard as plain functions, with no window or
 * show needed. Folder names become categories, categories become buttons or list rows, and
 * captions are shortened to fit. Photo order and crop data are changed as values: the selection
 * and the crop text must stay with the photo they belong to. The expected values are written out,
 * so each table row or call can be followed by hand.
 */
#include "editor/templates/TemplateRules.h"

#include <gtest/gtest.h>

#include "layers/EffectsAndCropData.h"
#include "project/LayerRoutines.h"

namespace {

using Names = std::vector<std::string>;

// A folder counts when its name is some text, an underscore and a closing number. "Birthday_x",
// "Birthday" and "Travel_1_a" do not qualify. "wedding_2" and "Wedding_10" are one category under
// the spelling met first, while "Love" and "Lovely" stay apart because the whole part before the
// number is compared.
TEST(CollageCategories, NumberedFoldersMakeCategoriesCaseIgnored) {
    EXPECT_EQ(CollageCategories({"Birthday_3", "Birthday_x", "Birthday", "Love_1", "Lovely_1",
                                 "wedding_2", "Wedding_10", "Travel_1_a"}),
              (Names{"Birthday", "Love", "Lovely", "wedding"}));
    EXPECT_EQ(CollageCategories({"birthday_1", "Birthday_2"}), (Names{"birthday"}));
    EXPECT_TRUE(CollageCategories({"Birthday_x", "Birthday", "_"}).empty());
}

TEST(CollageCategories, ButtonsForTheCategoryCount) {
    const TCollageButtons none = CollageButtons(0);
    EXPECT_FALSE(none.PanelVisible);
    EXPECT_EQ(none.BottomMargin, 0);

    // Up to three categories, each can have a button of its own, so the third button stands for
    // category 2 and behaves like the other two.
    const TCollageButtons three = CollageButtons(3);
    EXPECT_TRUE(three.Visible[2]);
    EXPECT_EQ(three.Category[2], 2);
    EXPECT_TRUE(three.Button3InRadioGroup);
    EXPECT_EQ(three.Button3Image, 15);
    EXPECT_TRUE(three.MenuCategories.empty());

    // With five, the first two keep their buttons and the third opens a menu with the rest, 2, 3
    // and 4. It selects no category itself, hence -1 and its place outside the radio group.
    const TCollageButtons five = CollageButtons(5);
    EXPECT_EQ(five.Category[0], 0);
    EXPECT_EQ(five.Category[1], 1);
    EXPECT_EQ(five.Category[2], -1); // "Другие наборы"
    EXPECT_FALSE(five.Button3InRadioGroup);
    EXPECT_EQ(five.Button3Image, 16);
    EXPECT_EQ(five.MenuCategories, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(five.BottomMargin, 118);
}

TEST(ShortCaption, LongTextsAreCutWithTheWholeTextAsHint) {
    // The limit is 13 characters, counted in the QString and not in UTF-8 bytes. A longer text
    // keeps its first 11 characters plus three dots, and the hint is filled just when something
    // was cut.
    const struct {
        const char *text, *caption, *hint;
    } cases[] = {
        {"Свадьба", "Свадьба", ""},
        {"Тринадцать зн", "Тринадцать зн", ""},                 // 13 characters
        {"Четырнадцать з", "Четырнадцат...", "Четырнадцать з"}, // 14 characters
        {"День рождения детей", "День рожден...", "День рождения детей"},
    };
    for (const auto &c : cases) {
        const TShortCaption caption = ShortCaption(QString::fromUtf8(c.text));
        EXPECT_EQ(caption.Caption.toStdString(), c.caption);
        EXPECT_EQ(caption.Hint.toStdString(), c.hint);
    }
}

TEST(WizardCategories, AllFirstThenUniversalThenTheRestWithTheUsersOwnLast) {
    const Names rows = WizardCategoryRows({"Свадьба", "Универсальные", "User"});
    EXPECT_EQ(rows, (Names{"Все", "Универсальные", "Свадьба", "User"}));
    EXPECT_EQ(WizardCategoryCaption("User"), "Пользовательские");
    EXPECT_EQ(WizardCategoryCaption("uSeR"), "Пользовательские");
    EXPECT_EQ(WizardCategoryCaption("Свадьба"), "Свадьба");
    // The row for all templates is there even when no folder exists.
    EXPECT_EQ(WizardCategoryRows({}), (Names{"Все"}));
}

TEST(CropTurn, AQuarterTurnAndFourTurnsBack) {
    TCropInfo start;
    start.Rect = {0.1f, 0.2f, 0.7f, 0.9f};
    start.SaveProportions = 3;
    const std::string text = CropInfoToString(start);
    // The rectangle is in fractions of the picture, and the turn maps it as follows: left is the
    // old top, 0.2; top is 1 - 0.7 = 0.3; right is the old bottom, 0.9; bottom is 1 - 0.1 = 0.9.
    // SaveProportions passes through unchanged.
    const TCropInfo once = StringToCropInfo(TurnCropInfo(text));
    EXPECT_EQ(once.Angle, 270);
    // Compared with a tolerance, since the values are floats that have been through text and back.
    EXPECT_NEAR(once.Rect.Left, 0.2, 1e-5);
    EXPECT_NEAR(once.Rect.Top, 0.3, 1e-5);
    EXPECT_NEAR(once.Rect.Right, 0.9, 1e-5);
    EXPECT_NEAR(once.Rect.Bottom, 0.9, 1e-5);
    EXPECT_EQ(once.SaveProportions, 3);

    std::string turned = text;
    std::vector<int> angles;
    // Each turn takes 90 from the angle, from 0 round to 270 and down to 0 again, and the fourth
    // restores the rectangle as well.
    for (int i = 0; i < 4; ++i) {
        turned = TurnCropInfo(turned);
        angles.push_back(StringToCropInfo(turned).Angle);
    }
    EXPECT_EQ(angles, (std::vector<int>{270, 180, 90, 0}));
    const TCropInfo back = StringToCropInfo(turned);
    EXPECT_NEAR(back.Rect.Left, 0.1, 1e-5);
    EXPECT_NEAR(back.Rect.Bottom, 0.9, 1e-5);
}

TEST(MovePhotos, ButtonsFollowTheSelection) {
    // A direction is open while at least one selected photo has an unselected one on that side.
    // {0, 1} is packed against the start and can go forward alone; {0, 2} has a gap, so both ways
    // work. The order of the indexes does not matter, as {4, 3} shows.
    const struct {
        std::vector<int> selected;
        int count;
        bool back, forward;
    } cases[] = {
        {{0, 1}, 5, false, true}, {{0, 2}, 5, true, true}, {{3, 4}, 5, true, false},
        {{2}, 5, true, true},     {{}, 5, false, false},   {{0, 1, 2, 3, 4}, 5, false, false},
        {{4, 3}, 5, true, false},
    };
    for (const auto &c : cases) {
        const TMoveButtons state = MoveButtonsState(c.selected, c.count);
        EXPECT_EQ(state.Back, c.back);
        EXPECT_EQ(state.Forward, c.forward);
    }
}

TEST(MovePhotos, SelectedPhotosMoveOnePlaceWithTheirCropTexts) {
    using Photo = std::pair<std::string, std::string>; // file, crop text
    std::vector<Photo> photos{{"a", ""}, {"b", "crop b"}, {"c", ""}, {"d", "crop d"}, {"e", ""}};
    std::vector<int> selected{0, 1, 3};
    // Photo 3 changes places with 2, which gives a, b, d, c, e, and the selection follows to {0,
    // 1, 2}.
    EXPECT_TRUE(MoveSelected(photos, selected, true)); // 0 and 1 stay, 3 moves
    EXPECT_EQ(photos[2], (Photo{"d", "crop d"}));
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2}));
    // The selection is now packed against the start, so nothing moves and the result is false.
    EXPECT_FALSE(MoveSelected(photos, selected, true));
    // The block moves forward as a whole and c, which stood behind it, ends up in front: c, a, b,
    // d, e.
    EXPECT_TRUE(MoveSelected(photos, selected, false));
    EXPECT_EQ(photos[0].first, "c");
    EXPECT_EQ(photos[1], (Photo{"a", ""}));
    EXPECT_EQ(photos[2], (Photo{"b", "crop b"}));
    EXPECT_EQ(photos[3], (Photo{"d", "crop d"}));
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3}));
}

TEST(WizardTexts, RecommendedPhotosAndShowLength) {
    EXPECT_EQ(RecommendedPhotosText(0, 12), "Рекомендуем добавить 12 фото");
    // The text names what is still missing, 12 - 5 = 7; from the recommended number on it reports
    // the count instead.
    EXPECT_EQ(RecommendedPhotosText(5, 12), "Рекомендуем добавить еще 7 фото");
    EXPECT_EQ(RecommendedPhotosText(12, 12), "Добавлено 12 фото (рекомендовано 12)");
    EXPECT_EQ(RecommendedPhotosText(20, 12), "Добавлено 20 фото (рекомендовано 12)");
    // Seconds become milliseconds, 42.5 to 42500. The flag puts the third argument in their place,
    // unless that is 0, when the first length is used after all.
    EXPECT_EQ(WizardShowDurationMs(42.5, false, 180000), 42500);
    EXPECT_EQ(WizardShowDurationMs(42.5, true, 180000), 180000);
    EXPECT_EQ(WizardShowDurationMs(42.5, true, 0), 42500);
}

} // namespace
