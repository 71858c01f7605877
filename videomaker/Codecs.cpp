/*
 * Keeps the codec tables, the limits of each codec and the list of containers, and carries
 * settings into output options and back. Options come in through LoadParams, pass virtual setters
 * that clamp or snap them, and go out through SaveParams, where an override such as the one in
 * TPCMCodec works on fields its base has just filled. A container finds its codec by asking each
 * in list order whether the options are its own, so the order decides when two would accept. The
 * manager builds the containers from a static table of maker functions and then owns them with
 * their codecs.
 */
#include "videomaker/Codecs.h"

#include "engine/base/Numbers.h"
#include "platform/media/MediaEncoder.h"

#include <algorithm>
#include <cmath>

// Built on the first call and not changed after, so a pointer to a row stays valid until static
// objects are destroyed at exit. Name is the search key: of two rows with the same Name the second
// would not be found.
const std::vector<TVideoCodecRow> &VideoCodecRows() {
    static const std::vector<TVideoCodecRow> rows = {
        {.Name = "mpeg4", .UserName = "MPEG4", .Factor = 1.0f},
        {.Name = "libx264", .UserName = "H.264", .Factor = 1.1f},
        {.Name = "h263", .UserName = "H.263", .Factor = 0.8f},
        {.Name = "h263p", .UserName = "H.263+", .Factor = 0.8f},
        {.Name = "libxvid", .UserName = "XviD", .Factor = 1.4f},
        {.Name = "divx", .UserName = "DivX", .Factor = 0.8f},
        {.Name = "mjpeg", .UserName = "MJPEG", .Factor = 1.0f},
        {.Name = "mpeg1video", .UserName = "MPEG1", .Factor = 1.0f},
        {.Name = "mpeg2video", .UserName = "MPEG2", .Factor = 1.1f},
        {.Name = "wmv2", .UserName = "WMV8", .Factor = 0.9f},
        {.Name = "wmv1", .UserName = "WMV7", .Factor = 0.8f},
        {.Name = "flv", .UserName = "FLV", .Factor = 1.0f},
        {.Name = "dvvideo", .UserName = "DV", .Factor = 1.0f},
        {.Name = "msmpeg4", .UserName = "MS MPEG4", .Factor = 0.8f},
        {.Name = "xvid", .UserName = "XviD (H.263)", .Factor = 1.0f},
    };
    return rows;
}

// Extension includes its dot. Both WMA rows share ".wma", so an extension does not always lead
// back to a single codec.
const std::vector<TAudioCodecRow> &AudioCodecRows() {
    static const std::vector<TAudioCodecRow> rows = {
        {.Name = "libfaac", .UserName = "AAC", .Extension = ".mp4"},
        {.Name = "libmp3lame", .UserName = "MP3", .Extension = ".mp3"},
        {.Name = "libopencore_amrnb", .UserName = "AMR", .Extension = ".amr"},
        {.Name = "mp2", .UserName = "MP2", .Extension = ".mp2"},
        {.Name = "ac3", .UserName = "AC3", .Extension = ".ac3"},
        {.Name = "libvorbis", .UserName = "OGG", .Extension = ".ogg"},
        {.Name = "wmav1", .UserName = "WMAV1", .Extension = ".wma"},
        {.Name = "wmav2", .UserName = "WMAV2", .Extension = ".wma"},
        {.Name = "flac", .UserName = "FLAC", .Extension = ".flac"},
        {.Name = "pcm_s16le", .UserName = "PCM", .Extension = ".wav"},
    };
    return rows;
}

// The match is exact and case-sensitive: "libx264" is found, "LIBX264" is not. The pointer leads
// into the static table, so the caller must not delete it.
const TVideoCodecRow *FindVideoCodec(const std::string &Name) {
    const auto &rows = VideoCodecRows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const TVideoCodecRow &r) { return r.Name == Name; });
    return it == rows.end() ? nullptr : &*it;
}

const TAudioCodecRow *FindAudioCodec(const std::string &Name) {
    const auto &rows = AudioCodecRows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const TAudioCodecRow &r) { return r.Name == Name; });
    return it == rows.end() ? nullptr : &*it;
}

std::string VideoCodecUserName(const std::string &Name) {
    const TVideoCodecRow *row = FindVideoCodec(Name);
    return row ? row->UserName : Name;
}

