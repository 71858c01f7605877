#pragma once
// A small show for the conversion tests: solid photos, one-second slides, a sine for music, and
// a probe of the video that comes out.

#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"

#include <QColor>
#include <QImage>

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

// 16-bit stereo 44100 Hz sine.
inline void WriteWav(const std::string &Path, double Seconds) {
    const int frames = static_cast<int>(Seconds * 44100);
    std::ofstream out(Path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out << "RIFF";
    u32(36 + frames * 4);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    out << "data";
    u32(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 44100));
        u16(static_cast<uint16_t>(s)), u16(static_cast<uint16_t>(s));
    }
}

struct TProbe {
    int width = 0, height = 0;
    double fps = 0, duration = 0;
    int64_t frames = 0;
    bool audio = false;
};

inline TProbe Probe(const std::string &File) {
    TProbe p;
    AVFormatContext *ctx = nullptr;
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

inline std::string WritePhoto(const std::string &File, QColor Color) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Color);
    image.save(QString::fromStdString(File));
    return File;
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
    slide->AddRef(0);
    SlideContainer->AddSlide(std::move(slide));
    SlideContainer->updateSlideTime();
}

// The colour at the centre of frame Index of the video's first video stream; black when the
// video has fewer frames.
inline QColor CentreOfFrame(const std::string &File, int Index) {
    QColor result(Qt::black);
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return result;
    avformat_find_stream_info(ctx, nullptr);
    const int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec =
        stream >= 0 ? avcodec_find_decoder(ctx->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext *dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (dec && avcodec_parameters_to_context(dec, ctx->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(dec, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        int seen = 0;
        bool done = false;
        auto take = [&] {
            while (!done && avcodec_receive_frame(dec, frame) >= 0) {
                if (seen++ != Index)
                    continue;
                std::vector<uint8_t> rgba(size_t(frame->width) * frame->height * 4);
                uint8_t *planes[1] = {rgba.data()};
                const int strides[1] = {frame->width * 4};
                SwsContext *sws = sws_getContext(
                    frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(sws);
                const uint8_t *c =
                    rgba.data() + (size_t(frame->height / 2) * frame->width + frame->width / 2) * 4;
                result = QColor(c[0], c[1], c[2]);
                done = true;
            }
        };
        while (!done && av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(dec, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(dec, nullptr);
        take();
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return result;
}
