/*
 * Settings pass through these types between the user's choices and TOutputOptions. TVideoCodec and
 * TAudioCodec are not abstract: they are the mpeg4 and libfaac codecs themselves, and the other
 * classes change a name, a limit, a list of choices or the written options. Loading and copying
 * use the virtual setters, so a subclass with other limits needs to override just those. The
 * manager owns the containers and these own their codecs, while callers get raw pointers that must
 * not outlive them. A selection is an index, with -1 for none.
 */
#pragma once
// The codec and container model: a codec keeps its own settings within the limits its encoder
// accepts, recognises options it made and writes its settings into them; a container is one
// extension with the codecs that may go into it; the manager holds the 23 containers.
// User-interface thread only.

#include "videomaker/OutputOptions.h"

#include <memory>
#include <string>
#include <vector>

using TStrings = std::vector<std::string>;

// The codecs the maker names, one row each, by the encoder's name.
struct TVideoCodecRow {
    // Key of the lookups and equal to the Name of the codec classes, so a change here has to be
    // made there too.
    std::string Name;
    std::string UserName; // what the user reads
    float Factor = 1;     // picture quality per bit
};
struct TAudioCodecRow {
    std::string Name;
    std::string UserName;
    std::string Extension; // of the sound written on its own
};
const std::vector<TVideoCodecRow> &VideoCodecRows();
const std::vector<TAudioCodecRow> &AudioCodecRows();
const TVideoCodecRow *FindVideoCodec(const std::string &Name); // nullptr when unknown
// Searches for Name as given; AudioCodecUserName first passes it through WrittenAudioCodecName.
const TAudioCodecRow *FindAudioCodec(const std::string &Name);
// The name the user reads; an unknown codec keeps its own name.
std::string VideoCodecUserName(const std::string &Name);
std::string AudioCodecUserName(const std::string &Name);
// The codec of the table a sound asked of Name is written with ("libfaac" for AAC).
std::string WrittenAudioCodecName(const std::string &Name);
float VideoCodecFactor(const std::string &Name);

class TVideoCodec {
public:
    TVideoCodec();
    // Containers delete derived codecs through a pointer to this class, which needs a virtual
    // destructor. TAudioCodec has one for the same reason.
    virtual ~TVideoCodec() = default;

    const std::string &FrameSize() const { return FFrameSize; }
    const std::string &FrameRate() const { return FFrameRate; }
    int Bitrate() const { return FBitrate; }
    bool IsSmoothFrameRate() const { return FIsSmoothFrameRate; }

    // A subclass sets its limits by overriding these three. If its limits exclude the starting
    // values, its constructor must call them again.
    virtual void SetFrameSize(const std::string &Value);
    virtual void SetFrameRate(const std::string &Value);
    virtual void SetBitrate(int Value);
    // Stores the flag without asking SupportSmooth, so that question is the caller's to put first.
    virtual void SetIsSmoothFrameRate(bool Value) { FIsSmoothFrameRate = Value; }
    // Must accept what SaveParams of the same class writes, or saved options would not find their
    // codec again. Comparing Name is not enough where two classes share it, as with libx264.
    virtual bool IsThisCodec(const TOutputOptions &OO) const { return OO.VideoCodec == Name; }
    virtual void LoadParams(const TOutputOptions &OO);
    virtual void SaveParams(TOutputOptions &OO) const;
    // The three list functions replace the content of Strings and return true when there is
    // something to choose. Audio codecs with a fixed value return false and an empty list.
    virtual bool GetFrameSizeValues(TStrings &Strings) const;
    virtual bool GetFrameRateValues(TStrings &Strings) const;
    virtual bool GetBitrateValues(TStrings &Strings) const;
    // Virtual because classes that share one table row can need different names for the user.
    // Audio codecs have a row each, so their version is not virtual.
    virtual std::string GetUserName() const;
    virtual bool SupportSmooth() const { return true; }
    virtual void CopyFrom(const TVideoCodec &Codec);

    // Both written to the options and compared with them. A derived constructor replaces it in its
    // body, after the base constructor has run.
    std::string Name = "mpeg4";

protected:
    // Text such as "320x240"; empty only until the constructor has run its setters.
    std::string FFrameSize;
    std::string FFrameRate;
    int FBitrate = 0;
    bool FIsSmoothFrameRate = false;
};