// "aac" has no row in the audio table, and TAudioCodec calls itself "libfaac", so the answer is
// brought to that name. Where the platform answers "aac" for "libfaac", InitFormats would
// otherwise see two different names and leave AAC out of the containers.
std::string WrittenAudioCodecName(const std::string &Name) {
    const std::string written = platform::media::writtenAudioCodec(Name);
    return written == "aac" ? std::string("libfaac") : written;
}

std::string AudioCodecUserName(const std::string &Name) {
    // An audio codec is named as it is written: AMR-NB without its encoder reads AAC.
    const TAudioCodecRow *row = FindAudioCodec(WrittenAudioCodecName(Name));
    // The fallback is the name that was asked for, not the one it is written with.
    return row ? row->UserName : Name;
}

namespace {

// assign replaces the old content. Overrides that call the base and then push_back one more entry
// rely on this, or repeated calls with one list would pile up duplicates.
void Fill(TStrings &Strings, std::initializer_list<const char *> values) {
    Strings.assign(values.begin(), values.end());
}

// Index 0 gives 1 channel, 2 gives 6, and everything else gives 2. TAudioCodec::LoadParams does
// the reverse, so the two must change together.
int ChannelsOfIndex(int index) { return index == 0 ? 1 : index == 2 ? 6 : 2; }

} // namespace

// A codec without a row counts as 1.0, the same as mpeg4; libxvid has 1.4 and h263 0.8.
float VideoCodecFactor(const std::string &Name) {
    const TVideoCodecRow *row = FindVideoCodec(Name);
    return row ? row->Factor : 1.0f;
}

// Base video codec.

TVideoCodec::TVideoCodec() {
    // A virtual call made here would not reach a derived setter, because the derived part does not
    // exist yet. A codec with tighter limits therefore runs its own setters again in its
    // constructor, as TH263Codec does.
    TVideoCodec::SetFrameSize("320x240");
    TVideoCodec::SetFrameRate("30");
    TVideoCodec::SetBitrate(768000);
}

// Each side is clamped on its own, so the proportions can change: 4000 by 1000 is stored as
// "3600x1000".
void TVideoCodec::SetFrameSize(const std::string &Value) {
    const TFrameSizePoint p = ParseFrameSize(Value);
    FFrameSize =
        std::to_string(std::clamp(p.X, 32, 3600)) + "x" + std::to_string(std::clamp(p.Y, 32, 3600));
}

void TVideoCodec::SetFrameRate(const std::string &Value) {
    FFrameRate = FloatToShortText(ParseFloatText(Value, 25));
}

// Counts bits per second, while GetBitrateValues offers thousands: the entry "200" corresponds to
// the lower limit of 200000.
void TVideoCodec::SetBitrate(int Value) { FBitrate = std::clamp(Value, 200000, 50000000); }

// The setters are virtual, so options are fitted to the limits of the actual codec: "640x480"
// loaded into the h263 codec is kept as "176x144". The smooth flag is not touched.
void TVideoCodec::LoadParams(const TOutputOptions &OO) {
    SetFrameSize(OO.FrameSize);
    SetFrameRate(OO.FrameRate);
    SetBitrate(OO.VideoBitrate);
}

// Tag, preset, norm and extra options are reset so that nothing of a previously saved codec
// lingers in OO. An override has to call this first and set its own values afterwards, or they
// would be wiped.
void TVideoCodec::SaveParams(TOutputOptions &OO) const {
    OO.VideoCodec = Name;
    OO.VideoTag.clear();
    OO.VideoPreset.clear();
    OO.FrameSize = FFrameSize;
    OO.FrameRate = FFrameRate;
    OO.VideoBitrate = FBitrate;
    OO.NormType = ntAuto;
    OO.NormDefault = 1;
    OO.ExtOptions.clear();
    // The smooth flag changes only the written options. FFrameRate keeps the chosen rate, which
    // returns once the flag is off.
    if (FIsSmoothFrameRate)
        OO.FrameRate = "60";
}

bool TVideoCodec::GetFrameSizeValues(TStrings &Strings) const {
    Fill(Strings, {"Из оригинала", "176x144", "320x240", "352x288", "480x320", "540x360", "660x440",
                   "640x480", "720x480", "720x576", "800x480", "800x600", "852x480", "1024x600",
                   "1280x720", "1920x1080"});
    return true;
}

bool TVideoCodec::GetFrameRateValues(TStrings &Strings) const {
    Fill(Strings, {"10", "15", "20", "23.97", "24", "25", "29.97", "30"});
    return true;
}

