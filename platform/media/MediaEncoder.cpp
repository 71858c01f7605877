/*
 * Encodes pictures, sound or both into one media file. encodeMedia sets the order: opening an
 * encoder adds its stream to the Muxer, then the header is written, then packets, then the
 * trailer. PictureConverter pulls and converts pictures on its own thread and passes them through
 * a bounded queue to the calling thread, which encodes them. After each picture AudioPump is asked
 * for sound up to the same time, which keeps the streams in step; sound alone goes in steps of a
 * fifth of a second. Failures are exceptions, and those of the converter's thread are thrown again
 * on the calling thread.
 */
#include "platform/media/MediaEncoder.h"

#include "platform/media/BgraToYuv.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaInternal.h"
#include "platform/media/SoundDecoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace platform::media {

using namespace detail;

namespace {

constexpr const char *kMediaEncoderWhat = "Encoder";
// Bounds the memory held by converted pictures: one 1920 x 1080 picture in yuv420p takes about 3
// MB. When this many wait, the converter's thread blocks until the encoder takes one.
constexpr size_t kEncoderQueuedPictures = 3;
// Counts sample frames, not single samples; pullChunk makes room for this many times
// kSoundChannels.
constexpr int kPcmChunk = 1024;

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, which bytes above 127 become where
    // char is signed, hence the inner cast.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string extensionOf(const std::string &fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    // A dot before the last slash belongs to a directory: "/a.b/clip" has no extension, while
    // "/a/Clip.MP4" gives "mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return lowerCase(fileName.substr(dot + 1));
}

NormType effectiveNorm(const EncoderOptions &options) {
    if (options.normType != NormType::Auto)
        return options.normType;
    // For Auto, a normDefault of 2 selects NTSC and every other value PAL.
    return options.normDefault == 2 ? NormType::NTSC : NormType::PAL;
}

bool isDvd(const EncoderOptions &options) { return options.targetType == TargetType::DVD; }

// Extensions whose container libavformat would not guess as we mean it.
const AVOutputFormat *pickContainer(const EncodeJob &job) {
    if (isDvd(job.options))
        return av_guess_format("dvd", nullptr, nullptr);
    static const std::pair<const char *, const char *> kByExtension[] = {
        {"m4v", "mp4"}, {"m4a", "ipod"}, {"wmv", "asf"}, {"wma", "asf"}, {"aac", "adts"}};
    const std::string ext = extensionOf(job.outputFile);
    for (const auto &[extension, name] : kByExtension)
        if (ext == extension)
            return av_guess_format(name, nullptr, nullptr);
    // Null when libavformat knows no container for the name; the Muxer constructor turns that into
    // an error.
    return av_guess_format(nullptr, job.outputFile.c_str(), nullptr);
}

// An encoder and the four-character tag wanted for its stream. The tag is a wish:
// StreamEncoder::open drops it when the container does not list it for the codec.
struct CodecChoice {
    const AVCodec *codec = nullptr;
    std::string tag;
};

// Names of encoders this platform does not build, mapped to what it has.
CodecChoice findVideoEncoder(const EncodeJob &job, const AVOutputFormat &container) {
    CodecChoice choice{nullptr, job.options.videoTag};
    std::string name = job.options.videoCodec;
    // Both names lead to the mpeg4 encoder and differ only in the tag, which replaces the job's
    // videoTag.
    if (name == "divx" || name == "xvid") {
        choice.tag = name == "divx" ? "DIVX" : "XVID";
        name = "mpeg4";
    }
    if (name.empty() && isDvd(job.options))
        name = "mpeg2video";
    // With no name given and no DVD target, the container's own default codec decides.
    if (name.empty())
        choice.codec = avcodec_find_encoder(container.video_codec);
    else
        choice.codec = avcodec_find_encoder_by_name(name.c_str());
    if (!choice.codec)
        throwMediaError(kMediaEncoderWhat, "finding the video encoder \"" + name + "\"", job.outputFile);
    return choice;
}

const AVCodec *findAudioEncoder(const EncodeJob &job, const AVOutputFormat &container) {
    std::string name = job.options.audioCodec;
    if (name == "libfaac")
        name = "aac";
    if (name.empty() && isDvd(job.options))
        name = "ac3";
    const AVCodec *codec = name.empty() ? avcodec_find_encoder(container.audio_codec)
                                        : avcodec_find_encoder_by_name(name.c_str());
    // Second try under the replacement name: libopencore_amrnb becomes aac when libavcodec lacks
    // it. Other names come back unchanged and fail again, which leads to the error below.
    if (!codec && !name.empty())
        codec = avcodec_find_encoder_by_name(writtenAudioCodec(name).c_str());
    if (!codec)
        throwMediaError(kMediaEncoderWhat, "finding the audio encoder \"" + name + "\"", job.outputFile);
    return codec;
}

AVPixelFormat pickPixelFormat(const AVCodec &codec) {
    // Motion JPEG wants full-range YUV, which its list gives first.
    if (!codec.pix_fmts || codec.id == AV_CODEC_ID_MJPEG)
        return codec.pix_fmts ? codec.pix_fmts[0] : AV_PIX_FMT_YUVJ420P;
    if (!codec.pix_fmts)
        return AV_PIX_FMT_YUV420P;
    // The list ends with AV_PIX_FMT_NONE. YUV420P is looked for first because the direct path in
    // PictureConverter::convert takes no other format; failing that, the encoder's first format is
    // used and the scaler does the work.
    for (const AVPixelFormat *f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return *f;
    return codec.pix_fmts[0];
}

int pickSampleRate(const AVCodec &codec, int wanted) {
    if (!codec.supported_samplerates)
        return wanted;
    int best = codec.supported_samplerates[0];
    // The list ends with 0. An exact match returns at once, else the nearest rate wins and a tie
    // keeps the earlier one: 22050 wanted from 48000, 44100 and 32000 gives 32000.
    for (const int *r = codec.supported_samplerates; *r; ++r) {
        if (*r == wanted)
            return wanted;
        if (std::abs(*r - wanted) < std::abs(best - wanted))
            best = *r;
    }
    return best;
}

// "-key value -key value" as pairs; a key without a value gets "1".
std::vector<std::pair<std::string, std::string>> parseExtOptions(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> result;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // A word that starts with a minus opens a new key, so a value cannot begin with one. Words
        // before the first key are dropped, and of several values after one key the last stays.
        if (word.size() > 1 && word[0] == '-') {
            result.emplace_back(word.substr(1), "1");
        } else if (!result.empty()) {
            result.back().second = word;
        }
    }
    return result;
}

