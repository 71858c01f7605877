#pragma once
// The program's settings: one INI file per user (organisation "Zel Software", application
// "KalvarisPRO" under the XDG config folder), shared by both programs. A key is a group of that
// file; key paths may be written with "\" or "/". Writes reach the disk atomically when the key is
// closed. Not thread-safe: each user of the settings opens its own key object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

// The settings file in use: the user's standard one unless a test has pointed it elsewhere.
std::string SettingsFileName();

// Points every key opened from now on at another file (tests); an empty name restores the
// standard file. Returns the name it replaced (empty for the standard one).
std::string SetSettingsFileName(std::string fileName);

class TSettingsKey {
public:
    enum class TStatus {
        Ok,
        Unreadable, // the file exists but cannot be read or parsed: values read as missing
    };

    TSettingsKey();
    ~TSettingsKey();
    TSettingsKey(const TSettingsKey &) = delete;
    TSettingsKey &operator=(const TSettingsKey &) = delete;

    // Opens a key below the file's root ("Software\Zel Software\KalvarisPRO"). Without canCreate
    // a key that holds no values is not opened. False leaves no key open.
    bool OpenKey(std::string_view path, bool canCreate);
    void CloseKey();
    bool IsOpen() const { return FOpen; }
    TStatus Status() const;

    bool ValueExists(std::string_view name) const;
    // Missing values and values of another kind give nothing.
    std::optional<int64_t> ReadInteger(std::string_view name) const;
    std::optional<std::string> ReadString(std::string_view name) const;
    std::optional<bool> ReadBool(std::string_view name) const;
    // Writes fail (false) without an open key.
    bool WriteInteger(std::string_view name, int64_t value);
    bool WriteString(std::string_view name, const std::string &value);
    bool WriteBool(std::string_view name, bool value);
    bool DeleteValue(std::string_view name);

private:
    std::string valueKey(std::string_view name) const;

    struct TStore;
    std::unique_ptr<TStore> FStore;
    std::string FGroup; // "a/b/" or empty for the root
    bool FOpen = false;
};

} // namespace platform::settings
