/*
 * Keeps encoder presets in a tree of sections, groups, devices and presets, and moves that tree
 * between memory and XML documents. Loading and saving walk down the tree, each level handing its
 * own element to the level below, while icons go into shared PNG sheets or into separate files
 * named by a checksum. The recent and search lists only refer to devices owned elsewhere, so their
 * references must go before the owners are freed. Sections have to be loaded before the recent
 * list and the last device, because those are stored as names and looked up in the sections.
 */
#include "videomaker/PresetDatabase.h"

#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "platform/imaging/Imaging.h"
#include "videomaker/Codecs.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
namespace imaging = platform::imaging;

namespace {

const char *const kKbit = "Кбит";
const char *const kAuto = "Авто";

std::string SizeText(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

// The result ends in "/" so that a file name can be appended directly: "a/b.dat" gives "a/". A
// bare file name gives an empty text, which keeps the path relative to the current folder.
std::string FolderOf(const std::string &FileName) {
    const fs::path parent = fs::path(FileName).parent_path();
    return parent.empty() ? std::string() : parent.string() + "/";
}

// A file that cannot be decoded leaves an empty bitmap, not the previous picture, so a caller that
// ignores the result never shows a stale icon.
bool LoadPicture(const std::string &FileName, TBitmap32 &Picture) {
    try {
        Picture = imaging::decodeFile(FileName).bitmap;
        return true;
    } catch (const std::exception &) {
        Picture = TBitmap32();
        return false;
    }
}

void SavePicture(const TBitmap32 &Picture, const std::string &FileName) {
    try {
        imaging::saveFile(Picture, FileName);
    } catch (const std::exception &) {
        // an icon that cannot be written leaves the entry without a picture
    }
}

// The icon of a device or group from its file; none when the file is gone.
template <class T> void LoadIconFile(T &Owner) {
    std::error_code ec;
    if (Owner.IconFile.empty() || !fs::exists(Owner.IconFile, ec)) {
        // The name is cleared too, so WriteIcon does not later try to copy a file that is gone.
        Owner.IconFile.clear();
        Owner.IconImage = TBitmap32();
        return;
    }
    // The result is ignored on purpose of the layout here: a file that exists but cannot be
    // decoded keeps its name in IconFile and just has no picture.
    LoadPicture(Owner.IconFile, Owner.IconImage);
}

// The icon of a device or group element: from the sheets when the element says where, else
// from the CRC-named file beside the document.
template <class T>
void ReadIcon(T &Owner, TProjectFile &XMLFile, TElementDocXML *Element, TPreviewIconsManager *Icons,
              const std::string &CrcText) {
    // The presence of PrevX tells the two storage forms apart. An element with sheet coordinates
    // never falls back to a separate file, so without a manager the owner's icon stays as it was.
    if (XMLFile.TagExists(Element, "PrevX")) {
        TPreviewIconPos pos;
        pos.X = int(XMLFile.ReadInteger(Element, "PrevX", 0));
        pos.Y = int(XMLFile.ReadInteger(Element, "PrevY", 0));
        pos.W = int(XMLFile.ReadInteger(Element, "PrevW", 0));
        pos.H = int(XMLFile.ReadInteger(Element, "PrevH", 0));
        // Sheets are numbered from 1, so an element without an index refers to the first sheet.
        pos.IndexFile = int(XMLFile.ReadInteger(Element, "PrevIdx", 1));
        if (Icons)
            Owner.LoadIcon(*Icons, pos);
        return;
    }
    // CrcText must be built exactly as it was for WriteIcon, since the file name is its checksum
    // and any difference makes the icon impossible to find.
    Owner.IconFile = FolderOf(XMLFile.FileName()) + CrcIconName(CrcText);
    Owner.LoadIcon();
}

template <class T>
void WriteIcon(const T &Owner, TProjectFile &XMLFile, TElementDocXML *Element,
               TPreviewIconsManager *Icons, const std::string &CrcText) {
    // With a manager the picture goes into a sheet and the element records where, which is what
    // ReadIcon looks for. Without one no Prev values are written, and ReadIcon then turns to the
    // checksum-named file.
    if (Icons) {
        const TPreviewIconPos pos = Icons->AddImage(Owner.IconImage);
        XMLFile.WriteInteger(Element, "PrevX", pos.X);
        XMLFile.WriteInteger(Element, "PrevY", pos.Y);
        XMLFile.WriteInteger(Element, "PrevW", pos.W);
        XMLFile.WriteInteger(Element, "PrevH", pos.H);
        XMLFile.WriteInteger(Element, "PrevIdx", pos.IndexFile);
        return;
    }
    const std::string file = FolderOf(XMLFile.FileName()) + CrcIconName(CrcText);
    std::error_code ec;
    // A bitmap of one pixel or less in either direction counts as no picture. In that case the
    // original file is copied, unless it already is the target, and a failed copy is ignored
    // through ec.
    if (Owner.IconImage.Width() > 1 && Owner.IconImage.Height() > 1)
        SavePicture(Owner.IconImage, file);
    else if (!Owner.IconFile.empty() && fs::exists(Owner.IconFile, ec) &&
             fs::path(Owner.IconFile) != fs::path(file))
        fs::copy_file(Owner.IconFile, file, fs::copy_options::overwrite_existing, ec);
}

// Opens a container document for reading; nullopt-like false when it cannot be read.
bool OpenForReading(TProjectFile &Doc, const std::string &FileName) {
    // Only document errors are turned into false; an exception of another type still reaches the
    // caller.
    try {
        OpenDocumentRoot(Doc, FileName);
        return true;
    } catch (const EProjectFileError &) {
        return false;
    }
}

// Flushing must come before closing, so that the elements added so far are written while the file
// is still open.
void CloseWritten(TProjectFile &Doc) {
    Doc.FlushXML();
    Doc.CloseFile();
}

} // namespace

// CRC-32 over the UTF-16 code units of the text, low byte first, and not over its UTF-8 bytes. "A"
// is fed as 41 00 and the Cyrillic letter U+041A as 1A 04. The result names icon files on disk, so
// a change in byte order or encoding would cut existing documents off from their icons.
uint32_t StringCrc32(const std::string &Text) {
    // The table is built once, on the first call; C++ guarantees that concurrent first calls wait
    // for it.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One step for each bit of the index, in the reflected form of the CRC, where the
            // lowest bit leaves first.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    const QString text = QString::fromStdString(Text);
    for (const QChar ch : text)
        for (const uint8_t byte : {uint8_t(ch.unicode() & 0xFF), uint8_t(ch.unicode() >> 8)})
            crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Always eight digits with leading zeros, so a checksum of 10 gives "0000000A.png". Eight digits
// and the closing zero fit the buffer.
std::string CrcIconName(const std::string &Text) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", StringCrc32(Text));
    return std::string(buffer) + ".png";
}

// ---------------------------------------------------------------- TPreviewIconsManager

TPreviewIconsManager::TPreviewIconsManager(int PreviewSize_, std::string SuffixNames_,
                                           std::string Path_, int MaxCanvasSize_)
    : PreviewSize(std::max(1, PreviewSize_)), MaxCanvasSize(std::max(1, MaxCanvasSize_)),
      Path(std::move(Path_)), SuffixNames(std::move(SuffixNames_)) {}

// Path and suffix are joined as they are, so Path must already end in a separator.
std::string TPreviewIconsManager::SheetFile(int Index) const {
    return Path + SuffixNames + std::to_string(Index) + ".png";
}

// The index is remembered even when the sheet cannot be loaded. GetImage then sees a matching
// index and does not try the missing file again for each icon on it.
void TPreviewIconsManager::LoadSheet(int Index) {
    CurrIndexFile = Index;
    if (!LoadPicture(SheetFile(Index), Bitmap32))
        Bitmap32 = TBitmap32();
}

void TPreviewIconsManager::SaveSheet() { SavePicture(Bitmap32, SheetFile(CurrIndexFile)); }

// Begins a pass over the sheets, which either reads or writes until Finish. A pass still running
// is finished first, so sheets being written are not lost.
void TPreviewIconsManager::Start(bool ReadOnly) {
    if (IsProcessStarted)
        Finish();
    ReadOnlyMode = ReadOnly;
    IsProcessStarted = true;
    CurrentPos = {};
    if (ReadOnly) {
        // The first sheet is loaded at once, which makes CurrIndexFile and Bitmap32 agree before
        // the first GetImage.
        LoadSheet(1);
        return;
    }
    std::error_code ec;
    // Old sheets are deleted when writing begins, so a smaller set of icons leaves no leftovers
    // behind. The search stops at the first missing number. Pictures still needed must therefore
    // be in memory before a writing pass starts.
    for (int n = 1; fs::exists(SheetFile(n), ec); ++n)
        fs::remove(SheetFile(n), ec);
    CurrIndexFile = 1;
    Bitmap32 = TBitmap32(MaxCanvasSize, MaxCanvasSize, 0);
}

// Places the picture in the next free cell and returns where it went. Cells run left to right,
// then down: with cells of 90 on a canvas of 1350, image 15 starts at X 1260 and image 16 at X 0,
// Y 90. After 225 images the sheet is saved and the next one begins.
TPreviewIconPos TPreviewIconsManager::AddImage(const TBitmap32 &Image) {
    // The position is copied before the cursor moves, because the caller needs the cell just
    // filled and not the next one.
    TPreviewIconPos pos = CurrentPos;
    pos.IndexFile = CurrIndexFile;
    if (!IsProcessStarted || ReadOnlyMode)
        return pos;
    Image.DrawTo(Bitmap32, pos.X, pos.Y);
    pos.W = Image.Width();
    pos.H = Image.Height();
    // The cursor moves by the cell size whatever the size of the image, so a picture has to fit
    // its cell or it reaches into the neighbouring one.
    CurrentPos.X += PreviewSize;
    if (CurrentPos.X >= MaxCanvasSize) {
        CurrentPos.X = 0;
        CurrentPos.Y += PreviewSize;
    }
    // The full sheet is saved here and the number raised before the next image, so the positions
    // already returned keep pointing to the saved file.
    if (CurrentPos.X >= MaxCanvasSize || CurrentPos.Y >= MaxCanvasSize) {
        SaveSheet();
        ++CurrIndexFile;
        Bitmap32 = TBitmap32(MaxCanvasSize, MaxCanvasSize, 0);
        CurrentPos = {};
    }
    CurrentPos.IndexFile = CurrIndexFile;
    return pos;
}

// Works only in a reading pass; otherwise DstImage is left untouched. In a reading pass DstImage
// is always replaced, and it becomes empty when the position has no area or its sheet could not be
// loaded.
void TPreviewIconsManager::GetImage(const TPreviewIconPos &Pos, TBitmap32 &DstImage) {
    if (!IsProcessStarted || !ReadOnlyMode)
        return;
    // One sheet is held at a time. Icons asked for in the order they were written load each sheet
    // once, while jumping between sheets reloads them.
    if (Pos.IndexFile != CurrIndexFile)
        LoadSheet(Pos.IndexFile);
    DstImage = TBitmap32();
    if (Pos.W <= 0 || Pos.H <= 0 || Bitmap32.Empty())
        return;
    DstImage.SetSize(Pos.W, Pos.H);
    // The target is cleared to transparent before drawing, so no undefined pixels show where the
    // sheet has nothing to draw.
    DstImage.Clear(0);
    Bitmap32.DrawTo(DstImage, 0, 0, TRect32{Pos.X, Pos.Y, Pos.X + Pos.W, Pos.Y + Pos.H});
}

// In a writing pass this saves the last sheet, which AddImage writes only when full; without this
// call its icons are lost. It is saved even when it is blank, as after exactly 225 icons of 90 on
// 1350. Calling it with no pass running only resets the state.
void TPreviewIconsManager::Finish() {
    if (IsProcessStarted && !ReadOnlyMode)
        SaveSheet();
    IsProcessStarted = false;
    Bitmap32 = TBitmap32();
    CurrentPos = {};
    CurrIndexFile = 1;
}

// ---------------------------------------------------------------- TPreset

TPreset::TPreset(TDevicePresets *Parent_) : Parent(Parent_) {
    // Starting values for a preset created in code. LoadFromXML does not build on them: it first
    // resets the record.
    OO.FileExt = "mp4";
    OO.VideoCodec = "mpeg4";
    OO.VideoBitrate = 572000;
    OO.FrameSize = "320x240";
    OO.FrameRate = "30";
    OO.AudioCodec = "libmp3lame";
    OO.AudioSampleRate = 44100;
    OO.AudioBitrate = 192000;
    OO.AudioChannels = 2;
}

// Parent and IsSetAutoSettings are not copied, so the copy stays with its own device. A null
// source changes nothing.
void TPreset::CopyFrom(const TPreset *Preset) {
    if (!Preset)
        return;
    Default = Preset->Default;
    OO = Preset->OO;
    FirstFrameSize = Preset->FirstFrameSize;
    FrameSizeMode = Preset->FrameSizeMode;
    FrameRateMode = Preset->FrameRateMode;
    VideoBitrateMode = Preset->VideoBitrateMode;
}

// Everything is reset first, so an element that is missing or half read leaves no values from an
// earlier load. Attributes not found take the defaults of an empty TOutputOptions, and the steps
// after the try block run in every case.
void TPreset::LoadFromXML(TProjectFile &F, TElementDocXML *ElementXML,
                          const std::string &ChildName) {
    OO = TOutputOptions();
    Default = false;
    FrameSizeMode = fsmSize;
    FrameRateMode = frmRate;
    VideoBitrateMode = vbmBitrate;
    TElementDocXML *e = ElementXML ? F.GetElementXML(ChildName, ElementXML) : nullptr;
    if (e) {
        try {
            const TOutputOptions d;
            auto str = [&](const char *n, const std::string &v) { return F.ReadString(e, n, v); };
            auto num = [&](const char *n, int v) { return int(F.ReadInteger(e, n, v)); };
            auto flag = [&](const char *n, bool v) { return F.ReadBoolean(e, n, v); };
            Default = flag("Default", false);
            OO.FileExt = str("FileExt", d.FileExt);
            OO.ForceFormat = str("ForceFormat", d.ForceFormat);
            OO.PacketSize = num("PacketSize", d.PacketSize);
            OO.MuxRate = num("MuxRate", d.MuxRate);
            OO.MuxDelay = F.ReadDouble(e, "MuxDelay", d.MuxDelay);
            OO.MuxPreload = F.ReadDouble(e, "MuxPreload", d.MuxPreload);
            OO.AudioCodec = str("AudioCodec", d.AudioCodec);
            OO.AudioPreset = str("AudioPreset", d.AudioPreset);
            OO.DisableAudio = flag("DisableAudio", d.DisableAudio);
            OO.AudioVolume = num("AudioVolume", d.AudioVolume);
            OO.AudioChannels = num("AudioChannels", d.AudioChannels);
            OO.AudioSampleRate = num("AudioSampleRate", d.AudioSampleRate);
            OO.AudioBitrate = num("AudioBitrate", d.AudioBitrate);
            OO.AudioBitRateTolerance = num("AudioBitRateTolerance", d.AudioBitRateTolerance);
            OO.AudioLanguage = str("AudioLanguage", d.AudioLanguage);
            OO.AudioSyncMethod = num("AudioSyncMethod", d.AudioSyncMethod);
            OO.AudioTag = str("AudioTag", d.AudioTag);
            OO.VideoCodec = str("VideoCodec", d.VideoCodec);
            OO.VideoPreset = str("VideoPreset", d.VideoPreset);
            OO.DisableVideo = flag("DisableVideo", d.DisableVideo);
            // Read as a number and turned back into text, which gives one spelling with "." to
            // compare and show. A missing rate becomes "24" here, and the check below covers a
            // missing element.
            OO.FrameRate = FloatToShortText(F.ReadDouble(e, "FrameRate", 24));
            OO.FrameSize = str("FrameSize", d.FrameSize);
            OO.FrameAspectRatio = str("FrameAspectRatio", d.FrameAspectRatio);
            OO.GroupPictureSize = num("GroupPictureSize", d.GroupPictureSize);
            OO.VideoBitrate = num("VideoBitrate", d.VideoBitrate);
            OO.VideoMaxRate = num("VideoMaxRate", d.VideoMaxRate);
            OO.VideoMinRate = num("VideoMinRate", d.VideoMinRate);
            OO.VideoBitRateTolerance = num("VideoBitRateTolerance", d.VideoBitRateTolerance);
            OO.VideoBufSize = num("VideoBufSize", d.VideoBufSize);
            OO.VideoSyncMethod = num("VideoSyncMethod", d.VideoSyncMethod);
            OO.VideoTag = str("VideoTag", d.VideoTag);
            OO.VideoLanguage = str("VideoLanguage", d.VideoLanguage);
            OO.SubtitleCodec = str("SubtitleCodec", d.SubtitleCodec);
            OO.SubtitlePreset = str("SubtitlePreset", d.SubtitlePreset);
            OO.DisableSubtitle = flag("DisableSubtitle", d.DisableSubtitle);
            OO.SubtitleLanguage = str("SubtitleLanguage", d.SubtitleLanguage);
            OO.InputSync = flag("InputSync", d.InputSync);
            OO.CopyTimestamp = flag("CopyTimestamp", d.CopyTimestamp);
            // Clamped to the known values before the cast, so a stored 9 becomes ttDVD and never a
            // value outside the enum.
            OO.TargetType = TOptionTargetType(std::clamp(num("TargetType", d.TargetType), 0, 3));
            OO.NormType = TOptionNormType(std::clamp(num("NormType", d.NormType), 0, 2));
            OO.NormDefault = num("NormDefault", d.NormDefault);
            OO.ExtOptions = str("ExtOptions", d.ExtOptions);
            OO.Tag = num("Tag", d.Tag);
            // Only 1 selects the automatic mode; every other number, including unknown ones, means
            // the fixed value.
            FrameSizeMode = num("FSM", 0) == 1 ? fsmOriginalSize : fsmSize;
            FrameRateMode = num("FRM", 0) == 1 ? frmOriginalRate : frmRate;
            VideoBitrateMode = num("VBM", 0) == 1 ? vbmAuto : vbmBitrate;
        } catch (const std::exception &) {
            // what was read so far stays
        }
    }
    if (OO.FrameRate.empty())
        OO.FrameRate = "24";
    // Remembers the size as stored, since SetFrameSize may later overwrite OO.FrameSize.
    FirstFrameSize = ParseFrameSize(OO.FrameSize);
    Repair();
}

// Makes a loaded preset consistent. The codec names, container and audio settings depend on each
// other, so the order of the steps matters.
void TPreset::Repair() {
    std::replace(OO.FrameRate.begin(), OO.FrameRate.end(), ',', '.');
    // Renamed before the 3gp checks below, which know only "libfaac".
    if (OO.AudioCodec == "aac")
        OO.AudioCodec = "libfaac";
    if (OO.VideoCodec != "h263")
        return;
    // Plain H.263 allows few picture sizes, and the three tested here keep the codec; 320x240, for
    // example, changes it to "h263p". The container and audio rules below still apply after that
    // change.
    if (OO.FrameSize != "128x96" && OO.FrameSize != "176x144" && OO.FrameSize != "352x288")
        OO.VideoCodec = "h263p";
    // MP3 audio is kept and the container changes instead. Other audio that 3gp is not paired with
    // here is replaced by AMR, together with the matching mono, 8000 Hz and 12200 bit/s, as the
    // old settings belong to the old codec.
    if (OO.FileExt == "3gp" && OO.AudioCodec == "libmp3lame") {
        OO.FileExt = "avi";
    } else if (OO.FileExt == "3gp" && OO.AudioCodec != "libopencore_amrnb" &&
               OO.AudioCodec != "libfaac") {
        OO.AudioCodec = "libopencore_amrnb";
        OO.AudioChannels = 1;
        OO.AudioSampleRate = 8000;
        OO.AudioBitrate = 12200;
    } else if (OO.AudioCodec != "libmp3lame" && OO.FileExt != "3gp") {
        OO.FileExt = "3gp";
    }
}

// Writes under the same attribute names that LoadFromXML reads; a field added in one place needs
// the other as well, or its value is lost on the next load.
void TPreset::SaveToXML(TProjectFile &F, TElementDocXML *ElementXML,
                        const std::string &ChildName) const {
    if (!ElementXML)
        return;
    try {
        TElementDocXML *e = F.AddElementXML(ChildName, ElementXML);
        F.WriteBoolean(e, "Default", Default);
        F.WriteString(e, "FileExt", OO.FileExt);
        F.WriteString(e, "ForceFormat", OO.ForceFormat);
        F.WriteInteger(e, "PacketSize", OO.PacketSize);
        F.WriteInteger(e, "MuxRate", OO.MuxRate);
        F.WriteDouble(e, "MuxDelay", OO.MuxDelay);
        F.WriteDouble(e, "MuxPreload", OO.MuxPreload);
        F.WriteString(e, "AudioCodec", OO.AudioCodec);
        F.WriteString(e, "AudioPreset", OO.AudioPreset);
        F.WriteBoolean(e, "DisableAudio", OO.DisableAudio);
        F.WriteInteger(e, "AudioVolume", OO.AudioVolume);
        F.WriteInteger(e, "AudioChannels", OO.AudioChannels);
        F.WriteInteger(e, "AudioSampleRate", OO.AudioSampleRate);
        F.WriteInteger(e, "AudioBitrate", OO.AudioBitrate);
        F.WriteInteger(e, "AudioBitRateTolerance", OO.AudioBitRateTolerance);
        F.WriteString(e, "AudioLanguage", OO.AudioLanguage);
        F.WriteInteger(e, "AudioSyncMethod", OO.AudioSyncMethod);
        F.WriteString(e, "AudioTag", OO.AudioTag);
        F.WriteString(e, "VideoCodec", OO.VideoCodec);
        F.WriteString(e, "VideoPreset", OO.VideoPreset);
        F.WriteBoolean(e, "DisableVideo", OO.DisableVideo);
        F.WriteString(e, "FrameRate", OO.FrameRate);
        F.WriteString(e, "FrameSize", OO.FrameSize);
        F.WriteString(e, "FrameAspectRatio", OO.FrameAspectRatio);
        F.WriteInteger(e, "GroupPictureSize", OO.GroupPictureSize);
        F.WriteInteger(e, "VideoBitrate", OO.VideoBitrate);
        F.WriteInteger(e, "VideoMaxRate", OO.VideoMaxRate);
        F.WriteInteger(e, "VideoMinRate", OO.VideoMinRate);
        F.WriteInteger(e, "VideoBitRateTolerance", OO.VideoBitRateTolerance);
        F.WriteInteger(e, "VideoBufSize", OO.VideoBufSize);
        F.WriteInteger(e, "VideoSyncMethod", OO.VideoSyncMethod);
        F.WriteString(e, "VideoTag", OO.VideoTag);
        F.WriteString(e, "VideoLanguage", OO.VideoLanguage);
        F.WriteString(e, "SubtitleCodec", OO.SubtitleCodec);
        F.WriteString(e, "SubtitlePreset", OO.SubtitlePreset);
        F.WriteBoolean(e, "DisableSubtitle", OO.DisableSubtitle);
        F.WriteString(e, "SubtitleLanguage", OO.SubtitleLanguage);
        F.WriteBoolean(e, "InputSync", OO.InputSync);
        F.WriteBoolean(e, "CopyTimestamp", OO.CopyTimestamp);
        F.WriteInteger(e, "TargetType", OO.TargetType);
        F.WriteInteger(e, "NormType", OO.NormType);
        F.WriteInteger(e, "NormDefault", OO.NormDefault);
        F.WriteString(e, "ExtOptions", OO.ExtOptions);
        F.WriteInteger(e, "Tag", OO.Tag);
        // The enum values go out as numbers, and LoadFromXML takes 1 as the automatic mode, so the
        // order of these enums is part of the file format.
        F.WriteInteger(e, "FSM", FrameSizeMode);
        F.WriteInteger(e, "FRM", FrameRateMode);
        F.WriteInteger(e, "VBM", VideoBitrateMode);
    } catch (const std::exception &) {
        // a preset that cannot be written is left out
    }
}

// Fills in the settings the preset leaves to the source. Values with a fixed mode stay as they
// are, so the call can be repeated for another source.
void TPreset::SetFrameSize(TFrameSizePoint Size, double FrameRate) {
    if (FrameSizeMode == fsmOriginalSize)
        OO.FrameSize = SizeText(Size.X, Size.Y);
    if (FrameRateMode == frmOriginalRate) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", FrameRate); // "C" locale: "."
        OO.FrameRate = buffer;
    }
    // Bits grow with pixels and rate, and shrink with a more efficient codec and a larger frame.
    // With a codec factor of 1, 320x240 at 30 gives 76800 * 30 * 0.3611 / 1.00113, about 831031,
    // kept as 831000. Starting the product with a double avoids integer overflow on large frames.
    if (VideoBitrateMode == vbmAuto) {
        const double factor = VideoCodecFactor(ToLower(OO.VideoCodec));
        const double bits =
            Size.X * 0.3611 * Size.Y * FrameRate / factor / FrameSizeFactor(Size.X, Size.Y);
        OO.VideoBitrate = (Round(bits) / 1000) * 1000;
    }
    IsSetAutoSettings = true;
}