bool TVideoCodec::GetBitrateValues(TStrings &Strings) const {
    Fill(Strings, {"Авто", "200", "512", "768", "1024", "1576", "1800", "2048", "3000", "4000",
                   "5000", "7000", "8000"});
    return true;
}

std::string TVideoCodec::GetUserName() const { return VideoCodecUserName(Name); }

// Uses the setters of the receiving codec, not its fields, so foreign values are fitted to its
// limits. Name and the smooth flag stay as they are.
void TVideoCodec::CopyFrom(const TVideoCodec &Codec) {
    SetFrameSize(Codec.FrameSize());
    SetFrameRate(Codec.FrameRate());
    SetBitrate(Codec.Bitrate());
}

// Video codec family.

bool TH264MobileCodec::IsThisCodec(const TOutputOptions &OO) const {
    // Takes libx264 with every other preset, even an empty one. Together with TH264HighCodec this
    // gives each set of libx264 options exactly one matching class.
    return OO.VideoCodec == "libx264" && OO.VideoPreset != "libx264-default";
}
// The preset follows the base call, which clears it; in the other order the options would carry
// none.
void TH264MobileCodec::SaveParams(TOutputOptions &OO) const {
    TVideoCodec::SaveParams(OO);
    OO.VideoPreset = "mobile.ffpreset";
}

bool TH264HighCodec::IsThisCodec(const TOutputOptions &OO) const {
    return OO.VideoCodec == "libx264" && OO.VideoPreset == "libx264-default";
}
// Writes the very preset IsThisCodec looks for, so saved options come back to the HQ codec and not
// to the mobile one.
void TH264HighCodec::SaveParams(TOutputOptions &OO) const {
    TVideoCodec::SaveParams(OO);
    OO.VideoPreset = "libx264-default";
}

TMPEGNormCodec::TMPEGNormCodec(const char *CodecName, TOptionNormType Norm, bool HasTarget,
                               bool IsDVD)
    : FNorm(Norm), FHasTarget(HasTarget), FIsDVD(IsDVD) {
    // Name belongs to the base class, so it cannot stand in the initialiser list above.
    Name = CodecName;
}

bool TMPEGNormCodec::IsThisCodec(const TOutputOptions &OO) const {
    if (OO.VideoCodec != Name || OO.NormType != FNorm)
        return false;
    // The DVD and plain variants share codec and norm, and only this test separates them. With
    // ttDVD the left side is true and just the variant with FIsDVD set accepts; with another
    // target just the one without it does. MPEG-1 has no target and skips the test.
    return !FHasTarget || (OO.TargetType == ttDVD) == FIsDVD;
}

void TMPEGNormCodec::SaveParams(TOutputOptions &OO) const {
    TVideoCodec::SaveParams(OO);
    // The base call has just written ntAuto and 1, so the norm must come after it. Options left at
    // ntAuto would be recognised by neither the PAL nor the NTSC classes.
    OO.NormType = FNorm;
    OO.NormDefault = FNorm == ntNTSC ? 2 : 1;
    if (FHasTarget)
        OO.TargetType = FIsDVD ? ttDVD : ttIgnore;
}

std::string TMPEGNormCodec::GetUserName() const {
    const std::string norm = FNorm == ntNTSC ? "NTSC" : "PAL";
    if (!FHasTarget)
        return "MPEG1 " + norm;
    return FIsDVD ? "MPEG2 DVD " + norm : "MPEG2 " + norm;
}

TTaggedMPEG4Codec::TTaggedMPEG4Codec(const char *CodecName, const char *Tag, const char *UserName)
    : FTag(Tag), FUserName(UserName) {
    Name = CodecName;
}

bool TTaggedMPEG4Codec::IsThisCodec(const TOutputOptions &OO) const {
    // Accepts mpeg4 with the FourCC in VideoTag as well as the codec's own name, which is what
    // SaveParams writes. Plain TVideoCodec answers to mpeg4 whatever the tag, so the tagged codecs
    // stand before it in the avi row.
    return (OO.VideoCodec == "mpeg4" && OO.VideoTag == FTag) || OO.VideoCodec == Name;
}

// The base constructor stored "320x240" and "30" through its own setters, before FSnap existed.
// Running the setters of this class now brings them to allowed values: h263 starts with "176x144"
// and "15", h263p with "352x288" and "23.97".
TH263Codec::TH263Codec(const char *CodecName, TSnap Snap) : FSnap(std::move(Snap)) {
    Name = CodecName;
    TH263Codec::SetFrameSize(FFrameSize);
    TH263Codec::SetFrameRate(FFrameRate);
}

