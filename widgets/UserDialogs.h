#pragma once
// Every question, message and file choice the windows put to the user goes through one
// interface: the program passes the Qt one (dialogs/QtUserDialogs.h), tests pass a scripted one.
// User-interface thread only.

#include "engine/base/FloatRect.h"
#include "platform/bitmap32/Bitmap32.h"
#include "widgets/MessageFlags.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

class QDialog;
class THintSettings;

// A pick from one of the program's picture galleries.
struct TGalleryRequest {
    std::string Folder; // "Masks", "Clipart", "Images\Background", "Images\Sunlight"; empty: the
                        // texture gallery
    std::string Preset; // the file to pre-select
    bool Categories = false;   // the gallery with a category list
    bool ShowOpenFile = false; // offers a file of the user's own
};

// What kind of file an open dialog lists.
enum class TMediaKind { Picture, Video, Gif, Sound };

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
    int Angle = 0;             // the photo's turn: 0, 90, 180 or 270 degrees counter-clockwise
    bool OfferAutoCrop = true; // the automatic crop box is shown
    // Above 0: on OK, Preview gets the cropped picture no larger than PreviewSize square.
    int PreviewSize = 0;
    TBitmap32 Preview;
};

// The name prompt. Check refuses a typed name (telling the user why) and keeps the prompt open.
struct TNameRequest {
    std::string Caption, Title, OkCaption, Default;
    std::function<bool(const std::string &Name)> Check;
};

// A modal window a command asks through TUserDialogs::Ask names what it answers:
//     using Answer = <type>;
//     Answer TakeAnswer(int Result); // read once the window closed with Result
// A window that names nothing answers whether it was accepted.
template <class TDialog> struct TDialogAnswer {
    using Type = bool;
    static bool Take(TDialog &, int Result) { return Result == 1; } // QDialog::Accepted
};
template <class TDialog>
requires requires { typename TDialog::Answer; }
struct TDialogAnswer<TDialog> {
    using Type = typename TDialog::Answer;
    static Type Take(TDialog &Dialog, int Result) { return Dialog.TakeAnswer(Result); }
};
template <class TDialog> using TAnswerOf = typename TDialogAnswer<TDialog>::Type;

class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;

    // The program's message box (flags as ZelMessageBox's); the pressed button (1 OK, 2 Cancel,
    // 6 Yes, 7 No).
    virtual int Message(const std::string &Text, TMsgFlags Flags) = 0;
    // Existing files picked in an open dialog; empty when cancelled. Filter is in the
    // "name|pattern|name|pattern" form.
    virtual std::vector<std::string> OpenFileNames(const std::string &Caption,
                                                   const std::string &Filter, bool Multiple,
                                                   const std::string &Folder) = 0;
    // The file name picked in a save dialog, starting from Proposed; empty when cancelled.
    virtual std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                                     const std::string &Proposed) = 0;
    // A folder picked in a folder dialog; empty when cancelled.
    virtual std::string FolderName(const std::string &Caption, const std::string &Start) = 0;
    // One file of a kind from an open dialog; nothing when cancelled.
    virtual std::optional<std::string> OpenMediaFile(TMediaKind Kind) = 0;
    // A colour (0x00BBGGRR) from the colour dialog, starting at Current; nothing when cancelled.
    virtual std::optional<uint32_t> PickColor(uint32_t Current) = 0;
    // A file from a gallery; nothing when cancelled.
    virtual std::optional<std::string> PickFromGallery(const TGalleryRequest &Request) = 0;
    // The crop window; true on OK, with the request updated.
    virtual bool Crop(TCropRequest &Request) = 0;
    // The clip cutter; true on OK, with the request updated.
    virtual bool CutClip(TCutRequest &Request) = 0;
    // A name the user typed and Check accepted (trimmed); nothing when cancelled.
    virtual std::optional<std::string> AskName(const TNameRequest &Request) = 0;
    // The square preview of a template framed in a rendered Frame (the preview crop window);
    // nothing when cancelled.
    virtual std::optional<TBitmap32> PickPreview(const TBitmap32 &Frame) = 0;
    // Opens a web address or a document in the desktop's program for it; false when none did.
    virtual bool OpenAddress(const std::string &Address) = 0;
    // Runs a modal window the caller has built and gives its answer; a scripted implementation
    // answers for the window's kind without running it.
    template <class TDialog> TAnswerOf<TDialog> Ask(TDialog &Dialog) {
        const TReadAnswer read = [&Dialog](int Result) -> std::any {
            return TDialogAnswer<TDialog>::Take(Dialog, Result);
        };
        return std::any_cast<TAnswerOf<TDialog>>(RunDialog(Dialog, typeid(TDialog), read));
    }
    // Where the hint windows remember what the user told them (widgets/HintWindows.h); nullptr
    // when nothing is remembered.
    virtual THintSettings *HintSettings() = 0;

protected:
    // The answer read from a window once it closed with a result code.
    using TReadAnswer = std::function<std::any(int Result)>;
    // Runs Dialog, a window of the kind Kind, and reads its answer.
    virtual std::any RunDialog(QDialog &Dialog, std::type_index Kind, const TReadAnswer &Read) = 0;
};
