/*
 * Reads and writes a DVD menu template as a list of XML objects, and paints its background into a
 * bitmap. Each object lists its stored values once, in Fields; the TCollageFields handed to it
 * turns that list into reads or writes, depending on which constructor made it. Loading tells
 * plain XML from a container, creates each object from its stored type, then resolves file names
 * against the template's folder. Saving shares one TTemplateFiles among the objects, so that
 * referenced files are copied beside the template as they are met. The collage owns its objects,
 * and loading discards the previous ones first.
 */
#include "videomaker/SimpleCollage.h"

#include "core/ProjectFile.h"
#include "layers/PictureRoutines.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Written as the root when saving and compared with the root when loading. The plain-text test in
// LoadFromXML spells the same name out in its own literals, so a change here must be made there
// too.
constexpr const char *RootName = "KalvarisTemplate";

// Splits at either separator whatever the platform, because a template may hold paths written on
// another system: "C:\pics\a.jpg" gives "a.jpg". A path ending in a separator gives an empty name.
std::string fileNamePart(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The error_code overload keeps a bad or unreachable path from throwing; it simply counts as no
// file. Directories are refused as well.
bool isFile(const std::string &path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The result can be put straight before a file name. "menus/Template.qvtf" gives "menus/", while a
// bare "Template.qvtf" gives an empty string rather than "/", which would point at the root
// directory.
std::string folderOf(const std::string &fileName) {
    const fs::path parent = fs::path(fileName).parent_path();
    return parent.empty() ? std::string() : parent.string() + "/";
}

// An unknown type gives null, which LoadFromXML takes as a sign to skip that element and go on
// with the rest.
std::unique_ptr<TSlideObject> makeObject(int64_t type) {
    switch (type) {
    case otBackground:
        return std::make_unique<TBackgroundObject>();
    case otImage:
        return std::make_unique<TImageObject>();
    case otText:
        return std::make_unique<TTextObject>();
    case otDVDMenu:
        return std::make_unique<TDVDMenuObject>();
    default:
        return nullptr;
    }
}

// One tile, cut to what lies inside the bitmap.
void drawTile(const TBitmap32 &tile, TBitmap32 &bitmap, int x, int y) {
    // For a tile 300 wide at x = 600 in a bitmap 720 wide, 120 columns remain. A tile starting
    // beyond the right or bottom edge gets a negative size and is not drawn. Only those two edges
    // are cut, so x and y must not be negative.
    const TRect32 part{0, 0, std::min(tile.Width(), bitmap.Width() - x),
                       std::min(tile.Height(), bitmap.Height() - y)};
    if (!part.IsEmpty())
        tile.DrawTo(bitmap, x, y, part);
}

} // namespace

// The lowest byte is red: 0x000000FF becomes opaque red. TBackgroundObject keeps its colours in
// this byte order, so they pass through here before they reach the gradient.
TColor32 ColorToColor32(TColor color) {
    return Color32(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Tries the places from most to least specific: the path as stored, the whole name under the
// folder, its last part in the folder, then the relocated template tree. A bare name is not tried
// as it stands, so a file of that name in the current directory cannot win over the template's
// own. When nothing is found the name comes back unchanged.
std::string ResolveTemplateFile(const std::string &name, const std::string &folder) {
    if (name.find_first_of("/\\") != std::string::npos && isFile(name))
        return name;
    if (isFile(folder + name))
        return folder + name;
    if (isFile(folder + fileNamePart(name)))
        return folder + fileNamePart(name);
    // The lowered copy serves only for the search. Lowering works byte by byte and keeps the
    // length, so a position found in it is valid in name, whose own case is kept in the result.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    for (const std::string marker : {"templates\\", "templates/"}) {
        const size_t at = lower.find(marker);
        if (at == std::string::npos)
            continue;
        // "C:\App\Templates\Blue\a.jpg" is looked for as "C:\App\TemplatesNew/1.
        // Static/Blue\a.jpg": the text before the marker and the text after it stay as they were.
        const std::string candidate =
            name.substr(0, at) + "TemplatesNew/1. Static/" + name.substr(at + marker.size());
        if (isFile(candidate))
            return candidate;
    }
    return name;
}

// Returns the name to write into the XML and remembers it by source path, so a picture used by
// several objects is copied once and gets the same name each time.
std::string TTemplateFiles::Store(const std::string &path) {
    if (path.empty())
        return {};
    if (auto known = Names.find(path); known != Names.end())
        return known->second;
    std::error_code ec;
    const std::string name = fileNamePart(path);
    // The folders are compared on disk rather than as text, so two spellings of one directory
    // still match.
    if (fs::equivalent(fs::path(path).parent_path(), fs::path(Folder), ec) || !isFile(path))
        return Names[path] = name; // already in the folder, or nothing to copy
    std::string stored = name;
    const fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
    auto taken = [&](const std::string &candidate) {
        return std::any_of(Names.begin(), Names.end(),
                           [&](const auto &entry) { return entry.second == candidate; });
    };
    // Compares with the names given out during this save, not with files on disk. After
    // "a/pic.jpg" took "pic.jpg", "b/pic.jpg" becomes "pic_1.jpg". A file left by an earlier save
    // does not count as taken; the copy below replaces it.
    for (int n = 1; taken(stored); ++n)
        stored = stem.string() + "_" + std::to_string(n) + ext.string();
    fs::copy_file(path, Folder + stored, fs::copy_options::overwrite_existing, ec);
    return Names[path] = stored;
}

// Reads or writes the stored fields of a template object, one call a field, so that what is
// saved is what is read back.
class TCollageFields {
public:
    // Reading: the referenced files are looked for beside the template in Folder.
    TCollageFields(TProjectFile &File, TElementDocXML *E, const std::string &Folder)
        : FFile(File), FE(E), FFolder(&Folder) {}
    // Writing: the referenced files are stored through Files.
    TCollageFields(TProjectFile &File, TElementDocXML *E, TTemplateFiles &Files)
        : FFile(File), FE(E), FFiles(&Files) {}

    // The direction follows from the constructor: reading sets FFolder and writing sets FFiles, so
    // exactly one of the two is non-null and each method may use the one for its branch.
    bool Reading() const { return FFolder != nullptr; }

    // An integer, colour or enumeration, kept to Low .. High when read.
    template <class T>
    void Integer(const char *Key, T &Value, int64_t Default,
                 int64_t Low = std::numeric_limits<int64_t>::min(),
                 int64_t High = std::numeric_limits<int64_t>::max()) {
        // The clamp comes before the cast, so an enumeration cannot receive a value outside its
        // range: a stored FillStyle of 7 becomes 2. The default goes through the same clamp.
        // Values are written without one.
        if (Reading())
            Value = T(std::clamp<int64_t>(FFile.ReadInteger(FE, Key, Default), Low, High));
        else
            FFile.WriteInteger(FE, Key, int64_t(Value));
    }
    // Degrees, within one turn when read.
    void Angle(const char *Key, int &Value) {
        // The remainder keeps its sign, so 450 becomes 90 and -450 becomes -90.
        if (Reading())
            Value = int(FFile.ReadInteger(FE, Key, 0) % 360);
        else
            FFile.WriteInteger(FE, Key, Value);
    }
    void Number(const char *Key, float &Value, double Default) {
        if (Reading())
            Value = float(FFile.ReadDouble(FE, Key, Default));
        else
            FFile.WriteDouble(FE, Key, Value);
    }
    void Boolean(const char *Key, bool &Value, bool Default) {
        if (Reading())
            Value = FFile.ReadBoolean(FE, Key, Default);
        else
            FFile.WriteBoolean(FE, Key, Value);
    }
    void Text(const char *Key, std::string &Value, const std::string &Default) {
        if (Reading())
            Value = FFile.ReadString(FE, Key, Default);
        else
            FFile.WriteString(FE, Key, Value);
    }
    // A referenced file: found beside the template when read, stored with it when written.
    void File(const char *Key, std::string &Value) {
        if (!Reading()) {
            // Writing has a side effect beyond the XML: Store may copy the file into the template
            // folder. The value in the object is left alone, so it still names the original
            // source.
            FFile.WriteString(FE, Key, FFiles->Store(Value));
            return;
        }
        const std::string name = FFile.ReadString(FE, Key, "");
        // An absent or empty name stays empty instead of being searched for.
        Value = name.empty() ? name : ResolveTemplateFile(name, *FFolder);
    }
    // The menu's music: read under either spelling; a missing file keeps its path when written.
    void MusicFile(const char *Key, const char *OldKey, std::string &Value) {
        // The old spelling is read as the default of the new one, so the new key wins when both
        // are present.
        if (Reading())
            Value = ResolveTemplateFile(FFile.ReadString(FE, Key, FFile.ReadString(FE, OldKey, "")),
                                        *FFolder);
        else
            FFile.WriteString(FE, Key, isFile(Value) ? FFiles->Store(Value) : Value);
    }

private:
    TProjectFile &FFile;
    TElementDocXML *FE;
    // Both pointers refer to objects of the caller, which must outlive this one; LoadFromXML and
    // SaveToXML keep it only for the length of a call.
    const std::string *FFolder = nullptr;
    TTemplateFiles *FFiles = nullptr;
};

bool TSlideObject::LoadFromXML(TProjectFile &file, TElementDocXML *element,
                               const std::string &folder) {
    TCollageFields fields(file, element, folder);
    Fields(fields);
    return true;
}

bool TSlideObject::SaveToXML(TProjectFile &file, TElementDocXML *element, TTemplateFiles &files) {
    // Type is written here and not in Fields, because the loader needs it before there is an
    // object whose Fields could be called.
    file.WriteInteger(element, "Type", FObjectType);
    TCollageFields fields(file, element, files);
    Fields(fields);
    return true;
}

// The upper limits follow the enumerations, 2 for fsPicture and 1 for psTexture. A new style must
// raise its limit, or it will be read back as the last one allowed.
void TBackgroundObject::Fields(TCollageFields &f) {
    f.Integer("FillStyle", FFillStyle, 0, 0, 2);
    f.Integer("FillColor1", FFillColor1, 0);
    f.Integer("FillColor2", FFillColor2, 8421504);
    f.Integer("GradientStyle", FGradientStyle, 23, 0, GradientStyleCount - 1);
    f.Integer("PictureStyle", FPictureStyle, 0, 0, 1);
    f.File("PictureName", FPictureName);
}

// Replaces the bitmap's size and contents. A zero or negative W or H leaves it empty, and the
// return then comes before any drawing.
void TBackgroundObject::DrawToBitmap(TBitmap32 &bitmap, int W, int H) const {
    bitmap.SetSize(std::max(W, 0), std::max(H, 0));
    bitmap.Clear(0xFFFFFFFF);
    if (bitmap.Empty())
        return;
    if (FFillStyle != fsPicture) {
        TGR32_Gradient gradient;
        gradient.SetColor1(ColorToColor32(FFillColor1));
        // One colour is drawn as a gradient between two equal colours, so both fills share one
        // path. The pattern is made at 300 by 300 and then stretched over the whole bitmap.
        gradient.SetColor2(ColorToColor32(FFillStyle == fsOneColor ? FFillColor1 : FFillColor2));
        gradient.SetStyle(FGradientStyle);
        TBitmap32 pattern;
        gradient.Draw(pattern, 0, 0, 300, 300);
        pattern.Resampler = rsLinear;
        pattern.DrawMode = dmOpaque;
        pattern.DrawTo(bitmap, bitmap.BoundsRect());
    } else {
        // Black stays as the background when the picture cannot be loaded; an empty string from
        // the loader means success. The check for an empty picture also protects the divisions by
        // its width and height below.
        bitmap.Clear(0xFF000000);
        TBitmap32 picture;
        if (LoadPictureToBitmap32(&picture, FPictureName, 0, 0).empty() && !picture.Empty()) {
            picture.DrawMode = dmOpaque;
            picture.Resampler = rsLinear;
            if (FPictureStyle == psTexture) {
                // The division rounds down, so more tiles are added to cover the remainder: 720 /
                // 300 + 2 gives 4 columns, at 0, 300, 600 and 900. The third is cut to 120 and
                // drawTile drops the fourth.
                const int nx = W / picture.Width() + 2, ny = H / picture.Height() + 2;
                for (int y = 0; y < ny; ++y)
                    for (int x = 0; x < nx; ++x)
                        drawTile(picture, bitmap, x * picture.Width(), y * picture.Height());
            } else {
                picture.DrawTo(bitmap,
                               GetFillRect(bitmap.BoundsRect(), picture.Width(), picture.Height()));
            }
        }
    }
    // A picture with transparent parts may have brought its own alpha along with the opaque copy;
    // the finished background is made opaque throughout.
    bitmap.ResetAlpha(255);
}

void TImageObject::Fields(TCollageFields &f) {
    f.Angle("Angle", FAngle);
    f.Number("L", FLeft, 0);
    f.Number("T", FTop, 0);
    f.Number("R", FRight, 0.4);
    f.Number("B", FBottom, 0.4);
    f.File("FileName", FFileName);
}

// Also gives the members their first values, as the constructor calls it and they have no
// initializers. These differ from the defaults for absent keys in Fields: a new text has an empty
// rectangle, one read without coordinates spans 0.4 to 0.8.
void TTextObject::Clear() {
    FLeft = FTop = FRight = FBottom = 0;
    FFontName = "Arial";
    FBold = FItalic = FUnderline = false;
    FContur = false;
    FConturWidth = 1.0f;
    FColorContur = 0xFFFFFF00;
    FBkgndStyle = tfmSolid;
    FSolidColor = 0xFFFFFFFF;
    FColor1 = 0xFFFFFF00;
    FColor2 = 0xFF0000FF;
    FTextureName.clear();
    FText.clear();
    FAngle = 0;
    FShadow = true;
}

void TTextObject::Fields(TCollageFields &f) {
    f.Number("Left", FLeft, 0.4);
    f.Number("Top", FTop, 0.4);
    f.Number("Right", FRight, 0.8);
    f.Number("Bottom", FBottom, 0.8);
    f.Text("Text", FText, "");
    f.Text("FontName", FFontName, "Arial");
    f.Boolean("Bold", FBold, false);
    f.Boolean("Italic", FItalic, false);
    f.Boolean("Underline", FUnderline, false);
    f.Integer("Bkgnd", FBkgndStyle, 0, 0, 2);
    f.Integer("Color1", FColor1, 0xFFFFFF00);
    // Must stay before SolidColor, which takes the value just read here as its default.
    f.Integer("Color2", FColor2, 0xFF0000FF);
    f.Integer("SolidColor", FSolidColor, FColor2); // older templates: the second colour
    f.Boolean("Contur", FContur, false);
    f.Number("CnW", FConturWidth, 1);
    f.Integer("CnColor", FColorContur, 0xFFFFFF00);
    f.Boolean("Shadow", FShadow, true);
    f.Integer("Angle", FAngle, 0);
    f.File("TextureName", FTextureName);
}

// Values of a menu that was not read from a file. Fields has its own defaults for absent keys, so
// a new menu has a chapter border of 2 while a stored menu without that key gets 10.
void TDVDMenuObject::Clear() {
    FMusicFileName.clear();
    FIndexSlide = 0;
    FBorderChapter = true;
    FBorderChapterColor = 0xFFFFFF;
    FBorderChapterWidth = 2;
    FDurationMenu = 30;
    FMusicFileDuration = 0;
}

void TDVDMenuObject::Fields(TCollageFields &f) {
    // A template is a file from anywhere: its loop length is kept to what a menu can be.
    f.Integer("Duration", FDurationMenu, 30, 1, DvdMenuMaxSeconds);
    f.Integer("IndexSlide", FIndexSlide, 1);
    f.Boolean("BorderChapter", FBorderChapter, true);
    f.Integer("BorderChapterColor", FBorderChapterColor, 0xFFFFFF);
    f.Integer("BorderChapterWidth", FBorderChapterWidth, 10);
    // The music travels with the template, as its pictures do.
    f.MusicFile("MusicFileName", "MusicFile", FMusicFileName);
}

// Takes ownership and returns the new object's index; a null object adds nothing and gives -1.
int TSimpleCollage::AddObject(std::unique_ptr<TSlideObject> object) {
    if (!object)
        return -1;
    FObjects.push_back(std::move(object));
    return int(FObjects.size()) - 1;
}

// The pointer still belongs to the collage and is dangling after ClearObjects or another load.
TSlideObject *TSimpleCollage::GetObject(int index) const {
    return index >= 0 && index < GetCountObjects() ? FObjects[index].get() : nullptr;
}

int TSimpleCollage::FindObject(int objectType) const {
    for (int i = 0; i < GetCountObjects(); ++i)
        if (FObjects[i]->FObjectType == objectType)
            return i;
    return -1;
}

// The old objects go before the file is even opened, so a failed load does not bring them back. A
// failure partway can leave some of the new ones in the list.
bool TSimpleCollage::LoadFromXML(const std::string &fileName) {
    ClearObjects();
    try {
        TProjectFile file;
        QFile raw(QString::fromStdString(fileName));
        if (!raw.open(QIODevice::ReadOnly))
            return false;
        // The whole file is read just to tell the format. The test looks for the exact root tag;
        // for UTF-16 the two mark bytes are skipped and the rest is decoded as 16-bit units.
        const QByteArray bytes = raw.readAll();
        raw.close();
        // A plain template is XML text (UTF-8, or UTF-16 with its byte-order mark).
        const bool plain =
            bytes.contains("<KalvarisTemplate>") ||
            (bytes.startsWith("\xFF\xFE") &&
             QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                (bytes.size() - 2) / 2)
                 .contains(QStringLiteral("<KalvarisTemplate>")));
        if (plain) {
            if (!file.SimploXML().LoadFromFile(fileName))
                return false;
        } else {
            file.SetFileName(fileName);
            file.OpenFile(true, 0, true);
        }
        TElementDocXML *root = file.GetRoot();
        if (!root || root->Name != RootName)
            return false;
        TElementDocXML *body = file.GetElementXML("Body", root);
        if (!body)
            return false;
        const std::string folder = folderOf(fileName);
        FName = file.ReadString(body, "Name", "");
        const int64_t count = file.ReadInteger(body, "CountObjects", 0);
        // Missing numbers are skipped, so a gap does not end the list. The cap keeps a damaged
        // CountObjects from causing billions of lookups.
        for (int64_t i = 0; i < count && i < 100000; ++i) {
            TElementDocXML *element = file.GetElementXML("Object" + std::to_string(i), body);
            if (!element)
                continue;
            auto object = makeObject(file.ReadInteger(element, "Type", 0));
            if (object && object->LoadFromXML(file, element, folder))
                AddObject(std::move(object));
        }
        // After a successful load callers can rely on at least one image placeholder and one set
        // of menu settings. Those added here go to the end of the list; a background or a text is
        // not supplied.
        if (FindObject(otImage) < 0)
            AddObject(std::make_unique<TImageObject>());
        if (FindObject(otDVDMenu) < 0)
            AddObject(std::make_unique<TDVDMenuObject>());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TSimpleCollage::SaveToXML(const std::string &fileName) {
    if (FObjects.empty())
        return false;
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(false);
        TElementDocXML *root = file.SimploXML().CreateRoot(RootName);
        TElementDocXML *body = file.AddElementXML("Body", root);
        file.WriteString(body, "Name", FName);
        file.WriteInteger(body, "CountObjects", GetCountObjects());
        // Shared by all objects of this save, since both the reuse of copies and the numbering of
        // equal names depend on seeing the earlier ones.
        TTemplateFiles files{folderOf(fileName), {}};
        bool all = true;
        for (int i = 0; i < GetCountObjects(); ++i) {
            TElementDocXML *element = file.AddElementXML("Object" + std::to_string(i), body);
            // The call stands on the left of && so that an object is still written after an
            // earlier one has failed.
            all = FObjects[i]->SaveToXML(file, element, files) && all;
        }
        file.FlushXML();
        file.CloseFile();
        return all;
    } catch (const std::exception &) {
        return false;
    }
}