// A listed size is returned unchanged; otherwise the width alone decides and the height is
// ignored. In h263p a width of 200 is over 150 but within 220 and gives "176x144", while 320
// passes both limits and gives the last entry, "352x288". Sizes must not be empty, since back() is
// taken.
std::string TH263Codec::SnapSize(const std::string &Value) const {
    if (std::find(FSnap.Sizes.begin(), FSnap.Sizes.end(), Value) != FSnap.Sizes.end())
        return Value;
    const int width = ParseFrameSize(Value).X;
    for (size_t i = 0; i < FSnap.SizeWidthLimits.size(); ++i)
        if (width <= FSnap.SizeWidthLimits[i])
            return FSnap.Sizes[i];
    return FSnap.Sizes.back();
}

// Here a value must lie strictly below its limit, while a width may equal it. In h263p "20" is not
// below 14 but is below 21, so it gives "15"; "24" passes both and gives "23.97". In h263 a rate
// of exactly 14 already gives "15".
std::string TH263Codec::SnapRate(const std::string &Value) const {
    if (std::find(FSnap.Rates.begin(), FSnap.Rates.end(), Value) != FSnap.Rates.end())
        return Value;
    const double n = Round(ParseFloatText(Value, 15));
    for (size_t i = 0; i < FSnap.RateLimits.size(); ++i)
        if (n < FSnap.RateLimits[i])
            return FSnap.Rates[i];
    return FSnap.Rates.back();
}

void TH263Codec::SetFrameSize(const std::string &Value) {
    TVideoCodec::SetFrameSize(Value);
    // Snaps the incoming Value and replaces what the base setter stored, so from the constructor
    // on FFrameSize holds one of FSnap.Sizes.
    FFrameSize = SnapSize(Value);
}

void TH263Codec::SetFrameRate(const std::string &Value) {
    TVideoCodec::SetFrameRate(Value);
    FFrameRate = SnapRate(Value);
}

void TH263Codec::SaveParams(TOutputOptions &OO) const {
    TVideoCodec::SaveParams(OO);
    OO.FrameSize = SnapSize(OO.FrameSize);
    // Snapping again matters for the smooth flag: the base then writes "60", which becomes "15"
    // for h263 and "23.97" for h263p.
    OO.FrameRate = SnapRate(OO.FrameRate);
}

bool TH263Codec::GetFrameSizeValues(TStrings &Strings) const {
    Strings = FSnap.Sizes;
    return true;
}

bool TH263Codec::GetFrameRateValues(TStrings &Strings) const {
    Strings = FSnap.Rates;
    return true;
}

TH263NormalCodec::TH263NormalCodec()
    : TH263Codec("h263", {{"128x96", "176x144"}, {150}, {"12", "15"}, {14}}) {}

TH263PlusCodec::TH263PlusCodec()
    : TH263Codec("h263p",
                 {{"128x96", "176x144", "352x288"}, {150, 220}, {"12", "15", "23.97"}, {14, 21}}) {}

// Base audio codec.

TAudioCodec::TAudioCodec() {
    TAudioCodec::SetChannelsIndex(1);
    TAudioCodec::SetSampleRate(44100);
    TAudioCodec::SetBitrate(128000);
}

// An index out of range moves to the nearest end: -1 becomes mono and 7 becomes six channels.
void TAudioCodec::SetChannelsIndex(int Value) { FChannelsIndex = std::clamp(Value, 0, 2); }
void TAudioCodec::SetSampleRate(int Value) { FSampleRate = std::clamp(Value, 8000, 96000); }
void TAudioCodec::SetBitrate(int Value) { FBitrate = std::clamp(Value, 32000, 320000); }

// A channel count other than 1, 2 or 6 leaves the present choice alone. Rate and bitrate are
// fitted by the setters: the 12200 that TAMRCodec writes is kept here as 32000, and its 8000 Hz
// becomes 32000 in TAC3Codec.
void TAudioCodec::LoadParams(const TOutputOptions &OO) {
    if (OO.AudioChannels == 1)
        SetChannelsIndex(0);
    else if (OO.AudioChannels == 2)
        SetChannelsIndex(1);
    else if (OO.AudioChannels == 6)
        SetChannelsIndex(2);
    SetSampleRate(OO.AudioSampleRate);
    SetBitrate(OO.AudioBitrate);
}

