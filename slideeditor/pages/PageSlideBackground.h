#pragma once
// The background of the slide page "Слайд": the fill of the slide's background layer, hidden on
// a slide without one.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

class TFillControls;
class TFormEditor;

class TPageSlideBackground : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    explicit TPageSlideBackground(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    void BackgroundToComponents();

    QWidget *PanelTitleBackground = nullptr, *PanelSlideBackground = nullptr;
    TFillControls *Fill = nullptr;

private:
    TFormEditor &mEditor;
};
