/*
 * Saves a slide or the whole show into a folder as a document and puts copies of its media beside
 * it. Writing the document fills two parallel lists, the source paths and the names the document
 * uses for them, so the media can be copied only after the document is written. Source i then goes
 * to name i. A slide template saved over an existing one replaces its media through prefixed
 * copies and renames, while the other savers leave a file that is already there untouched.
 * Failures come back as a TDocumentResult holding the reason, which is empty when an export folder
 * cannot be made.
 */
#include "project/TemplateFolders.h"

#include <QString>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "layers/PictureRoutines.h"
#include "core/ProjectFile.h"
#include "project/ShowTemplates.h"
#include "project/SlideXML.h"
#include "core/ZelUtils.h"

namespace fs = std::filesystem;

namespace {

// An empty folder stays empty, because adding a slash would turn "no folder" into the root "/".
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

TDocumentResult failed(const std::string &error) { return {false, error}; }

// Copies Source to Target unless Target is there already; false only for a failed copy.
bool copyIfMissing(const std::string &Source, const std::string &Target) {
    std::error_code ec;
    if (fs::exists(Target, ec))
        return true;
    // Target may lie in a sub-folder, as with media grouped by type, so its parent is made first.
    // An error here needs no test of its own: the copy below then fails and sets ec again.
    fs::create_directories(fs::path(Target).parent_path(), ec);
    return fs::copy_file(Source, Target, fs::copy_options::skip_existing, ec) && !ec;
}

std::string copyFailure(const std::string &Source) {
    return "Не удалось скопировать файл \"" + Source + "\".";
}

// Lower case makes "A.JPG" and "b.jpg" count as the same kind of file.
std::string lowerExt(const std::string &path) { return ToLower(ExtractFileExt(path)); }

// A file name without extension that is a number n >= 0.
bool numberedName(const std::string &FileName, int &Number) {
    const std::string stem = ExtractFileNameNoExt(FileName);
    const char *end = stem.data() + stem.size();
    // The whole stem has to be digits: "12.jpg" gives 12, while "12a.jpg" stops before the end,
    // "-1.jpg" fails the sign test and a number too large for int sets error. Number may be
    // changed even when the result is false, so use it only after true.
    auto [stop, error] = std::from_chars(stem.data(), end, Number);
    return !stem.empty() && error == std::errc() && stop == end && Number >= 0;
}

// Sources and Names are filled by SaveSlideToXML as it writes the slide. Exceptions are not caught
// here but in SaveSlideTemplate, which turns them into an error text.
void writeSlideDocument(int Gpu, TSlide *Slide, const std::string &FileName,
                        const std::string &MinAppVer, const std::string &MinAppDate,
                        TMediaList &Sources, TMediaList &Names) {
    TProjectFile file;
    file.SetFileName(FileName);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(kTemplateRootName, nullptr);
    TSlideWriteOptions options;
    options.Gpu = Gpu;
    options.WithPreview = true;
    options.CollectedNames = &Names;
    options.SourcePaths = &Sources;
    SaveSlideToXML(Slide, &file, root, options);
    file.WriteString(root, "MinAppVer", MinAppVer);
    file.WriteString(root, "MinAppDate", MinAppDate);
    file.FlushXML();
    file.CloseFile();
}

// The sources may be the folder's own numbered files: every source is copied under a prefix
// first, then each prefixed copy is renamed over its name, so no source is lost mid-way.
std::string replaceMediaInPlace(const std::string &Folder, const TMediaList &Sources,
                                const TMediaList &Names) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08X_", static_cast<unsigned>(Random(16777215)));
    std::error_code ec;
    // Suppose the photos 0.jpg and 1.jpg were swapped, so source 1.jpg goes to 0.jpg and source
    // 0.jpg to 1.jpg. A direct copy would overwrite 0.jpg before it was read. Names is indexed
    // alongside Sources and must be at least as long.
    for (size_t i = 0; i < Sources.size(); ++i) {
        const std::string fresh = Folder + prefix + Names[i];
        // copy_file without options refuses an existing target, so a left-over with the same
        // prefix is removed first.
        fs::remove(fresh, ec);
        if (!fs::copy_file(Sources[i], fresh, ec) || ec) {
            // Gives up before any old file was touched: the prefixed copies made so far, including
            // a partial one at i, are deleted and the template's own media stay as they were.
            for (size_t k = 0; k <= i; ++k)
                fs::remove(Folder + prefix + Names[k], ec);
            return copyFailure(Sources[i]);
        }
    }
    // Starts only when all the copies exist. From here on the old files are replaced, and no
    // source is read any more.
    for (size_t i = 0; i < Sources.size(); ++i) {
        fs::rename(Folder + prefix + Names[i], Folder + Names[i], ec);
        if (ec)
            return copyFailure(Sources[i]);
    }
    return {};
}

// Numbered files left over from a larger earlier version, or of another kind now.
void dropStaleNumberedFiles(const std::string &Folder, const TMediaList &Sources) {
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(Folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const std::string name = entry.path().filename().string();
        int n = 0;
        if (!numberedName(name, n))
            continue;
        // The file's number is taken as an index into Sources. With three sources, 3.jpg goes
        // because it is past the end, and 1.png goes if source 1 is now a .jpg. The size test
        // stands first so that Sources[n] stays in range. Preview.jpg and Template.tmpfs are not
        // numbers and were skipped above.
        if (n >= static_cast<int>(Sources.size()) || lowerExt(name) != lowerExt(Sources[n]))
            fs::remove(entry.path(), ec);
    }
}

} // namespace

