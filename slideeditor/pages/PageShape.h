#pragma once
// The page "Фигуры" of the slide editor for rectangles, triangles, ellipses, stars and free
// shapes: the fill, the glow, and the options of rectangles (rounding) and stars (thickness and
// points), which store through a 100 ms timer.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class TBackgroundData;
class TFillControls;
class TFormEditor;
class TPageEditing;

class TPageShape : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 100;

    explicit TPageShape(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    void ShapeToComponents();
    // The rounding or the star options from the edits (TimerUpdateShape).
    void ComponentsToShape();

    TPageEditing *Editing = nullptr; // TimerUpdateShape and UpdatingShape
    TFillControls *Fill = nullptr;
    QWidget *PanelTitleShapeParams = nullptr, *PanelShapeParams1 = nullptr,
            *PanelShapeParams2 = nullptr;
    QLabel *LabelShape1 = nullptr;
    QLineEdit *EditShape1 = nullptr, *EditShape2 = nullptr;
    QSlider *TrackBarShape1 = nullptr, *TrackBarShape2 = nullptr;

private:
    void editShape1Changed();

    TFormEditor &mEditor;
};

// The fill of the five shape kinds, nullptr for any other layer.
TBackgroundData *ShapeFill(TLayer *Layer);
