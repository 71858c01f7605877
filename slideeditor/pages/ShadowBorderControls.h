#pragma once
// The shadow and outline controls of the key-frame page: the shadow colour and outline colour
// swatches and the four shadow offset buttons. The offset lives in two counters (the tags of the
// up and left buttons, in hundredths); the key-frame store writes the counters and colours into
// the selected key frame after the editor's own store, in the same undo step.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

class QLabel;
class QToolButton;
class TKeyFrame;
class TFormEditor;

class TShadowBorderControls : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    explicit TShadowBorderControls(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    // Controls from the selected key frame.
    void Load();
    // The selected key frame from the controls (under the show lock).
    void Store();
    // ButtonShadow1Click: 1 up, 2 down, 3 left, 4 right by 4 hundredths.
    void MoveShadow(int Button);
    // ShapeColorShadowMouseDown: 0 the shadow swatch, 1 the outline swatch.
    void ChooseColor(int Swatch);

    QToolButton *ShapeColorShadow = nullptr, *ShapeColorBorder = nullptr;
    QToolButton *ButtonShadow1 = nullptr, *ButtonShadow2 = nullptr, *ButtonShadow3 = nullptr,
                *ButtonShadow4 = nullptr;

private:
    TFormEditor &mEditor;
    QLabel *mCaption = nullptr; // over the swatches
    bool mChanged = false;
    const TKeyFrame *mLoaded = nullptr;
};