struct DictFreer {
    void operator()(AVDictionary *d) const { av_dict_free(&d); }
};

void setDict(AVDictionary **dict, const std::string &key, const std::string &value) {
    av_dict_set(dict, key.c_str(), value.c_str(), 0);
}

// avcodec_open2 takes the options it knows out of the dictionary. Anything left is misspelt or
// unsupported by this encoder, and the first such entry stops the encode instead of being ignored
// in silence.
void failOnUnusedOptions(AVDictionary *left, const AVCodec &codec, const std::string &file) {
    const AVDictionaryEntry *entry = av_dict_get(left, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    if (entry)
        throwMediaError(
            kMediaEncoderWhat, std::string("setting the option \"") + entry->key + "\" of " + codec.name, file);
}

// "16:9" is taken as it stands; a plain number becomes a fraction with terms up to 255, so "1.5"
// gives 3/2. 0/1 means that no shape was given, which openVideo recognises by the numerator.
AVRational parseAspect(const std::string &text) {
    int w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%d:%d", &w, &h) == 2 && w > 0 && h > 0)
        return AVRational{w, h};
    double value = 0;
    if (std::sscanf(text.c_str(), "%lf", &value) == 1 && value > 0)
        return av_d2q(value, 255);
    return AVRational{0, 1};
}

// A short tag is padded with spaces and a longer one cut after four characters; the first
// character lands in the lowest byte.
uint32_t fourCC(const std::string &tag) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < 4 && i < tag.size(); ++i)
        c[i] = tag[i];
    return MKTAG(c[0], c[1], c[2], c[3]);
}

// Owns the output context and its file. The calls must come in order: construct, let the encoders
// add their streams, open, write, finish. Destroying it without finish, as after an abort or an
// error, closes the file without a trailer.
class Muxer {
public:
    explicit Muxer(const EncodeJob &job) : mFile(job.outputFile) {
        const AVOutputFormat *container = pickContainer(job);
        if (!container)
            throwMediaError(kMediaEncoderWhat, "finding a container for the file name", mFile);
        AVFormatContext *ctx = nullptr;
        const int rc = avformat_alloc_output_context2(&ctx, container, nullptr, mFile.c_str());
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, "creating the container", mFile, rc);
        mContext = ctx;
    }
    ~Muxer() {
        // Formats flagged AVFMT_NOFILE do their own output, so there is no pb opened here to
        // close.
        if (mContext->pb && !(mContext->oformat->flags & AVFMT_NOFILE))
            avio_closep(&mContext->pb);
        avformat_free_context(mContext);
    }
    Muxer(const Muxer &) = delete;
    Muxer &operator=(const Muxer &) = delete;

    AVFormatContext *context() const { return mContext; }
    const std::string &file() const { return mFile; }

    void open(bool dvd, bool fastStart) {
        if (!(mContext->oformat->flags & AVFMT_NOFILE)) {
            const int rc = avio_open(&mContext->pb, mFile.c_str(), AVIO_FLAG_WRITE);
            if (rc < 0)
                throwMediaError(kMediaEncoderWhat, "creating the file", mFile, rc);
        }
        AVDictionary *options = nullptr;
        if (dvd) {
            // DVD-Video's program stream: 2048-byte packs at 10.08 Mbit/s.
            mContext->packet_size = 2048;
            // max_delay and preload are in microseconds: 0.7 s and 0.5 s.
            mContext->max_delay = 700000;
            av_dict_set(&options, "muxrate", "10080000", 0);
            av_dict_set(&options, "preload", "500000", 0);
        }
        // AVI places each picture by its count, not by a time: shifting every stream by the
        // audio encoder's priming (negative times) would put the second picture a frame late.
        if (std::string_view(mContext->oformat->name) == "avi")
            mContext->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
        // The index is moved in front of the media data when the trailer is written, so a player
        // can begin before it has the whole file. The test looks for "mp4" within the container's
        // name, so the ipod container chosen for m4a files does not get it.
        if (fastStart &&
            std::string_view(mContext->oformat->name).find("mp4") != std::string_view::npos)
            av_dict_set(&options, "movflags", "+faststart", 0);
        const int rc = avformat_write_header(mContext, &options);
        av_dict_free(&options);
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, "writing the file header", mFile, rc);
        mHeaderWritten = true;
    }

    void write(AVPacket *packet, const AVCodecContext &codec, const AVStream &stream) {
        // avformat_write_header may replace the time base a stream was given, so the stream's
        // present value is used here: picture 1 in 1/25 becomes 512 when the stream counts in
        // 1/12800.
        av_packet_rescale_ts(packet, codec.time_base, stream.time_base);
        packet->stream_index = stream.index;
        // The muxer holds packets back to order them across streams and takes over the packet's
        // reference, which leaves the packet blank for the next receive.
        const int rc = av_interleaved_write_frame(mContext, packet);
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, "writing to the file", mFile, rc);
    }

    void finish() {
        // Also writes the packets still held back for interleaving.
        const int rc = av_write_trailer(mContext);
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, "writing the end of the file", mFile, rc);
    }

    int64_t bytesWritten() const { return mContext->pb ? avio_tell(mContext->pb) : 0; }

