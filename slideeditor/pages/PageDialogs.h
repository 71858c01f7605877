#pragma once
// The dialogs the property pages open, behind one table of functions: the defaults show the
// program's galleries, file and colour pickers, the clip cutter and the hint windows; tests put
// answers of their own in place (TPageDialogsOverride) so no modal window blocks them.
//
// Threads: user-interface thread only.

#include "engine/base/FloatRect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;
class TEffectsAndCropData;

struct TGalleryRequest {
    std::string Folder; // "Masks", "Clipart", "Images\Background", "Images\Sunlight"; empty: the
                        // texture gallery
    std::string Preset; // the file to pre-select
    bool Categories = false; // the gallery with a category list
    bool ShowOpenFile = false;
};

enum class TFileKind { Picture, Video, Gif };

// The cut of a clip in microseconds; Begin and End are written back on OK.
struct TCutRequest {
    std::string Title, FileName;
    int64_t Begin = 0, End = 0, Max = 0;
    bool Mute = false;
};

// The crop of a photo: the frame in fractions of the picture, the proportions item and the
// automatic crop box; written back on OK.
struct TCropRequest {
    std::string FileName;
    TFloatRect Crop{0, 0, 1, 1};
    int Proportions = 0;
    bool AutoCrop = false;
};

struct TPageDialogs {
    // The chosen file, nothing when cancelled.
    std::function<std::optional<std::string>(QWidget *, const TGalleryRequest &)> Gallery;
    std::function<std::optional<std::string>(QWidget *, TFileKind)> OpenFile;
    // The chosen colour (0x00BBGGRR), nothing when cancelled.
    std::function<std::optional<uint32_t>(QWidget *, uint32_t)> Color;
    // True on OK.
    std::function<bool(QWidget *, TCutRequest &)> CutVideo;
    std::function<bool(QWidget *, TCropRequest &)> Crop;
    // The photo filters as their saved string, nothing when cancelled.
    std::function<std::optional<std::string>(QWidget *, const TEffectsAndCropData &)> Effects;
    // 1: the slide takes the clip's length.
    std::function<int(QWidget *)> AfterCutVideo;
    // True when the glow help window closed with OK.
    std::function<bool(QWidget *)> HelpRenderMode;
    // The warning that 3D texts should not overlap, unless the user turned it off.
    std::function<void(QWidget *)> After3dText;
};

// The dialogs in use; the program's own unless a test replaced them.
TPageDialogs &PageDialogs();
TPageDialogs DefaultPageDialogs();

// Puts test answers in place for its lifetime.
class TPageDialogsOverride {
public:
    explicit TPageDialogsOverride(TPageDialogs Dialogs) : mSaved(PageDialogs()) {
        PageDialogs() = std::move(Dialogs);
    }
    ~TPageDialogsOverride() { PageDialogs() = std::move(mSaved); }
    TPageDialogsOverride(const TPageDialogsOverride &) = delete;
    TPageDialogsOverride &operator=(const TPageDialogsOverride &) = delete;

private:
    TPageDialogs mSaved;
};