class TAudioCodec {
public:
    TAudioCodec();
    virtual ~TAudioCodec() = default;

    int ChannelsIndex() const { return FChannelsIndex; } // 0 mono, 1 stereo, 2 six channels
    int SampleRate() const { return FSampleRate; }
    int Bitrate() const { return FBitrate; }

    // Bitrate counts bits per second and the rate is in hertz. Values outside the range are moved
    // to its nearest end, not refused.
    virtual void SetChannelsIndex(int Value);
    virtual void SetSampleRate(int Value);
    virtual void SetBitrate(int Value);
    virtual bool IsThisCodec(const TOutputOptions &OO) const { return OO.AudioCodec == Name; }
    virtual void LoadParams(const TOutputOptions &OO);
    virtual void SaveParams(TOutputOptions &OO) const;
    virtual bool GetChannelsValues(TStrings &Strings) const;
    virtual bool GetSampleValues(TStrings &Strings) const;
    virtual bool GetBitrateValues(TStrings &Strings) const;
    std::string GetUserName() const;
    // Needs no override, since what differs between codecs already lies in the virtual setters it
    // calls.
    void CopyFrom(const TAudioCodec &Codec);

    std::string Name = "libfaac";

protected:
    int FChannelsIndex = 1;
    int FSampleRate = 44100;
    int FBitrate = 128000;
};