void TAudioCodec::SaveParams(TOutputOptions &OO) const {
    OO.AudioCodec = Name;
    OO.AudioChannels = ChannelsOfIndex(FChannelsIndex);
    OO.AudioSampleRate = FSampleRate;
    OO.AudioBitrate = FBitrate;
}

// Positions match the channel index, so the order must not change.
bool TAudioCodec::GetChannelsValues(TStrings &Strings) const {
    Fill(Strings, {"Моно", "Стерео"});
    return true;
}
bool TAudioCodec::GetSampleValues(TStrings &Strings) const {
    Fill(Strings, {"8000", "11025", "22050", "32000", "44100", "48000"});
    return true;
}
bool TAudioCodec::GetBitrateValues(TStrings &Strings) const {
    Fill(Strings, {"32", "56", "64", "96", "128", "160", "192", "224", "256", "320"});
    return true;
}

std::string TAudioCodec::GetUserName() const { return AudioCodecUserName(Name); }

// The receiving codec fits the values to its own limits: 448000 from AC3 ends as 320000 in MP3,
// and 22050 Hz ends as 32000 in AC3. Copying back does not restore what was cut.
void TAudioCodec::CopyFrom(const TAudioCodec &Codec) {
    SetChannelsIndex(Codec.ChannelsIndex());
    SetSampleRate(Codec.SampleRate());
    SetBitrate(Codec.Bitrate());
}

// Audio codec family.

bool TMP3CodecFLV::GetSampleValues(TStrings &Strings) const {
    // Only the offered rates are narrower; setting and saving work as in TMP3Codec.
    Fill(Strings, {"11025", "22050", "44100"});
    return true;
}

// The raised upper limit belongs with the extra "512" entry below; under the base limit that
// choice would be cut to 320000.
void TWMA7Codec::SetBitrate(int Value) { FBitrate = std::clamp(Value, 32000, 512000); }
bool TWMA7Codec::GetBitrateValues(TStrings &Strings) const {
    TAudioCodec::GetBitrateValues(Strings);
    Strings.push_back("512");
    return true;
}

// Writes fixed values without the base call, whose bitrate limit of 32000 would not let 12200
// through. The fields keep their settings, so CopyFrom still hands the earlier choices to the next
// codec.
void TAMRCodec::SaveParams(TOutputOptions &OO) const {
    OO.AudioCodec = Name;
    OO.AudioChannels = 1;
    OO.AudioSampleRate = 8000;
    OO.AudioBitrate = 12200;
}
// Nothing to choose: the list is emptied so that entries of another codec do not remain in it.
bool TAMRCodec::GetChannelsValues(TStrings &Strings) const {
    Strings.clear();
    return false;
}
bool TAMRCodec::GetSampleValues(TStrings &Strings) const {
    Strings.clear();
    return false;
}
bool TAMRCodec::GetBitrateValues(TStrings &Strings) const {
    Strings.clear();
    return false;
}

// The base constructor knew only its own limits, so the values pass through the AC3 setters once
// more. The defaults 44100 and 128000 fit and stay unchanged.
TAC3Codec::TAC3Codec() {
    Name = "ac3";
    TAC3Codec::SetSampleRate(FSampleRate);
    TAC3Codec::SetBitrate(FBitrate);
}
void TAC3Codec::SetSampleRate(int Value) { FSampleRate = std::clamp(Value, 32000, 48000); }
void TAC3Codec::SetBitrate(int Value) { FBitrate = std::clamp(Value, 32000, 448000); }
bool TAC3Codec::GetChannelsValues(TStrings &Strings) const {
    TAudioCodec::GetChannelsValues(Strings);
    // Third in the list, which matches channel index 2, written as 6 channels.
    Strings.push_back("Звук 5.1");
    return true;
}
bool TAC3Codec::GetSampleValues(TStrings &Strings) const {
    Fill(Strings, {"32000", "44100", "48000"});
    return true;
}
bool TAC3Codec::GetBitrateValues(TStrings &Strings) const {
    TAudioCodec::GetBitrateValues(Strings);
    Strings.push_back("448");
    return true;
}

