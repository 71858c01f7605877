/*
 * Makes the inputs of a conversion test and measures the video that results. Sounds and pictures
 * are written to disk, then wrapped in slides that go into the global SlideContainer:
 * SaveSmallProject turns them into a project file and empties the container, while AddPhotoSlide
 * leaves its slide there for the test to use. On the way back, Probe reads stream data and counts
 * packets without decoding, and DecodeStream feeds decoded frames to the picture and sound
 * readers, whose results CentreOfFrame and RmsBetween reduce to one comparable value. A video that
 * cannot be opened gives empty results, not an error.
 */
#pragma once
// A small show for the conversion tests: solid photos, one-second slides, a sine for music, and
// a probe of the video that comes out.

#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <GL/gl.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// 16-bit stereo 44100 Hz sound whose sample i is Sample(i).
template <class Sample>
inline void WriteWavOf(const std::string &Path, double Seconds, Sample sample) {
    // A frame here is one sample for both channels, so 4 bytes. Five seconds give 220500 frames
    // and 882000 bytes of sound.
    const int frames = static_cast<int>(Seconds * 44100);
    std::ofstream out(Path, std::ios::binary);
    // Both helpers write the bytes as they lie in memory, which matches the little-endian WAV
    // format on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus the sound.
    u32(36 + frames * 4);
    out << "WAVEfmt ";
    // In order: chunk length, PCM, channels, sample rate, bytes per second, bytes per frame, bits
    // per sample. A change to one of the last five has to be carried through the others and the
    // sizes.
    u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    out << "data";
    u32(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const int16_t s = sample(i);
        // Left and right get the same value, so reading one channel back is enough to judge the
        // sound.
        u16(static_cast<uint16_t>(s)), u16(static_cast<uint16_t>(s));
    }
}

// 16-bit stereo 44100 Hz sine.
inline void WriteWav(const std::string &Path, double Seconds) {
    WriteWavOf(Path, Seconds, [](int i) {
        // The peak of 12000 out of 32767 stays clear of clipping, and gives an RMS of about 0.26
        // once samples are scaled to 1.
        return static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 44100));
    });
}

struct TProbe {
    int width = 0, height = 0;
    double fps = 0, duration = 0;
    // Video packets, counted without decoding them.
    int64_t frames = 0;
    bool audio = false;
};

inline TProbe Probe(const std::string &File) {
    TProbe p;
    AVFormatContext *ctx = nullptr;
    // The zeros of a fresh TProbe are the answer for a file that does not open.
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return p;
    avformat_find_stream_info(ctx, nullptr);
    p.duration = double(ctx->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            p.audio = true;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        p.width = s->codecpar->width;
        p.height = s->codecpar->height;
        p.fps = av_q2d(s->avg_frame_rate);
        AVPacket *packet = av_packet_alloc();
        // Counting reads the file to its end, so each video stream starts again from the
        // beginning. With several video streams the counts add up, and the size and rate are those
        // of the last.
        av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == int(i))
                ++p.frames;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&ctx);
    return p;
}

// Returns File so that the call can stand where the file name is needed.
inline std::string WritePhoto(const std::string &File, QColor Color) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Color);
    image.save(QString::fromStdString(File));
    return File;
}

// Three one-second photo slides (red, green, blue) and a five-second track, saved as
// Folder + "Show.qlvp"; the global show is left empty, so that only the file holds the show.
inline std::string SaveSmallProject(const std::string &Folder) {
    // Folder must end with a separator, since names are simply appended. Slides already in
    // SlideContainer would be saved along with these three.
    for (const auto &[name, colour] :
         {std::pair{"red.png", Qt::red}, std::pair{"green.png", Qt::green},
          std::pair{"blue.png", Qt::blue}}) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 1;
        // No transition overlaps the slides, so the show lasts the full 3 seconds.
        slide->mAnimationLength = 0;
        auto photo = std::make_unique<TZelLayerImage>();
        photo->EffectsAndCropData.FileName = WritePhoto(Folder + name, colour);
        photo->UpdateTexture(SlideContainer.get(), true, false);
        slide->Add(std::move(photo));
        SlideContainer->AddSlide(std::move(slide));
    }
    WriteWav(Folder + "music.wav", 5);
    TTrackList music, voice;
    auto track = std::make_unique<TMusicTrack>(&music);
    track->FileName = Folder + "music.wav";
    // Milliseconds, matching the 5 seconds written above; the track outlasts the show.
    track->Duration = track->CutEnd = 5000;
    music.AddTrack(std::move(track));
    TSlideShowSettings settings;
    TShowWriteOptions options;
    options.MusicTracks = &music;
    options.VoiceTracks = &voice;
    options.Settings = &settings;
    // The project only refers to the photos and music, so a test can delete one afterwards to make
    // it missing.
    options.EmbedFiles = false;
    const TDocumentResult saved = SaveSlideShowToFile(Folder + "Show.qlvp", options);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(saved.Ok) << saved.Error;
    SlideContainer->Clear();
    return Folder + "Show.qlvp";
}