private:
    AVFormatContext *mContext = nullptr;
    std::string mFile;
    bool mHeaderWritten = false;
};

// One encoder and its stream; sends frames and writes what comes out.
struct StreamEncoder {
    CodecContext codec;
    // Belongs to the muxer's context, which frees it; null until open has run.
    AVStream *stream = nullptr;
    Packet packet = makePacket();

    // One frame may yield no packet or several, so packets are taken until the encoder asks for
    // more input (EAGAIN) or is drained (EOF). A null frame announces the end and brings out what
    // the encoder still holds; no frame may follow it.
    void send(Muxer &muxer, const AVFrame *frame) {
        int rc = avcodec_send_frame(codec.get(), frame);
        if (rc < 0 && rc != AVERROR_EOF)
            throwMediaError(kMediaEncoderWhat, std::string("encoding with ") + codec->codec->name, muxer.file(),
                            rc);
        while ((rc = avcodec_receive_packet(codec.get(), packet.get())) >= 0)
            muxer.write(packet.get(), *codec, *stream);
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            throwMediaError(kMediaEncoderWhat, std::string("encoding with ") + codec->codec->name, muxer.file(),
                            rc);
    }

    // The caller fills in the codec's fields beforehand, because avcodec_open2 reads them. The
    // dictionary stays the caller's to free, also when this throws.
    void open(Muxer &muxer, const AVCodec &encoder, AVDictionary **options,
              const std::string &tag) {
        // Containers with this flag keep the codec's headers once in the file header rather than
        // in the packets; the encoder has to know before it is opened.
        if (muxer.context()->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(codec.get(), &encoder, options);
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, std::string("opening the encoder ") + encoder.name, muxer.file(),
                            rc);
        failOnUnusedOptions(*options, encoder, muxer.file());
        stream = avformat_new_stream(muxer.context(), nullptr);
        if (!stream)
            throw std::bad_alloc();
        stream->time_base = codec->time_base;
        rc = avcodec_parameters_from_context(stream->codecpar, codec.get());
        if (rc < 0)
            throwMediaError(kMediaEncoderWhat, "describing the stream", muxer.file(), rc);
        // With 0 the muxer picks its own tag, unless an accepted one is set below.
        stream->codecpar->codec_tag = 0;
        // The buffer sizes the muxer writes into DVD and transport streams.
        for (int i = 0; i < codec->nb_coded_side_data; ++i) {
            const AVPacketSideData &side = codec->coded_side_data[i];
            uint8_t *copy = av_stream_new_side_data(stream, side.type, side.size);
            if (copy)
                std::memcpy(copy, side.data, side.size);
        }
        if (!tag.empty()) {
            // A tag the container does not know for this codec would fail the header.
            const uint32_t value = fourCC(tag);
            const auto *const *tags = muxer.context()->oformat->codec_tag;
            // A container without a tag table gets the tag unchecked; one with a table gets it
            // only when the table maps it to this very codec.
            if (!tags || av_codec_get_id(tags, value) == encoder.id)
                stream->codecpar->codec_tag = value;
        }
        stream->sample_aspect_ratio = codec->sample_aspect_ratio;
        stream->avg_frame_rate = codec->framerate;
    }
};

struct VideoSettings {
    int width = 0;
    int height = 0;
    Rational rate;
};

VideoSettings videoSettingsOf(const EncodeJob &job) {
    VideoSettings s{job.width, job.height, job.frameRate};
    // A DVD target replaces the job's size and rate with those of the norm. Otherwise the job's
    // own values stand and have to pass the check below, since a zero in the rate would make the
    // encoder's time base unusable.
    if (isDvd(job.options)) {
        const bool ntsc = effectiveNorm(job.options) == NormType::NTSC;
        s.width = 720;
        s.height = ntsc ? 480 : 576;
        s.rate = ntsc ? Rational{30000, 1001} : Rational{25, 1};
    }
    if (s.width <= 0 || s.height <= 0 || s.rate.num <= 0 || s.rate.den <= 0)
        throwMediaError(kMediaEncoderWhat, "checking the picture size and rate", job.outputFile);
    return s;
}

// An option of 0 leaves the encoder's default in place, or takes the DVD figure for a DVD target.
// The last step keeps the average from exceeding the maximum: 12000000 asked for a DVD with no
// maximum given is lowered to 9000000.
void applyRates(AVCodecContext &c, const EncoderOptions &o) {
    const bool dvd = isDvd(o);
    if (o.videoBitrate > 0)
        c.bit_rate = o.videoBitrate;
    else if (dvd)
        c.bit_rate = 6000000;
    if (o.videoMinRate > 0)
        c.rc_min_rate = o.videoMinRate;
    if (o.videoMaxRate > 0)
        c.rc_max_rate = o.videoMaxRate;
    else if (dvd)
        c.rc_max_rate = 9000000;
    if (dvd)
        c.rc_buffer_size = 224 * 1024 * 8; // the DVD decoder's buffer
    else if (c.rc_max_rate > 0)
        c.rc_buffer_size = static_cast<int>(std::min<int64_t>(c.rc_max_rate, INT32_MAX));
    if (c.rc_max_rate > 0 && c.bit_rate > c.rc_max_rate)
        c.bit_rate = c.rc_max_rate;
}