// Audio presets are named by bitrate, such as 192000 as 192, and video presets by frame size. FLAC
// shows the automatic text because a lossless codec has no chosen bitrate.
std::string TPreset::GetName() const {
    if (OO.DisableVideo) {
        const std::string name = AudioCodecUserName(OO.AudioCodec);
        if (OO.AudioCodec == "flac")
            return name + " (" + kAuto + ")";
        return name + " (" + std::to_string(OO.AudioBitrate / 1000) + " " + kKbit + ")";
    }
    return VideoCodecUserName(OO.VideoCodec) + " (" + OO.FrameSize +
           ")";
}

// Rates a preset from 1, the lowest, to 5. Lossless audio is judged by sample rate, so 44100 gives
// 5; other audio goes by bitrate, so 192000 gives 4 and anything from 193000 gives 5.
int TPreset::GetQuality() const {
    if (OO.DisableVideo) {
        if (OO.AudioCodec == "pcm_s16le" || OO.AudioCodec == "flac") {
            const int rate = OO.AudioSampleRate;
            return rate <= 8000 ? 1 : rate <= 22050 ? 2 : rate <= 32000 ? 3 : rate <= 40000 ? 4 : 5;
        }
        const int kbit = OO.AudioBitrate / 1000;
        return kbit < 56 ? 1 : kbit < 96 ? 2 : kbit < 128 ? 3 : kbit <= 192 ? 4 : 5;
    }
    const TFrameSizePoint size = ParseFrameSize(OO.FrameSize);
    const double pixels = double(size.X) * size.Y;
    // An unreadable or non-positive rate counts as 1, which keeps the division below valid; a
    // frame without area is rated 1 for the same reason.
    double fps = ParseFloatText(OO.FrameRate, 1);
    if (fps <= 0)
        fps = 1;
    if (pixels <= 0)
        return 1;
    // Undoes the formula of SetFrameSize: an automatic bitrate gives back about 0.3611 - 0.1111 =
    // 0.25, which is quality 4. A change to one formula therefore has to be matched in the other.
    const double q = OO.VideoBitrate / pixels / fps * VideoCodecFactor(OO.VideoCodec) *
                         FrameSizeFactor(size.X, size.Y) -
                     0.1111;
    return q < 0.03 ? 1 : q < 0.095 ? 2 : q < 0.192 ? 3 : q < 0.256 ? 4 : 5;
}

