/*
 * Moves the main window's remembered values between TMainFormSettings and the program's settings
 * key. Loading replaces a field only when its value is present and can be read, so the struct's
 * initial values act as the defaults. Saving writes the fields back and removes the window handle
 * that loading stored, so the handle stays in the key after a run that never got as far as saving.
 */
#include "editor/MainFormSettings.h"

#include <charconv>

#include "core/ZelFormUtils.h"

using platform::settings::TSettingsKey;

int CategoryButtonTag(int storedCategory) {
    return storedCategory >= 1 && storedCategory <= 3 ? storedCategory : 0;
}

namespace {

void readInt(const TSettingsKey &key, const char *name, int &out) {
    if (auto v = key.ReadInteger(name))
        out = static_cast<int>(*v);
}

void readBool(const TSettingsKey &key, const char *name, bool &out) {
    if (auto v = key.ReadBool(name))
        out = *v;
}

// Stored with "." whatever the locale; "," is read too.
std::optional<double> parseScale(std::string text) {
    for (char &c : text)
        if (c == ',')
            c = '.';
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "1,5" gives 1.5, while "1.5x" and an empty text give
    // nothing and the default scale stays.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string formatScale(double value) {
    char buffer[64];
    // to_chars ignores the locale and writes the shortest text that reads back as the same double.
    // It adds no terminating zero, so the string is cut at end.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("1");
}

} // namespace

void LoadMainFormSettings(TMainFormSettings &s, int currentPageWidth, int64_t windowId) {
    TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    // Tested before the write below, which would make every run look like a later one.
    s.IsFirstRun = !key.ValueExists("MainForm_PageW");
    if (s.IsFirstRun) {
        s.PageW = currentPageWidth;
        key.WriteInteger("MainForm_PageW", currentPageWidth);
    }
    readInt(key, "MainForm_PageW", s.PageW);
    if (auto v = key.ReadInteger("MainForm_ShellW"))
        s.ShellW = static_cast<int>(*v);
    if (auto v = key.ReadString("MainForm_ShellPath"))
        s.ShellPath = *v;
    readInt(key, "MainForm_TmpIdx", s.TmpIdx);
    readInt(key, "MainForm_TitlesIdx", s.TitlesIdx);
    readInt(key, "MainForm_PreviewCount", s.PreviewCount);
    // A stored 7 becomes 4.
    if (s.PreviewCount > MaxPreviewCount)
        s.PreviewCount = MaxPreviewCount;
    readBool(key, "MainForm_AfterCollage", s.AfterCollage);
    readBool(key, "MainForm_AfterTitles", s.AfterTitles);
    readInt(key, "MainForm_FitMode", s.FitMode);
    // Only read: SaveMainFormSettings does not write this value back.
    if (auto v = key.ReadInteger("OpenGLMaxTextureType"))
        s.MaxTextureType = static_cast<int>(*v);
    readInt(key, "MainForm_TimeLine", s.TimeLineMode);
    if (auto v = key.ReadString("MainForm_TimeLine_Scale"))
        if (auto scale = parseScale(*v))
            s.TimeLineScale = *scale;
    key.WriteInteger("MainForm_LastHandle", windowId);
}

void SaveMainFormSettings(const TMainFormSettings &s) {
    TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    // Without a value nothing is written, so a later load still sees what the key held before.
    if (s.ShellW)
        key.WriteInteger("MainForm_ShellW", *s.ShellW);
    key.WriteString("MainForm_ShellPath", s.ShellPath);
    key.WriteInteger("MainForm_PageW", s.PageW);
    key.WriteInteger("MainForm_TitlesIdx", s.TitlesIdx);
    key.WriteInteger("MainForm_TmpIdx", s.TmpIdx);
    key.WriteInteger("MainForm_PreviewCount", s.PreviewCount);
    key.WriteBool("MainForm_AfterCollage", s.AfterCollage);
    key.WriteBool("MainForm_AfterTitles", s.AfterTitles);
    key.WriteInteger("MainForm_FitMode", s.FitMode);
    // Only the low byte is kept: 258 is stored as 2.
    key.WriteInteger("MainForm_TimeLine", s.TimeLineMode & 0xFF);
    key.WriteString("MainForm_TimeLine_Scale", formatScale(s.TimeLineScale));
    key.DeleteValue("MainForm_LastHandle");
}