std::unique_ptr<StreamEncoder> openVideo(const EncodeJob &job, Muxer &muxer,
                                         const VideoSettings &s) {
    const CodecChoice choice = findVideoEncoder(job, *muxer.context()->oformat);
    auto enc = std::make_unique<StreamEncoder>();
    enc->codec.reset(avcodec_alloc_context3(choice.codec));
    AVCodecContext &c = *enc->codec;
    c.width = s.width;
    c.height = s.height;
    // One tick is one picture, so encodeMedia can stamp the pictures 0, 1, 2 and so on.
    c.time_base = AVRational{s.rate.den, s.rate.num};
    c.framerate = AVRational{s.rate.num, s.rate.den};
    c.pix_fmt = pickPixelFormat(*choice.codec);
    // x264 alone would start one and a half threads a core, each holding frames of its own
    // (about 20 MB a thread at 1080p); the show's renderer shares the cores, so one a core
    // keeps up with it. Other encoders take one a core themselves.
    c.thread_count = std::string_view(choice.codec->name) == "libx264" ? encoderThreadCount() : 0;
    applyRates(c, job.options);
    // Both lengths come to a key picture about every 0.6 s: 18 at 29.97 pictures per second, 15 at
    // 25.
    if (isDvd(job.options))
        c.gop_size = effectiveNorm(job.options) == NormType::NTSC ? 18 : 15;
    std::string aspect = job.options.frameAspectRatio;
    if (aspect.empty() && isDvd(job.options))
        aspect = "4:3";
    // The shape of the whole frame becomes the shape of one pixel: 4:3 on 720 x 576 gives 4/3 *
    // 576/720 = 16/15.
    const AVRational display = parseAspect(aspect);
    // Without a frame shape the pictures are drawn in square pixels: said so, for players
    // that would guess otherwise.
    c.sample_aspect_ratio =
        display.num > 0 ? av_mul_q(display, AVRational{s.height, s.width}) : AVRational{1, 1};
    // The same limit of 720 lines sets mHd in PictureConverter, which picks the conversion matrix.
    // Change both together, or the stream's tags contradict its pixels and colours shift.
    if (s.height >= 720) {
        c.colorspace = AVCOL_SPC_BT709;
        c.color_primaries = AVCOL_PRI_BT709;
        c.color_trc = AVCOL_TRC_BT709;
    }
    AVDictionary *options = nullptr;
    std::unique_ptr<AVDictionary, DictFreer> guard;
    if (!job.options.videoPresetFile.empty())
        for (const auto &[key, value] : readPresetFile(job.options.videoPresetFile))
            setDict(&options, key, value);
    // Set after the preset, so an option given here replaces the preset's value for the same key.
    for (const auto &[key, value] : parseExtOptions(job.options.extOptions))
        setDict(&options, key, value);
    try {
        enc->open(muxer, *choice.codec, &options, choice.tag);
    } catch (...) {
        av_dict_free(&options);
        throw;
    }
    av_dict_free(&options);
    return enc;
}

std::unique_ptr<StreamEncoder> openAudio(const EncodeJob &job, Muxer &muxer) {
    const AVCodec *codec = findAudioEncoder(job, *muxer.context()->oformat);
    auto enc = std::make_unique<StreamEncoder>();
    enc->codec.reset(avcodec_alloc_context3(codec));
    AVCodecContext &c = *enc->codec;
    const bool dvd = isDvd(job.options);
    int rate =
        job.options.audioSampleRate > 0 ? job.options.audioSampleRate : (dvd ? 48000 : kSoundRate);
    // AMR narrow band exists only as 8000 Hz mono, so the job's rate and, below, its channel count
    // are overruled.
    if (codec->id == AV_CODEC_ID_AMR_NB)
        rate = 8000;
    c.sample_rate = pickSampleRate(*codec, rate);
    int channels = job.options.audioChannels > 0 ? job.options.audioChannels : 2;
    if (codec->id == AV_CODEC_ID_AMR_NB)
        channels = 1;
    av_channel_layout_default(&c.ch_layout, channels);
    // Whatever format comes first in the encoder's list will do, as AudioPump's resampler converts
    // to it.
    c.sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (job.options.audioBitrate > 0)
        c.bit_rate = job.options.audioBitrate;
    // One tick is one sample, so AudioPump can use its sample count as the time stamp.
    c.time_base = AVRational{1, c.sample_rate};
    AVDictionary *options = nullptr;
    try {
        enc->open(muxer, *codec, &options, {});
    } catch (...) {
        av_dict_free(&options);
        throw;
    }
    av_dict_free(&options);
    return enc;
}

// The sound files one after another as one PCM source.
class FileChain : public PcmSource {
public:
    explicit FileChain(const std::vector<std::string> &files) : mFiles(files) {}
    // Hands out sound from one file per call, so fewer frames than asked for are normal; 0 comes
    // only after the last file. mNext is the file to open next, which is why it may equal the size
    // while the last file still plays and the loop tests with <=.
    int pullPcm(int16_t *samples, int frames) override {
        while (mNext <= mFiles.size()) {
            if (mDecoder.isOpen()) {
                const int got = mDecoder.read(samples, frames);
                if (got > 0)
                    return got;
                mDecoder.close();
            }
            if (mNext == mFiles.size())
                break;
            mDecoder.open(mFiles[mNext++]);
        }
        return 0;
    }

private:
    std::vector<std::string> mFiles;
    size_t mNext = 0;
    SoundDecoder mDecoder;
};