// ---------------------------------------------------------------- TDevicePresets

TDevicePresets::TDevicePresets(TGroupDevices *Parent_) : Parent(Parent_) {}

int TDevicePresets::AddPreset(std::unique_ptr<TPreset> Preset) {
    return FPresets.AddOwned(std::move(Preset), this);
}

// The first preset marked as default wins. Without a mark the first preset is used, and -1 is
// returned only for an empty device.
int TDevicePresets::GetDefaultPreset() const {
    for (int i = 0; i < CountPresets(); ++i)
        if (GetPreset(i)->Default)
            return i;
    return CountPresets() > 0 ? 0 : -1;
}

// All marks are cleared before the new one is set, so at most one preset is the default. A bad
// index returns early and keeps the existing mark.
void TDevicePresets::SetDefaultPreset(int i) {
    if (i < 0 || i >= CountPresets())
        return;
    for (int k = 0; k < CountPresets(); ++k)
        GetPreset(k)->Default = false;
    GetPreset(i)->Default = true;
}

namespace {
// Keeps the order of first appearance, which a sorted set would not: 640x480, 320x240, 640x480
// gives 640x480, 320x240. Values are compared as text, so two spellings of one size count twice.
template <class F> std::vector<std::string> Distinct(const TDevicePresets &Device, F Value) {
    std::vector<std::string> list;
    for (int i = 0; i < Device.CountPresets(); ++i) {
        const std::string v = Value(*Device.GetPreset(i));
        if (std::find(list.begin(), list.end(), v) == list.end())
            list.push_back(v);
    }
    return list;
}
} // namespace

