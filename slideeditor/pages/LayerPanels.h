#pragma once
// The two small panels of the editor's layer pages: the nested-slide panel ("Слой-слайд") and
// the light-leak panel ("Засветки"), each made once per editor when a layer of its kind is first
// selected or added, owned by the editor and docked into its page. Their buttons run the shared
// layer commands. Also here: adding a light-leak layer from its gallery.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TCommandSink;
class TFormEditor;
class TLayer;
class TLayerMaskControls;

class TFormLayerSlide : public QWidget {
    Q_OBJECT
public:
    explicit TFormLayerSlide(TFormEditor &Editor);
    void LayerSlideToComponents();
    void ComponentsToLayerSlide() {} // the panel stores nothing

    bool UpdatingComponents = false;
    QLabel *Image32LayerSlide = nullptr, *LabelLayerSlideNum = nullptr;
    QPushButton *ButtonSlideZoomIn = nullptr, *ButtonSlideZoomOut = nullptr,
                *ButtonRotateSlide1 = nullptr, *ButtonRotateSlide2 = nullptr,
                *ButtonResetScale = nullptr;

private:
    TFormEditor &mEditor;
};

class TFormLayerSunlight : public QWidget {
    Q_OBJECT
public:
    explicit TFormLayerSunlight(TFormEditor &Editor);
    void LayerSunlightToComponents();
    void ClearPictures();
    // "Заменить": another texture from the light-leak gallery; false when nothing changed.
    bool ButtonReplaceClick();

    bool UpdatingComponents = false;
    QLabel *Image32Texture = nullptr;
    QPushButton *ButtonFill = nullptr, *ButtonFit = nullptr, *ButtonReplace = nullptr,
                *ButtonDelete = nullptr, *ButtonZoomIn = nullptr, *ButtonZoomOut = nullptr,
                *ButtonRotate1 = nullptr, *ButtonRotate2 = nullptr;
    TLayerMaskControls *Mask = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TFormEditor &mEditor;
};

// The editor's panels; Ensure makes one on first use.
TFormLayerSlide *EnsureLayerSlidePanel(TFormEditor *Editor);
TFormLayerSunlight *EnsureLayerSunlightPanel(TFormEditor *Editor);
TFormLayerSunlight *FindLayerSunlightPanel(TFormEditor *Editor);
void ClearLayerSunlightPictures(TFormEditor *Editor);

// The light-leak gallery, then a new light-leak layer of the chosen texture on the current slide,
// selected. Cancel adds nothing and records nothing; a texture that does not load records one
// step, adds no layer and marks the slide modified. Returns the new layer or nullptr.
TLayer *AddSunlightLayerFromGallery(TFormEditor *Editor);

// Hooks the panels to the editor's selection and the add command "Засветки и текстуры".
std::unique_ptr<TPropertyPage> MakeLayerPanelsPage(TFormEditor &Editor, TCommandSink &Commands);