// Sound from the source, resampled to the encoder, cut into the encoder's frame size.
class AudioPump {
public:
    // Skip: samples of the source left out at its start, counted as written (see encodeMedia).
    AudioPump(StreamEncoder &encoder, PcmSource &source, int64_t skip = 0)
        : mEnc(encoder), mSource(source), mSkip(skip), mEncoded(skip) {
        AVCodecContext &c = *mEnc.codec;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        SwrContext *swr = nullptr;
        // The source side is fixed at 16-bit stereo at kSoundRate; the other side follows the
        // opened encoder, so the encoder has to be opened before the pump is built.
        int rc = swr_alloc_set_opts2(&swr, &c.ch_layout, c.sample_fmt, c.sample_rate, &stereo,
                                     AV_SAMPLE_FMT_S16, kSoundRate, 0, nullptr);
        if (rc >= 0)
            rc = swr_init(swr);
        if (rc < 0) {
            swr_free(&swr);
            throwMediaError(kMediaEncoderWhat, "setting up the sound conversion", {}, rc);
        }
        mResampler.reset(swr);
        mFifo = av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, 4096);
        if (!mFifo)
            throw std::bad_alloc();
        // Other encoders insist on exactly frame_size samples in every frame but possibly the
        // last. Those with a variable size take any count, and 1024 is merely a convenient block.
        // mSmallLastFrame tells whether the last frame may be short or must be filled up with
        // silence.
        const bool variable = c.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        mFrameSize = (c.frame_size > 0 && !variable) ? c.frame_size : 1024;
        mSmallLastFrame = variable || (c.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    }
    ~AudioPump() { av_audio_fifo_free(mFifo); }

    int rate() const { return mEnc.codec->sample_rate; }
    int64_t samplesWritten() const { return mEncoded; }

    // Encodes whole frames up to `target` samples; with pad, silence makes up for a source
    // that ended. A negative target means "until the source ends".
    void pumpUntil(Muxer &muxer, int64_t target, bool pad) {
        // Sound waiting in the FIFO counts as reached. With a target of 1764, frames of 1024 and
        // no rate change, two chunks are pulled and one frame is encoded; the second would end at
        // 2048, past the target, so it waits for a later call.
        while (target < 0 || mEncoded + av_audio_fifo_size(mFifo) < target) {
            if (!mSourceEnded)
                pullChunk();
            else if (pad && target >= 0)
                addSilence(target - mEncoded - av_audio_fifo_size(mFifo));
            else
                break;
            encodeWholeFrames(muxer, target);
            if (target < 0 && mSourceEnded)
                break;
        }
        encodeWholeFrames(muxer, target);
    }

    // The rest up to target (all that is left with a negative one), then the encoder's tail.
    void finish(Muxer &muxer, int64_t target, bool pad) {
        // Afterwards less than a whole frame is missing up to the target: for 5000 samples in
        // frames of 1024, 4096 are written and a last frame takes 904. Sound pulled beyond the
        // target is left in the FIFO and never written.
        pumpUntil(muxer, target, pad);
        int64_t left = av_audio_fifo_size(mFifo);
        if (target >= 0)
            left = std::min<int64_t>(left, target - mEncoded);
        while (left > 0) {
            const int n = static_cast<int>(std::min<int64_t>(left, mFrameSize));
            encodeFrame(muxer, n);
            left -= n;
        }
        mEnc.send(muxer, nullptr);
    }

private:
    void pullChunk() {
        mPcm.resize(kPcmChunk * kSoundChannels);
        const int got = mSource.pullPcm(mPcm.data(), kPcmChunk);
        const uint8_t *in = reinterpret_cast<const uint8_t *>(mPcm.data());
        // At the source's end the resampler is called without input, which makes it release the
        // samples it kept back for its filter.
        convert(got > 0 ? &in : nullptr, got > 0 ? got : 0);
        if (got <= 0)
            mSourceEnded = true;
    }

    void convert(const uint8_t **in, int count) {
        // An upper limit that includes samples buffered inside the resampler; swr_convert returns
        // how many it really wrote.
        const int room = swr_get_out_samples(mResampler.get(), count);
        if (room <= 0)
            return;
        ensureScratch(room);
        const int out = swr_convert(mResampler.get(), mScratch->data, room, in, count);
        if (out > 0)
            av_audio_fifo_write(mFifo, reinterpret_cast<void **>(mScratch->data), out);
        // The skip is taken off the front before encodeWholeFrames can see the samples, over
        // several calls if need be: a skip of 1105 with 1024 samples a call drops 1024, then 81.
        // mEncoded counted them from the start.
        const int drop = static_cast<int>(std::min<int64_t>(mSkip, av_audio_fifo_size(mFifo)));
        av_audio_fifo_drain(mFifo, drop);
        mSkip -= drop;
    }

    void addSilence(int64_t count) {
        while (count > 0) {
            // Blocks of at most 4096 keep the scratch frame small however long the gap is.
            const int n = static_cast<int>(std::min<int64_t>(count, 4096));
            ensureScratch(n);
            av_samples_set_silence(mScratch->data, 0, n, mEnc.codec->ch_layout.nb_channels,
                                   mEnc.codec->sample_fmt);
            av_audio_fifo_write(mFifo, reinterpret_cast<void **>(mScratch->data), n);
            count -= n;
        }
    }

    void ensureScratch(int samples) {
        // nb_samples is the scratch frame's capacity, not the amount in use; the frame is replaced
        // only when a larger one is needed.
        if (mScratch && mScratch->nb_samples >= samples)
            return;
        mScratch = makeFrame();
        mScratch->nb_samples = samples;
        mScratch->format = mEnc.codec->sample_fmt;
        av_channel_layout_copy(&mScratch->ch_layout, &mEnc.codec->ch_layout);
        if (av_frame_get_buffer(mScratch.get(), 0) < 0)
            throw std::bad_alloc();
    }

    void encodeWholeFrames(Muxer &muxer, int64_t target) {
        // A frame that would cross the target stays in the FIFO, so sound does not run ahead of
        // the pictures.
        while (av_audio_fifo_size(mFifo) >= mFrameSize &&
               (target < 0 || mEncoded + mFrameSize <= target))
            encodeFrame(muxer, mFrameSize);
    }