// Video codecs.
class TH264MobileCodec : public TVideoCodec {
public:
    // Shares its Name with TH264HighCodec; only VideoPreset tells the two apart.
    TH264MobileCodec() { Name = "libx264"; }
    bool IsThisCodec(const TOutputOptions &OO) const override;
    void SaveParams(TOutputOptions &OO) const override;
    std::string GetUserName() const override { return "H.264"; }
};
class TH264HighCodec : public TVideoCodec {
public:
    TH264HighCodec() { Name = "libx264"; }
    bool IsThisCodec(const TOutputOptions &OO) const override;
    void SaveParams(TOutputOptions &OO) const override;
    std::string GetUserName() const override { return "H.264 HQ"; }
};
// MPEG-1 and MPEG-2 with a norm (and for MPEG-2 the DVD target or none).
class TMPEGNormCodec : public TVideoCodec {
public:
    TMPEGNormCodec(const char *CodecName, TOptionNormType Norm, bool HasTarget, bool IsDVD);
    bool IsThisCodec(const TOutputOptions &OO) const override;
    void SaveParams(TOutputOptions &OO) const override;
    std::string GetUserName() const override;
    bool SupportSmooth() const override { return false; }

private:
    TOptionNormType FNorm;
    // When false, IsThisCodec ignores TargetType, SaveParams leaves it as it was, and FIsDVD has
    // no effect.
    bool FHasTarget;
    bool FIsDVD;
};
class TMPEG1PALCodec : public TMPEGNormCodec {
public:
    TMPEG1PALCodec() : TMPEGNormCodec("mpeg1video", ntPAL, false, false) {}
};
class TMPEG1NTSCCodec : public TMPEGNormCodec {
public:
    TMPEG1NTSCCodec() : TMPEGNormCodec("mpeg1video", ntNTSC, false, false) {}
};
class TMPEG2PALCodec : public TMPEGNormCodec {
public:
    // The flag has no default, so each table entry must say which variant it means; the mpg row
    // lists both.
    explicit TMPEG2PALCodec(bool IsDVD) : TMPEGNormCodec("mpeg2video", ntPAL, true, IsDVD) {}
};
class TMPEG2NTSCCodec : public TMPEGNormCodec {
public:
    explicit TMPEG2NTSCCodec(bool IsDVD) : TMPEGNormCodec("mpeg2video", ntNTSC, true, IsDVD) {}
};
// MPEG-4 with a FourCC: "divx" (tag "DIVX") and "xvid" (tag "XVID").
class TTaggedMPEG4Codec : public TVideoCodec {
public:
    // The three texts are copied into strings, so the pointers need to be valid only during the
    // call.
    TTaggedMPEG4Codec(const char *CodecName, const char *Tag, const char *UserName);
    bool IsThisCodec(const TOutputOptions &OO) const override;
    std::string GetUserName() const override { return FUserName; }

private:
    std::string FTag;
    std::string FUserName;
};
class TDIVXCodec : public TTaggedMPEG4Codec {
public:
    TDIVXCodec() : TTaggedMPEG4Codec("divx", "DIVX", "DivX") {}
};
class TXVIDH263Codec : public TTaggedMPEG4Codec {
public:
    TXVIDH263Codec() : TTaggedMPEG4Codec("xvid", "XVID", "XviD (H.263)") {}
};
// Codecs that differ from the base only by name.
class TNamedVideoCodec : public TVideoCodec {
public:
    explicit TNamedVideoCodec(const char *CodecName) { Name = CodecName; }
};
class TXVIDCodec : public TNamedVideoCodec {
public:
    TXVIDCodec() : TNamedVideoCodec("libxvid") {}
};
class TWMV7Codec : public TNamedVideoCodec {
public:
    TWMV7Codec() : TNamedVideoCodec("wmv1") {}
};
class TWMV8Codec : public TNamedVideoCodec {
public:
    TWMV8Codec() : TNamedVideoCodec("wmv2") {}
};
class TFLVCodec : public TNamedVideoCodec {
public:
    TFLVCodec() : TNamedVideoCodec("flv") {}
};
class TMJPEGCodec : public TNamedVideoCodec {
public:
    TMJPEGCodec() : TNamedVideoCodec("mjpeg") {}
};
class TMSMPEG4Codec : public TNamedVideoCodec {
public:
    TMSMPEG4Codec() : TNamedVideoCodec("msmpeg4") {}
};
// H.263 and H.263+ accept a few sizes and rates only: settings snap to them.
class TH263Codec : public TVideoCodec {
public:
    // Limits must rise, because the search stops at the first one that fits. Each limit list is
    // one entry shorter than the list beside it, and values beyond the last limit take the last
    // size or rate.
    struct TSnap {
        TStrings Sizes;
        std::vector<int> SizeWidthLimits; // width up to limit i gives Sizes[i]
        TStrings Rates;
        std::vector<int> RateLimits; // rounded rate below limit i gives Rates[i]
    };
    TH263Codec(const char *CodecName, TSnap Snap);
    void SetFrameSize(const std::string &Value) override;
    void SetFrameRate(const std::string &Value) override;
    void SaveParams(TOutputOptions &OO) const override;
    bool GetFrameSizeValues(TStrings &Strings) const override;
    bool GetFrameRateValues(TStrings &Strings) const override;
    bool SupportSmooth() const override { return false; }
    // Both only compute the allowed text for a value and leave the settings of the codec
    // unchanged.
    std::string SnapSize(const std::string &Value) const;
    std::string SnapRate(const std::string &Value) const;

private:
    TSnap FSnap;
};
class TH263NormalCodec : public TH263Codec {
public:
    TH263NormalCodec();
};
class TH263PlusCodec : public TH263Codec {
public:
    TH263PlusCodec();
};

