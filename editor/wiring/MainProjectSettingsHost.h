#pragma once
// The main window's side of "Настройки проекта": the project's settings and undo history (or the
// ones given), the strip, the player and the story board, and the program's colour dialog,
// galleries and picture dialog for the background controls.
//
// User-interface thread only.

#include "editor/settings/FormSettings.h"

class TMainForm;
class THistorySlideShowManager;
class TUserDialogs;

class TMainProjectSettingsHost : public TProjectSettingsHost {
public:
    // History may be null: the project's own undo step is recorded then.
    TMainProjectSettingsHost(TMainForm &Form, TSlideShowSettings &Settings,
                             THistorySlideShowManager *History, TUserDialogs &Dialogs);

    TSlideShowSettings *Settings() override { return &FSettings; }
    TSlideContainer *Show() override;
    void AddUndoRecord() override;
    void LockHistory() override;
    void UnlockHistory() override;
    int AskSlideTime() override;
    int StripSlideCount() override;
    void SetStripRatio(int width, int height) override;
    void ReleasePlayerReferences() override;
    void RetakePlayerReferences() override;
    void UpdateTime() override;
    void UpdateProportions() override;
    void SetModified() override;
    void UpdatePreviewSlides(bool withProgress) override;
    void RefreshStrip() override;
    void ShowFirstWatermark() override;
    TBitmap32 PreviewFrame() override;
    QSize PreviewFrameSize() override;
    TUserDialogs &LogoPictureDialogs() override { return FDialogs; }

    bool PickColour(TColor &colour) override;
    std::optional<QString> PickTexture(const QString &current) override;
    std::optional<QString> PickGalleryPicture(const QString &current) override;
    std::optional<QString> PickPictureFile() override;

private:
    TMainForm &FForm;
    TSlideShowSettings &FSettings;
    THistorySlideShowManager *FHistory;
    TUserDialogs &FDialogs;
};
