#pragma once
// The rules behind the template pages and the slideshow wizard that need no window: collage
// categories and their buttons, short button captions, the wizard's category rows, turning a
// crop a quarter, moving selected photos and the texts about photo counts and durations.
//
// User-interface thread only (plain functions of their arguments).

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;

// The categories of collage folders named category + "_" + integer: each once (the first
// spelling met, case ignored), sorted.
std::vector<std::string> CollageCategories(const std::vector<std::string> &FolderNames);

// A text of fewer than 14 characters as it is without hint; a longer one cut to 11 characters
// and "..." with the whole text as hint.
struct TShortCaption {
    QString Caption, Hint;
};
TShortCaption ShortCaption(const QString &Text);
void SetShortCaption(QAbstractButton *Button, const QString &Text);

// The category buttons of the collage page for n categories.
struct TCollageButtons {
    bool PanelVisible = false;
    bool Visible[3] = {false, false, false};
    int Category[3] = {-1, -1, -1}; // shown by buttons 1..3; -1 for button 3 as "other sets"
    bool Button3InRadioGroup = true;
    int Button3Image = 15;
    std::vector<int> MenuCategories; // the popup menu of button 3, separated by "-" items
    int BottomMargin = 0;
};
TCollageButtons CollageButtons(int CategoryCount);

// The wizard's category rows: "Все", then "Универсальные" when present, then the others in the
// order given ("User" last as listed).
std::vector<std::string> WizardCategoryRows(std::vector<std::string> Categories);
// The text a category row shows ("User" in any case is "Пользовательские").
QString WizardCategoryCaption(const std::string &Row);

// The crop-info text turned a quarter: angle 0 -> 270 -> 180 -> 90 -> 0, the rectangle turned
// about the centre with the proportions choice and automatic-crop value kept.
std::string TurnCropInfo(const std::string &CropInfo);

// The two move buttons for the selected indexes of Count photos.
struct TMoveButtons {
    bool Back = false, Forward = false;
};
TMoveButtons MoveButtonsState(std::vector<int> Selected, int Count);
// Moves each selected item whose neighbour towards the start (or end) is not selected one
// place; Selected is updated to the new places. True when something moved.
template <class T> bool MoveSelected(std::vector<T> &Items, std::vector<int> &Selected, bool Back);

// The recommended-photos label of the wizard's photo page.
QString RecommendedPhotosText(int Photos, int Recommended);
// The show length the music page shows: the music's when synchronised with music, else the
// estimate.
int64_t WizardShowDurationMs(double EstimateSeconds, bool SyncMusic, int64_t MusicMs);

// ---- implementation of the template

#include <algorithm>
#include <set>

template <class T> bool MoveSelected(std::vector<T> &Items, std::vector<int> &Selected, bool Back) {
    std::set<int> selected(Selected.begin(), Selected.end());
    const int count = static_cast<int>(Items.size());
    std::vector<int> order(selected.begin(), selected.end());
    if (!Back)
        std::reverse(order.begin(), order.end());
    bool moved = false;
    for (int index : order) {
        const int target = Back ? index - 1 : index + 1;
        if (index < 0 || index >= count || target < 0 || target >= count || selected.count(target))
            continue;
        std::swap(Items[index], Items[target]);
        selected.erase(index);
        selected.insert(target);
        moved = true;
    }
    Selected.assign(selected.begin(), selected.end());
    return moved;
}
