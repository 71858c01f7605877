#pragma once
// The slide editor's window rules that need no window: layer captions, the video limit,
// alignment, command states, resize cursors, the remembered window settings, the top bar's
// layout and the template name check.
//
// Threads: pure functions; the ones that read layers run where the caller holds the show lock.

#include "engine/base/FloatRect.h"

#include <optional>
#include <string>

class TLayer;

struct TLayerCaption {
    std::string Caption;
    int Icon = 9;
};
// SourceFile is the file behind the layer's texture (clipart, video, GIF).
TLayerCaption GetLayerCaption(const TLayer &Layer, const std::string &SourceFile);
// Whether the layer list shows a layer (frames, backgrounds, camera and snow stay out).
bool IsListedLayer(const TLayer &Layer);

// Empty when one more video or GIF may go on a slide holding Videos and Gifs, else the refusal.
std::string VideoLimitMessage(int Videos, int Gifs, bool AddVideo, bool AddGif);

// The rectangle moved by an alignment item (tag 0..6), its size kept.
TFloatRect AlignedRect(const TFloatRect &Rect, int Tag);

// The offset a duplicate's first key frame gets in X and in Y.
inline constexpr double kDuplicateShift = 0.15;

struct TOrderStates {
    bool Up = false, Down = false;
};
// Order buttons for the layer at Index (-1 none) of a slide with Count layers.
TOrderStates OrderButtonStates(int Index, int Count, bool TopIsFrame, bool HasCamera,
                               bool CameraMode);

struct TCommandInputs {
    bool CameraMode = false, SnowMode = false;
    bool RowSelected = false;
    bool LayerIsNestedSlide = false;
    bool LayerHasSelectedKeyFrame = false;
    bool ClipboardHoldsLayer = false;
    bool ListHasRows = false;
    bool UndoActive = false, RedoActive = false;
};
struct TCommandStates {
    bool AddLayer, CameraMode, SnowMode, Undo, Redo, Delete, Paste, Copy, Cut, Align, ListView;
};
TCommandStates CommandStates(const TCommandInputs &In);

enum class TResizeCursor {
    Keep,
    Arrow,
    Move,
    Hand,
    Vertical,
    Horizontal,
    DiagonalNWSE,
    DiagonalNESW
};
// The cursor over handle code Handle of a selection rotated by Angle degrees.
TResizeCursor CursorForHandle(int Handle, double Angle);

struct TEditorSettings {
    int WindowState = 0; // 2 maximized
    std::optional<int> Width, Height;
    bool KeyFramePanel = true;
    bool VideoHintHidden = false;
    int CameraHintTag = 0;
    int LayersView = 0; // 1 thumbnails
};
// The size before the settings are read: 19/20 of the screen width by 9/10 of its height.
void DefaultEditorSize(int ScreenWidth, int ScreenHeight, int &Width, int &Height);
// Reads the "FormEditor..." values; ScreenHeight decides "KFP" when missing.
TEditorSettings LoadEditorSettings(int ScreenHeight);
// Writes them; W and H only for a normal window.
void SaveEditorSettings(const TEditorSettings &Settings);

struct TTopBarButton {
    bool Caption = true;
    int Width = 0;
};
struct TTopBarLayout {
    TTopBarButton CameraMode, SnowMode, AddLayer;
};
TTopBarLayout TopBarLayout(int BarWidth);

// The close box's question, by mode.
std::string CloseQuestion(bool TemplateMode, bool TransitionTemplate);
// Empty when Name is usable for a new template, else the message refusing it. Exists tells
// whether a user template of that name is there already.
std::string TemplateNameError(const std::string &Name, bool Exists);