void TFLACCodec::SaveParams(TOutputOptions &OO) const {
    TAudioCodec::SaveParams(OO);
    // FLAC is lossless and offers no bitrate choice, so a fixed figure replaces the FBitrate that
    // the base call has just written.
    OO.AudioBitrate = 1000000;
}
bool TFLACCodec::GetBitrateValues(TStrings &Strings) const {
    Strings.clear();
    return false;
}

// The limit and the "500" entry below have to change together, as in TWMA7Codec.
void TOGGCodec::SetBitrate(int Value) { FBitrate = std::clamp(Value, 32000, 500000); }
bool TOGGCodec::GetBitrateValues(TStrings &Strings) const {
    TAudioCodec::GetBitrateValues(Strings);
    Strings.push_back("500");
    return true;
}

void TPCMCodec::SaveParams(TOutputOptions &OO) const {
    TAudioCodec::SaveParams(OO);
    // Uncompressed sound has its bitrate set by rate, channels and 16 bits a sample: 44100 * 2 *
    // 16 = 1411200. It reads OO, so the base call must come first. The largest case, 96000 * 6 *
    // 16 = 9216000, fits in an int.
    OO.AudioBitrate = OO.AudioSampleRate * OO.AudioChannels * 16;
}
bool TPCMCodec::GetBitrateValues(TStrings &Strings) const {
    Strings.clear();
    return false;
}

// Containers.

TVideoCodec *TMediaFormat::GetVideoCodec(int i) const {
    // An index of -1 gives nullptr like any other outside the list, which lets loading, saving and
    // the index setters treat "no codec chosen" without a separate test.
    return i >= 0 && i < CountVideoCodecs() ? FVideoCodecs[static_cast<size_t>(i)].get() : nullptr;
}
TAudioCodec *TMediaFormat::GetAudioCodec(int i) const {
    return i >= 0 && i < CountAudioCodecs() ? FAudioCodecs[static_cast<size_t>(i)].get() : nullptr;
}
void TMediaFormat::AddVideoCodec(std::unique_ptr<TVideoCodec> Codec) {
    // The order of adding gives the codec its index and its rank in the search of LoadParams.
    FVideoCodecs.push_back(std::move(Codec));
}
void TMediaFormat::AddAudioCodec(std::unique_ptr<TAudioCodec> Codec) {
    FAudioCodecs.push_back(std::move(Codec));
}

bool TMediaFormat::GetAudioCodecs(TStrings &Strings) const {
    Strings.clear();
    for (const auto &codec : FAudioCodecs)
        Strings.push_back(codec->GetUserName());
    return !Strings.empty();
}

// The first codec that recognises the options is selected and takes their settings. If none does,
// the index ends at -1, and SaveParams then leaves that half of the options alone.
void TMediaFormat::LoadParams(const TOutputOptions &OO) {
    FIndexVideo = -1;
    for (int i = 0; i < CountVideoCodecs() && FIndexVideo < 0; ++i)
        if (FVideoCodecs[static_cast<size_t>(i)]->IsThisCodec(OO))
            FIndexVideo = i;
    FIndexAudio = -1;
    // The name is tried as it stands first, so a container that lists the codec itself keeps it;
    // the later search runs only when this one finds nothing.
    for (int i = 0; i < CountAudioCodecs() && FIndexAudio < 0; ++i)
        if (FAudioCodecs[static_cast<size_t>(i)]->IsThisCodec(OO))
            FIndexAudio = i;
    // Options of a codec this system writes as another one (a phone's AMR-NB) are that one's.
    TOutputOptions written = OO;
    written.AudioCodec = WrittenAudioCodecName(OO.AudioCodec);
    for (int i = 0; i < CountAudioCodecs() && FIndexAudio < 0; ++i)
        if (FAudioCodecs[static_cast<size_t>(i)]->IsThisCodec(written))
            FIndexAudio = i;
    if (TVideoCodec *video = GetVideoCodec(FIndexVideo))
        video->LoadParams(OO);
    // Loading reads channels, rate and bitrate but no codec name, so OO serves as well as the
    // renamed copy.
    if (TAudioCodec *audio = GetAudioCodec(FIndexAudio))
        audio->LoadParams(OO);
}

void TMediaFormat::SaveParams(TOutputOptions &OO) const {
    OO.FileExt = "." + FExt;
    if (const TVideoCodec *video = GetVideoCodec(FIndexVideo))
        video->SaveParams(OO);
    if (const TAudioCodec *audio = GetAudioCodec(FIndexAudio))
        audio->SaveParams(OO);
}

