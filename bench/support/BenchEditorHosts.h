#pragma once
// The editor's action objects without a window for the benchmarks: hosts that do nothing, and
// dialogs that answer every question with one button, every file question with one list, and run
// progress windows; picks, crops and names are cancelled.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "widgets/CommonDialogs.h"
#include "widgets/UserDialogs.h"

class TBenchDialogs : public TUserDialogs {
public:
    // The button of every message (7: No).
    int Button = 7;
    // Progress windows run their job at once (true) or modally as in the program.
    bool ProgressAtOnce = true;
    // Other windows run modally as in the program, driven by the bench (false: rejected at once).
    bool RunWindows = false;
    // The files every open-files question is answered with.
    std::vector<std::string> OpenAnswer;

    int Message(const std::string &, TMsgFlags) override { return Button; }
    std::vector<std::string> OpenFileNames(const std::string &, const std::string &, bool,
                                           const std::string &) override {
        return OpenAnswer;
    }
    std::string SaveFileName(const std::string &, const std::string &,
                             const std::string &) override {
        return {};
    }
    std::string FolderName(const std::string &, const std::string &) override { return {}; }
    std::optional<std::string> OpenMediaFile(TMediaKind) override { return std::nullopt; }
    std::optional<uint32_t> PickColor(uint32_t) override { return std::nullopt; }
    std::optional<std::string> PickFromGallery(const TGalleryRequest &) override {
        return std::nullopt;
    }
    bool Crop(TCropRequest &) override { return false; }
    bool CutClip(TCutRequest &) override { return false; }
    std::optional<std::string> AskName(const TNameRequest &) override { return std::nullopt; }
    std::optional<TBitmap32> PickPreview(const TBitmap32 &) override { return std::nullopt; }
    bool OpenAddress(const std::string &) override { return false; }
    THintSettings *HintSettings() override { return nullptr; }
    int Exec(QDialog &Dialog) override {
        auto *progress = dynamic_cast<TFormProgress *>(&Dialog);
        if (!progress)
            return RunWindows ? Dialog.exec() : QDialog::Rejected;
        if (!ProgressAtOnce)
            return progress->exec();
        progress->OnProgressEvent(progress);
        return progress->result();
    }
};

class TBenchStoryBoardHost : public TStoryBoardHost {
public:
    void StopRender() override {}
    void StopAllFrames() override {}
    void RenderOneFrameAndWait() override {}
    void RenderOneFrameAndStop() override {}
    void RequestRefresh() override {}
    void SeekClock(double) override {}
    double ClockTime() override { return 0; }
    void PausePlayback() override {}
    void RepaintPlayer() override {}
    void HideImagePreview() override {}
    void ClearImagePreview() override {}
    void UpdateBrowser() override {}
    void ShowEmptyShow() override {}
    void UpdateMusic() override {}
    void StopSound() override {}
    int64_t AudioLength(const std::string &FileName) override { return AudioFileLength(FileName); }
    void TracksAdded(bool) override {}
    void UpdateAudioLists() override {}
    void UpdatePreviewSlides(bool) override {}
    // The catalogue of new slides' transitions: Transitions' when given.
    const TTransitionGroups &TransitionCatalog() override {
        static const TTransitionGroups none;
        return Transitions ? Transitions->TransitionGroups : none;
    }
    void UpdatePageButtons() override {}
    void RestoreTransitionPreview() override {}
    void PlaySlideTransition(TSlide *, int) override {}

    TActionsTransitions *Transitions = nullptr;
};

class TBenchProjectHost : public TProjectHost {
public:
    bool IsBusy() override { return false; }
    void PausePlayer() override {}
    void OnShowChanged() override {}
    void UpdateAttachSlides(bool) override {}
    void HideStartPage() override {}
    void FitPlayer() override {}
    void ApplyFitToAll(TFitPhotosMode) override {}
    bool AskFirstSave() override { return true; }
    bool FirstSlideEmpty() override { return false; }
    void SetFirstSlideEmpty(bool) override {}
    void UpdateRatio() override {}
    void ShowSelectedCell() override {}
    TRenderThread *RenderThread() override { return nullptr; }
};

class TBenchTransitionsHost : public TTransitionsHost {
public:
    double ClockTime() override { return 0; }
    bool ClockPaused() override { return true; }
    void StartPlayer() override {}
    void PausePlayer() override {}
    void StopMusicPreview() override {}
    TRenderThread *RenderThread() override { return nullptr; }
};
