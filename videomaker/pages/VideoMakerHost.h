#pragma once
// What the presets and quality pages need from the video maker's window; every member is the
// window's to implement.

#include "videomaker/OutputOptions.h"
#include "widgets/UserDialogs.h"

#include <cstdint>

class TVideoMakerHost {
public:
    virtual ~TVideoMakerHost() = default;
    virtual TFrameSizePoint ShowFrameSize() const = 0; // the show's frame size
    virtual int64_t ShowDurationMs() const = 0;
    virtual bool DrawWatermark() const = 0; // the logo overlay is on
    virtual void SetDrawWatermark(bool Value) = 0;
    // The presets page's double click on a device (the window's Next button).
    virtual void DeviceConfirmed() = 0;
    // The logo editor over a black background of that size; true when the user confirmed it
    // (the logo data is then in the project's settings).
    virtual bool EditWatermark(TFrameSizePoint Background) = 0;
    virtual bool HasWatermarkData() const = 0;
    // The quality page wants this many pixels above the window's minimum height while the
    // window shows it (0: the minimum).
    virtual void QualityPageHeight(int Extra) = 0;
    // The window's dialogs, where the pages tell the user something.
    virtual TUserDialogs &Dialogs() = 0;
};