// An unchanged or invalid index does nothing. Otherwise the settings follow to the new codec
// within its limits: in avi, going from libxvid at "640x480" to h263p gives "352x288". The index
// changes last, because the current codec is found through it.
void TMediaFormat::SetIndexVideoCodec(int Value) {
    if (Value == FIndexVideo || !GetVideoCodec(Value))
        return;
    if (const TVideoCodec *current = GetVideoCodec(FIndexVideo))
        GetVideoCodec(Value)->CopyFrom(*current);
    FIndexVideo = Value;
}

void TMediaFormat::SetIndexAudioCodec(int Value) {
    if (Value == FIndexAudio || !GetAudioCodec(Value))
        return;
    // With no codec chosen there is nothing to copy, and the new one keeps the settings it already
    // holds.
    if (const TAudioCodec *current = GetAudioCodec(FIndexAudio))
        GetAudioCodec(Value)->CopyFrom(*current);
    FIndexAudio = Value;
}

// The manager and its container table.

namespace {

using VideoMaker = std::unique_ptr<TVideoCodec> (*)();
using AudioMaker = std::unique_ptr<TAudioCodec> (*)();

// The makers take no arguments, so the table can hold them as plain function pointers, and each
// call builds a new codec that no other container shares.
template <class T> std::unique_ptr<TVideoCodec> V() { return std::make_unique<T>(); }
template <class T> std::unique_ptr<TAudioCodec> A() { return std::make_unique<T>(); }
// The DVD flag is a template argument because a VideoMaker cannot receive one at the call.
template <class T, bool DVD> std::unique_ptr<TVideoCodec> M2() { return std::make_unique<T>(DVD); }

// The two indexes name the codecs selected at the start, counted in the lists as they stand in the
// table; -1 means none.
struct TContainerRow {
    const char *Ext;
    std::vector<VideoMaker> Video;
    std::vector<AudioMaker> Audio;
    int IndexVideo;
    int IndexAudio;
};

// The order of rows is the container index, and the order within a row is the search order, so
// moving a codec can change which one takes given options. The start index has to move along: in
// mkv 3 means TH264HighCodec, in wmv 1 means TWMV8Codec.
const std::vector<TContainerRow> &ContainerTable() {
    static const std::vector<TContainerRow> rows = {
        {"mp4",
         {V<TVideoCodec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TXVIDCodec>},
         {A<TAudioCodec>, A<TMP3Codec>},
         1,
         0},
        {"m4v",
         {V<TVideoCodec>, V<TH264MobileCodec>, V<TH264HighCodec>},
         {A<TAudioCodec>, A<TMP3Codec>},
         1,
         0},
        {"avi",
         {V<TXVIDCodec>, V<TDIVXCodec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TWMV8Codec>,
          V<TWMV7Codec>, V<TXVIDH263Codec>, V<TVideoCodec>, V<TMSMPEG4Codec>, V<TMJPEGCodec>,
          V<TH263NormalCodec>, V<TH263PlusCodec>},
         {A<TMP3Codec>, A<TAC3Codec>, A<TWMA7Codec>, A<TWMA8Codec>, A<TPCMCodec>},
         0,
         0},
        {"mkv",
         {V<TVideoCodec>, V<TXVIDCodec>, V<TH264MobileCodec>, V<TH264HighCodec>},
         {A<TAudioCodec>, A<TAC3Codec>, A<TMP3Codec>},
         3,
         0},
        {"flv", {V<TFLVCodec>, V<TH264MobileCodec>}, {A<TMP3CodecFLV>}, 0, 0},
        {"f4v", {V<TH264MobileCodec>}, {A<TMP3Codec>}, 0, 0},
        {"swf", {V<TFLVCodec>}, {A<TMP3CodecFLV>}, 0, 0},
        {"mpg",
         {M2<TMPEG2PALCodec, false>, M2<TMPEG2NTSCCodec, false>, M2<TMPEG2PALCodec, true>,
          M2<TMPEG2NTSCCodec, true>, V<TMPEG1PALCodec>, V<TMPEG1NTSCCodec>},
         {A<TMP2Codec>, A<TAC3Codec>, A<TPCMCodec>},
         0,
         0},
        {"vob",
         {M2<TMPEG2PALCodec, true>, M2<TMPEG2NTSCCodec, true>},
         {A<TMP2Codec>, A<TAC3Codec>},
         0,
         0},
        {"asf",
         {V<TMSMPEG4Codec>, V<TWMV7Codec>, V<TWMV8Codec>},
         {A<TWMA7Codec>, A<TWMA8Codec>},
         0,
         1},
        {"wmv", {V<TWMV7Codec>, V<TWMV8Codec>}, {A<TWMA7Codec>, A<TWMA8Codec>}, 1, 1},
        {"3gp",
         {V<TH263NormalCodec>, V<TVideoCodec>, V<TH264MobileCodec>},
         {A<TAMRCodec>, A<TAudioCodec>},
         0,
         0},
        {"3g2", {V<TH264MobileCodec>, V<TH263NormalCodec>}, {A<TAMRCodec>, A<TAudioCodec>}, 0, 0},
        {"mov",
         {V<TVideoCodec>, V<TH264MobileCodec>, V<TH264HighCodec>, V<TMJPEGCodec>,
          V<TXVIDH263Codec>},
         {A<TAudioCodec>},
         1,
         0},
        {"ts",
         {M2<TMPEG2PALCodec, false>, M2<TMPEG2NTSCCodec, false>, V<TH264MobileCodec>,
          V<TH264HighCodec>},
         {A<TAC3Codec>},
         2,
         0},
        {"aac", {}, {A<TAudioCodec>}, -1, 0},
        {"m4a", {}, {A<TAudioCodec>}, -1, 0},
        {"ac3", {}, {A<TAC3Codec>}, -1, 0},
        {"flac", {}, {A<TFLACCodec>}, -1, 0},
        {"mp3", {}, {A<TMP3Codec>}, -1, 0},
        {"ogg", {}, {A<TOGGCodec>}, -1, 0},
        {"wav", {}, {A<TPCMCodec>}, -1, 0},
        {"wma", {}, {A<TWMA7Codec>, A<TWMA8Codec>}, -1, 1},
    };
    return rows;
}

} // namespace

