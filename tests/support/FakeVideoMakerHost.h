#pragma once
// A video maker host for the presets and quality pages: a 1280 x 720 show of one minute, a logo
// editor that confirms or cancels as told, and a record of what the pages asked of the window
// and told the user.

#include "tests/support/ScriptedUserDialogs.h"
#include "videomaker/pages/VideoMakerHost.h"

class TFakeVideoMakerHost : public TVideoMakerHost {
public:
    TFrameSizePoint ShowFrameSize() const override { return {1280, 720}; }
    int64_t ShowDurationMs() const override { return 60000; }
    bool DrawWatermark() const override { return Draw; }
    void SetDrawWatermark(bool Value) override { Draw = Value; }
    void DeviceConfirmed() override { ++Confirmed; }
    bool EditWatermark(TFrameSizePoint Background) override {
        ++Edited;
        EditorBackground = Background;
        HasLogo = HasLogo || ConfirmEditor;
        return ConfirmEditor;
    }
    bool HasWatermarkData() const override { return HasLogo; }
    void QualityPageHeight(int Extra) override { HeightExtra = Extra; }
    TUserDialogs &Dialogs() override { return Asked; }

    bool Draw = false;
    bool HasLogo = false;
    bool ConfirmEditor = true;
    int Edited = 0;
    int Confirmed = 0;
    TFrameSizePoint EditorBackground;
    int HeightExtra = -1;
    TScriptedUserDialogs Asked; // what the pages told the user
};
