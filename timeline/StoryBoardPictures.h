#pragma once
// The skin pictures of the story board, by role.

#include "platform/bitmap32/Bitmap32.h"

struct TStoryBoardPictures {
    TBitmap32 Background, Hint; // board tile; picture of the cell for adding photos
    // Slide cell and transition slot, three pieces each: normal, selected, panel, mouse over.
    TBitmap32 FrameL, FrameC, FrameR, FrameSelL, FrameSelC, FrameSelR;
    TBitmap32 FramePanL, FramePanC, FramePanR, FrameMoveL, FrameMoveC, FrameMoveR;
    TBitmap32 EffectL, EffectC, EffectR, EffectSelL, EffectSelC, EffectSelR;
    TBitmap32 EffectPanL, EffectPanC, EffectPanR, EffectMoveL, EffectMoveC, EffectMoveR;
    // Edit (star) and sound (text) buttons: off or on, each normal, hovered, pressed.
    TBitmap32 StarNormal, StarNormalMove, StarNormalDown, StarOn, StarOnMove, StarOnDown;
    TBitmap32 TextNormal, TextNormalMove, TextNormalDown, TextOn, TextOnMove, TextOnDown;
    TBitmap32 IconOnEffects; // sound mark on a transition
    // Music bar: start cap, body, end cap, joint to a following track; plain, hovered, selected.
    TBitmap32 TrackLeft, TrackCenter, TrackRight, TrackSplit;
    TBitmap32 TrackLeftMove, TrackCenterMove, TrackRightMove, TrackSplitMove;
    TBitmap32 TrackLeftDown, TrackCenterDown, TrackRightDown, TrackSplitDown;
    TBitmap32 TrackEnd1, TrackEnd2; // caps of the empty remainder
    TBitmap32 TrackAdd, TrackAddMove, TrackAddDown;
    TBitmap32 TracksIcon;
};
