/*
 * Turns the media paths inside a project's XML into portable names for saving, and back into paths
 * of files found here for reading. Collecting goes through AddMediaFileToCollection, which records
 * each new file in two parallel lists, so one save has to pass the same pair to every call.
 * Resolving goes through ResolveMediaPath, which tries a fixed order of places. Backgrounds, crop
 * data and logo texts have a routine for each direction, built on shared rewriting helpers. For
 * templates, the entries from CollectTemplateInfo must exist before crop data is collected, since
 * they decide which photos give way to a placeholder.
 */
#include "project/MediaCollection.h"

#include "core/AppDataManager.h"
#include "core/AppLog.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "engine/show/Slide.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerKeys.h"
#include "layers/TextData.h"
#include "project/SlideShowSettings.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// Both names must stay in lower case: placeholderFor compares them with a file name it has lowered
// first.
constexpr const char *kPhotoPlaceholder = "gray_image_kalvaris_pro.jpg";
constexpr const char *kVideoPlaceholder = "gray_video_kalvaris_pro.avi";

// A file below Folder (a path ending with "/"), not the folder itself.
bool isInsideFolder(const std::string &path, const std::string &folder) {
    // The test for an empty folder matters, because every path starts with an empty prefix and
    // would count as inside.
    return !folder.empty() && path.size() > folder.size() && StartsWith(path, folder);
}

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty instead of becoming "/", so that locate can still tell "no base
    // folder" from the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Every file of the kind folders is named once, without regard to case.
bool nameTaken(const TMediaList &names, const std::string &name) {
    // Compares whole names, folder included: "Images/A.jpg" blocks "Images/a.jpg" but not
    // "Videos/a.jpg".
    const std::string key = ToLower(name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string &taken) { return ToLower(taken) == key; });
}

// The first kind that matches wins, and a file of no known kind still gets a folder. The name
// comes without a slash; the caller adds it.
std::string kindFolder(const std::string &path) {
    if (IsImageFile(path))
        return "Images";
    if (IsVideoFile(path))
        return "Videos";
    if (IsAudioFile(path))
        return "Audio";
    return "Others";
}

