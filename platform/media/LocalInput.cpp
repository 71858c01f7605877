#include "platform/media/LocalInput.h"

#include <filesystem>

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace platform::media::detail {

namespace {

using Clock = std::chrono::steady_clock;

int pastDeadline(void *opaque) {
    return Clock::now() > *static_cast<const Clock::time_point *>(opaque) ? 1 : 0;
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
    // The deadline lives on this stack: the callback is taken off again before returning.
    const Clock::time_point deadline = Clock::now() + kOpenTimeOut;
    format->interrupt_callback = {pastDeadline, const_cast<Clock::time_point *>(&deadline)};
    DictionaryFreer options;
    // Playlists and other containers may name further inputs; they stay local files too.
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&format, fileName.c_str(), nullptr, &options.dictionary);
    if (rc < 0)
        throwMediaError(what, "open", fileName, rc); // libav freed the context
    FormatInput result(format);
    rc = avformat_find_stream_info(format, nullptr);
    format->interrupt_callback = {nullptr, nullptr};
    if (rc < 0)
        throwMediaError(what, "reading the stream list", fileName, rc);
    return result;
}

} // namespace platform::media::detail
