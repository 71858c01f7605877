#include "videomaker/app/QlvCommands.h"

#include "videomaker/app/QlvForm.h"

namespace {

std::optional<TQlvCommandState> backState(const TQlvCommandFacts &f) {
    const TPageButtons b = PageButtons(f.Page, f.VideoType);
    return TQlvCommandState{b.BackEnabled, b.BackVisible};
}

std::optional<TQlvCommandState> nextState(const TQlvCommandFacts &f) {
    const TPageButtons b = PageButtons(f.Page, f.VideoType);
    return TQlvCommandState{b.NextEnabled, b.NextVisible};
}

// A page change ends the stop that disabled it.
std::optional<TQlvCommandState> closeState(const TQlvCommandFacts &) { return TQlvCommandState{}; }

// The made file, or the web page beside its video; a disc has no file of its own to open.
std::optional<TQlvCommandState> openFileState(const TQlvCommandFacts &f) {
    if (f.Page != TQlvPage::PageFinish)
        return std::nullopt;
    return TQlvCommandState{f.VideoMade && (f.VideoType != kVideoTypeWeb || f.PageMade),
                            f.VideoType != kVideoTypeDVD};
}

// A disc's folder button offers what was made unless the making was stopped.
std::optional<TQlvCommandState> openFolderState(const TQlvCommandFacts &f) {
    if (f.Page != TQlvPage::PageFinish)
        return std::nullopt;
    const bool disc = f.VideoType == kVideoTypeDVD && f.DvdPages;
    return TQlvCommandState{disc ? !f.DvdStopped : f.VideoMade, true};
}

// The rows that differ by their parameter alone share these.
void qualityCommand(TQlvForm &f, int VideoType) { f.QualityCommand(VideoType); }
void presetsCommand(TQlvForm &f, int Category) { f.PresetsCommand(Category); }

} // namespace

const std::vector<TQlvCommandRow> &QlvCommands() {
    static const std::vector<TQlvCommandRow> rows = {
        {"ActionHd", "Создание HD-видео", qualityCommand, kVideoTypeHD},
        {"ActionTv", "Создание видео для TV", [](TQlvForm &f, int) { f.TvCommand(); }},
        {"ActionDevices", "Создание видео для устройств ",
         [](TQlvForm &f, int) { f.DevicesCommand(); }},
        {"ActionAvi", "Создание AVI-видеофайла", qualityCommand, kVideoTypeAVI},
        {"ActionOtherFormats", "Создание видео в других форматах", presetsCommand, 0},
        {"ActionWebSites", "Создание видео для публикации в Интернете",
         [](TQlvForm &f, int) { f.WebSitesCommand(); }},
        {"ActionWebPage", "Создание MP4-видео для размещения на вашем сайте",
         [](TQlvForm &f, int) { f.WebPageCommand(); }},
        {"ActionSitesPresets", "Создание видео для публикации в Интернете", presetsCommand, 2},
        {"ActionBack", "Назад", [](TQlvForm &f, int) { f.BackButtonClick(); }, 0, backState},
        {"ActionNext", "Далее", [](TQlvForm &f, int) { f.ConvertButtonClick(); }, 0, nextState},
        {"ActionClose", "Отмена", [](TQlvForm &f, int) { f.CloseButtonClick(); }, 0, closeState},
        {"ActionBrowseFolder", "...", [](TQlvForm &f, int) { f.BrowseFolder(); }},
        {"ActionOpenFile", "Открыть созданный видеофайл",
         [](TQlvForm &f, int) { f.OpenMadeFileCommand(); }, 0, openFileState},
        {"ActionOpenFolder", "Открыть папку с видеофайлом",
         [](TQlvForm &f, int) { f.OpenMadeFolderCommand(); }, 0, openFolderState},
    };
    return rows;
}

std::map<std::string, TQlvCommandState> QlvCommandStates(const TQlvCommandFacts &Facts) {
    std::map<std::string, TQlvCommandState> states;
    for (const TQlvCommandRow &row : QlvCommands())
        if (row.When)
            if (const std::optional<TQlvCommandState> state = row.When(Facts))
                states[row.Name] = *state;
    return states;
}
