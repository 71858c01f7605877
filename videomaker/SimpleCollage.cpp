#include "videomaker/SimpleCollage.h"

#include "layers/PictureRoutines.h"
#include "core/ProjectFile.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char *RootName = "KalvarisTemplate";

std::string fileNamePart(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFile(const std::string &path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string folderOf(const std::string &fileName) {
    const fs::path parent = fs::path(fileName).parent_path();
    return parent.empty() ? std::string() : parent.string() + "/";
}

TColor32 readColor32(TProjectFile &file, TElementDocXML *e, const char *key, TColor32 def) {
    return TColor32(uint32_t(file.ReadInteger(e, key, int64_t(def))));
}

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
    const TRect32 part{0, 0, std::min(tile.Width(), bitmap.Width() - x),
                       std::min(tile.Height(), bitmap.Height() - y)};
    if (!part.IsEmpty())
        tile.DrawTo(bitmap, x, y, part);
}

} // namespace

TColor32 ColorToColor32(TColor color) {
    return Color32(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::string ResolveTemplateFile(const std::string &name, const std::string &folder) {
    if (name.find_first_of("/\\") != std::string::npos && isFile(name))
        return name;
    if (isFile(folder + name))
        return folder + name;
    if (isFile(folder + fileNamePart(name)))
        return folder + fileNamePart(name);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    for (const std::string marker : {"templates\\", "templates/"}) {
        const size_t at = lower.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string candidate =
            name.substr(0, at) + "TemplatesNew/1. Static/" + name.substr(at + marker.size());
        if (isFile(candidate))
            return candidate;
    }
    return name;
}

std::string TTemplateFiles::Store(const std::string &path) {
    if (path.empty())
        return {};
    if (auto known = Names.find(path); known != Names.end())
        return known->second;
    std::error_code ec;
    const std::string name = fileNamePart(path);
    if (fs::equivalent(fs::path(path).parent_path(), fs::path(Folder), ec) || !isFile(path))
        return Names[path] = name; // already in the folder, or nothing to copy
    std::string stored = name;
    const fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
    auto taken = [&](const std::string &candidate) {
        return std::any_of(Names.begin(), Names.end(),
                           [&](const auto &entry) { return entry.second == candidate; });
    };
    for (int n = 1; taken(stored); ++n)
        stored = stem.string() + "_" + std::to_string(n) + ext.string();
    fs::copy_file(path, Folder + stored, fs::copy_options::overwrite_existing, ec);
    return Names[path] = stored;
}

bool TSlideObject::LoadFromXML(TProjectFile &, TElementDocXML *, const std::string &) {
    return true;
}

bool TSlideObject::SaveToXML(TProjectFile &file, TElementDocXML *element, TTemplateFiles &) {
    file.WriteInteger(element, "Type", FObjectType);
    return true;
}

bool TBackgroundObject::LoadFromXML(TProjectFile &file, TElementDocXML *e,
                                    const std::string &folder) {
    FFillStyle = TFillStyle(std::clamp<int64_t>(file.ReadInteger(e, "FillStyle", 0), 0, 2));
    FFillColor1 = TColor(file.ReadInteger(e, "FillColor1", 0));
    FFillColor2 = TColor(file.ReadInteger(e, "FillColor2", 8421504));
    FGradientStyle = TGR32_GradientStyle(
        std::clamp<int64_t>(file.ReadInteger(e, "GradientStyle", 23), 0, GradientStyleCount - 1));
    FPictureStyle =
        TPictureStyle(std::clamp<int64_t>(file.ReadInteger(e, "PictureStyle", 0), 0, 1));
    const std::string picture = file.ReadString(e, "PictureName", "");
    FPictureName = picture.empty() ? picture : ResolveTemplateFile(picture, folder);
    return true;
}

bool TBackgroundObject::SaveToXML(TProjectFile &file, TElementDocXML *e, TTemplateFiles &files) {
    TSlideObject::SaveToXML(file, e, files);
    file.WriteInteger(e, "FillStyle", FFillStyle);
    file.WriteInteger(e, "FillColor1", FFillColor1);
    file.WriteInteger(e, "FillColor2", FFillColor2);
    file.WriteInteger(e, "GradientStyle", FGradientStyle);
    file.WriteInteger(e, "PictureStyle", FPictureStyle);
    file.WriteString(e, "PictureName", files.Store(FPictureName));
    return true;
}

bool TBackgroundObject::EqualsObj(const TBackgroundObject &o) const {
    if (FFillStyle != o.FFillStyle)
        return false;
    switch (FFillStyle) {
    case fsOneColor:
        return FFillColor1 == o.FFillColor1;
    case fsTwoColor:
        return FFillColor1 == o.FFillColor1 && FFillColor2 == o.FFillColor2 &&
               FGradientStyle == o.FGradientStyle;
    default:
        return FPictureName == o.FPictureName && FPictureStyle == o.FPictureStyle;
    }
}

void TBackgroundObject::DrawToBitmap(TBitmap32 &bitmap, int W, int H) const {
    bitmap.SetSize(std::max(W, 0), std::max(H, 0));
    bitmap.Clear(0xFFFFFFFF);
    if (bitmap.Empty())
        return;
    if (FFillStyle != fsPicture) {
        TGR32_Gradient gradient;
        gradient.SetColor1(ColorToColor32(FFillColor1));
        gradient.SetColor2(ColorToColor32(FFillStyle == fsOneColor ? FFillColor1 : FFillColor2));
        gradient.SetStyle(FGradientStyle);
        TBitmap32 pattern;
        gradient.Draw(pattern, 0, 0, 300, 300);
        pattern.Resampler = rsLinear;
        pattern.DrawMode = dmOpaque;
        pattern.DrawTo(bitmap, bitmap.BoundsRect());
    } else {
        bitmap.Clear(0xFF000000);
        TBitmap32 picture;
        if (LoadPictureToBitmap32(&picture, FPictureName, 0, 0).empty() && !picture.Empty()) {
            picture.DrawMode = dmOpaque;
            picture.Resampler = rsLinear;
            if (FPictureStyle == psTexture) {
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
    bitmap.ResetAlpha(255);
}

bool TImageObject::LoadFromXML(TProjectFile &file, TElementDocXML *e, const std::string &folder) {
    FAngle = int(file.ReadInteger(e, "Angle", 0) % 360);
    FLeft = float(file.ReadDouble(e, "L", 0));
    FTop = float(file.ReadDouble(e, "T", 0));
    FRight = float(file.ReadDouble(e, "R", 0.4));
    FBottom = float(file.ReadDouble(e, "B", 0.4));
    const std::string name = file.ReadString(e, "FileName", "");
    FFileName = name.empty() ? name : ResolveTemplateFile(name, folder);
    return true;
}

bool TImageObject::SaveToXML(TProjectFile &file, TElementDocXML *e, TTemplateFiles &files) {
    TSlideObject::SaveToXML(file, e, files);
    file.WriteInteger(e, "Angle", FAngle);
    file.WriteDouble(e, "L", FLeft);
    file.WriteDouble(e, "T", FTop);
    file.WriteDouble(e, "R", FRight);
    file.WriteDouble(e, "B", FBottom);
    file.WriteString(e, "FileName", files.Store(FFileName));
    return true;
}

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

bool TTextObject::LoadFromXML(TProjectFile &file, TElementDocXML *e, const std::string &folder) {
    FLeft = float(file.ReadDouble(e, "Left", 0.4));
    FTop = float(file.ReadDouble(e, "Top", 0.4));
    FRight = float(file.ReadDouble(e, "Right", 0.8));
    FBottom = float(file.ReadDouble(e, "Bottom", 0.8));
    FText = file.ReadString(e, "Text", "");
    FFontName = file.ReadString(e, "FontName", "Arial");
    FBold = file.ReadBoolean(e, "Bold", false);
    FItalic = file.ReadBoolean(e, "Italic", false);
    FUnderline = file.ReadBoolean(e, "Underline", false);
    FBkgndStyle = TGR32_TextFillMode(std::clamp<int64_t>(file.ReadInteger(e, "Bkgnd", 0), 0, 2));
    FColor1 = readColor32(file, e, "Color1", 0xFFFFFF00);
    FColor2 = readColor32(file, e, "Color2", 0xFF0000FF);
    FSolidColor = readColor32(file, e, "SolidColor", FColor2);
    FContur = file.ReadBoolean(e, "Contur", false);
    FConturWidth = float(file.ReadDouble(e, "CnW", 1));
    FColorContur = readColor32(file, e, "CnColor", 0xFFFFFF00);
    FShadow = file.ReadBoolean(e, "Shadow", true);
    FAngle = int(file.ReadInteger(e, "Angle", 0));
    const std::string texture = file.ReadString(e, "TextureName", "");
    FTextureName = texture.empty() ? texture : ResolveTemplateFile(texture, folder);
    return true;
}

bool TTextObject::SaveToXML(TProjectFile &file, TElementDocXML *e, TTemplateFiles &files) {
    TSlideObject::SaveToXML(file, e, files);
    file.WriteDouble(e, "Left", FLeft);
    file.WriteDouble(e, "Top", FTop);
    file.WriteDouble(e, "Right", FRight);
    file.WriteDouble(e, "Bottom", FBottom);
    file.WriteString(e, "Text", FText);
    file.WriteString(e, "FontName", FFontName);
    file.WriteBoolean(e, "Bold", FBold);
    file.WriteBoolean(e, "Italic", FItalic);
    file.WriteBoolean(e, "Underline", FUnderline);
    file.WriteInteger(e, "Bkgnd", FBkgndStyle);
    file.WriteInteger(e, "Color1", FColor1);
    file.WriteInteger(e, "Color2", FColor2);
    file.WriteInteger(e, "SolidColor", FSolidColor);
    file.WriteBoolean(e, "Contur", FContur);
    file.WriteDouble(e, "CnW", FConturWidth);
    file.WriteInteger(e, "CnColor", FColorContur);
    file.WriteBoolean(e, "Shadow", FShadow);
    file.WriteInteger(e, "Angle", FAngle);
    file.WriteString(e, "TextureName", files.Store(FTextureName));
    return true;
}

void TDVDMenuObject::Clear() {
    FMusicFileName.clear();
    FIndexSlide = 0;
    FBorderChapter = true;
    FBorderChapterColor = 0xFFFFFF;
    FBorderChapterWidth = 2;
    FDurationMenu = 30;
    FMusicFileDuration = 0;
}

bool TDVDMenuObject::LoadFromXML(TProjectFile &file, TElementDocXML *e, const std::string &folder) {
    // A template is a file from anywhere: its loop length is kept to what a menu can be.
    FDurationMenu =
        int(std::clamp<int64_t>(file.ReadInteger(e, "Duration", 30), 1, DvdMenuMaxSeconds));
    FIndexSlide = int(file.ReadInteger(e, "IndexSlide", 1));
    FBorderChapter = file.ReadBoolean(e, "BorderChapter", true);
    FBorderChapterColor = TColor(file.ReadInteger(e, "BorderChapterColor", 0xFFFFFF));
    FBorderChapterWidth = int(file.ReadInteger(e, "BorderChapterWidth", 10));
    // Templates of either spelling keep their music.
    FMusicFileName = ResolveTemplateFile(
        file.ReadString(e, "MusicFileName", file.ReadString(e, "MusicFile", "")), folder);
    return true;
}

bool TDVDMenuObject::SaveToXML(TProjectFile &file, TElementDocXML *e, TTemplateFiles &files) {
    TSlideObject::SaveToXML(file, e, files);
    file.WriteInteger(e, "Duration", FDurationMenu);
    file.WriteInteger(e, "IndexSlide", FIndexSlide);
    file.WriteBoolean(e, "BorderChapter", FBorderChapter);
    file.WriteInteger(e, "BorderChapterColor", FBorderChapterColor);
    file.WriteInteger(e, "BorderChapterWidth", FBorderChapterWidth);
    // The music travels with the template, as its pictures do; a missing file keeps its path.
    file.WriteString(e, "MusicFileName",
                     isFile(FMusicFileName) ? files.Store(FMusicFileName) : FMusicFileName);
    return true;
}

int TSimpleCollage::AddObject(std::unique_ptr<TSlideObject> object) {
    if (!object)
        return -1;
    FObjects.push_back(std::move(object));
    return int(FObjects.size()) - 1;
}

TSlideObject *TSimpleCollage::GetObject(int index) const {
    return index >= 0 && index < GetCountObjects() ? FObjects[index].get() : nullptr;
}

bool TSimpleCollage::DeleteObject(int index) {
    if (!GetObject(index))
        return false;
    FObjects.erase(FObjects.begin() + index);
    return true;
}

int TSimpleCollage::FindObject(int objectType) const {
    for (int i = 0; i < GetCountObjects(); ++i)
        if (FObjects[i]->FObjectType == objectType)
            return i;
    return -1;
}

void TSimpleCollage::DeleteTextObjects() {
    std::erase_if(FObjects, [](const auto &o) { return o->FObjectType == otText; });
}

bool TSimpleCollage::LoadFromXML(const std::string &fileName) {
    ClearObjects();
    try {
        TProjectFile file;
        QFile raw(QString::fromStdString(fileName));
        if (!raw.open(QIODevice::ReadOnly))
            return false;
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
        for (int64_t i = 0; i < count && i < 100000; ++i) {
            TElementDocXML *element = file.GetElementXML("Object" + std::to_string(i), body);
            if (!element)
                continue;
            auto object = makeObject(file.ReadInteger(element, "Type", 0));
            if (object && object->LoadFromXML(file, element, folder))
                AddObject(std::move(object));
        }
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
        TTemplateFiles files{folderOf(fileName), {}};
        bool all = true;
        for (int i = 0; i < GetCountObjects(); ++i) {
            TElementDocXML *element = file.AddElementXML("Object" + std::to_string(i), body);
            all = FObjects[i]->SaveToXML(file, element, files) && all;
        }
        file.FlushXML();
        file.CloseFile();
        return all;
    } catch (const std::exception &) {
        return false;
    }
}
