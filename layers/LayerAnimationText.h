#pragma once
// The layer of per-character animated text (kind "text"). It owns one animation of the
// text-animation library, made lazily on the render thread, drives it every frame from its key
// frames and the play clock, and draws the glyph faces plus their outlines as smoothed lines.
//
// Threads: updateGeometry and render run on the render thread of their context, under the show
// lock; every call into the library is made under that lock. The meshes go into the geometry
// pools of both contexts from that thread.

#include "kinetra/Kinetra.h"
#include "layers/LayerImage.h"

#include <cstdint>
#include <string>

class TAnimTextPreset;

class TLayerAnimationText : public TLayerImage {
public:
    static constexpr int32_t NoAnimation = 100000; // mID before the animation is made
    // Characters (UTF-16 units) animated at most; the rest of a longer text is kept, not shown.
    static constexpr size_t MaxAnimatedCharacters = 1000;
    // What the library is given for Text: a space for none, at most MaxAnimatedCharacters.
    static std::u16string animatedText(const std::u16string &Text);

    TLayerAnimationText();
    ~TLayerAnimationText() override;

    std::unique_ptr<TLayer> Allocate() const override;
    // The copy gets its own animation at its first update.
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    void render(int aGpuNum) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void createGeometry(bool aFirstLoad) override;
    // Ignores aColor: fixes the r, g, b bounds of key frames 0 and 1 to mColor and redraws them.
    void setColor(const TVector3 &aColor) override;

    int32_t mID = NoAnimation;
    std::u16string mText = u"ZelSoftware";
    std::u16string mFont = u"Times New Roman";
    bool mBold = false;
    bool mItalic = false;
    uint32_t mFontSize = 60;      // a font key inside the library
    TVector3 mColorText{1, 1, 1}; // the colour last given to the library
    TAllign mAllign = AllignCenter;
    // Hides TLayerImage's per-context flags: here, the animation was just made.
    bool mUpdateAfterCreate = true;
    TAnimTextForm mForm = atfSin;
    ::SymbolUpdate mSymbolUpdate = SymbolUpdateSimple;
    int32_t mNumSymbols = 1;         // characters per group
    float mPercentIntersections = 0; // group overlap in percent
    int32_t mStartTimeMode = 0;      // 1 or 2: the text starts mStartTime after the layer
    float mStartTime = 0;            // seconds
    int32_t mDurationTimeMode = 1;   // 1 or 2: the text lasts mDurationTime from its start
    float mDurationTime = -1;        // seconds; negative: until the layer's own end
    TAABB2 aabbAnim;                 // box of the animated mesh

protected:
    // The preset applied when the animation is made; the saved layer class supplies its own.
    virtual const TAnimTextPreset *animTextPreset() const { return nullptr; }

private:
    void eraseAnimation();
    void createAnimation();
    void resizeMeshes();
    void uploadMeshes();
};