// Audio codecs.
class TNamedAudioCodec : public TAudioCodec {
public:
    // Limits and choices stay those of TAudioCodec unless a subclass overrides them, as
    // TMP3CodecFLV does with the rates.
    explicit TNamedAudioCodec(const char *CodecName) { Name = CodecName; }
};
class TMP2Codec : public TNamedAudioCodec {
public:
    TMP2Codec() : TNamedAudioCodec("mp2") {}
};
class TMP3Codec : public TNamedAudioCodec {
public:
    TMP3Codec() : TNamedAudioCodec("libmp3lame") {}
};
class TMP3CodecFLV : public TMP3Codec {
public:
    bool GetSampleValues(TStrings &Strings) const override;
};
class TWMA7Codec : public TAudioCodec {
public:
    TWMA7Codec() { Name = "wmav1"; }
    void SetBitrate(int Value) override;
    bool GetBitrateValues(TStrings &Strings) const override;
};
class TWMA8Codec : public TWMA7Codec {
public:
    // Runs after the TWMA7Codec constructor, so this name replaces "wmav1"; the higher bitrate
    // limit and its list are inherited.
    TWMA8Codec() { Name = "wmav2"; }
};
class TAMRCodec : public TAudioCodec {
public:
    // Offered only where the platform writes this codec under the same name; otherwise InitFormats
    // leaves it out of 3gp and 3g2.
    TAMRCodec() { Name = "libopencore_amrnb"; }
    void SaveParams(TOutputOptions &OO) const override;
    bool GetChannelsValues(TStrings &Strings) const override;
    bool GetSampleValues(TStrings &Strings) const override;
    bool GetBitrateValues(TStrings &Strings) const override;
};
class TAC3Codec : public TAudioCodec {
public:
    TAC3Codec();
    void SetSampleRate(int Value) override;
    void SetBitrate(int Value) override;
    bool GetChannelsValues(TStrings &Strings) const override;
    bool GetSampleValues(TStrings &Strings) const override;
    bool GetBitrateValues(TStrings &Strings) const override;
};
class TFLACCodec : public TAudioCodec {
public:
    TFLACCodec() { Name = "flac"; }
    void SaveParams(TOutputOptions &OO) const override;
    bool GetBitrateValues(TStrings &Strings) const override;
};
class TOGGCodec : public TAudioCodec {
public:
    TOGGCodec() { Name = "libvorbis"; }
    void SetBitrate(int Value) override;
    bool GetBitrateValues(TStrings &Strings) const override;
};
class TPCMCodec : public TAudioCodec {
public:
    // Samples of 16 bits, which is where the factor 16 in SaveParams comes from.
    TPCMCodec() { Name = "pcm_s16le"; }
    void SaveParams(TOutputOptions &OO) const override;
    bool GetBitrateValues(TStrings &Strings) const override;
};

class TMediaFormat {
public:
    explicit TMediaFormat(std::string Ext = "mp4") : FExt(std::move(Ext)) {}

    const std::string &Ext() const { return FExt; }
    int IndexVideoCodec() const { return FIndexVideo; }
    int IndexAudioCodec() const { return FIndexAudio; }
    // An index outside the list is ignored. A valid new one also receives the settings of the
    // codec selected before, which overwrites its own.
    void SetIndexVideoCodec(int Value);
    void SetIndexAudioCodec(int Value);
    int CountVideoCodecs() const { return static_cast<int>(FVideoCodecs.size()); }
    int CountAudioCodecs() const { return static_cast<int>(FAudioCodecs.size()); }
    // Gives nullptr outside the list. Adding codecs later does not invalidate the pointer, because
    // the vector moves only the unique_ptr and not the codec.
    TVideoCodec *GetVideoCodec(int i) const;
    TAudioCodec *GetAudioCodec(int i) const;
    void AddVideoCodec(std::unique_ptr<TVideoCodec> Codec);
    void AddAudioCodec(std::unique_ptr<TAudioCodec> Codec);

    bool GetAudioCodecs(TStrings &Strings) const;
    // The two do not exclude each other: mp4 has both kinds of codec and answers true twice. A
    // container for sound alone is one where IsVideoFormat is false.
    bool IsVideoFormat() const { return !FVideoCodecs.empty(); }
    bool IsAudioFormat() const { return !FAudioCodecs.empty(); }
    void LoadParams(const TOutputOptions &OO);
    void SaveParams(TOutputOptions &OO) const;

private:
    // The manager sets the starting indexes and loads the settings of all codecs through the
    // private members.
    friend class TFormatManager;
    std::string FExt;
    // Stays -1 in containers for sound alone, and returns to -1 when loaded options name no codec
    // of this container.
    int FIndexVideo = -1;
    int FIndexAudio = -1;
    std::vector<std::unique_ptr<TVideoCodec>> FVideoCodecs;
    std::vector<std::unique_ptr<TAudioCodec>> FAudioCodecs;
};

class TFormatManager {
public:
    TFormatManager(); // the 23 containers (InitFormats)

    int Count() const { return static_cast<int>(FFormats.size()); }
    int IndexFormat() const { return FIndex; }
    // Gives nullptr outside the list; the manager keeps ownership.
    TMediaFormat *GetFormat(int i) const;
    void LoadParams(const TOutputOptions &OO);
    std::string GetVideoCodecName(const TOutputOptions &OO) const;

private:
    void InitFormats();
    // Position in FFormats; after construction it is 0, the mp4 container.
    int FIndex = 0;
    std::vector<std::unique_ptr<TMediaFormat>> FFormats;
};