std::vector<std::string> TDevicePresets::GetVideoCodecList() const {
    return Distinct(*this, [](const TPreset &p) { return p.OO.VideoCodec; });
}
std::vector<std::string> TDevicePresets::GetVideoSizeList() const {
    return Distinct(*this, [](const TPreset &p) { return p.OO.FrameSize; });
}

// The source must be another device, because the presets here are cleared before anything is read.
// A null source leaves the device without presets but keeps its names and icon.
void TDevicePresets::CopyFrom(const TDevicePresets *Device) {
    ClearPresets();
    if (!Device)
        return;
    // The copy knows its group by name but is not entered in the group's list. The owner of the
    // copy has to reset Parent when that group goes, as DropReferences does for LastDevice.
    Parent = Device->Parent;
    FullName = Device->FullName;
    ShortName = Device->ShortName;
    IconFile = Device->IconFile;
    IconImage = Device->IconImage;
    FMaxFrameSize = Device->FMaxFrameSize;
    UpdateMaxFrameSize();
    for (int i = 0; i < Device->CountPresets(); ++i) {
        // Each preset is copied into a new object with this device as parent, so the two devices
        // share none.
        auto copy = std::make_unique<TPreset>(this);
        copy->CopyFrom(Device->GetPreset(i));
        AddPreset(std::move(copy));
    }
}

