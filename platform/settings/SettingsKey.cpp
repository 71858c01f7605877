/*
 * Maps key paths to groups of an INI file held by QSettings and keeps the values below them as
 * text. Opening a key builds a fresh store and turns the path into a prefix such as "a/b/", which
 * later calls put before the value's name. Integers and booleans pass through the string methods
 * and are parsed when read back. The file name override is shared by the whole process and is
 * looked at when a store is built, so a key that is already open stays with its file.
 */
#include "platform/settings/SettingsKey.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <charconv>

namespace platform::settings {

namespace {

std::string &overriddenFileName() {
    static std::string fileName;
    return fileName;
}

QString toQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "a\b/c\" as the group "a/b/c/"; empty parts are dropped.
std::string groupOf(std::string_view path) {
    std::string group;
    std::string part;
    auto flush = [&] {
        if (!part.empty())
            group += part + "/";
        part.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    // The last part may have no separator after it: "a/b" becomes "a/b/" only through this call.
    flush();
    return group;
}

std::unique_ptr<QSettings> openStore() {
    const std::string &fileName = overriddenFileName();
    if (!fileName.empty())
        return std::make_unique<QSettings>(toQ(fileName), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zel Software",
                                       "KalvarisPRO");
}

} // namespace

struct TSettingsKey::TStore {
    std::unique_ptr<QSettings> settings = openStore();
};

std::string SettingsFileName() { return openStore()->fileName().toStdString(); }

std::string SetSettingsFileName(std::string fileName) {
    // The swap leaves the old name in the parameter, so passing the returned name back in later
    // restores the earlier state.
    std::swap(overriddenFileName(), fileName);
    return fileName;
}

TSettingsKey::TSettingsKey() = default;

TSettingsKey::~TSettingsKey() { CloseKey(); }

bool TSettingsKey::OpenKey(std::string_view path, bool canCreate) {
    CloseKey();
    auto store = std::make_unique<TStore>();
    const std::string group = groupOf(path);
    // The prefix ends in a slash, so opening "a" is not satisfied by a key "ab/x". For the root
    // the prefix is empty and any value in the file will do.
    if (!canCreate) {
        const QStringList keys = store->settings->allKeys();
        const QString prefix = toQ(group);
        const bool any = std::any_of(keys.begin(), keys.end(),
                                     [&](const QString &key) { return key.startsWith(prefix); });
        if (!any)
            return false;
    }
    FStore = std::move(store);
    FGroup = group;
    FOpen = true;
    return true;
}

// Syncs before the store goes, so pending writes are flushed here. Without an open key it changes
// nothing, which lets OpenKey and the destructor call it unconditionally.
void TSettingsKey::CloseKey() {
    if (FStore)
        FStore->settings->sync();
    FStore.reset();
    FGroup.clear();
    FOpen = false;
}

TSettingsKey::TStatus TSettingsKey::Status() const {
    // Stands in when no key is open, so the state of the file can be asked for before OpenKey.
    const TStore probe;
    const QSettings &settings = FStore ? *FStore->settings : *probe.settings;
    return settings.status() == QSettings::NoError ? TStatus::Ok : TStatus::Unreadable;
}

std::string TSettingsKey::valueKey(std::string_view name) const {
    return FGroup + std::string(name);
}

bool TSettingsKey::ValueExists(std::string_view name) const {
    return FOpen && FStore->settings->contains(toQ(valueKey(name)));
}

std::optional<std::string> TSettingsKey::ReadString(std::string_view name) const {
    if (!ValueExists(name))
        return std::nullopt;
    const QVariant value = FStore->settings->value(toQ(valueKey(name)));
    if (!value.canConvert<QString>())
        return std::nullopt;
    return value.toString().toStdString();
}

std::optional<int64_t> TSettingsKey::ReadInteger(std::string_view name) const {
    const std::optional<std::string> text = ReadString(name);
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    const char *end = text->data() + text->size();
    // The whole text must be a number in range: "-5" is read, while "12x" stops before the end and
    // "9223372036854775808" overflows, and both give nothing.
    const auto [next, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

std::optional<bool> TSettingsKey::ReadBool(std::string_view name) const {
    const std::optional<std::string> text = ReadString(name);
    if (!text)
        return std::nullopt;
    if (*text == "true" || *text == "1")
        return true;
    if (*text == "false" || *text == "0")
        return false;
    return std::nullopt;
}

bool TSettingsKey::WriteString(std::string_view name, const std::string &value) {
    if (!FOpen)
        return false;
    FStore->settings->setValue(toQ(valueKey(name)), toQ(value));
    return true;
}

bool TSettingsKey::WriteInteger(std::string_view name, int64_t value) {
    return WriteString(name, std::to_string(value));
}

bool TSettingsKey::WriteBool(std::string_view name, bool value) {
    return WriteString(name, value ? "true" : "false");
}

bool TSettingsKey::DeleteValue(std::string_view name) {
    // QSettings removes the settings below a name along with it; this check turns away a name that
    // is only a group.
    if (!ValueExists(name))
        return false;
    FStore->settings->remove(toQ(valueKey(name)));
    return true;
}

} // namespace platform::settings
