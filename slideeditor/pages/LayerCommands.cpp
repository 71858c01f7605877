/*
 * Carries out edits on whatever layer or key frame is selected at the moment of the call; the
 * object holds nothing but the editor reference, so it can be made anew for each command. A
 * typical command looks up its target and returns if there is none, records the undo step, edits
 * inside a block that holds the show lock, and calls changed() once that block has ended. Commands
 * that open a dialog ask first, so a cancelled or unchanged choice leaves no undo record. MoveMask
 * differs: it only edits a text box of the key-frame page.
 */
#include "slideeditor/pages/LayerCommands.h"

#include "widgets/WaitCursor.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/KeyFrames.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/pages/PageRules.h"
#include "widgets/UserDialogs.h"

#include <GL/gl.h>

#include <QApplication>
#include <QLineEdit>

namespace {

// An empty id gives an empty path without a cache lookup, which is how callers see that a layer
// has no picture or mask.
std::string pathIn(int context, const TID &id) {
    return id.empty() ? std::string() : TextureContainerGroups[context].getPath(id);
}

} // namespace

TLayer *TLayerCommands::SelectedLayer() const {
    TSlide *slide = mEditor.GetCurrentSlide();
    if (!slide)
        return nullptr;
    // The index may lie outside the list: with 3 layers, 0 to 2 are accepted, while -1 or 3 counts
    // as no selection.
    const int index = slide->getSelected();
    return index >= 0 && index < slide->Count() ? slide->GetItems(index) : nullptr;
}

TKeyFrame *TLayerCommands::SelectedKeyFrame() const {
    TLayer *layer = SelectedLayer();
    return layer ? layer->mKeyFrames.GetCurrent() : nullptr;
}

// Callers run this before they edit; called later, the record would already contain the change it
// is meant to undo.
void TLayerCommands::RecordStep() { mEditor.HistoryManager->AddRecord(); }

// KeyFrames is true when key-frame values may have moved, so their boxes are reloaded; a new mask
// or clipart picture passes false and leaves them alone. Callers let the show lock's block end
// first.
void TLayerCommands::changed(bool KeyFrames) {
    if (KeyFrames)
        mEditor.KeyFrameToComponents();
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
}

void TLayerCommands::Zoom(bool ZoomIn) {
    TKeyFrame *frame = SelectedKeyFrame();
    if (!frame)
        return;
    RecordStep(); // also at the limit, where the scale stays
    {
        auto lock = LockShow(SlideContainer.get());
        ZoomKeyFrame(*frame, ZoomIn);
    }
    changed(true);
}

void TLayerCommands::QuarterTurn(int Direction) {
    TKeyFrame *frame = SelectedKeyFrame();
    if (!frame)
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        QuarterTurnKeyFrame(*frame, Direction);
    }
    changed(true);
}

void TLayerCommands::ResetPlacement() {
    TKeyFrame *frame = SelectedKeyFrame();
    if (!frame)
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        ResetKeyFramePlacement(*frame);
    }
    changed(true);
}

void TLayerCommands::FillToScreen() {
    TLayer *layer = SelectedLayer();
    if (!layer)
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        FillLayerToScreen(kSlideEditorContext, layer, 1);
    }
    changed(true);
}

void TLayerCommands::FitToScreen() {
    TLayer *layer = SelectedLayer();
    if (!layer)
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        FitLayerToScreen(kSlideEditorContext, layer, 1);
    }
    changed(true);
}

// A photo carries its own file name, so that is tried before the texture lookup. Other picture
// layers are traced back through their texture id, and a layer that is no picture gives an empty
// string.
std::string TLayerCommands::PicturePath(const TLayer &Layer) {
    if (auto *photo = dynamic_cast<const TZelLayerImage *>(&Layer))
        return photo->EffectsAndCropData.FileName;
    auto *picture = dynamic_cast<const TLayerImage *>(&Layer);
    return picture ? pathIn(kSlideEditorContext, picture->mTextureId) : std::string();
}

std::string TLayerCommands::MaskPath(const TLayer &Layer) {
    auto *picture = dynamic_cast<const TLayerImage *>(&Layer);
    return picture ? pathIn(kSlideEditorContext, picture->mMaskId) : std::string();
}

bool TLayerCommands::ChooseMask() {
    auto *picture = dynamic_cast<TLayerImage *>(SelectedLayer());
    if (!picture)
        return false;
    const std::string old = MaskPath(*picture);
    const auto chosen = mEditor.UserDialogs.PickFromGallery({"Masks", old, false, true});
    if (!chosen || *chosen == old)
        return false;
    TTextureSize size;
    // Loaded before the undo record and outside the lock, so a file that fails to load leaves the
    // layer and the history as they were. The mask goes into the editor's and the player's cache
    // alike, hence the two releases of the old one below.
    const TID mask = LoadTextureInBothCaches(*chosen,
                                             {.minFilter = GL_LINEAR_MIPMAP_LINEAR,
                                              .magFilter = GL_LINEAR,
                                              .wrap = GL_CLAMP_TO_EDGE,
                                              .bytesType = GL_UNSIGNED_BYTE,
                                              .format = GL_ALPHA},
                                             size);
    if (mask.empty())
        return false; // a file that is no picture keeps the old mask
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        if (!picture->mMaskId.empty())
            for (int g : {kSlideEditorContext, kPlayerContext})
                TextureContainerGroups[g].Release(picture->mMaskId);
        picture->mMaskId = mask;
        // Negative sizes are raised to 0 before the cast; -1 would otherwise become 4294967295.
        picture->mMaskWidth = uint32_t(std::max(size.width, 0));
        picture->mMaskHeight = uint32_t(std::max(size.height, 0));
        picture->mMaskWidth2 = uint32_t(std::max(size.width2, 0));
        picture->mMaskHeight2 = uint32_t(std::max(size.height2, 0));
        picture->createGeometry(false);
    }
    changed(false);
    return true;
}