std::string TDevicePresets::GroupName() const { return Parent ? Parent->Name : std::string(); }

// Reads the element "Device" plus the index. The old presets go even when that element is missing,
// while the names and icon then stay as they were.
void TDevicePresets::LoadFromXML(TProjectFile &F, TElementDocXML *ElementXML,
                                 TPreviewIconsManager *Icons90, int DeviceIndex, int) {
    ClearPresets();
    if (!ElementXML || DeviceIndex < 0)
        return;
    TElementDocXML *e = F.GetElementXML("Device" + std::to_string(DeviceIndex), ElementXML);
    if (!e)
        return;
    try {
        FullName = F.ReadString(e, "FullName", "???");
        ShortName = F.ReadString(e, "ShortName", "???");
        // Presets are found by their element names and not by a stored count, so gaps in the
        // numbering do no harm.
        for (int i = 0; i < e->Count(); ++i)
            if (e->Element(i)->Name.find("Preset") != std::string::npos) {
                auto preset = std::make_unique<TPreset>(this);
                preset->LoadFromXML(F, e, e->Element(i)->Name);
                AddPreset(std::move(preset));
            }
        FMaxFrameSize = F.ReadString(e, "MFS", "");
        // Runs after the presets are in, so the stored maximum is raised when a preset is larger
        // than it.
        UpdateMaxFrameSize();
        // The icon comes after FullName, which is part of the text behind its file name. Parent
        // must be set by the caller before loading for the same reason.
        ReadIcon(*this, F, e, Icons90, GroupName() + " - " + FullName);
    } catch (const std::exception &) {
        // what was read stays
    }
}

void TDevicePresets::SaveToXML(TProjectFile &F, TElementDocXML *ElementXML,
                               TPreviewIconsManager *Icons90, int DeviceIndex, int) const {
    if (!ElementXML || DeviceIndex < 0)
        return;
    TElementDocXML *e = F.AddElementXML("Device" + std::to_string(DeviceIndex), ElementXML);
    WriteIcon(*this, F, e, Icons90, GroupName() + " - " + FullName);
    F.WriteString(e, "FullName", FullName);
    F.WriteString(e, "ShortName", ShortName);
    for (int i = 0; i < CountPresets(); ++i)
        GetPreset(i)->SaveToXML(F, e, "Preset" + std::to_string(i));
    F.WriteString(e, "MFS", FMaxFrameSize);
}

// Reads a single device saved by SaveToFile. Unlike the loading of the whole database, a document
// that cannot be opened or has the wrong root throws, so the caller can report it.
void TDevicePresets::LoadFromFile(const std::string &FileName, TSectionGroups *SectionGroups) {
    TProjectFile doc;
    if (!OpenForReading(doc, FileName))
        throw std::runtime_error(FileName + ": the file cannot be read as a preset document");
    TElementDocXML *root = doc.GetRoot();
    TElementDocXML *data = doc.GetElementXML("Data", root);
    if (root->Name != "PresetData" || !data)
        throw std::runtime_error(FileName + ": no \"PresetData\" document with \"Data\"");
    // The group is not yet known here, so this first pass may look for the icon under another
    // name; the second ReadIcon below settles it.
    LoadFromXML(doc, data, nullptr, 0, 0);
    const std::string group = doc.ReadString(data, "GroupName", "");
    Parent = SectionGroups ? SectionGroups->GetGroup(SectionGroups->FindGroup(group)) : nullptr;
    if (Parent) // the icon is named after the group, which is known only now
        ReadIcon(*this, doc, doc.GetElementXML("Device0", data), nullptr, group + " - " + FullName);
}

// Without an icon manager the picture goes into its own file beside the document, so an exported
// device consists of the document and that PNG.
void TDevicePresets::SaveToFile(const std::string &FileName) const {
    TProjectFile doc;
    doc.SetFileName(FileName);
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("PresetData", nullptr);
    TElementDocXML *data = doc.AddElementXML("Data", root);
    SaveToXML(doc, data, nullptr, 0, 0);
    doc.WriteString(data, "GroupName", GroupName());
    CloseWritten(doc);
}

void TDevicePresets::LoadIcon() {
    LoadIconFile(*this);
}

void TDevicePresets::LoadIcon(TPreviewIconsManager &Manager, const TPreviewIconPos &Pos) {
    Manager.GetImage(Pos, IconImage);
}

// Width and height are raised separately, so presets of 640x480 and 320x576 give 640x576, a size
// no preset has to have. Negative parts count as 0, and a device without any size gets "0x0". The
// value only grows: removing a preset does not lower it.
void TDevicePresets::UpdateMaxFrameSize() {
    TFrameSizePoint largest = ParseFrameSize(FMaxFrameSize);
    largest.X = std::max(largest.X, 0);
    largest.Y = std::max(largest.Y, 0);
    for (int i = 0; i < CountPresets(); ++i) {
        const TFrameSizePoint s = ParseFrameSize(GetPreset(i)->OO.FrameSize);
        largest.X = std::max(largest.X, s.X);
        largest.Y = std::max(largest.Y, s.Y);
    }
    FMaxFrameSize = SizeText(largest.X, largest.Y);
}

// ---------------------------------------------------------------- TGroupDevices

TGroupDevices::TGroupDevices(TSectionGroups *Parent_) : Parent(Parent_) {}