    void encodeFrame(Muxer &muxer, int count) {
        Frame frame = makeFrame();
        // Without support for a short last frame a full one is sent: 300 samples in a frame of
        // 1152 leave 852 of silence, which is why the whole frame is silenced before the read.
        // mEncoded still grows by the 300 only.
        const int size = mSmallLastFrame ? count : mFrameSize;
        frame->nb_samples = size;
        frame->format = mEnc.codec->sample_fmt;
        frame->sample_rate = mEnc.codec->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &mEnc.codec->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            throw std::bad_alloc();
        av_samples_set_silence(frame->data, 0, size, frame->ch_layout.nb_channels,
                               mEnc.codec->sample_fmt);
        av_audio_fifo_read(mFifo, reinterpret_cast<void **>(frame->data), count);
        frame->pts = mEncoded;
        mEncoded += count;
        mEnc.send(muxer, frame.get());
    }

    // The encoder and the source are borrowed and must outlive the pump.
    StreamEncoder &mEnc;
    PcmSource &mSource;
    Resampler mResampler;
    AVAudioFifo *mFifo = nullptr;
    Frame mScratch;
    std::vector<int16_t> mPcm;
    int mFrameSize = 1024;
    bool mSmallLastFrame = false;
    bool mSourceEnded = false;
    int64_t mSkip = 0;
    // The next frame's time stamp in samples: what was handed to the encoder plus the initial
    // skip.
    int64_t mEncoded = 0;
};

// Samples the audio encoder puts before the sound (an MP3 encoder's delay) that the container
// cannot tell the player to leave out: AVI has no edit list and plays audio from its first
// sample, so its sound would lag the pictures by them. Elsewhere the muxer records them.
int64_t unmarkedEncoderDelay(const AVFormatContext &container, const AVCodecContext &audio) {
    if (std::string_view(container.oformat->name) != "avi")
        return 0;
    return std::max(0, audio.initial_padding);
}

// Pulls pictures, converts them into frames of the encoder's format and size (centred on
// black), on a thread of its own.
class PictureConverter {
public:
    PictureConverter(FrameSource &source, const AVCodecContext &codec, double pixelAspect)
        : mSource(source), mWidth(codec.width), mHeight(codec.height), mFormat(codec.pix_fmt),
          mHd(codec.height >= 720), mPixelAspect(pixelAspect > 0 ? pixelAspect : 1),
          mQueue(kEncoderQueuedPictures) {
        // Started in the body, when the members that run() uses have all been initialised.
        mThread = std::thread([this] { run(); });
    }
    ~PictureConverter() { stop(); }

    std::optional<Frame> next() {
        auto frame = mQueue.pop();
        // pop gives nothing only once the queue is closed and drained, so pictures converted
        // before a failure are still delivered. run() sets mError before it closes the queue, and
        // the queue's mutex makes that write visible here.
        if (!frame && mError)
            std::rethrow_exception(mError);
        return frame;
    }
    void stop() {
        // Closing the queue releases a push blocked on it, and the source is told to cancel; a
        // join placed before these could wait for ever. The destructor calls this again after
        // encodeMedia has, so joinable guards the join.
        mQueue.close();
        mSource.cancel();
        if (mThread.joinable())
            mThread.join();
    }

private:
    void run() {
        try {
            VideoFrame picture;
            while (!mQueue.closed() && mSource.pullFrame(picture))
                if (!mQueue.push(convert(picture)))
                    break;
        } catch (...) {
            mError = std::current_exception();
        }
        // Reached after a failure too; without it next() would wait for ever on an empty queue.
        mQueue.close();
    }