void TLayerCommands::ClearMask() {
    auto *picture = dynamic_cast<TLayerImage *>(SelectedLayer());
    if (!picture)
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        if (!picture->mMaskId.empty())
            for (int g : {kSlideEditorContext, kPlayerContext})
                TextureContainerGroups[g].Release(picture->mMaskId);
        picture->mMaskId.clear();
        // With the mask gone, its position in the key frames is reset too, which is why the
        // key-frame boxes are reloaded below.
        CentreMaskInEveryKeyFrame(*picture);
    }
    changed(true);
}

void TLayerCommands::ZoomMask(bool Larger) {
    TKeyFrame *frame = SelectedKeyFrame();
    // The key frame alone does not tell whether the layer can have a mask, so the layer's type is
    // checked too.
    if (!frame || !dynamic_cast<TLayerImage *>(SelectedLayer()))
        return;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        ZoomMaskOfKeyFrame(*frame, Larger);
    }
    changed(true);
}

// Records no undo step and takes no lock itself, because it only rewrites the text of a box.
void TLayerCommands::MoveMask(int Tag) {
    if (mEditor.UpdatingKeyFrame || Tag < 1 || Tag > 4)
        return;
    QLineEdit *edit = mEditor.KeyFrameBoxes[Tag <= 2 ? "EditMaskY" : "EditMaskX"];
    // Tags 1 and 4 lower the value, 2 and 3 raise it: from 50%, tag 1 sets EditMaskY to 45% and
    // tag 3 sets EditMaskX to 55%.
    const int step = (Tag == 1 || Tag == 4) ? -5 : 5;
    const int value = GetSpinEditInt(edit->text().toStdString(), {-9999, 9999, "%"}, 50);
    edit->setText(QString::number(value + step) + "%");
}

bool TLayerCommands::ReplacePicture() {
    TLayer *layer = SelectedLayer();
    auto *photo = dynamic_cast<TZelLayerImage *>(layer);
    auto *video = dynamic_cast<TZelLayerVideo *>(layer);
    auto *gif = dynamic_cast<TZelLayerGIF *>(layer);
    if (!photo && !video && !gif)
        return false;
    const TMediaKind kind = photo   ? TMediaKind::Picture
                            : video ? TMediaKind::Video
                                    : TMediaKind::Gif;
    const auto chosen = mEditor.UserDialogs.OpenMediaFile(kind);
    // A photo knows its file name; for a clip or GIF the path comes from the texture cache. The
    // static_cast is reached only with one of those two, the early return having ruled out other
    // layers.
    const std::string old =
        photo ? photo->EffectsAndCropData.FileName
              : pathIn(kSlideEditorContext, static_cast<TLayerImage *>(layer)->mTextureId);
    if (!chosen || *chosen == old)
        return false;
    TWaitCursor wait;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        if (photo) {
            photo->EffectsAndCropData.ReplaceImageFileName(*chosen, {}, true);
            photo->UpdateTexture(SlideContainer.get(), true, true);
        } else if (video) {
            video->ReplaceVideo(*chosen, true, true);
        } else {
            gif->ReplaceGIF(*chosen, true, true);
        }
    }
    changed(true);
    return true;
}

bool TLayerCommands::ReplaceClipart() {
    auto *clipart = dynamic_cast<TZelLayerClipart *>(SelectedLayer());
    if (!clipart)
        return false;
    const std::string old = pathIn(kSlideEditorContext, clipart->mTextureId);
    const auto chosen = mEditor.UserDialogs.PickFromGallery({"Clipart", old, true, false});
    if (!chosen || *chosen == old)
        return false;
    RecordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        // The old id and sizes are kept for both outcomes: on success the old texture is released
        // from both caches, on failure the members get their former values back.
        const TID previous = clipart->mTextureId;
        const uint32_t sizes[] = {clipart->mWidth, clipart->mHeight, clipart->mWidth2,
                                  clipart->mHeight2};
        if (clipart->loadImage(*chosen, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                               GL_UNSIGNED_BYTE)) {
            if (!previous.empty())
                for (int g : {kSlideEditorContext, kPlayerContext})
                    TextureContainerGroups[g].Release(previous);
        } else { // a file that is no picture keeps the old one
            clipart->mTextureId = previous;
            clipart->mWidth = sizes[0];
            clipart->mHeight = sizes[1];
            clipart->mWidth2 = sizes[2];
            clipart->mHeight2 = sizes[3];
        }
        // Runs after either outcome, once the texture id and sizes have settled.
        clipart->createGeometry(false);
    }
    changed(false);
    return true;
}