// Refuses a name that is already taken, as a full or a short name and in any letter case. The
// overload that takes a finished device makes no such check.
int TGroupDevices::AddDevice(const std::string &DeviceName) {
    if (FindDevice(DeviceName) >= 0)
        return -1;
    auto device = std::make_unique<TDevicePresets>(this);
    device->FullName = DeviceName;
    device->ShortName = DeviceName;
    return AddDevice(std::move(device));
}

int TGroupDevices::AddDevice(std::unique_ptr<TDevicePresets> Device) {
    return FDevices.AddOwned(std::move(Device), this);
}

// The null owner means this list does not free the device, which must outlive its entry here. Its
// Parent stays with the owning group, and both DropReferences and the saving of the recent list
// depend on that.
int TGroupDevices::AddReference(TDevicePresets *Device) {
    return Device ? FDevices.Add(Device, nullptr) : -1;
}

int TGroupDevices::InsertReference(int Index, TDevicePresets *Device) {
    return Device ? FDevices.Insert(Index, Device, nullptr) : -1;
}

// Letter case is ignored and either name matches. When several devices fit, the first one is
// returned, so a short name can hide a later full name.
int TGroupDevices::FindDevice(const std::string &DeviceName) const {
    const std::string name = ToLower(DeviceName);
    for (int i = 0; i < CountDevices(); ++i)
        if (ToLower(GetDevice(i)->FullName) == name || ToLower(GetDevice(i)->ShortName) == name)
            return i;
    return -1;
}

void TGroupDevices::LoadIcon() {
    LoadIconFile(*this);
}

void TGroupDevices::LoadIcon(TPreviewIconsManager &Manager, const TPreviewIconPos &Pos) {
    Manager.GetImage(Pos, IconImage);
}

// Devices are added to those already present, so a group that is reused must be cleared by the
// caller.
void TGroupDevices::LoadFromXML(TProjectFile &F, TElementDocXML *ElementXML,
                                TPreviewIconsManager *Icons90, TPreviewIconsManager *Icons16,
                                int GroupIndex) {
    // Reset before the element is looked up: LoadFromPath recognises a missing group by Section
    // -1.
    Section = -1;
    Name.clear();
    TElementDocXML *e =
        ElementXML ? F.GetElementXML("Group" + std::to_string(GroupIndex), ElementXML) : nullptr;
    if (!e)
        return;
    Name = F.ReadString(e, "Name", "Group" + std::to_string(GroupIndex));
    Section = int(F.ReadInteger(e, "Section", -1));
    const int count = int(F.ReadInteger(e, "DCount", 0));
    // Stops at the first missing device even when DCount is higher, so a wrong count adds no empty
    // devices.
    for (int j = 0; j < count; ++j) {
        if (!F.GetElementXML("Device" + std::to_string(j), e))
            break;
        auto device = std::make_unique<TDevicePresets>(this);
        device->LoadFromXML(F, e, Icons90, j, GroupIndex);
        AddDevice(std::move(device));
    }
    ReadIcon(*this, F, e, Icons16, Name);
}

// The section is stored with the group because all groups lie side by side under one root; Section
// must be right before saving or the group comes back elsewhere.
void TGroupDevices::SaveToXML(TProjectFile &F, TElementDocXML *ElementXML,
                              TPreviewIconsManager *Icons90, TPreviewIconsManager *Icons16,
                              int GroupIndex) const {
    if (!ElementXML)
        return;
    TElementDocXML *e = F.AddElementXML("Group" + std::to_string(GroupIndex), ElementXML);
    F.WriteString(e, "Name", Name);
    F.WriteInteger(e, "Section", Section);
    F.WriteInteger(e, "DCount", CountDevices());
    for (int j = 0; j < CountDevices(); ++j)
        GetDevice(j)->SaveToXML(F, e, Icons90, j, GroupIndex);
    WriteIcon(*this, F, e, Icons16, Name);
}

// ---------------------------------------------------------------- TSectionGroups

int TSectionGroups::AddGroup(const std::string &GroupName) {
    if (FindGroup(GroupName) >= 0)
        return -1;
    auto group = std::make_unique<TGroupDevices>(this);
    group->Name = GroupName;
    return AddGroup(std::move(group));
}

int TSectionGroups::AddGroup(std::unique_ptr<TGroupDevices> Group) {
    return FGroups.AddOwned(std::move(Group), this);
}

// The group is not owned by this list, yet its Parent changes to this section, unlike a device
// reference, which keeps its own.
int TSectionGroups::AddReference(TGroupDevices *Group) {
    if (!Group)
        return -1;
    Group->Parent = this;
    return FGroups.Add(Group, nullptr);
}

// Takes over what TakeGroup returned: the pointer and, when the list owned the group, its
// ownership. The pointer is passed first and remains valid while ownership moves.
void TSectionGroups::PutGroup(std::pair<TGroupDevices *, std::unique_ptr<TGroupDevices>> Group) {
    if (!Group.first)
        return;
    Group.first->Parent = this;
    FGroups.Add(Group.first, std::move(Group.second));
}

int TSectionGroups::FindGroup(const std::string &GroupName) const {
    const std::string name = ToLower(GroupName);
    for (int i = 0; i < CountGroups(); ++i)
        if (ToLower(GetGroup(i)->Name) == name)
            return i;
    return -1;
}

// The default is kept as two names and looked up on each call, so deleting or renaming a group
// leaves no dangling pointer behind.
TDevicePresets *TSectionGroups::GetDefaultDevice() const {
    const TGroupDevices *group = GetGroup(FindGroup(FDefaultGroup));
    return group ? group->GetDevice(FDefaultDevice) : nullptr;
}

// ---------------------------------------------------------------- TDatabasePresets

TDatabasePresets::TDatabasePresets()
    : GroupRecent(std::make_unique<TGroupDevices>()), GroupUser(std::make_unique<TGroupDevices>()),
      GroupForFind(std::make_unique<TGroupDevices>()) {}

TDatabasePresets::~TDatabasePresets() {
    // Groups refer to devices of other groups: drop the references before anything is freed.
    GroupRecent->ClearDevices();
    GroupForFind->ClearDevices();
    LastDevice.reset();
    FSections.clear();
}

TSectionGroups *TDatabasePresets::GetSection(int Section) const {
    return Section >= 0 && Section < CountSections() ? FSections[size_t(Section)].get() : nullptr;
}

// Creates at least six sections at once, so that after the first group every index from 0 to 5 is
// valid, even for sections that stay empty. Section 7 would create eight. A negative index gives
// null.
TSectionGroups *TDatabasePresets::EnsureSection(int Section) {
    if (Section < 0)
        return nullptr;
    while (CountSections() < std::max(6, Section + 1))
        FSections.push_back(std::make_unique<TSectionGroups>(this));
    return GetSection(Section);
}

// The section must exist already; it is not created here. Section is stored in the group as well,
// since saving relies on it.
int TDatabasePresets::AddGroup(int Section, const std::string &Name) {
    TSectionGroups *s = GetSection(Section);
    if (!s)
        return -1;
    const int i = s->AddGroup(Name);
    if (i >= 0)
        s->GetGroup(i)->Section = Section;
    return i;
}

