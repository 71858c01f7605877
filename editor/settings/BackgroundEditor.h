#pragma once
// The background controls of the project settings, used twice (the slide background and the
// transition background): a colour, a gradient, a texture or a picture, with only the current
// type's controls shown. It edits its own copy of the background; the owner reads Data.
// User-interface thread only.

#include <QWidget>

#include <optional>

#include "layers/BackgroundData.h"
#include "widgets/ZelColorDialog.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

// Where the background controls get colours and files from: the colour dialog, the galleries and
// the picture dialog of the program.
class TBackgroundPickers {
public:
    virtual ~TBackgroundPickers() = default;
    virtual bool PickColour(TColor &colour) = 0;
    // The texture gallery with the current texture; nothing when cancelled.
    virtual std::optional<QString> PickTexture(const QString &current) = 0;
    // The background picture gallery with the current picture; nothing when cancelled.
    virtual std::optional<QString> PickGalleryPicture(const QString &current) = 0;
    // One picture file; nothing when cancelled.
    virtual std::optional<QString> PickPictureFile() = 0;
};

// The 24 gradient styles; the index is the gradient type.
const QStringList &GradientStyleNames();

class TBackgroundEditor : public QWidget {
    Q_OBJECT
public:
    // SlideBackground: a gallery pick of the same picture changes nothing.
    TBackgroundEditor(bool SlideBackground, TBackgroundPickers &Pickers, QWidget *parent = nullptr);

    TBackgroundData Data;
    bool Updating = false;

    QRadioButton *RadioColour, *RadioGradient, *RadioTexture, *RadioPicture;
    QToolButton *SwatchColour, *SwatchGradient1, *SwatchGradient2;
    QComboBox *ComboGradient;
    QPushButton *ButtonTexture;
    QSlider *TrackBarTextureSize;
    QPushButton *ButtonGallery, *ButtonFile;
    QWidget *RowColour, *RowGradient, *RowTexture, *RowPicture;

    // Shows Data: swatches, style, size, the current type's controls and the row heights.
    void RefreshControls();
    void SetData(const TBackgroundData &data);

    void TypeClick(int type);
    void SwatchClick(int which); // 0 single colour, 1 and 2 the gradient colours
    void GradientChange(int index);
    void TextureSizeChange(int value);
    void TextureClick();
    void GalleryClick();
    void FileClick();

signals:
    // Any change the user made.
    void changed();

private:
    bool FSlideBackground;
    TBackgroundPickers &FPickers;
};
