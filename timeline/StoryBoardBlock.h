#pragma once
// The story-board mode of the strip: a row of equal cells (slide picture, panel with number,
// edit and sound buttons and length, then the outgoing transition), faint empty cells after the
// last slide, and the music bar that lays the music tracks along the cells.
// User-interface thread only.

#include "StoryBoardPictures.h"
#include "TimeLineModel.h"

#include <QPoint>
#include <QRect>

class TTimeLine;

enum TStoryBoardMouseMode { sbmNone, sbmImage, sbmEffect, sbmHintFrame, sbmMusic, sbmMusicAdd };

class TStoryBoardBlock : public TCustomBlock {
public:
    explicit TStoryBoardBlock(TTimeLine *parent) : FParent(parent) {}

    void Paint(TBitmap32 &buffer) override;
    void Resize() override;
    int GetHeigth() override;
    int GetWidth() override;
    bool HitTest(int, int) override { return true; }
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) override;

    TStoryBoardPictures Pictures; // the skin; Resize composes the cell bitmaps from it
    float EffectSize = 0.22f;     // transition column as a fraction of the height
    bool MusicBarVisible = true;
    int MouseFrameLast = -1; // anchor of Shift ranges
    TStoryBoardMouseMode MouseMode() const { return FMouseMode; }
    int MouseIndex() const { return FMouseIndex; }
    TMovingMode MovingMode() const { return FMovingMode; }
    QPoint MovingPos() const { return FMovingPos; }
    void SetMovingPos(QPoint p) { FMovingPos = p; }
    QRect TrackAddButtonRect() const { return FTrackAddButtonRect; }

    void MoveToFrame(int index);
    void MoveToTrack(int index);
    // The strip has selected cell index alone (not by the mouse): Shift ranges start from it,
    // and the view scrolls to it when asked.
    void FrameSelected(int index, bool moveToFrame);
    // The strip has selected music track index alone: the view scrolls to it.
    void MusicSelected(int index);
    void SetIsMoving(TMovingMode mode);
    int GetMovingFrameIndex();
    int GetCellWidth();
    int GetHintCellCount();
    void UpdateTrackPositions();
    // Whether the mouse is over the music bar (for the tracks menu).
    bool IsOverMusicBar(QPoint p);
    // The picture of one cell as the drag window shows it.
    TBitmap32 DrawMovingPicture(int index);

private:
    struct Geometry {
        int LR, T, B, O, MS, MB, H, W, S, AL, AR, N;
        int BB, RH, E, PW, P, PanelH;
        int X(int i) const { return AL + i * P - LR - S; }
    };
    Geometry Geo();
    QRect EffectPictureRect(const Geometry &g, int x) const;
    void HitTestCell(QPoint p);
    void PaintCell(TBitmap32 &buffer, const Geometry &g, int i, QPoint hover, int selected);
    void PaintEmptyCells(TBitmap32 &buffer, const Geometry &g);
    void PaintMusicBar(TBitmap32 &buffer, const Geometry &g, QPoint hover);
    void TracksMouseDown(Qt::MouseButton button, TShiftState shift, QPoint p);
    void TracksMouseUp(QPoint p);
    TBitmap32 Compose(const TBitmap32 &l, const TBitmap32 &c, const TBitmap32 &r, int w, int h,
                      bool scaleEnds);

    TTimeLine *FParent;
    TBitmap32 FrameNormal, FrameSelect, FramePanel, FrameMove;
    TBitmap32 EffectNormal, EffectSelect, EffectPanel, EffectMove;
    QPoint FMouseDown;
    int FMouseScrollPos = 0;
    int FMouseIndex = -1;
    TStoryBoardMouseMode FMouseMode = sbmNone;
    // The click just before asked for photos: the double click it starts asks no more.
    bool FHintAsked = false;
    QRect FTrackAddButtonRect{-1, -1, 0, 0};
    TMovingMode FMovingMode = mmNone;
    QPoint FMovingPos;
    QPoint FMovingPoint;
};
