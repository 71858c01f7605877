#pragma once
// The "Текст" page (a flat text layer, TZelLayerText) and the "3D текст" page (TZelLayer3DText)
// of the slide editor. Each copies the layer into its controls under its updating flag and back
// under the show lock; control edits restart a one-shot timer that records one undo step per
// burst and stores. The flat page keeps the letters' on-screen height when the text or font
// changes by resizing the layer's box in every key frame.
//
// Threads: user-interface thread; stores take the show lock, which the render thread of the
// editor's preview holds while it draws.

#include "slideeditor/PropertyPages.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class TFontsBox;
class TFormEditor;
class TLayerMaskControls;
class TWZShape;
class TZelLayer3DText;
class TZelLayerText;

// The fill controls both pages show: colour, gradient or texture.
struct TTextFillControls {
    QRadioButton *Solid = nullptr, *Gradient = nullptr, *Texture = nullptr;
    TWZShape *SolidColor = nullptr, *GradientColor1 = nullptr, *GradientColor2 = nullptr;
    QComboBox *GradientStyle = nullptr;
    QLineEdit *TextureName = nullptr;
    QPushButton *ButtonTexture = nullptr;
    QWidget *PanelBg = nullptr, *PanelBg2 = nullptr;

    // Only the controls of the checked kind show; the panels take the heights of the kind.
    void ShowKind(int Kind);
    int Kind() const; // 0 colour, 1 gradient, 2 texture
};

class TTextPage : public QObject, public TPropertyPage {
    Q_OBJECT
public:
    explicit TTextPage(TFormEditor &Editor);
    void SelectionChanged(TLayer *Layer) override;

    void TextToComponents();
    void ComponentsToText();
    void EditTextChange();
    void ComboBoxTextSizeChange();
    void TimerUpdateTextTimer();
    // The size the box shows for the layer (nothing while its texture height is unknown).
    std::optional<double> ScreenSize(TZelLayerText &Layer) const;

    bool UpdatingText = false;
    QTimer *TimerUpdateText = nullptr;
    QWidget *Page = nullptr;
    QPlainTextEdit *EditText = nullptr;
    TFontsBox *FontsBoxText = nullptr;
    QComboBox *ComboBoxTextSize = nullptr;
    QToolButton *ButtonTextBold = nullptr, *ButtonTextItalic = nullptr;
    QToolButton *ButtonTextAlign1 = nullptr, *ButtonTextAlign2 = nullptr,
                *ButtonTextAlign3 = nullptr;
    TTextFillControls Fill;
    TWZShape *ShapeContureColor = nullptr;
    QSlider *TrackBarContureSize = nullptr;
    QCheckBox *CheckBoxReflectionText = nullptr;
    QLineEdit *EditReflectionTextValue1 = nullptr, *EditReflectionTextValue2 = nullptr;
    QSlider *TrackBarReflectionTextValue1 = nullptr, *TrackBarReflectionTextValue2 = nullptr;
    QCheckBox *CheckBoxRenderModeText = nullptr;
    // The layer-mask controls that the photo, text, clipart and video pages share go here.
    QWidget *PanelMaskText = nullptr;
    TLayerMaskControls *MaskText = nullptr;
    QPushButton *ButtonTextStyles = nullptr;

private:
    TZelLayerText *layer() const;
    void build();
    void storeNow();

    TFormEditor &mEditor;
};

class TText3DPage : public QObject, public TPropertyPage {
    Q_OBJECT
public:
    explicit TText3DPage(TFormEditor &Editor);
    void SelectionChanged(TLayer *Layer) override;

    void Text3DToComponents();
    void ComponentsToText3D();
    void Memo3dTextChange();
    void TimerUpdate3dTextTimer();

    bool Updating3dText = false;
    QTimer *TimerUpdate3dText = nullptr;
    QWidget *Page = nullptr;
    QPlainTextEdit *Memo3dText = nullptr;
    QComboBox *FontsBox3dText = nullptr;
    QComboBox *ComboBox3dTextSize = nullptr;
    QToolButton *Button3dTextBold = nullptr, *Button3dTextItalic = nullptr,
                *Button3dTextUnderline = nullptr;
    QToolButton *Button3dTextAlign1 = nullptr, *Button3dTextAlign2 = nullptr,
                *Button3dTextAlign3 = nullptr;
    TTextFillControls Fill;
    QSlider *TrackBar3dTextDepth = nullptr;
    TWZShape *ShapeColorDepth3dText = nullptr;
    QPushButton *ButtonTextStyles = nullptr;

    // The 3D form and light controls of the key-frame page; they edit the layer's form and the
    // selected key frame.
    void KeyFrame3dTextToComponents();
    void ComponentsToKeyFrame3dText();
    void Button3dTextFormClick();
    bool UpdatingForm = false;
    QTimer *TimerUpdate3dTextForm = nullptr;
    QWidget *PanelKeyFrame3dText = nullptr, *Panel3dTextForm = nullptr, *Panel3dTextForm1 = nullptr,
            *Panel3dTextForm2 = nullptr, *GroupBox3dTextLight = nullptr;
    QRadioButton *Button3dTextForm1 = nullptr, *Button3dTextForm2 = nullptr,
                 *Button3dTextForm3 = nullptr, *Button3dTextForm4 = nullptr;
    QLineEdit *Edit3dTextFormValue1 = nullptr, *Edit3dTextLight1 = nullptr,
              *Edit3dTextLight2 = nullptr;
    QSlider *TrackBar3dTextFormValue1 = nullptr, *TrackBar3dTextFormValue2 = nullptr,
            *TrackBar3dTextLight1 = nullptr, *TrackBar3dTextLight2 = nullptr;

private:
    void buildFormPanel();
    int formButton() const;
    TZelLayer3DText *layer() const;
    void build();
    void storeNow();

    TFormEditor &mEditor;
};

// True when the slide holds a 3D text layer (the add-text command offers its hint then).
class TSlide;
bool SlideHas3DText(const TSlide *Slide);
// The style gallery for the selected flat or 3D text layer, through the editor's history;
// true when a style was applied. Both text pages reload afterwards.
bool ItemLoadTextStyleClick(TFormEditor &Editor);