TDocumentResult SaveSlideTemplate(int Gpu, TSlide *Slide, const std::string &Folder,
                                  const TBitmap32 *Preview, const std::string &MinAppVer,
                                  const std::string &MinAppDate) {
    if (!Slide || Folder.empty())
        return failed("Нет слайда для сохранения.");
    const std::string folder = withSlash(Folder);
    if (!ForceFolders(folder))
        return failed("Не удалось создать папку \"" + folder + "\".");
    const std::string document = folder + "Template.tmpfs";
    // Has to be asked before the document is written, since writing creates this very file.
    const bool inPlace = FileExists(document);
    TMediaList sources, names;
    try {
        writeSlideDocument(Gpu, Slide, document, MinAppVer, MinAppDate, sources, names);
    } catch (const std::exception &e) {
        return failed(std::string("Не удалось записать шаблон: ") + e.what());
    }
    if (Preview && !Preview->Empty())
        SaveBitmap32ToFile(Preview, folder + "Preview.jpg", -1);
    // Plain copying would skip 0.jpg when the old template already has one, and the new document
    // would show the old photo. Stale files are dropped last because they may themselves be
    // sources of the replacement.
    if (inPlace) {
        const std::string error = replaceMediaInPlace(folder, sources, names);
        if (!error.empty())
            return failed(error);
        dropStaleNumberedFiles(folder, sources);
        return {true, {}};
    }
    for (size_t i = 0; i < sources.size(); ++i)
        if (!copyIfMissing(sources[i], folder + names[i]))
            return failed(copyFailure(sources[i]));
    return {true, {}};
}

namespace {

// Stops at the first failure and leaves the files copied before it in place.
std::string copyCollectedMedia(const std::string &Folder, const TMediaList &Sources,
                               const TMediaList &Names) {
    for (size_t i = 0; i < Sources.size() && i < Names.size(); ++i)
        if (!copyIfMissing(Sources[i], Folder + Names[i]))
            return copyFailure(Sources[i]);
    return {};
}

// Writes the global show to Folder + FileName with its media collected, then copies the media
// beside it; Options holds everything but the media lists.
TDocumentResult writeShowWithMedia(const std::string &Folder, const std::string &FileName,
                                   TShowWriteOptions Options) {
    // The lists live only for this call. Options is taken by value, so the pointers to them do not
    // reach the caller's own options.
    TMediaList sources, names;
    Options.CollectedNames = &names;
    Options.SourcePaths = &sources;
    TDocumentResult written = SaveSlideShowToFile(Folder + FileName, Options);
    if (!written)
        return written;
    const std::string error = copyCollectedMedia(Folder, sources, names);
    return error.empty() ? TDocumentResult{true, {}} : failed(error);
}

} // namespace

TDocumentResult SaveShowTemplate(const std::string &Folder, const TBitmap32 *Cover,
                                 bool PhotosAsPlaceholders, TShowWriteOptions Options) {
    const std::string folder = withSlash(Folder);
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(folder, ec))
        return failed("Не удалось создать папку шаблона.");
    // The wizard lists a template by its cover: without one it would never be shown.
    if (!Cover || Cover->Empty() || !SaveBitmap32ToFile(Cover, folder + "Preview.jpg", -1))
        return failed("Не удалось записать \"" + folder + "Preview.jpg\".");
    // These settings override whatever the caller passed in Options. The cover is already on disk
    // by now, so a failed cover leaves no show document behind.
    Options.TemplateMode = PhotosAsPlaceholders;
    Options.WithPreviews = false;
    Options.GroupByType = false; // files named by number
    Options.EmbedFiles = false;
    return writeShowWithMedia(folder, "ShowTemplate.tmpfs", Options);
}

std::string FreeExportFolder(const std::string &Parent, const std::string &Name) {
    const std::string parent = withSlash(Parent);
    std::error_code ec;
    std::string folder = parent + Name + "/";
    // If "Trip/" and "Trip (2)/" exist, the result is "Trip (3)/". An error from exists counts as
    // free and ends the loop. The name is only looked up, not reserved; the caller makes the
    // folder.
    for (int n = 2; fs::exists(folder, ec); ++n)
        folder = parent + Name + " (" + std::to_string(n) + ")/";
    return folder;
}

TDocumentResult ExportProjectFolder(const std::string &Parent, const std::string &Name,
                                    TShowWriteOptions Options, std::string *ExportedFolder) {
    const std::string folder = FreeExportFolder(Parent, Name);
    std::error_code ec;
    if (!ForceFolders(folder) || !fs::is_directory(folder, ec))
        return failed({});
    // Set before anything is written, so the caller knows the folder even when the export fails
    // later.
    if (ExportedFolder)
        *ExportedFolder = folder;
    Options.TemplateMode = false;
    Options.WithPreviews = true;
    Options.GroupByType = true; // "Images", "Videos", "Audio", "Others"
    Options.EmbedFiles = true;
    return writeShowWithMedia(folder, Name + ".qlvp", Options);
}
