#pragma once
// Media paths inside documents. Writing an exported project or a template gives every media file
// outside the program folder a new name relative to the target folder and collects the pairs
// (source path, new name) for the caller to copy; reading a document locates every stored path
// again: as stored, beside the program, in the document's folder, or by file name.
//
// Stored forms: an absolute path (a leading "/", or from elsewhere a drive colon or a leading
// "\\"), a program-relative path with a leading "\" ("\Resources\Frames\a.png"), a name relative
// to the document's folder ("Images/beach.jpg", "3.jpg"), and texture keys beginning with "*",
// which are never touched.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;
class TLayer;
class TSlide;

// The folders stored paths are relative to.
struct TMediaFolders {
    std::string ProgramFolder; // the shipped files, with a trailing "/"
    std::string AppDataFolder; // the per-user application-data folder, with a trailing "/"
};
// The folders in use: the program data folder and the application-data folder unless a test has
// set others.
TMediaFolders &MediaFolders();

// The media lists a caller owns: SourcePaths holds each collected file once, in its own case, in
// the order of first appearance; CollectedNames the name at the same index under which it is to
// be copied. Collecting needs both; with either missing paths are written unchanged.
using TMediaList = std::vector<std::string>;

// Writing side. Row selects a row of the resource folder table (ResourceFolderRows), -1 none.
std::string AddMediaFileToCollection(const std::string &Path, bool GroupByType,
                                     TMediaList *SourcePaths, int Row, TMediaList *CollectedNames);
// Rewrites "Texture" and "Photo" of Element's "BackgroundData" in the tree just written.
void CollectBackgroundDataFiles(TProjectFile *ProjectFile, TElementDocXML *Element,
                                bool GroupByType, int Row, TMediaList *CollectedNames,
                                TMediaList *SourcePaths);

// The template information of one layer of a slide saved as a template.
struct TSaveAsTemplateInfo {
    TLayer *Layer = nullptr;
    std::string FileNameOriginal; // lower-case picture file of a photo layer
    std::string FileNameReplace;  // the placeholder picture that replaces the photo, or empty
    int LayerGroup = 0;           // photos of one group are filled with the same new photo
};
using TDynArraySaveAsTemplateInfo = std::vector<TSaveAsTemplateInfo>;

// Rewrites "FN" of Element's "EffectsCropData"; a template replacement is taken instead.
void CollectEffectsCropDataFiles(TProjectFile *ProjectFile, TElementDocXML *Element,
                                 bool GroupByType, const TSaveAsTemplateInfo *TemplateInfo, int Row,
                                 TMediaList *CollectedNames, TMediaList *SourcePaths);
// A text layer's "TEXTDATA" text with its fill texture collected.
std::string CollectTextDataFiles(TProjectFile *ProjectFile, const std::string &Text,
                                 bool GroupByType, int Row, TMediaList *CollectedNames,
                                 TMediaList *SourcePaths);
// The logo text of the show settings with the "FileName" of each "TImageLayer" collected.
std::string CollectLogoLayerFiles(const std::string &LogoText, bool GroupByType,
                                  TMediaList *SourcePaths, int Row, TMediaList *CollectedNames);

// What the template information needs of a photo layer.
struct TTemplatePhoto {
    int GroupID = 0;
    bool UseAsClipart = false;
    std::string FileName; // the crop data's source picture
};
// How a layer shows a photo: nothing for layers that are not photo layers.
using TTemplatePhotoOf = std::function<std::optional<TTemplatePhoto>(const TLayer &)>;

void MakeTemplateInfo(TSaveAsTemplateInfo &Info, TLayer *Layer,
                      const std::optional<TTemplatePhoto> &Photo);
// One entry per layer in slide order; photos without a group get one, equal photos share it.
void CollectTemplateInfo(const TSlide &Slide, const TTemplatePhotoOf &PhotoOf,
                         TDynArraySaveAsTemplateInfo &Infos, int &MaxGroup);
// The grouping step alone, over entries made by MakeTemplateInfo.
void AssignTemplateGroups(TDynArraySaveAsTemplateInfo &Infos, int &MaxGroup);

// The "*IMAGEDATA*" key with its picture file replaced.
std::string ReplaceImageDataFileName(const std::string &Key, const std::string &FileName);

// Reading side. BaseFolder is the document's folder; an empty one is never tried. A stored path
// longer than the system allows names no file: it comes back as a missing file named by its
// beginning and "…".
std::string ResolveMediaPath(const std::string &BaseFolder, const std::string &Stored,
                             bool UsePlaceholders);
void ResolveBackgroundDataPaths(TProjectFile *ProjectFile, TElementDocXML *Element,
                                const std::string &BaseFolder, bool UsePlaceholders);
void ResolveEffectsCropDataPath(TProjectFile *ProjectFile, TElementDocXML *Element,
                                const std::string &BaseFolder, bool UsePlaceholders);
std::string ResolveLogoLayerPaths(const std::string &LogoText, const std::string &BaseFolder,
                                  bool UsePlaceholders);
