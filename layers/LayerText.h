#pragma once
// The 3D text layer: text from a vector font (FontContainer.h) as solid lettering, the glyph
// faces extruded to a depth, with an optional outline band, underline, lighting of the vertex
// colours, a form that bends the text and a plate behind it. The face shows the key-frame
// picture (cross-faded between key frames) or the face colour.
//
// Threads: building, the per-frame update and drawing run on the render thread of the context
// they name, under the show lock; VectorFonts is only read.

#include "layers/FontContainer.h"
#include "layers/LayerImage.h"

#include <string>
#include <vector>

enum TLayerTextAlignment : int32_t {
    TLayerTextAlignmentSimple, // left
    TLayerTextAlignmentCenter,
    TLayerTextAlignmentRight
};

enum TLayerTextForm : int32_t {
    TLayerTextFormSimple,
    TLayerTextFormSin,
    TLayerTextFormVipukl, // bulging
    TLayerTextFormIzgib   // bent
};

class TLayerText : public TLayerImage {
public:
    TLayerText();

    bool wasLoad(double aTime, int aGpuNum) override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void render(int aGpuNum) override;
    void renderShadow(int /*aGpuNum*/) override {}
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    // Builds the meshes and places them in both contexts' pools.
    void createGeometry(bool aFirstLoad) override;
    void AddRef(int aGpuNum) override;
    void Release(int aGpuNum) override;
    // Loads the picture as key frame 0's image in both contexts.
    bool loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                   uint32_t aWrap, uint32_t aBytesType) override;

    // The CPU half of createGeometry: every mesh, box and scale, no GL.
    void buildMeshes(bool aFirstLoad);
    // 0: the front plane faces the viewer, 1: the back plane does, 2: neither (edge on).
    int findVisibleSide();

    std::string fText = "New Text"; // UTF-8; character 13 breaks a line
    std::string fFont;
    float fZ = 0.2f; // extrusion depth
    TLayerTextAlignment fAlignment = TLayerTextAlignmentCenter;
    float fShadowZ = 1.5f;
    bool fBold = true, fItalic = false, fUnderline = false;
    uint32_t fHigh = 60; // the font's full glyph height becomes fHigh * 6 / 768 world units
    double fSpacingY = 1.0;
    float fScaleX = 6, fScaleY = 6; // layout box
    bool fFirstLoad = true;
    double fScaleCharX = 0, fScaleCharY = 0;
    double fMoveAllX = 0, fMoveAllY = 0;
    bool fUseShadow = false, fUseLighting = false;
    TVector3 fLightDir{0, 0, 1};
    TLayerTextForm fForm = TLayerTextFormSimple;
    bool fBackground = false;
    double fBackgroundValueX = 1.2, fBackgroundValueY = 1.2;
    TVector3 fColorBackground{1, 1, 1};
    TAABB2 fAabbText;
    std::vector<TVector2> MoveSymbol;
    TVectorFont Font;
    // Unbent positions of face, face lines, sides, side lines, band and band lines.
    std::vector<TVector3> fGeom, fGeomAlias, fGeomZ, fGeomZAlias, fGeomBorder, fGeomBorderAlias;

private:
    void layout(const std::u16string &text, double s, double lineHeight);
    void appendGlyph(const TSymbol &symbol, const TVector2 &pen, double s);
    void appendBand(const TFontGeometry &outline, const TVector2 &pen, double s, double width);
    void appendSides(const TFontGeometry &outline, const TVector2 &pen, double s, bool lines);
    void centre();
    void buildPlate();
    void bendAndLight();
    void placeAll();
    void rewriteAll(int aGpuNum);
    double layerAlpha() const;
};
