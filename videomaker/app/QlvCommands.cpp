/*
 * Holds the fixed table of button commands and computes, from a snapshot of facts, which of them
 * are enabled and visible on a page. A row pairs a name and a caption with a handler that gets the
 * form and the row itself, so several rows can share one handler and differ by Param. Rows with a
 * When function take part in the state computation, and such a function may return nullopt to
 * leave its button untouched on that page.
 */
#include "videomaker/app/QlvCommands.h"

#include "videomaker/app/QlvForm.h"

namespace {

// Back and Next read the same PageButtons rules from which TQlvForm::SetPage takes the captions
// and the width, so a button's state and its text follow one source.
std::optional<TCommandState> backState(const TQlvCommandFacts &f, int) {
    const TPageButtons b = PageButtons(f.Page, f.VideoType);
    return TCommandState{b.BackEnabled, b.BackVisible};
}

std::optional<TCommandState> nextState(const TQlvCommandFacts &f, int) {
    const TPageButtons b = PageButtons(f.Page, f.VideoType);
    return TCommandState{b.NextEnabled, b.NextVisible};
}

// A page change ends the stop that disabled it.
std::optional<TCommandState> closeState(const TQlvCommandFacts &, int) { return TCommandState{}; }

// The made file, or the web page beside its video; a disc has no file of its own to open.
std::optional<TCommandState> openFileState(const TQlvCommandFacts &f, int) {
    if (f.Page != TQlvPage::PageFinish)
        return std::nullopt;
    // A web job needs both files: with VideoMade true and PageMade false the button shows but is
    // disabled, while an AVI job needs the video alone.
    return TCommandState{f.VideoMade && (f.VideoType != kVideoTypeWeb || f.PageMade),
                         f.VideoType != kVideoTypeDVD};
}

// A disc's folder button offers what was made unless the making was stopped.
std::optional<TCommandState> openFolderState(const TQlvCommandFacts &f, int) {
    if (f.Page != TQlvPage::PageFinish)
        return std::nullopt;
    const bool disc = f.VideoType == kVideoTypeDVD && f.DvdPages;
    // For a disc DvdStopped decides even while VideoMade is true: a title that was encoded before
    // the user stopped the rest leaves the button disabled.
    return TCommandState{disc ? !f.DvdStopped : f.VideoMade, true};
}

// The rows that differ by their parameter alone share these.
using R = const TQlvCommandRow &;
void qualityCommand(TQlvForm &f, R row) { f.QualityCommand(row.Param); }
void presetsCommand(TQlvForm &f, R row) { f.PresetsCommand(row.Param); }

// A command the page's button runs, with no parameter.
template <void (TQlvForm::*Command)()> void run(TQlvForm &f, R) { (f.*Command)(); }

} // namespace

const std::vector<TQlvCommandRow> &QlvCommands() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TQlvCommandRow> rows = {
        {.Name = "ActionHd",
         .Caption = "Создание HD-видео",
         .Param = kVideoTypeHD,
         .Handler = qualityCommand},
        {.Name = "ActionTv",
         .Caption = "Создание видео для TV",
         .Handler = run<&TQlvForm::TvCommand>},
        {.Name = "ActionDevices",
         .Caption = "Создание видео для устройств ",
         .Handler = run<&TQlvForm::DevicesCommand>},
        {.Name = "ActionAvi",
         .Caption = "Создание AVI-видеофайла",
         .Param = kVideoTypeAVI,
         .Handler = qualityCommand},
        {.Name = "ActionOtherFormats",
         .Caption = "Создание видео в других форматах",
         .Param = 0,
         .Handler = presetsCommand},
        {.Name = "ActionWebSites",
         .Caption = "Создание видео для публикации в Интернете",
         .Handler = run<&TQlvForm::WebSitesCommand>},
        {.Name = "ActionWebPage",
         .Caption = "Создание MP4-видео для размещения на вашем сайте",
         .Handler = run<&TQlvForm::WebPageCommand>},
        {.Name = "ActionSitesPresets",
         .Caption = "Создание видео для публикации в Интернете",
         .Param = 2,
         .Handler = presetsCommand},
        {.Name = "ActionBack",
         .Caption = "Назад",
         .Handler = run<&TQlvForm::BackButtonClick>,
         .When = backState},
        {.Name = "ActionNext",
         .Caption = "Далее",
         .Handler = run<&TQlvForm::ConvertButtonClick>,
         .When = nextState},
        {.Name = "ActionClose",
         .Caption = "Отмена",
         .Handler = run<&TQlvForm::CloseButtonClick>,
         .When = closeState},
        {.Name = "ActionBrowseFolder", .Caption = "...", .Handler = run<&TQlvForm::BrowseFolder>},
        {.Name = "ActionOpenFile",
         .Caption = "Открыть созданный видеофайл",
         .Handler = run<&TQlvForm::OpenMadeFileCommand>,
         .When = openFileState},
        {.Name = "ActionOpenFolder",
         .Caption = "Открыть папку с видеофайлом",
         .Handler = run<&TQlvForm::OpenMadeFolderCommand>,
         .When = openFolderState},
    };
    return rows;
}

std::map<std::string, TCommandState> QlvCommandStates(const TQlvCommandFacts &Facts) {
    return CommandRowStates(QlvCommands(), Facts);
}