    Frame convert(const VideoFrame &picture) {
        Frame frame = makeFrame();
        frame->width = mWidth;
        frame->height = mHeight;
        frame->format = mFormat;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            throw std::bad_alloc();
        // Sizes are clamped at 0 before the cast, as a negative one would become a huge count.
        // Only pixels held in the picture's own vector can be measured; for borrowed ones the size
        // is taken at its word.
        const size_t count = static_cast<size_t>(std::max(picture.width, 0)) *
                             static_cast<size_t>(std::max(picture.height, 0));
        if (count == 0 || (!picture.borrowed && picture.pixels.size() < count))
            throwMediaError(kMediaEncoderWhat, "reading a picture of the show", {});
        // Pictures are stored in the frame's own pixels; larger ones are fitted into it,
        // smaller ones keep their size.
        int w = picture.width, h = picture.height;
        // Stored pixels wider than square need fewer columns: 768 square ones at an aspect of
        // 16/15 become 720. The mask keeps the width even.
        if (mPixelAspect != 1)
            w = std::max(2, static_cast<int>(std::lround(w / mPixelAspect)) & ~1);
        if (w > mWidth || h > mHeight) {
            // One factor for both sides keeps the proportions: 1920 x 1080 into 720 x 576 takes
            // the smaller of 0.375 and 0.533, which gives 720 x 405.
            const double scale = std::min(double(mWidth) / w, double(mHeight) / h);
            w = std::max(2, static_cast<int>(w * scale));
            h = std::max(2, static_cast<int>(h * scale));
        }
        const bool covers = w == mWidth && h == mHeight;
        const auto *bits = reinterpret_cast<const uint8_t *>(picture.bits());
        // A picture held bottom row first is read upwards, so no one turns it over in a copy.
        const ptrdiff_t row = ptrdiff_t(picture.width) * 4;
        const uint8_t *top = picture.bottomUp ? bits + row * (picture.height - 1) : bits;
        const ptrdiff_t stride = picture.bottomUp ? -row : row;
        // The show's own size in the usual format needs no scaler.
        if (covers && w == picture.width && h == picture.height && w % 2 == 0 && h % 2 == 0 &&
            mFormat == AV_PIX_FMT_YUV420P) {
            ConvertBgraToYuv420(top, stride, w, h, frame->data, frame->linesize,
                                mHd ? YuvMatrix::Bt709 : YuvMatrix::Bt601);
            return frame;
        }
        // A new frame's memory holds no defined picture, so the bars are painted before the
        // picture is laid over the middle.
        if (!covers) {
            ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2],
                                  frame->linesize[3]};
            av_image_fill_black(frame->data, lines, mFormat, frame->color_range, mWidth, mHeight);
        }
        // The conversion runs in slices on the scaler's threads, which only the frame interface
        // uses: both sides are handed over as frames. The scaler writes whole blocks of a row,
        // past a width that is no multiple of 16: into a view of the centred area it painted the
        // black bar beside the picture. It writes into a picture of its own, copied in after.
        Frame target = w == mWidth ? Frame() : makeFrame();
        // Stays empty for a picture of the frame's full width; the scaler then writes straight
        // into the centred view.
        if (target) {
            target->width = w;
            target->height = h;
            target->format = mFormat;
            if (av_frame_get_buffer(target.get(), 0) < 0)
                throw std::bad_alloc();
        }
        Frame centred = makeFrame();
        // centred shares the frame's buffers and differs only in its plane pointers and size, so
        // what is written to it appears in the frame that is returned.
        if (av_frame_ref(centred.get(), frame.get()) < 0)
            throw std::bad_alloc();
        // The offsets are rounded down to even numbers so that they fall on whole chroma samples:
        // 405 lines in 576 leave 85 above, which becomes 84.
        offsetPlanes(*frame, ((mWidth - w) / 2) & ~1, ((mHeight - h) / 2) & ~1, centred->data);
        centred->width = w;
        centred->height = h;
        Frame source = makeFrame();
        auto *pixels = const_cast<uint8_t *>(bits);
        // Gives the source a reference-counted buffer around the existing pixels without copying
        // them. The buffer begins at the lowest address, while data[0] below is the top row, which
        // for a bottom-up picture is the last one in memory, read with a negative line size.
        source->buf[0] =
            av_buffer_create(pixels, count * 4, keepPixels, nullptr, AV_BUFFER_FLAG_READONLY);
        if (!source->buf[0])
            throw std::bad_alloc();
        source->data[0] = const_cast<uint8_t *>(top);
        source->linesize[0] = static_cast<int>(stride);
        source->width = picture.width;
        source->height = picture.height;
        source->format = AV_PIX_FMT_BGRA;
        if (sws_scale_frame(scaler(picture.width, picture.height, w, h),
                            target ? target.get() : centred.get(), source.get()) < 0)
            throwMediaError(kMediaEncoderWhat, "converting a picture of the show", {});
        if (target)
            av_image_copy(centred->data, centred->linesize,
                          const_cast<const uint8_t **>(target->data), target->linesize, mFormat, w,
                          h);
        return frame;
    }

    // The picture's pixels stay owned by the picture, which outlives the conversion.
    static void keepPixels(void *, uint8_t *) {}

    // Moves each plane's pointer to the sample at dx, dy of the full picture. In yuv420p an offset
    // of 10, 84 moves luma by 84 rows and 10 bytes, and each chroma plane by 42 rows and 5 bytes.
    void offsetPlanes(const AVFrame &frame, int dx, int dy, uint8_t *planes[4]) const {
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(mFormat);
        for (int p = 0; p < 4 && frame.data[p]; ++p) {
            int step = 1, shiftX = 0, shiftY = 0;
            for (int c = 0; c < desc->nb_components; ++c)
                if (desc->comp[c].plane == p) {
                    // The distance in bytes from one sample to the next in a row; it exceeds 1
                    // where components share a plane, as the two chroma components of NV12 do.
                    step = desc->comp[c].step;
                    const bool chroma = (c == 1 || c == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
                    shiftX = chroma ? desc->log2_chroma_w : 0;
                    shiftY = chroma ? desc->log2_chroma_h : 0;
                    break;
                }
            planes[p] = frame.data[p] + static_cast<ptrdiff_t>(dy >> shiftY) * frame.linesize[p] +
                        static_cast<ptrdiff_t>(dx >> shiftX) * step;
        }
    }

    SwsContext *scaler(int srcW, int srcH, int dstW, int dstH) {
        // The context is built anew only when a size changes, since setting up its filters and
        // threads for each picture would be costly.
        if (mScaler && srcW == mSrcW && srcH == mSrcH && dstW == mDstW && dstH == mDstH)
            return mScaler.get();
        mScaler.reset(sws_alloc_context());
        SwsContext *sws = mScaler.get();
        av_opt_set_int(sws, "srcw", srcW, 0);
        av_opt_set_int(sws, "srch", srcH, 0);
        av_opt_set_int(sws, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(sws, "dstw", dstW, 0);
        av_opt_set_int(sws, "dsth", dstH, 0);
        av_opt_set_int(sws, "dst_format", mFormat, 0);
        av_opt_set_int(sws, "sws_flags", SWS_BICUBIC, 0);
        // The thread count has to be set before sws_init_context, which is why the context is
        // built option by option.
        av_opt_set_int(sws, "threads", encoderThreadCount(), 0); // sliced conversion
        if (sws_init_context(sws, nullptr, nullptr) < 0)
            throwMediaError(kMediaEncoderWhat, "setting up the picture conversion", {});
        // libswscale converts with BT.601 coefficients unless told otherwise; pictures of 720
        // lines and more need BT.709 to match the stream's tags and the direct path in convert.
        if (mHd) {
            int *inv = nullptr, *table = nullptr, srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
            if (sws_getColorspaceDetails(sws, &inv, &srcRange, &table, &dstRange, &b, &c, &s) >= 0)
                sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_ITU709), srcRange,
                                         sws_getCoefficients(SWS_CS_ITU709), dstRange, b, c, s);
        }
        mSrcW = srcW, mSrcH = srcH, mDstW = dstW, mDstH = dstH;
        return sws;
    }

    FrameSource &mSource;
    int mWidth, mHeight;
    AVPixelFormat mFormat;
    bool mHd;
    double mPixelAspect;
    FrameQueue<Frame> mQueue;
    std::exception_ptr mError;
    Scaler mScaler;
    int mSrcW = 0, mSrcH = 0, mDstW = 0, mDstH = 0;
    std::thread mThread;
};

