#pragma once
// A window with each kind of seam the check refuses once, and the forms it lets pass.

#include <functional>
#include <string>

class QDialog;
class TAppLog;

// A bundle of callbacks handed to a constructor is no seam.
struct TWindowCalls {
    std::function<void()> Closed;
};

class TSeamedWindow {
public:
    using TNotify = std::function<void(TSeamedWindow *)>;

    // Refused: what tests flip for the whole process.
    static inline bool UseOwnWindow = true;
    static constexpr int Margin = 4;

    explicit TSeamedWindow(TWindowCalls Calls, std::function<bool(int)> IsPlaying = {});

    // Refused: a callback others set from outside, also through an alias.
    std::function<void(int source)> ShowPreview;
    TNotify OnChange;
    // Refused: named for the tests that replace it.
    std::function<void()> TestHookAfterTake;
    // Refused: runs after a pass (test hook).
    void (*Idle)() = nullptr;

    // A method that hands the callback over is no seam.
    void OnFinish(std::function<void()> Finished);

private:
    std::function<void()> FFinished;
};

// Refused twice: both store into a static of their file.
void SetPreviewHandler(std::function<void()> Handler);
void SetHintsEnabled(bool Enabled);
// Acts on what it is given: no static behind it.
void SetCaption(QDialog *Dialog, const std::string &Caption);

// Refused twice: each hands out a static of its file to change, the second through a helper.
TWindowCalls &DefaultCalls();
TWindowCalls &SharedCalls();
// Read only, and a registry the run fills once: both pass.
const TWindowCalls &NoCalls();
TAppLog &AppLog();
