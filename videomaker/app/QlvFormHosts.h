/*
 * Splits the window into three narrow interfaces, so that its parts can call back without
 * depending on the window class. The window owns one adapter of each kind as a member and hands it
 * out by reference, so an adapter lives exactly as long as its window. The adapters keep nothing
 * but that reference, and two calls through different adapters therefore act on the same state.
 */
#pragma once
// The video maker window's side of the interfaces its parts call: the conversion chain, the
// presets and quality pages, and the DVD making. Each adapter holds its window and forwards to
// it. User-interface thread only.

#include "videomaker/app/ZelAviConverter.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "videomaker/pages/VideoMakerHost.h"

// A forward declaration is enough for a reference, and it avoids a cycle, since the window's
// header includes this one.
class TQlvForm;

class TQlvConvertHost : public TConvertHost {
public:
    // Runs while the window is still being constructed, so it may only store the reference and
    // must not call the window.
    explicit TQlvConvertHost(TQlvForm &Form) : FForm(Form) {}

    bool ContinueWithMissingFiles(const std::string &ListText) override;
    void LineChanged(int Line, TLineState State) override;
    void ConvertFinished(const TConvertResult &Result) override;

private:
    TQlvForm &FForm;
};

class TQlvVideoMakerHost : public TVideoMakerHost {
public:
    explicit TQlvVideoMakerHost(TQlvForm &Form) : FForm(Form) {}

    TFrameSizePoint ShowFrameSize() const override;
    int64_t ShowDurationMs() const override;
    bool DrawWatermark() const override;
    void SetDrawWatermark(bool Value) override;
    // Starts the checks and the conversion, not just a note of the choice.
    void DeviceConfirmed() override;
    bool EditWatermark(TFrameSizePoint Background) override;
    bool HasWatermarkData() const override;
    void QualityPageHeight(int Extra) override;
    TUserDialogs &Dialogs() override;

private:
    TQlvForm &FForm;
};

class TQlvDvdMakerHost : public TDvdMakerHost {
public:
    explicit TQlvDvdMakerHost(TQlvForm &Form) : FForm(Form) {}

    void ProcessMessages() override;
    // Polled by the DVD work; StopChain makes it true.
    bool ChainStopped() const override;
    void StopChain() override;
    void ShowMessage(TDvdMessage Kind, const std::string &Text) override;
    bool AskRetry(const std::string &Text) override;
    bool AskYes(const std::string &Text) override;
    void SetGauge(int Line, int Value) override;
    void LineRunning(int Line) override;
    void LineDone(int Line) override;
    int SlideCount() const override;
    bool RenderSlideFrame(int Index, TBitmap32 &Frame) override;
    std::string ChooseFile(TDvdFileChoice Kind) override;
    TUserDialogs &Dialogs() override;
    void ShowDvdPage(TDvdPage Page) override;
    void EnableNext(bool Value) override;
    void OpenFolder(const std::string &Path) override;

private:
    TQlvForm &FForm;
};