// The first child whose name matches without regard to ASCII case, as the readers find values.
TElementDocXML *valueChild(TElementDocXML *element, const std::string &name) {
    // Null counts as an element without children, so rewriteValues can pass on the result of its
    // lookup unchecked.
    if (element == nullptr)
        return nullptr;
    const QString wanted = QString::fromStdString(name);
    for (TElementDocXML *child : element->Elements())
        if (QString::fromStdString(child->Name).compare(wanted, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

// Applies rewrite to the text of each named value below the dataName element. A value that is
// absent is skipped, not created, and of several children with the same name only the first is
// changed.
void rewriteValues(TProjectFile *file, TElementDocXML *element, const char *dataName,
                   std::initializer_list<const char *> valueNames,
                   const std::function<std::string(const std::string &)> &rewrite) {
    if (file == nullptr || element == nullptr)
        return;
    TElementDocXML *data = file->GetElementXML(dataName, element);
    for (const char *name : valueNames)
        if (TElementDocXML *value = valueChild(data, name))
            value->Text = rewrite(value->Text);
}

// Undoes the logo text's escapes, lets rewrite change each "TImageLayer" picture and escapes it
// again; any failure gives the text back unchanged.
std::string rewriteLogoImageFiles(const std::string &logoText,
                                  const std::function<std::string(const std::string &)> &rewrite) {
    try {
        TSimploXML xml;
        if (!xml.LoadFromString(UnescapeTextKeyXML(logoText)) || xml.Root() == nullptr)
            return logoText;
        bool changed = false;
        for (TElementDocXML *layer : xml.Root()->ElementsByName("TImageLayer")) {
            TElementDocXML *file = valueChild(layer, "FileName");
            if (file == nullptr)
                continue;
            const std::string path = rewrite(file->Text);
            // The comparison has to come before the assignment below, which overwrites the old
            // path. Once true, the flag stays true for the remaining layers.
            changed = changed || path != file->Text;
            file->Text = path;
        }
        // Nothing to rewrite: the text stays byte for byte as the user's document had it.
        return changed ? EscapeKeyXML(xml.AsString()) : logoText;
    } catch (const std::exception &) {
        return logoText;
    }
}

// A stored path that names a file made elsewhere or here in full.
bool isAbsoluteStored(const std::string &stored) {
    // A colon anywhere is enough, which covers drive paths such as "C:\a.jpg"; two leading
    // backslashes mark a network path. A single leading backslash is the program-relative form and
    // does not count as absolute.
    return (!stored.empty() && stored.front() == '/') || stored.find(':') != std::string::npos ||
           stored.rfind("\\\\", 0) == 0;
}

// The program-relative form: "\" and the path below the program folder, "\" between names.
std::string programRelative(const std::string &path, const std::string &programFolder) {
    // Starting one character early keeps the folder's closing slash as the leading one. With the
    // folder "/opt/app/" (9 characters), "/opt/app/Resources/a.jpg" is cut at 8 to
    // "/Resources/a.jpg" and becomes "\Resources\a.jpg". The path must lie inside a folder that
    // ends with "/".
    std::string relative = path.substr(programFolder.size() - 1);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

std::string parentFolderName(const std::string &localPath) {
    // The parent's last character is dropped as its closing slash, so that the folder itself is
    // the last name: "/old/Trip/a.jpg" gives "Trip".
    const std::string parent = ExtractParentFolder(localPath);
    return parent.empty() ? std::string() : ExtractFileName(parent.substr(0, parent.size() - 1));
}

// Builds a list of possible places and returns the first that exists, so the order of the
// push_back calls is the order of preference. Stored must not be empty, since its first character
// is read; ResolveMediaPath returns early in that case.
std::string locate(const std::string &baseFolder, const std::string &stored) {
    const std::string local = NormalizeStoredPath(stored);
    const bool absolute = isAbsoluteStored(stored);
    // A full path that still exists wins over a file of the same name in the base folder.
    if (stored.front() == '/' && FileExistsWithPath(local))
        return local;
    std::vector<std::string> candidates;
    if (stored.front() == '\\' && !stored.starts_with("\\\\")) { // program-relative
        const std::string &program = MediaFolders().ProgramFolder;
        // Reverses programRelative: the program folder loses its closing slash because local
        // brings its own leading one.
        candidates.push_back(program.substr(0, program.size() - 1) + local);
    }
    // Only a real folder is tried: a relative name must never meet the working folder.
    const std::string base = withTrailingSlash(baseFolder);
    if (!base.empty() && base.front() == '/') {
        const size_t first = local.find_first_not_of('/');
        // Only a path that is not absolute keeps its subfolders below the base. For base "/p/",
        // "Images/a.jpg" is tried as "/p/Images/a.jpg" and then "/p/a.jpg", while a lost
        // "/old/Trip/a.jpg" is tried as "/p/a.jpg" and then "/p/Trip/a.jpg".
        if (!absolute && first != std::string::npos)
            candidates.push_back(base + local.substr(first));
        const std::string name = ExtractFileName(local);
        candidates.push_back(base + name);
        const std::string parent = parentFolderName(local);
        if (!parent.empty())
            candidates.push_back(base + parent + "/" + name);
    }
    for (const std::string &candidate : candidates)
        if (FileExistsWithPath(candidate))
            return candidate;
    // Nothing was found, so the text goes back as it was stored, not in its normalized form.
    return stored;
}

// A path the system takes no file by (longer than it allows) is a missing file. It is named by
// its beginning: the whole would be copied with every layer, texture key and message it reaches.
std::string unusablePathStandIn(const std::string &stored) {
    constexpr size_t kNamedBytes = 240;
    size_t cut = std::min(kNamedBytes, stored.size());
    // UTF-8 continuation bytes have the top bits 10. If a three-byte character starts at byte 239,
    // byte 240 is a continuation, so the cut moves back to 239 and the whole character is left
    // out. A text of 240 bytes or less is not shortened.
    while (cut > 0 && cut < stored.size() &&
           (static_cast<unsigned char>(stored[cut]) & 0xC0) == 0x80)
        --cut; // not inside a character
    return stored.substr(0, cut) + "…";
}

// Only the file name decides, whatever the folder, so a placeholder is recognised even when locate
// did not find it. MakeTemplateInfo sets the photo name that is matched here.
std::string placeholderFor(const std::string &path) {
    const std::string name = ToLower(ExtractFileName(path));
    const std::string resources = MediaFolders().ProgramFolder + "Resources/";
    if (name == kPhotoPlaceholder)
        return resources + "DoubleClick.jpg";
    if (name == kVideoPlaceholder)
        return resources + "DoubleClick.avi";
    return path;
}

} // namespace

TMediaFolders &MediaFolders() {
    // Filled on the first call and then shared by reference, so a change made through it reaches
    // later lookups. The routines here rely on both paths ending with "/".
    static TMediaFolders folders{GetProgramDataFolder(), GetAppDataFolder()};
    return folders;
}

// Returns the name to store for Path; it copies no file. SourcePaths[i] and CollectedNames[i]
// belong together, so the lists tell the caller which file goes under which name. Without both
// lists, or when the file does not exist, Path comes back unchanged.
std::string AddMediaFileToCollection(const std::string &Path, bool GroupByType,
                                     TMediaList *SourcePaths, int Row, TMediaList *CollectedNames) {
    if (SourcePaths == nullptr || CollectedNames == nullptr || !FileExistsWithPath(Path))
        return Path;
    const TMediaFolders &folders = MediaFolders();
    std::string path = NormalizeStoredPath(Path);
    // A file of the application-data copy of the shipped templates counts as the shipped one.
    if (isInsideFolder(path, folders.AppDataFolder)) {
        // The part below the application-data folder is put onto the program folder. If no such
        // file exists there, the path stays as it is and can be collected like any other.
        const std::string shipped =
            folders.ProgramFolder + path.substr(folders.AppDataFolder.size());
        if (FileExistsWithPath(shipped))
            path = shipped;
    }
    // Files of the program folder are stored by reference and never enter the lists.
    if (isInsideFolder(path, folders.ProgramFolder))
        return programRelative(path, folders.ProgramFolder);

    // Paths differing only in case are different files here.
    const auto found = std::find(SourcePaths->begin(), SourcePaths->end(), path);
    const std::string ext = ExtractFileExt(path);
    if (found != SourcePaths->end()) {
        const size_t index = static_cast<size_t>(found - SourcePaths->begin());
        // A file used several times is listed once and keeps its first name.
        return index < CollectedNames->size() ? CollectedNames->at(index) : Path;
    }
    SourcePaths->push_back(path);
    // The number is the file's index in SourcePaths, hence the push before it: the first file
    // becomes "0.jpg", the next "1.png".
    std::string base = std::to_string(SourcePaths->size() - 1);
    std::string result = base + ext;
    if (GroupByType) {
        const std::string folder = kindFolder(path) + "/";
        const std::string name = ExtractFileNameNoExt(path);
        base = folder + name;
        result = base + ext;
        // Numbering starts at 2 because the plain name is the first: "/x/a.jpg" and "/y/a.jpg"
        // become "Images/a.jpg" and "Images/a (2).jpg".
        for (int n = 2; nameTaken(*CollectedNames, result); ++n) {
            base = folder + name + " (" + std::to_string(n) + ")";
            result = base + ext;
        }
    }
    // A Row outside the table, such as -1, turns this check off.
    if (Row >= 0 && Row < static_cast<int>(ResourceFolderRows.size())) {
        // A collected name must not read back as a file shipped with the program.
        int n = 1;
        for (const std::string &resourceFolder : ResourceFolderRows[Row])
            while (FileExistsWithPath(folders.ProgramFolder + resourceFolder + result))
                result = base + " (" + std::to_string(n++) + ")" + ext;
    }
    // This is the one push that matches the push to SourcePaths above; a return between them would
    // shift all later pairs.
    CollectedNames->push_back(result);
    return result;
}

void CollectBackgroundDataFiles(TProjectFile *ProjectFile, TElementDocXML *Element,
                                bool GroupByType, int Row, TMediaList *CollectedNames,
                                TMediaList *SourcePaths) {
    rewriteValues(
        ProjectFile, Element, "BackgroundData", {"Texture", "Photo"}, [&](const std::string &path) {
            return AddMediaFileToCollection(path, GroupByType, SourcePaths, Row, CollectedNames);
        });
}

void CollectEffectsCropDataFiles(TProjectFile *ProjectFile, TElementDocXML *Element,
                                 bool GroupByType, const TSaveAsTemplateInfo *TemplateInfo, int Row,
                                 TMediaList *CollectedNames, TMediaList *SourcePaths) {
    rewriteValues(ProjectFile, Element, "EffectsCropData", {"FN"}, [&](const std::string &path) {
        // With a replacement set, the placeholder is collected and the photo's own path is not
        // even looked at, so this value does not bring the user's picture into the template.
        const bool replaced = TemplateInfo != nullptr && !TemplateInfo->FileNameReplace.empty();
        return AddMediaFileToCollection(replaced ? TemplateInfo->FileNameReplace : path,
                                        GroupByType, SourcePaths, Row, CollectedNames);
    });
}

std::string CollectTextDataFiles(TProjectFile *, const std::string &Text, bool GroupByType, int Row,
                                 TMediaList *CollectedNames, TMediaList *SourcePaths) {
    if (SourcePaths == nullptr)
        return Text;
    TTextData data;
    // Text that cannot be read is handed back untouched. Text that can be read is always written
    // anew, even if the texture name stays the same.
    if (!data.LoadFromString(Text))
        return Text;
    data.SetFillTextureName(AddMediaFileToCollection(data.FillTextureName(), GroupByType,
                                                     SourcePaths, Row, CollectedNames));
    return data.SaveToString();
}

std::string CollectLogoLayerFiles(const std::string &LogoText, bool GroupByType,
                                  TMediaList *SourcePaths, int Row, TMediaList *CollectedNames) {
    if (LogoText.empty() || SourcePaths == nullptr)
        return LogoText;
    return rewriteLogoImageFiles(LogoText, [&](const std::string &path) {
        return AddMediaFileToCollection(path, GroupByType, SourcePaths, Row, CollectedNames);
    });
}

void MakeTemplateInfo(TSaveAsTemplateInfo &Info, TLayer *Layer,
                      const std::optional<TTemplatePhoto> &Photo) {
    // Resets all fields first, so an entry used before carries nothing over. A layer without a
    // photo ends here with group 0 and no replacement.
    Info = TSaveAsTemplateInfo{Layer, {}, {}, 0};
    if (!Photo)
        return;
    const TMediaFolders &folders = MediaFolders();
    const std::string placeholder = folders.ProgramFolder + "Resources/" + kPhotoPlaceholder;
    Info.LayerGroup = Photo->GroupID;
    // Lowered once here, because the folder test below and the matching in AssignTemplateGroups
    // are plain comparisons.
    Info.FileNameOriginal = ToLower(Photo->FileName);
    // A group already set on the photo decides alone: the placeholder is used whatever the file's
    // type or folder. Use as clipart cancels both the group and the replacement.
    if (Info.LayerGroup > 0) {
        if (Photo->UseAsClipart)
            Info.LayerGroup = 0;
        else
            Info.FileNameReplace = placeholder;
        return;
    }
    // Only the user's own JPEG photos become placeholders; shipped pictures stay.
    const std::string ext = ToLower(ExtractFileExt(Info.FileNameOriginal));
    const bool shipped =
        Info.FileNameOriginal.find(ToLower(folders.AppDataFolder)) != std::string::npos ||
        Info.FileNameOriginal.find(ToLower(folders.ProgramFolder)) != std::string::npos;
    if (!Photo->UseAsClipart && !shipped && (ext == ".jpg" || ext == ".jpeg"))
        Info.FileNameReplace = placeholder;
}

// Gives each replaced photo without a group a number, the same one for the same file. With groups
// 2, 0, 0 for files a, b, b, numbering starts at 3: the first b finds no partner and takes 3, the
// second finds the first and takes 3 too.
void AssignTemplateGroups(TDynArraySaveAsTemplateInfo &Infos, int &MaxGroup) {
    MaxGroup = 0;
    for (const TSaveAsTemplateInfo &info : Infos)
        MaxGroup = std::max(MaxGroup, info.LayerGroup);
    // Starting above the highest existing group keeps new numbers from joining unrelated photos to
    // it.
    int next = MaxGroup + 1;
    for (TSaveAsTemplateInfo &info : Infos) {
        if (info.FileNameReplace.empty() || info.FileNameOriginal.empty() || info.LayerGroup != 0)
            continue;
        const auto same = std::find_if(Infos.begin(), Infos.end(), [&](const auto &other) {
            return &other != &info && other.LayerGroup != 0 &&
                   other.FileNameOriginal == info.FileNameOriginal;
        });
        // The counter advances only when no partner was found, so the new numbers have no gaps.
        info.LayerGroup = same != Infos.end() ? same->LayerGroup : next++;
    }
    for (const TSaveAsTemplateInfo &info : Infos)
        MaxGroup = std::max(MaxGroup, info.LayerGroup);
}

void CollectTemplateInfo(const TSlide &Slide, const TTemplatePhotoOf &PhotoOf,
                         TDynArraySaveAsTemplateInfo &Infos, int &MaxGroup) {
    // Entry i belongs to layer i of the slide, so a null layer still takes its place.
    Infos.assign(static_cast<size_t>(Slide.Count()), {});
    for (int i = 0; i < Slide.Count(); ++i) {
        TLayer *layer = Slide.GetItems(i);
        MakeTemplateInfo(Infos[static_cast<size_t>(i)], layer,
                         layer && PhotoOf ? PhotoOf(*layer) : std::nullopt);
    }
    // Runs only after the loop, since a photo may share its file with a layer further on.
    AssignTemplateGroups(Infos, MaxGroup);
}

std::string ReplaceImageDataFileName(const std::string &Key, const std::string &FileName) {
    TEffectsAndCropData data;
    data.LoadFromString(Key);
    // Only the name is replaced between reading and writing, so the crop and effect settings read
    // from Key are carried over.
    data.FileName = FileName;
    return data.SaveToString();
}

std::string ResolveMediaPath(const std::string &BaseFolder, const std::string &Stored,
                             bool UsePlaceholders) {
    if (Stored.empty() || Stored.front() == '*')
        return Stored;
    // PATH_MAX includes the closing null byte, so a path of exactly that many bytes is already too
    // long. The check comes before locate, which would otherwise build several still longer
    // candidates.
    if (Stored.size() >= PATH_MAX) {
        // Told here: a photo that names no file shows its placeholder and nothing else says why.
        const std::string standIn = unusablePathStandIn(Stored);
        AppLog().LogW("A stored path of " + std::to_string(Stored.size()) +
                      " bytes is longer than the system allows and names no file: " + standIn);
        return standIn;
    }
    const std::string result = locate(BaseFolder, Stored);
    // The swap comes after the search, so it works on the path found or, failing that, on the
    // stored text.
    return UsePlaceholders ? placeholderFor(result) : result;
}

// The reading counterpart of CollectBackgroundDataFiles; it visits the same two values, and a
// value added to one list belongs in the other.
void ResolveBackgroundDataPaths(TProjectFile *ProjectFile, TElementDocXML *Element,
                                const std::string &BaseFolder, bool UsePlaceholders) {
    rewriteValues(ProjectFile, Element, "BackgroundData", {"Texture", "Photo"},
                  [&](const std::string &stored) {
                      return ResolveMediaPath(BaseFolder, stored, UsePlaceholders);
                  });
}

void ResolveEffectsCropDataPath(TProjectFile *ProjectFile, TElementDocXML *Element,
                                const std::string &BaseFolder, bool UsePlaceholders) {
    rewriteValues(ProjectFile, Element, "EffectsCropData", {"FN"}, [&](const std::string &stored) {
        return ResolveMediaPath(BaseFolder, stored, UsePlaceholders);
    });
}

std::string ResolveLogoLayerPaths(const std::string &LogoText, const std::string &BaseFolder,
                                  bool UsePlaceholders) {
    if (LogoText.empty())
        return LogoText;
    // If no picture path changes, rewriteLogoImageFiles returns the original text instead of
    // writing the XML again.
    return rewriteLogoImageFiles(LogoText, [&](const std::string &stored) {
        return ResolveMediaPath(BaseFolder, stored, UsePlaceholders);
    });
}