TFormatManager::TFormatManager() { InitFormats(); }

void TFormatManager::InitFormats() {
    // Deletes containers and codecs alike, so a pointer obtained from GetFormat earlier would
    // dangle.
    FFormats.clear();
    for (const TContainerRow &row : ContainerTable()) {
        auto format = std::make_unique<TMediaFormat>(row.Ext);
        for (VideoMaker make : row.Video)
            format->AddVideoCodec(make());
        // Only what is written as itself is listed: AMR-NB without its encoder would be a
        // second "AAC" with nothing to set.
        for (AudioMaker make : row.Audio)
            if (std::unique_ptr<TAudioCodec> codec = make();
                WrittenAudioCodecName(codec->Name) == codec->Name)
                format->AddAudioCodec(std::move(codec));
        format->FIndexVideo = row.IndexVideo;
        // Codecs left out above shorten the list, and the start index must still fit. If wma keeps
        // only one, min(1, 0) gives 0; an empty list gives -1. Video codecs are not filtered, so
        // their index is taken as it is.
        format->FIndexAudio = std::min(row.IndexAudio, format->CountAudioCodecs() - 1);
        FFormats.push_back(std::move(format));
    }
    FIndex = 0;
}

TMediaFormat *TFormatManager::GetFormat(int i) const {
    return i >= 0 && i < Count() ? FFormats[static_cast<size_t>(i)].get() : nullptr;
}

void TFormatManager::LoadParams(const TOutputOptions &OO) {
    for (int i = 0; i < Count(); ++i) {
        TMediaFormat *format = GetFormat(i);
        if (format->Ext() != OO.FileExt)
            continue;
        format->LoadParams(OO);
        FIndex = i;
    }
    // Every codec takes the settings within its own limits, even those the options do not name, so
    // whichever one is chosen next already holds them.
    for (const auto &format : FFormats) {
        for (const auto &codec : format->FVideoCodecs)
            codec->LoadParams(OO);
        for (const auto &codec : format->FAudioCodecs)
            codec->LoadParams(OO);
    }
}

std::string TFormatManager::GetVideoCodecName(const TOutputOptions &OO) const {
    std::string result = "unkown";
    // The break below leaves only the inner loop, so a match in a later container replaces an
    // earlier one.
    for (const auto &format : FFormats)
        for (const auto &codec : format->FVideoCodecs)
            if (codec->IsThisCodec(OO)) {
                // Looked up by Name, so both libx264 classes read "H.264" here, while GetUserName
                // would tell "H.264 HQ" apart.
                result = VideoCodecUserName(codec->Name);
                break;
            }
    return result;
}
