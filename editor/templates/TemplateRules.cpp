/*
 * Computes what the template pages and the wizard show, from plain arguments and without state
 * kept between calls. Most results are small structures or texts that the caller applies to its
 * widgets; SetShortCaption is the one function that touches a button itself.
 */
#include "editor/templates/TemplateRules.h"

#include <QAbstractButton>

#include <charconv>

#include "engine/base/FloatRect.h"
#include "engine/base/Numbers.h"
#include "layers/EffectsAndCropData.h"
#include "project/LayerRoutines.h"
#include "core/ZelUtils.h"

namespace {

// The whole text must be a number that fits an int: "-3" passes, while "+3", " 3", "3a" and an
// empty text do not.
bool isInteger(const std::string &text) {
    int value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

} // namespace

std::vector<std::string> CollageCategories(const std::vector<std::string> &FolderNames) {
    std::vector<std::string> categories;
    for (const std::string &name : FolderNames) {
        // The last underscore splits the name, so "Love_story_12" gives "Love_story"; a name
        // without a number after it is skipped.
        const auto underscore = name.rfind('_');
        if (underscore == std::string::npos || !isInteger(name.substr(underscore + 1)))
            continue;
        const std::string category = name.substr(0, underscore);
        if (std::none_of(categories.begin(), categories.end(),
                         [&](const std::string &c) { return SameText(c, category); }))
            categories.push_back(category);
    }
    std::sort(categories.begin(), categories.end(), [](const std::string &a, const std::string &b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    return categories;
}

// The cut text has 11 + 3 = 14 characters, so shortening never makes a caption longer than the
// text it replaces.
TShortCaption ShortCaption(const QString &Text) {
    if (Text.size() < 14)
        return {Text, {}};
    return {Text.left(11) + "...", Text};
}

void SetShortCaption(QAbstractButton *Button, const QString &Text) {
    if (!Button)
        return;
    const TShortCaption caption = ShortCaption(Text);
    Button->setText(caption.Caption);
    // Set for short texts too, where the empty hint clears one left by an earlier caption.
    Button->setToolTip(caption.Hint);
}

TCollageButtons CollageButtons(int n) {
    TCollageButtons b;
    b.PanelVisible = n > 0;
    for (int i = 0; i < 3; ++i)
        b.Visible[i] = n > i;
    b.Category[0] = n > 0 ? 0 : -1;
    b.Category[1] = n > 1 ? 1 : -1;
    // With exactly 3 categories button 3 shows the last one. With 5 it keeps -1 and opens a menu
    // of categories 2, 3 and 4.
    if (n == 3)
        b.Category[2] = 2;
    if (n > 3) {
        b.Button3InRadioGroup = false;
        b.Button3Image = 16;
        for (int i = 2; i < n; ++i)
            b.MenuCategories.push_back(i);
    }
    b.BottomMargin = n == 0 ? 0 : 118;
    return b;
}

std::vector<std::string> WizardCategoryRows(std::vector<std::string> Categories) {
    auto universal = std::find_if(Categories.begin(), Categories.end(), [](const std::string &c) {
        return SameText(c, "Универсальные");
    });
    if (universal != Categories.end())
        std::rotate(Categories.begin(), universal, universal + 1);
    Categories.insert(Categories.begin(), "Все");
    return Categories;
}

QString WizardCategoryCaption(const std::string &Row) {
    return SameText(Row, "user") ? QStringLiteral("Пользовательские") : QString::fromStdString(Row);
}

std::string TurnCropInfo(const std::string &CropInfo) {
    TCropInfo crop = StringToCropInfo(CropInfo);
    switch (crop.Angle) {
    case 0:
        crop.Angle = 270;
        break;
    case 180:
        crop.Angle = 90;
        break;
    case 270:
        crop.Angle = 180;
        break;
    // Takes 90 to 0, and any unexpected angle as well.
    default:
        crop.Angle = 0;
    }
    const TFloatRect r = crop.Rect;
    // A point x, y becomes y, 1 - x. Left 0.1, Top 0.2, Right 0.5, Bottom 0.8 gives {0.2, 0.5,
    // 0.8, 0.9}.
    crop.Rect = {r.Top, 1 - r.Right, r.Bottom, 1 - r.Left};
    return CropInfoToString(crop);
}

TMoveButtons MoveButtonsState(std::vector<int> Selected, int Count) {
    std::sort(Selected.begin(), Selected.end());
    const int n = static_cast<int>(Selected.size());
    if (n == 0 || n >= Count)
        return {};
    // Expects distinct indexes. With a gap something can move both ways: for {0, 2} photo 2 can go
    // back although photo 0 cannot.
    const bool contiguous = Selected.back() - Selected.front() + 1 == n;
    return {Selected.front() > 0 || !contiguous, Selected.back() < Count - 1 || !contiguous};
}

QString RecommendedPhotosText(int Photos, int Recommended) {
    if (Photos == 0)
        return QStringLiteral("Рекомендуем добавить %1 фото").arg(Recommended);
    if (Photos < Recommended)
        return QStringLiteral("Рекомендуем добавить еще %1 фото").arg(Recommended - Photos);
    return QStringLiteral("Добавлено %1 фото (рекомендовано %2)").arg(Photos).arg(Recommended);
}

int64_t WizardShowDurationMs(double EstimateSeconds, bool SyncMusic, int64_t MusicMs) {
    // Music of unknown or zero length falls back to the estimate.
    if (SyncMusic && MusicMs > 0)
        return MusicMs;
    return Round(EstimateSeconds * 1000);
}