// A one-second slide: black background, the photo over it.
inline void AddPhotoSlide(const std::string &PhotoFile) {
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 1;
    slide->mAnimationLength = 0;
    auto background = std::make_unique<TLayerBackground>();
    background->setColor({0, 0, 0});
    background->createGeometry(true);
    slide->Add(std::move(background));
    auto photo = std::make_unique<TLayerImage>();
    photo->loadImage(PhotoFile, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    photo->createGeometry(true);
    slide->Add(std::move(photo));
    // Has to come before AddSlide, since the move leaves slide null.
    slide->AddRef(0);
    SlideContainer->AddSlide(std::move(slide));
}

// Decodes the file's best stream of Type, handing every decoded frame (with its decoder) to Take
// until it returns false.
template <class Take> void DecodeStream(const std::string &File, AVMediaType Type, Take take) {
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return;
    avformat_find_stream_info(ctx, nullptr);
    const int stream = av_find_best_stream(ctx, Type, -1, -1, nullptr, 0);
    const AVCodec *codec =
        stream >= 0 ? avcodec_find_decoder(ctx->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext *dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (dec && avcodec_parameters_to_context(dec, ctx->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(dec, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool more = true;
        auto drain = [&] {
            // A negative result means the decoder wants another packet or has ended. The frame is
            // reused by the next call, so Take must copy what it keeps.
            while (more && avcodec_receive_frame(dec, frame) >= 0)
                more = take(*dec, *frame);
        };
        while (more && av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(dec, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        // A null packet makes the decoder release the frames it still holds back; without it the
        // last ones could be lost. If Take has already returned false, the drain does nothing.
        avcodec_send_packet(dec, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
}

// Frame Index of the video's first video stream as a picture; a null picture when the video has
// fewer frames.
inline QImage FrameOfVideo(const std::string &File, int Index) {
    QImage result;
    int seen = 0;
    DecodeStream(File, AVMEDIA_TYPE_VIDEO, [&](const AVCodecContext &, const AVFrame &frame) {
        // Index counts from 0: for 2, two frames are passed over and the third is converted.
        if (seen++ != Index)
            return true;
        result = QImage(frame.width, frame.height, QImage::Format_RGBA8888);
        uint8_t *planes[1] = {result.bits()};
        const int strides[1] = {static_cast<int>(result.bytesPerLine())};
        // Source and target sizes are equal, so only the pixel format changes.
        SwsContext *sws =
            sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                           frame.height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
        sws_scale(sws, frame.data, frame.linesize, 0, frame.height, planes, strides);
        sws_freeContext(sws);
        return false;
    });
    return result;
}

// The colour at the centre of frame Index of the video's first video stream; black when the
// video has fewer frames.
inline QColor CentreOfFrame(const std::string &File, int Index) {
    // A missing frame cannot be told from a truly black one here; use FrameOfVideo where that
    // matters.
    const QImage frame = FrameOfVideo(File, Index);
    return frame.isNull() ? QColor(Qt::black)
                          : frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

// The first channel of the video's first audio stream, decoded to floats; Rate gets its rate.
inline std::vector<float> AudioOfVideo(const std::string &File, int &Rate) {
    std::vector<float> samples;
    // Stays 0 when no frame is decoded.
    Rate = 0;
    DecodeStream(File, AVMEDIA_TYPE_AUDIO, [&](const AVCodecContext &dec, const AVFrame &frame) {
        Rate = dec.sample_rate;
        const auto format = AVSampleFormat(frame.format);
        // Planar sound keeps the first channel alone in data[0]; packed sound interleaves the
        // channels, so in stereo sample 3 is at index 6.
        const int step = av_sample_fmt_is_planar(format) ? 1 : frame.ch_layout.nb_channels;
        for (int i = 0; i < frame.nb_samples; ++i) {
            const uint8_t *at = frame.data[0];
            // Sound in formats other than float and 16-bit adds no samples, though Rate is still
            // set. 16-bit values are scaled to the float range: 16384 becomes 0.5.
            if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
                samples.push_back(reinterpret_cast<const float *>(at)[i * step]);
            else if (format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S16)
                samples.push_back(reinterpret_cast<const int16_t *>(at)[i * step] / 32768.f);
        }
        return true;
    });
    return samples;
}

// The root mean square of the samples from second From to second To.
inline double RmsBetween(const std::vector<float> &Samples, int Rate, double From, double To) {
    // Both ends are cut to the samples there are, so a range running past the end is measured over
    // what exists, and an empty one gives 0. Times must not be negative. At 44100 Hz, 0 to 2.5
    // covers samples 0 to 110249.
    const size_t begin = std::min(Samples.size(), static_cast<size_t>(From * Rate));
    const size_t end = std::min(Samples.size(), static_cast<size_t>(To * Rate));
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += double(Samples[i]) * Samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}
