#pragma once
// The DVD menu template document: a background, a picture placeholder, texts and the menu
// settings, read from and written to "Template.qvtf" (root "KalvarisTemplate"), either a
// container or plain XML text. Used on the user-interface thread.

#include "layers/OrvGradient.h"
#include "layers/OrvText.h"
#include "platform/bitmap32/Bitmap32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;

using TColor = uint32_t; // a window-system colour, $00BBGGRR

enum TSlideObjectType { otBackground = 1, otImage = 2, otText = 4, otDVDMenu = 6 };

// The files one save copies into the template folder, by source path, each under a name no
// other file of that save uses.
struct TTemplateFiles {
    std::string Folder; // with a trailing "/"
    std::map<std::string, std::string> Names;
    // The stored name of a referenced file; copies it when it lies outside the folder.
    std::string Store(const std::string &path);
};

class TCollageFields;

class TSlideObject {
public:
    explicit TSlideObject(int type) : FObjectType(type) {}
    virtual ~TSlideObject() = default;
    int FObjectType;
    bool LoadFromXML(TProjectFile &file, TElementDocXML *element, const std::string &folder);
    bool SaveToXML(TProjectFile &file, TElementDocXML *element, TTemplateFiles &files);

protected:
    // The stored fields, in their order: one list read by LoadFromXML and written by SaveToXML.
    virtual void Fields(TCollageFields &) {}
};

enum TFillStyle { fsOneColor, fsTwoColor, fsPicture };
enum TPictureStyle { psStretch, psTexture };

class TBackgroundObject : public TSlideObject {
public:
    TBackgroundObject() : TSlideObject(otBackground) {}
    TFillStyle FFillStyle = fsOneColor;
    TColor FFillColor1 = 0, FFillColor2 = 8421504;
    TGR32_GradientStyle FGradientStyle = gsButterfly;
    std::string FPictureName;
    TPictureStyle FPictureStyle = psStretch;

    void DrawToBitmap(TBitmap32 &bitmap, int W, int H) const;

protected:
    void Fields(TCollageFields &fields) override;
};

class TImageObject : public TSlideObject {
public:
    TImageObject() : TSlideObject(otImage) {}
    float FLeft = 0, FTop = 0, FRight = 0.4f, FBottom = 0.4f; // fractions of the menu
    int FAngle = 0;
    std::string FFileName;

protected:
    void Fields(TCollageFields &fields) override;
};

class TTextObject : public TSlideObject {
public:
    TTextObject() : TSlideObject(otText) { Clear(); }
    float FLeft, FTop, FRight, FBottom;
    std::string FText, FFontName;
    bool FBold, FItalic, FUnderline;
    std::string FTextureName;
    TColor32 FSolidColor, FColor1, FColor2;
    TGR32_TextFillMode FBkgndStyle;
    bool FContur;
    float FConturWidth;
    TColor32 FColorContur;
    bool FShadow;
    int FAngle;

    void Clear();

protected:
    void Fields(TCollageFields &fields) override;
};

// The longest menu loop the menu options offer, in seconds.
constexpr int DvdMenuMaxSeconds = 600;

class TDVDMenuObject : public TSlideObject {
public:
    TDVDMenuObject() : TSlideObject(otDVDMenu) { Clear(); }
    int FDurationMenu;
    int FIndexSlide;
    bool FBorderChapter;
    TColor FBorderChapterColor;
    int FBorderChapterWidth;
    std::string FMusicFileName;
    int64_t FMusicFileDuration;
    std::string FImageForChapter;

    void Clear();

protected:
    void Fields(TCollageFields &fields) override;
};

class TSimpleCollage {
public:
    std::string FName;

    int AddObject(std::unique_ptr<TSlideObject> object);
    TSlideObject *GetObject(int index) const;
    void ClearObjects() { FObjects.clear(); }
    int GetCountObjects() const { return int(FObjects.size()); }
    int FindObject(int objectType) const;
    bool IsTextFound() const { return FindObject(otText) >= 0; }

    // False for a missing or foreign file; never throws.
    bool LoadFromXML(const std::string &fileName);
    // Copies the referenced files into the file's folder. False for a document without
    // objects or a failed save (which keeps the old file).
    bool SaveToXML(const std::string &fileName);

private:
    std::vector<std::unique_ptr<TSlideObject>> FObjects;
};

// A stored file name resolved against the template folder (with a trailing "/").
std::string ResolveTemplateFile(const std::string &name, const std::string &folder);
// An opaque colour from a window-system colour.
TColor32 ColorToColor32(TColor color);
