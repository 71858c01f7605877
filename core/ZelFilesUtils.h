#pragma once
// Media kinds by extension, folder listings in natural order, unique names, the fonts shipped
// with the program and the two path macros that let stored paths survive a move.

#include <string>
#include <string_view>
#include <vector>

// Each on the lower-cased extension of the name (from its last ".").
// A folder path with one trailing "/"; an empty path stays empty.
std::string WithTrailingSlash(const std::string &path);

bool IsImageFile(std::string_view name);
bool IsVideoFile(std::string_view name);
bool IsAudioFile(std::string_view name);

// The natural order of names: case ignored, "_" read as a blank, runs of digits compared as
// numbers; -1, 0 or 1. It is not a strict weak ordering (names equal after trimming blanks
// compare 0 although their characters differ), so sort with SortNaturalNames, never std::sort.
int CompareNaturalNames(std::string_view a, std::string_view b);
// A stable merge sort that tolerates CompareNaturalNames: no neighbours end out of order.
void SortNaturalNames(std::vector<std::string> &names);

// Lists a folder (hidden entries included) into the given lists, names only, each sorted
// naturally. With videos or images set, only entries of those kinds are kept (no folders).
// maxFiles -1 is unlimited. False, lists untouched, when the folder does not exist.
bool ListFolder(const std::string &folder, std::vector<std::string> *folders,
                std::vector<std::string> *files, bool videos = false, bool images = false,
                int maxFiles = -1);
// Clears list, then the sub-folder names in natural order.
void ListSubFolders(const std::string &folder, std::vector<std::string> &list);
// folder + name + ext, or folder + name + "_" + i + ext for the first free i = 0, 1, 2, ...
std::string MakeUniqueFileName(const std::string &folder, const std::string &name,
                               const std::string &ext);

// The application-data folder that "%AppDataPath%" stands for; empty until set at start, and
// while it is empty the macro is neither written nor expanded.
extern std::string AppDataPathFolder;
// "%ExePath%" or "%AppDataPath%" in place of the program data or application-data folder; whole
// folder names only. Other paths are returned unchanged.
std::string EncodePathMacros(const std::string &path);
// The first "%ExePath%" and then the first "%AppDataPath%" replaced; "\" read as "/".
std::string ExpandPathMacros(const std::string &path);
