#pragma once
// The selection handles of the slide editor's preview: the selected layers of one slide, their
// boxes in window pixels, and the mouse actions that become key-frame edits (move, scale by a
// corner or edge handle, rotate by the knob, depth by the wheel).
//
// Threads: the mouse operations and resize run on the user-interface thread; render runs on the
// render thread under the show lock. The values they share are atomics; the box arrays are written
// by the render thread before mAABBLength is published, so a hit test sees the last whole frame.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/base/Vectors.h"

class TLayer;

// What lies under the pointer, and the mouse action in progress.
enum THandleCode : int {
    hcNone = 0,
    hcMove = 1,
    hcScaleTopLeft = 2,
    hcScaleTopRight = 3,
    hcScaleBottomLeft = 4,
    hcScaleBottomRight = 5,
    hcScaleTop = 6,
    hcScaleBottom = 7,
    hcScaleLeft = 8,
    hcScaleRight = 9,
    hcDepth = 10,
    hcRotate = 11,
};

// One selected layer's box in window pixels, y down.
struct THandleBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class TLayerSelected {
public:
    static constexpr int MaxBoxes = 256;

    TLayerSelected();
    ~TLayerSelected();
    TLayerSelected(const TLayerSelected &) = delete;
    TLayerSelected &operator=(const TLayerSelected &) = delete;

    void AddLayer(TLayer *aSceneObjectPtr);
    void RemoveSelection(TLayer *aSceneObjectPtr);
    void ClearSelection();
    bool LayerFoundInSelection(const TLayer *aSceneObjectPtr) const;
    TLayer *GetItems(int Index) const;
    int Count() const { return static_cast<int>(mSceneObjectPtr.size()); }

    bool IsValid() const;
    bool IsZNull() const;
    void GetSelectionAABB(int NumLayer, TAABB2 &aabbSel, float &zSel) const;
    bool WasShiftPressed() const { return mWasShiftPressed; }
    // The host tells whether Shift is held at a press (adds to the selection).
    void setShiftPressed(bool pressed) { mWasShiftPressed = pressed; }

    void resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth, int aWindowHeight);
    void handleWheel(int x, int y, int wheel);
    int handleButtonLeft(int x, int y, bool state);
    int handleMove(int x, int y, double &Angle);
    int hitTest(int x, int y, bool state) const;

    // Once per frame on the render thread, after the slide: projects the boxes, applies the
    // pending edit and draws the frames and handles.
    void render(const TAABB2 &screenBox, const TAABB2 &ramkaBox);

    int getState() const { return mState.load(); }
    int getBoxCount() const { return mAABBLength.load(); }
    THandleBox getBox(int i) const {
        return mBoxes ? (*mBoxes)[static_cast<size_t>(i)] : THandleBox{};
    }

    bool UseCamera = false;

    // The angle whose sine and cosine are proportional to the arguments, in radians, in the
    // half-open range (-3/2 pi, pi/2].
    static double getAngle(double asinRad, double acosRad);

    // The hit test over boxes in window pixels: the pointer is turned back by the first layer's
    // rotation about its pivot (the fractions centerPosX/Y of the first box), then tested against
    // every box and, for a single selected layer, against the handles and the knob.
    // screenTop and screenHeight give the preview's place in the window (pixels from the top).
    static int HitTestBoxes(const THandleBox *boxes, int boxCount, int selectedCount,
                            double centerPosX, double centerPosY, double rotateAngleDeg,
                            int screenTop, int screenHeight, double x, double y);
    // The rotation knob's height in window pixels: 0.1 of the preview's height above the box's
    // top edge, or as far below that edge (or the preview's top, when the box reaches past it)
    // when above would leave the preview, so that it can always be seen and grabbed.
    static double KnobY(double boxTop, int screenTop, int screenHeight);

    // Scale of a handle drag: u and v are the drag in layer axes, in half-sizes of the layer at
    // its begin scale. Scales that would reach 0 or below are not applied.
    static void ApplyHandleScale(int state, double u, double v, bool saveProportion,
                                 double beginScaleX, double beginScaleY, double &scaleX,
                                 double &scaleY);

private:
    bool acceptsPress(bool state) const;
    int hitTestNow(int x, int y) const;
    // The preview's top edge in window pixels (the viewport counts from the bottom).
    int screenTop() const;
    void projectBoxes(const TAABB2 &ramkaBox);
    void applyEdit();
    void applyHandleEdit(TLayer *layer, double bx, double by, double ex, double ey);
    void draw();

    std::vector<TLayer *> mSceneObjectPtr; // not owned
    // Made by the first AddLayer: every slide has a selection, few ever select anything.
    std::unique_ptr<std::array<THandleBox, MaxBoxes>> mBoxes;
    std::atomic<int> mAABBLength{0};
    std::atomic<int> mBeginX{0}, mBeginY{0}, mEndX{0}, mEndY{0};
    std::atomic<int> mDz{0};
    std::vector<double> mBeginTranslateX, mBeginTranslateY;
    double mBeginScaleX = 1, mBeginScaleY = 1, mBeginAngle = 0, mBeginPosAngle = 0;
    double mViewMatrix[16]{}, mProjMatrix[16]{};
    int mViewport[4]{};
    std::atomic<int> mState{0};
    std::atomic<int> mWindowWidth{0}, mWindowHeight{0}, mScreenWidth{0}, mScreenHeight{0};
    std::atomic<int> mScreenX{0}, mScreenY{0};
    std::atomic<int> mFirstMove{0};
    std::atomic<float> mRotateAngleOXY{0};
    float mLastDepth = 0.5f;
    bool mWasShiftPressed = false;
};