bool aborted(const EncodeJob &job) { return job.abort && job.abort->load(); }

void report(EncodeProgress *progress, const Muxer &muxer, int64_t frames, int64_t positionUs) {
    if (!progress)
        return;
    progress->frames = frames;
    progress->positionUs = positionUs;
    progress->bytes = muxer.bytesWritten();
}

} // namespace

int encoderThreadCount() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread and stops at 16.
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 16u));
}

std::vector<std::pair<std::string, std::string>> readPresetFile(const std::string &fileName) {
    std::ifstream in(fileName);
    if (!in)
        throwMediaError(kMediaEncoderWhat, "reading the preset", fileName);
    std::vector<std::pair<std::string, std::string>> result;
    std::string line;
    auto trim = [](std::string s) {
        const size_t b = s.find_first_not_of(" \t\r");
        const size_t e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        // A '#' starts a comment anywhere in a line, and only the first '=' splits it, so a value
        // may contain another. "crf = 18 # fine" gives crf and 18; lines without a key or without
        // '=' are skipped.
        line = trim(line.substr(0, line.find('#')));
        const size_t eq = line.find('=');
        if (line.empty() || eq == std::string::npos || eq == 0)
            continue;
        result.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return result;
}

// Runs on the caller's thread until the file is complete. An abort returns without an error and
// leaves a file with no trailer. The order of the locals matters: they are destroyed in reverse,
// so the converter and pump go before the encoders they refer to, and the encoders before the
// muxer that owns their streams.
void encodeMedia(const EncodeJob &job, EncodeProgress *progress) {
    const bool wantVideo = job.video && !job.options.disableVideo;
    std::unique_ptr<FileChain> files;
    PcmSource *sound = nullptr;
    if (!job.options.disableAudio) {
        // Sound files take precedence; job.pcm is used only when there are none.
        if (!job.audioFiles.empty()) {
            files = std::make_unique<FileChain>(job.audioFiles);
            sound = files.get();
        } else {
            sound = job.pcm;
        }
    }
    if (!wantVideo && !sound)
        throwMediaError(kMediaEncoderWhat, "finding a picture or sound input", job.outputFile);

    Muxer muxer(job);
    VideoSettings settings;
    std::unique_ptr<StreamEncoder> video;
    if (wantVideo) {
        settings = videoSettingsOf(job);
        video = openVideo(job, muxer, settings);
    }
    std::unique_ptr<StreamEncoder> audio;
    std::unique_ptr<AudioPump> pump;
    if (sound) {
        audio = openAudio(job, muxer);
        pump = std::make_unique<AudioPump>(*audio, *sound,
                                           unmarkedEncoderDelay(*muxer.context(), *audio->codec));
    }
    muxer.open(isDvd(job.options), job.fastStart);

    if (!video) {
        const int64_t target =
            job.durationUs >= 0 ? av_rescale(job.durationUs, pump->rate(), 1000000) : -1;
        while (!aborted(job)) {
            // Steps of a fifth of a second, 9600 samples at 48000, let the loop look at the abort
            // flag and report progress. It stops before the step that would reach the target and
            // leaves the last piece to finish.
            const int64_t step = pump->samplesWritten() + pump->rate() / 5;
            if (target >= 0 && step >= target)
                break;
            const int64_t before = pump->samplesWritten();
            pump->pumpUntil(muxer, step, target >= 0);
            report(progress, muxer, 0, av_rescale(pump->samplesWritten(), 1000000, pump->rate()));
            if (pump->samplesWritten() == before)
                break; // the source has ended
        }
        if (aborted(job))
            return;
        pump->finish(muxer, target, target >= 0);
        muxer.finish();
        report(progress, muxer, 0, av_rescale(pump->samplesWritten(), 1000000, pump->rate()));
        return;
    }

    const AVRational frameTime{settings.rate.den, settings.rate.num};
    PictureConverter converter(*job.video, *video->codec, job.pixelAspect);
    int64_t frames = 0;
    while (auto frame = converter.next()) {
        if (aborted(job))
            return;
        (*frame)->pts = frames++;
        video->send(muxer, frame->get());
        // frames was already raised, so this is the end of the picture just sent, and the sound is
        // brought up to there: after the first picture at 25 a second, 40000 microseconds and 1920
        // samples at 48000.
        const int64_t timeUs = av_rescale_q(frames, frameTime, AVRational{1, 1000000});
        if (pump)
            pump->pumpUntil(muxer, av_rescale_q(frames, frameTime, AVRational{1, pump->rate()}),
                            true);
        report(progress, muxer, frames, timeUs);
    }
    converter.stop();
    if (aborted(job))
        return;
    // Brings out pictures the encoder kept back for reordering or look-ahead; they must be written
    // before the trailer.
    video->send(muxer, nullptr);
    // The pictures set the length: longer sound is cut at their end and shorter sound filled up
    // with silence. job.durationUs counts only when there is sound alone.
    if (pump)
        pump->finish(muxer, av_rescale_q(frames, frameTime, AVRational{1, pump->rate()}), true);
    muxer.finish();
    report(progress, muxer, frames, av_rescale_q(frames, frameTime, AVRational{1, 1000000}));
}

std::string writtenAudioCodec(const std::string &name) {
    // Asks the linked libavcodec, so the answer depends on how that library was built. Once aac
    // stands in, openAudio's limits of 8000 Hz and mono no longer apply, because they test the
    // codec's id and not the name.
    if (name == "libopencore_amrnb" && !avcodec_find_encoder_by_name(name.c_str()))
        return "aac";
    return name;
}

} // namespace platform::media