// Index 0 is the search result list in any section, and the section's own groups start at 1. A
// result of FindGroup therefore needs + 1, and its -1 would turn into the search list, so callers
// have to check it first.
TGroupDevices *TDatabasePresets::GetGroup(int Section, int Index) const {
    if (Index == 0)
        return GroupForFind.get();
    const TSectionGroups *s = GetSection(Section);
    return s ? s->GetGroup(Index - 1) : nullptr;
}

// Removes everything that points into a group about to be freed; a null Group stands for all of
// them. LastDevice is an own copy, so it stays and only loses its Parent.
void TDatabasePresets::DropReferences(const TGroupDevices *Group) {
    for (TGroupDevices *list : {GroupRecent.get(), GroupForFind.get()})
        for (int i = list->CountDevices() - 1; i >= 0; --i)
            if (!Group || list->GetDevice(i)->Parent == Group)
                list->DelDevice(i);
    if (LastDevice && (!Group || LastDevice->Parent == Group))
        LastDevice->Parent = nullptr;
}

// Index counts from 0 within the section here, without the shift that GetGroup uses. References go
// first, while the group can still be compared.
void TDatabasePresets::DelGroup(int Section, int Index) {
    if (TSectionGroups *s = GetSection(Section)) {
        DropReferences(s->GetGroup(Index));
        s->DelGroup(Index);
    }
}

int TDatabasePresets::MoveGroup(int Section, int Old, int New) {
    TSectionGroups *s = GetSection(Section);
    return s ? s->MoveGroup(Old, New) : -1;
}

bool TDatabasePresets::MoveGroup(int Section, int NewSection, const std::string &Name) {
    TSectionGroups *from = GetSection(Section);
    TSectionGroups *to = GetSection(NewSection);
    if (!from || !to)
        return false;
    // The group object itself changes hands and is not copied, so recent and search entries for
    // its devices remain valid and need not be dropped.
    auto group = from->TakeGroup(from->FindGroup(Name));
    if (!group.first)
        return false;
    group.first->Section = NewSection;
    to->PutGroup(std::move(group));
    return true;
}

int TDatabasePresets::CountGroups(int Section) const {
    const TSectionGroups *s = GetSection(Section);
    return s ? s->CountGroups() : 0;
}

int TDatabasePresets::FindGroup(int Section, const std::string &Name) const {
    const TSectionGroups *s = GetSection(Section);
    return s ? s->FindGroup(Name) : -1;
}

void TDatabasePresets::ClearGroups(int Section) {
    // All references are dropped before the first group is freed.
    if (TSectionGroups *s = GetSection(Section)) {
        for (int g = 0; g < s->CountGroups(); ++g)
            DropReferences(s->GetGroup(g));
        s->ClearGroups();
    }
}

// The sections themselves go too, so afterwards GetSection returns null until EnsureSection
// creates them again.
void TDatabasePresets::ClearSections() {
    DropReferences(nullptr);
    for (auto &s : FSections)
        s->ClearGroups();
    FSections.clear();
}

// Looks for the text anywhere in either name, ignoring case; an empty text matches every device.
// Category -1 searches all sections. The user's own group lies outside the sections and is not
// searched.
void TDatabasePresets::FindDevices(const std::string &Str, int Category) {
    GroupForFind->ClearDevices();
    const std::string text = ToLower(Str);
    for (int s = 0; s < CountSections(); ++s) {
        if (Category != -1 && s != Category)
            continue;
        const TSectionGroups *section = GetSection(s);
        for (int g = 0; g < section->CountGroups(); ++g) {
            const TGroupDevices *group = section->GetGroup(g);
            for (int d = 0; d < group->CountDevices(); ++d) {
                TDevicePresets *device = group->GetDevice(d);
                if (ToLower(device->FullName).find(text) != std::string::npos ||
                    ToLower(device->ShortName).find(text) != std::string::npos)
                    GroupForFind->AddReference(device);
            }
        }
    }
}

// Stores a copy as the last device, which survives later edits or removal of the original, and
// puts the original at the top of the recent list.
void TDatabasePresets::SetLastDevice(const TDevicePresets *Device) {
    if (!Device)
        return;
    auto copy = std::make_unique<TDevicePresets>();
    copy->CopyFrom(Device);
    LastDevice = std::move(copy);
    // Only devices that live in a section may be listed; a copy would dangle.
    const int at = GroupRecent->FindDevice(Device);
    if (at >= 0)
        GroupRecent->MoveDevice(at, 0);
    else
        GroupRecent->InsertReference(0, const_cast<TDevicePresets *>(Device));
    // New entries come in at the front, so the ones cut off at the end are the oldest.
    while (GroupRecent->CountDevices() > kMaxRecent)
        GroupRecent->DelDevice(GroupRecent->CountDevices() - 1);
}

void TDatabasePresets::SetLastDevice(int Section, const std::string &GroupName,
                                     const std::string &DeviceName) {
    // The + 1 turns an unknown group into index 0, the search list, which is why the next line
    // asks for the index again before using the result.
    const TGroupDevices *g = GetGroup(Section, FindGroup(Section, GroupName) + 1);
    if (g && FindGroup(Section, GroupName) >= 0)
        SetLastDevice(g->GetDevice(DeviceName));
}

// Both paths must end in a separator, as file names are appended directly. The order matters:
// sections first, then the user's files that refer to them, and the fixed names and icons last.
void TDatabasePresets::LoadFromPath(const std::string &Path, const std::string &AppDataPath) {
    ClearSections();
    std::error_code ec;
    if (fs::exists(Path + "Presets.dat", ec)) {
        // Cell and canvas sizes have to match those in SaveToPath. Positions are stored in pixels,
        // and both functions use the same sheet names.
        TPreviewIconsManager icons90(90, "DeviceIcons", Path, 1350);
        TPreviewIconsManager icons16(16, "GroupIcons", Path, 128);
        icons90.Start(true);
        icons16.Start(true);
        TProjectFile doc;
        if (OpenForReading(doc, Path + "Presets.dat")) {
            try {
                TElementDocXML *root = doc.GetRoot();
                // The number of children is only an upper limit for the group numbers. Children
                // that are not groups, such as DefaultPreset, make some numbers miss, and those
                // end with Section -1 and are skipped.
                for (int k = 0; k < root->Count(); ++k) {
                    auto group = std::make_unique<TGroupDevices>();
                    group->LoadFromXML(doc, root, &icons90, &icons16, k);
                    if (group->Section < 0 || group->Section > 5)
                        continue; // outside the six sections: left out
                    const int section = group->Section;
                    EnsureSection(section)->AddGroup(std::move(group));
                }
                // Runs after the groups because the sections are created with them; without a
                // single valid group there is nothing to fill.
                for (int i = 0; i < CountSections(); ++i) {
                    GetSection(i)->FDefaultGroup =
                        doc.ReadString(root, "SDG" + std::to_string(i), "");
                    GetSection(i)->FDefaultDevice =
                        doc.ReadString(root, "SDD" + std::to_string(i), "");
                }
                TElementDocXML *def = doc.GetElementXML("DefaultPreset", root);
                FDefaultSection = def ? int(doc.ReadInteger(def, "Section", -1)) : -1;
                if (const TSectionGroups *s = GetSection(FDefaultSection))
                    if (const TDevicePresets *d = s->GetDefaultDevice()) {
                        // Only a starting value: the user's own last choice, read further down,
                        // replaces it.
                        LastDevice = std::make_unique<TDevicePresets>();
                        LastDevice->CopyFrom(d);
                    }
            } catch (const std::exception &) {
                // what was read stays
            }
        }
        icons90.Finish();
        icons16.Finish();
    }
    if (!AppDataPath.empty() && fs::is_directory(AppDataPath, ec))
        LoadRecentAndUserGroups(AppDataPath);
    // Set after loading, because reading the user group overwrites its name and icon.
    GroupRecent->Name = "Недавно выбранные";
    GroupUser->Name = "Пользовательские";
    GroupForFind->Name = "Результаты поиска";
    GroupRecent->IconFile = Path + "icon_recent.png";
    GroupUser->IconFile = Path + "icon_user.png";
    GroupForFind->IconFile = Path + "icon_find.png";
    GroupRecent->LoadIcon();
    GroupUser->LoadIcon();
    GroupForFind->LoadIcon();
}

