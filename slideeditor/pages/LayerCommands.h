#pragma once
// The commands that several property pages and panels share and that act at once: zoom, quarter
// turns and reset of the selected key frame, fill and fit to the screen, the layer mask (choose,
// clear, size, position) and replacing a photo, clip, GIF or clipart picture. Each checks that
// the selected layer is of a kind it serves, records one undo step, changes the layer under the
// show lock, marks the slide modified and asks the editor to refresh its pages.
//
// Threads: user-interface thread; the layer changes hold the show lock.

#include <string>

class TFormEditor;
class TKeyFrame;
class TLayer;
class TLayerImage;

class TLayerCommands {
public:
    explicit TLayerCommands(TFormEditor &Editor) : mEditor(Editor) {}

    TLayer *SelectedLayer() const;
    TKeyFrame *SelectedKeyFrame() const;
    // One undo record of the slide as it is now.
    void RecordStep();

    void Zoom(bool ZoomIn);
    void QuarterTurn(int Direction); // -1 left, +1 right
    void ResetPlacement();
    void FillToScreen();
    void FitToScreen();

    // The mask of any picture layer. Choose opens the mask gallery; false when nothing changed.
    bool ChooseMask();
    void ClearMask();
    void ZoomMask(bool Larger);
    // Moves the mask position boxes of the key-frame page by 5 % (tag 1 up, 2 down, 3 right,
    // 4 left); their change stores the key frame.
    void MoveMask(int Tag);

    // Replaces the photo, clip or GIF of the selected layer from a file; false when nothing
    // changed.
    bool ReplacePicture();
    // Replaces the clipart picture from the clipart gallery.
    bool ReplaceClipart();

    // The source file of a layer's picture and of its mask in the editor's render context.
    static std::string PicturePath(const TLayer &Layer);
    static std::string MaskPath(const TLayer &Layer);

private:
    // The editor's pages follow a change made here.
    void changed(bool KeyFrames);

    TFormEditor &mEditor;
};
