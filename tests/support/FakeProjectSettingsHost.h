#pragma once
// The project settings dialog's host for tests: records what the dialog asked of the editor in a
// calls record the test owns, answers the slide-time question from it, and runs the scripted
// history and pickers (no history, and every picker cancelled, without a script).

#include "editor/settings/FormSettings.h"
#include "engine/show/SlideContainer.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <functional>
#include <optional>
#include <vector>

// What the dialog asked of the editor.
struct TProjectSettingsCalls {
    int SlideTimeAnswer = 7;
    int Asked = 0;
    int RatioWidth = 0, RatioHeight = 0;
    int Released = 0, Retaken = 0, TimeUpdates = 0, ProportionUpdates = 0, Modified = 0;
    int StripRefreshes = 0, LogoNotices = 0;
    std::vector<bool> PreviewRebuilds; // the progress flag of each rebuild
};

class TFakeProjectSettingsHost : public TProjectSettingsHost {
public:
    TFakeProjectSettingsHost(TSlideShowSettings &Settings, TProjectSettingsCalls &Calls)
        : ProjectSettings(Settings), Calls(Calls) {}

    TSlideShowSettings &ProjectSettings;
    TProjectSettingsCalls &Calls;
    TSlideContainer *ShowTarget = nullptr; // null: the global show
    QSize FrameSize{640, 360};
    TBitmap32 Frame; // the player's frame; empty: none
    TScriptedUserDialogs LogoDialogs;
    std::function<void()> OnAddUndoRecord, OnLockHistory, OnUnlockHistory;
    std::function<bool(TColor &)> OnPickColour;
    std::function<std::optional<QString>(const QString &)> OnPickTexture, OnPickGalleryPicture;
    std::function<std::optional<QString>()> OnPickPictureFile;

    TSlideShowSettings *Settings() override { return &ProjectSettings; }
    TSlideContainer *Show() override { return ShowTarget ? ShowTarget : SlideContainer.get(); }
    void AddUndoRecord() override { run(OnAddUndoRecord); }
    void LockHistory() override { run(OnLockHistory); }
    void UnlockHistory() override { run(OnUnlockHistory); }
    int AskSlideTime() override {
        ++Calls.Asked;
        return Calls.SlideTimeAnswer;
    }
    int StripSlideCount() override { return Show()->Count(); }
    void SetStripRatio(int width, int height) override {
        Calls.RatioWidth = width;
        Calls.RatioHeight = height;
    }
    void ReleasePlayerReferences() override { ++Calls.Released; }
    void RetakePlayerReferences() override { ++Calls.Retaken; }
    void UpdateTime() override { ++Calls.TimeUpdates; }
    void UpdateProportions() override { ++Calls.ProportionUpdates; }
    void SetModified() override { ++Calls.Modified; }
    void UpdatePreviewSlides(bool withProgress) override {
        Calls.PreviewRebuilds.push_back(withProgress);
    }
    void RefreshStrip() override { ++Calls.StripRefreshes; }
    void ShowFirstWatermark() override { ++Calls.LogoNotices; }
    TBitmap32 PreviewFrame() override { return Frame; }
    QSize PreviewFrameSize() override { return FrameSize; }
    TUserDialogs &LogoPictureDialogs() override { return LogoDialogs; }

    bool PickColour(TColor &colour) override { return OnPickColour && OnPickColour(colour); }
    std::optional<QString> PickTexture(const QString &current) override {
        return OnPickTexture ? OnPickTexture(current) : std::nullopt;
    }
    std::optional<QString> PickGalleryPicture(const QString &current) override {
        return OnPickGalleryPicture ? OnPickGalleryPicture(current) : std::nullopt;
    }
    std::optional<QString> PickPictureFile() override {
        return OnPickPictureFile ? OnPickPictureFile() : std::nullopt;
    }

private:
    static void run(const std::function<void()> &f) {
        if (f)
            f();
    }
};
