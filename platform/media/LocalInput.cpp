#include "platform/media/LocalInput.h"

#include <atomic>
#include <filesystem>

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

} // namespace

FormatInput openLocalInput(const std::string &fileName, const char *what) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        throw MediaError(std::string(what) + ": \"" + fileName + "\" is not a local file");
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    auto *timeOut = new OpenTimeOut;
    timeOut->deadline = Clock::now() + kOpenTimeOut;
    format->opaque = timeOut;
    format->interrupt_callback = {pastDeadline, timeOut};
    DictionaryFreer options;
    // Playlists and other containers may name further inputs; they stay local files too.
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&format, fileName.c_str(), nullptr, &options.dictionary);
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
