#pragma once
// Folders of the program, file-name pieces, stored-path forms and time texts. (The folder
// dialog, the desktop's handler and starting programs are platform/shell's.)
// Paths are UTF-8 with "/" separators; stored paths from elsewhere may carry "\" instead,
// and every helper that takes a path apart accepts both.

#include <cstdint>
#include <string>
#include <string_view>

// The folder of the running program and its libraries, ending with "/".
std::string GetProgramFolder();
// The folder of the files shipped with the program, GetProgramFolder() + "resources/", ending
// with "/". It stands for the program folder of stored paths: "\Resources\a.png" and
// "%ExePath%" are relative to it.
std::string GetProgramDataFolder();
// GetProgramDataFolder() + "Resources/".
std::string GetResourcesPath();
// The system's temporary folder, ending with "/".
std::string GetTempDirectory();
// The user's data folder ($XDG_DATA_HOME, by default ~/.local/share), ending with "/".
std::string GetUserDataFolder();
// The program's own folder below it: GetUserDataFolder() + "Zel Software/KalvarisPRO/".
std::string GetAppDataFolder();

// Every "\" read as a folder separator.
std::string NormalizeStoredPath(std::string_view path);
// True for a path that begins with "/" or holds ":" (a path made elsewhere).
bool IsAbsoluteStoredPath(std::string_view path);
// A stored path as a local one: program-relative texts ("\Resources\a.png", or any text that is
// not absolute) are joined to the program data folder; "\" becomes "/".
std::string ResolveStoredPath(std::string_view stored);
// The program-relative form of a file inside the program data folder ("\Resources\Frames\a.png"),
// or an empty string for any other file. Whole folder names are matched.
std::string ProgramRelativeStoredPath(std::string_view path);

// The name after the last separator, without the extension (the text from its last ".").
std::string ExtractFileNameNoExt(std::string_view path);
// The name after the last separator.
std::string ExtractFileName(std::string_view path);
// The extension with its ".", or empty.
std::string ExtractFileExt(std::string_view path);
// True only when the file exists and the path has a folder part.
bool FileExistsWithPath(std::string_view path);
// True when the path names an existing regular file (not a folder).
bool FileExists(const std::string &path);
// One trailing separator is dropped, then everything after the last one is cut (it stays).
// A path without a separator gives the empty string.
std::string ExtractParentFolder(std::string_view folderPath);
// Creates every missing level; false for an empty path or when a level cannot be made.
bool ForceFolders(std::string_view path);

// Texts are UTF-8. Case follows Unicode (Cyrillic letters too); a text that is not valid UTF-8
// has only its ASCII letters folded.
std::string ToLower(std::string_view text);
// Equal when case is ignored.
bool SameText(std::string_view a, std::string_view b);
// The text without the white space at its ends: ASCII blanks and line ends, and the Unicode
// spaces (no-break space, ideographic space...). A character is never cut in two.
std::string Trimmed(std::string_view text);
bool StartsWith(std::string_view text, std::string_view head);

// Value in decimal with "0" in front until it has width characters.
std::string ZeroPad(int64_t value, int width);
// Milliseconds as [h:]m:ss[.fff]; minutes are taken modulo 60 even without hours.
std::string MsToTimeStr(int64_t ms, bool showMs, bool showHours, bool padMinutes);
