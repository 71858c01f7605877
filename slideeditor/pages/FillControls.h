#pragma once
// The fill controls that the slide page and the shape page share: the four fill types as radio
// buttons, the colour swatch, the two gradient swatches and the style list, the texture button
// and its size bar, and the background picture from the gallery or a file. Every change is an
// immediate command: one undo step, the fill written under the show lock, the layer's texture
// rebuilt, the controls reloaded. A type that needs a file it does not have yet opens the
// chooser instead; when that is cancelled the radio buttons go back to the stored type.
//
// Threads: user-interface thread only.

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TBackgroundData;
class TFormEditor;

// Where the controls act: the fill (nullptr when there is none), the texture rebuild and the
// page reload; the names and the rules that differ between the two pages.
struct TFillTarget {
    std::function<TBackgroundData *()> Fill;
    std::function<void()> Rebuild; // under the show lock
    std::function<void()> Reload;
    bool ShapeRules = false; // gradient list and file chooser record only real changes
};

struct TFillNames {
    std::array<const char *, 4> Radios;
    const char *SingleColor, *Gradient1, *Gradient2, *GradientList, *TextureButton, *TextureBar,
        *GalleryButton, *FileButton;
    std::array<const char *, 3> Panels; // gradient, texture, photo
    int TextureMin, TextureMax;
};
extern const TFillNames kSlideFillNames, kShapeFillNames;

class TFillControls : public QWidget {
    Q_OBJECT
public:
    TFillControls(TFormEditor &Editor, const TFillNames &Names, TFillTarget Target);

    // Controls from the fill; only the current type's controls are shown.
    void Load(const TBackgroundData &Fill);

    // The commands (the controls run them).
    void TypeClicked(int Type);
    void ColorClicked(int Which); // 0 single colour, 1 and 2 the gradient colours
    void GradientChanged(int Index);
    void TextureSizeReleased();
    bool ChooseTexture(bool FromRadio);
    bool ChooseGalleryPhoto(bool FromRadio);
    bool ChoosePhotoFile();

    bool Updating = false;
    std::array<QRadioButton *, 4> Radios{};
    std::array<QToolButton *, 3> Swatches{};
    QComboBox *GradientList = nullptr;
    QPushButton *TextureButton = nullptr, *GalleryButton = nullptr, *FileButton = nullptr;
    QSlider *TextureBar = nullptr;
    std::array<QWidget *, 3> Panels{}; // gradient, texture, photo

private:
    // One undo step, Change on the fill under the show lock, the rebuild and the reload.
    void apply(const std::function<void(TBackgroundData &)> &Change);
    // A cancelled chooser started from a radio button puts the radio buttons back.
    void cancelled(bool FromRadio);

    TFormEditor &mEditor;
    TFillTarget mTarget;
};
