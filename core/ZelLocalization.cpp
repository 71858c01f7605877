#include "core/ZelLocalization.h"

namespace ZelLocalization {

namespace {

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::string SiteUrl(std::string_view path, bool withCampaign) {
    return Joined({sSiteHost, path, withCampaign ? sCampaign : std::string_view()});
}

std::string NewTemplatesUrl(bool fromTemplatesPage) {
    return Joined(
        {sSiteHost, sUrlNewTemplates, fromTemplatesPage ? sCampaignTemplates : sCampaign});
}

namespace {
std::string &WelcomeUrlText() {
    static std::string url = SiteUrl(sUrlWelcome, true);
    return url;
}
} // namespace

const std::string &WelcomeUrl() { return WelcomeUrlText(); }

void AppendWelcomeUrlParameters(std::string_view parameters) { WelcomeUrlText() += parameters; }

std::string MusicOpenFilter() {
    // The stored caption misspells "Музыкальные"; the dialog shows the word right. Every music
    // dialog of both programs offers these: all the sound decoder plays, and any other file.
    return Joined({"Музыкальные файлы",
                   " (*.mp3; *.ogg; *.aac; *.m4a; *.mp4; *.wma; *.wav; *.flac)",
                   "|*.mp3;*.ogg;*.oga;*.opus;*.mp4;*.m4a;*.aac;*.wma;*.wav;*.wave;*.flac",
                   "|Все файлы (*.*)|*.*"});
}

std::string SaveImageFilter() {
    return Joined({sTextLayer_FaylyJpeg, " (*.jpg;*.jpeg)|*.jpg;*.jpeg|", sTextLayer_FaylyPng,
                   " (*.png)|*.png|", sTextLayer_FaylyBmp, " (*.bmp)|*.bmp"});
}

} // namespace ZelLocalization