void TDatabasePresets::LoadRecentAndUserGroups(const std::string &Path) {
    // Both reference lists are emptied before the user group is, since an entry might point to one
    // of its devices.
    GroupRecent->ClearDevices();
    GroupForFind->ClearDevices();
    std::error_code ec;
    TProjectFile user;
    if (fs::exists(Path + "User.dat", ec) && OpenForReading(user, Path + "User.dat")) {
        GroupUser->ClearDevices();
        // The group number must be the same one SaveRecentAndUserGroups writes. Without managers
        // the icons come from separate files in this folder.
        GroupUser->LoadFromXML(user, user.GetRoot(), nullptr, nullptr, 777);
    }
    TProjectFile last;
    if (fs::exists(Path + "Last.dat", ec) && OpenForReading(last, Path + "Last.dat")) {
        const std::string group = last.ReadString(last.GetRoot(), "Group", "");
        const int section = int(last.ReadInteger(last.GetRoot(), "Section", -1));
        // Section -1 is what saving writes for a device without a group; such an entry is ignored
        // and the default from the database stays.
        if (!group.empty() && section != -1) {
            auto device = std::make_unique<TDevicePresets>();
            // Parent is set before loading because the icon's file name is built from the group
            // name. An unknown group gives index 0, the search list, so the next check takes it
            // away again.
            device->Parent = GetGroup(section, FindGroup(section, group) + 1);
            if (FindGroup(section, group) < 0)
                device->Parent = nullptr;
            device->LoadFromXML(last, last.GetRoot(), nullptr, 0, 0);
            // The picture is in memory by now, and saving writes the file anew.
            if (!device->IconFile.empty())
                fs::remove(device->IconFile, ec);
            LastDevice = std::move(device);
        }
    }
    // Opened as binary and stripped of "\r" by hand, so the CRLF file reads the same on every
    // platform.
    std::ifstream recent(Path + "Recent.lst", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(recent, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // Three lines form an entry: section, group and device. An incomplete entry at the end is
    // ignored, so 7 lines give two entries. A bad one is skipped as a whole, which keeps the
    // following ones aligned.
    for (size_t i = 0; i + 2 < lines.size(); i += 3) {
        int64_t section = 0;
        if (!TProjectFile::TextToInt64(lines[i], section) || section < 0 || section > 5)
            continue;
        const int s = int(section);
        const int g = FindGroup(s, lines[i + 1]);
        TGroupDevices *group = g >= 0 ? GetGroup(s, g + 1) : nullptr;
        TDevicePresets *device = group ? group->GetDevice(lines[i + 2]) : nullptr;
        // Entries are appended in file order, which keeps the newest first. A device that no
        // longer exists is dropped silently.
        if (device && GroupRecent->CountDevices() < kMaxRecent)
            GroupRecent->AddReference(device);
    }
}

void TDatabasePresets::SaveRecentAndUserGroups(const std::string &Path) const {
    std::string text;
    for (int i = 0; i < GroupRecent->CountDevices(); ++i) {
        const TDevicePresets *d = GroupRecent->GetDevice(i);
        // The entry is stored by section and group name, both taken from the parent, so a device
        // without one cannot be found again and is left out.
        if (!d->Parent)
            continue;
        text += std::to_string(d->Parent->Section) + "\r\n" + d->Parent->Name + "\r\n" +
                d->FullName + "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the old list only on commit, so a failed
    // write keeps the previous one.
    QSaveFile recent(QString::fromStdString(Path + "Recent.lst"));
    if (recent.open(QIODevice::WriteOnly)) {
        recent.write(text.data(), qint64(text.size()));
        recent.commit();
    }
    try {
        TProjectFile user;
        user.SetFileName(Path + "User.dat");
        user.OpenFile(false);
        TElementDocXML *root = user.AddElementXML("Presets", nullptr);
        GroupUser->SaveToXML(user, root, nullptr, nullptr, 777);
        CloseWritten(user);
        // Without a last device the file is not touched, so an earlier Last.dat stays on disk.
        if (LastDevice) {
            TProjectFile last;
            last.SetFileName(Path + "Last.dat");
            last.OpenFile(false);
            TElementDocXML *lroot = last.AddElementXML("Last", nullptr);
            last.WriteString(lroot, "Group", LastDevice->GroupName());
            last.WriteInteger(lroot, "Section",
                              LastDevice->Parent ? LastDevice->Parent->Section : -1);
            LastDevice->SaveToXML(last, lroot, nullptr, 0, 0);
            CloseWritten(last);
        }
    } catch (const std::exception &) {
        // the user's lists stay as they were on disk
    }
}

// Writes what LoadFromPath reads. Nothing is created when the folder is missing, not even the
// user's lists.
void TDatabasePresets::SaveToPath(const std::string &Path, const std::string &AppDataPath) const {
    std::error_code ec;
    if (!fs::is_directory(Path, ec))
        return;
    TPreviewIconsManager icons90(90, "DeviceIcons", Path, 1350);
    TPreviewIconsManager icons16(16, "GroupIcons", Path, 128);
    // Starting a writing pass deletes the old sheets, so every icon must already be loaded into
    // its device or group.
    icons90.Start(false);
    icons16.Start(false);
    TProjectFile doc;
    doc.SetFileName(Path + "Presets.dat");
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("Presets", nullptr);
    // Groups are numbered across all sections, as loading counts through one flat list: sections
    // with 2 and 3 groups give Group0 to Group4.
    int k = 0;
    for (int i = 0; i < CountSections(); ++i) {
        const TSectionGroups *s = GetSection(i);
        doc.WriteString(root, "SDG" + std::to_string(i), s->FDefaultGroup);
        doc.WriteString(root, "SDD" + std::to_string(i), s->FDefaultDevice);
        for (int g = 0; g < s->CountGroups(); ++g)
            s->GetGroup(g)->SaveToXML(doc, root, &icons90, &icons16, k++);
    }
    TElementDocXML *def = doc.AddElementXML("DefaultPreset", root);
    doc.WriteInteger(def, "Section", FDefaultSection);
    CloseWritten(doc);
    // Writes the last, partly filled sheets; the positions in the document would otherwise refer
    // to files that do not exist.
    icons90.Finish();
    icons16.Finish();
    if (!AppDataPath.empty() && fs::is_directory(AppDataPath, ec))
        SaveRecentAndUserGroups(AppDataPath);
}
