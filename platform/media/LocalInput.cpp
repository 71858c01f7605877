#include "platform/media/LocalInput.h"

#include <atomic>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace platform::media::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Only the open and the reading of the stream list are timed; reads after them never give up.
struct OpenTimeOut {
    std::atomic<bool> active{true};
    Clock::time_point deadline;
};

int pastDeadline(void *opaque) {
    const auto *timeOut = static_cast<const OpenTimeOut *>(opaque);
    return timeOut->active && Clock::now() > timeOut->deadline ? 1 : 0;
}

struct DictionaryFreer {
    AVDictionary *dictionary = nullptr;
    ~DictionaryFreer() { av_dict_free(&dictionary); }
};

// Opening a FIFO waits for a writer for good and a device never ends: whatever libav opens for
// an input, the file itself or one it names, must be a regular file once its links are resolved.
bool isRegularFile(std::string_view url) {
    if (url.starts_with("file:"))
        url.remove_prefix(5);
    struct stat status {};
    return ::stat(std::string(url).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

using IoOpen = int (*)(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **);

IoOpen libavIoOpen() {
    static const IoOpen open = [] {
        AVFormatContext *format = avformat_alloc_context();
        const IoOpen result = format ? format->io_open : nullptr;
        avformat_free_context(format);
        return result;
    }();
    return open;
}

int openRegularFileOnly(AVFormatContext *format, AVIOContext **io, const char *url, int flags,
                        AVDictionary **options) {
    const IoOpen open = libavIoOpen();
    if (!open || !url || !isRegularFile(url))
        return AVERROR(EACCES);
    return open(format, io, url, flags, options);
}

// Demuxers that read further inputs named inside the file (lists of files, playlists, scripts).
// Some open them without the I/O layer above, so a clip or music file of these kinds is refused
// before its list is read.
constexpr std::string_view kListFormats[] = {"concat", "hls",      "dash",       "imf",
                                             "sdp",    "avisynth", "vapoursynth"};

bool isListFormat(const AVInputFormat &format) {
    for (const std::string_view name : kListFormats)
        if (name == format.name)
            return true;
    return false;
}

// The demuxer libav would pick for the file, found before any of its contents is acted upon.
const AVInputFormat *probeFormat(const std::string &fileName, const char *what,
                                 const AVIOInterruptCB &interrupt) {
    DictionaryFreer options;
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    AVIOContext *io = nullptr;
    int rc = avio_open2(&io, fileName.c_str(), AVIO_FLAG_READ, &interrupt, &options.dictionary);
    if (rc < 0)
        throwMediaError(what, "open", fileName, rc);
    const AVInputFormat *format = nullptr;
    rc = av_probe_input_buffer2(io, &format, fileName.c_str(), nullptr, 0, 0);
    avio_closep(&io);
    if (rc < 0)
        throwMediaError(what, "open", fileName, rc);
    if (isListFormat(*format))
        throw MediaError(std::string(what) + ": \"" + fileName +
                         "\" is a list of other files, not a media file");
    return format;
}

} // namespace

FormatInput openLocalInput(const std::string &fileName, const char *what) {
    if (!isRegularFile(fileName))
        throw MediaError(std::string(what) + ": \"" + fileName + "\" is not a local file");
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    auto *timeOut = new OpenTimeOut;
    timeOut->deadline = Clock::now() + kOpenTimeOut;
    format->opaque = timeOut;
    format->interrupt_callback = {pastDeadline, timeOut};
    format->io_open = openRegularFileOnly;
    const AVInputFormat *demuxer = nullptr;
    try {
        demuxer = probeFormat(fileName, what, format->interrupt_callback);
    } catch (...) {
        avformat_free_context(format);
        delete timeOut;
        throw;
    }
    DictionaryFreer options;
    // Playlists and other containers may name further inputs; they stay local files too.
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&format, fileName.c_str(), demuxer, &options.dictionary);
    if (rc < 0) {
        delete timeOut; // libav freed the context
        throwMediaError(what, "open", fileName, rc);
    }
    FormatInput result(format);
    rc = avformat_find_stream_info(format, nullptr);
    timeOut->active = false;
    if (rc < 0)
        throwMediaError(what, "reading the stream list", fileName, rc);
    return result;
}

void freeOpenTimeOut(void *timeOut) { delete static_cast<OpenTimeOut *>(timeOut); }

} // namespace platform::media::detail
