#pragma once
// The layer mask section that the photo, text, clipart and video pages share ("Маска слоя -
// изменение формы:"): the mask picture or "(маска не выбрана)", "Выбрать..." and "Очистить",
// larger and smaller, and the four position buttons that move the key-frame page's mask boxes.
// Clicking the picture or the label chooses a mask too. Every button runs a TLayerCommands
// command on the selected layer.
//
// Use from a page: put a TLayerMaskControls(Editor, "Text") into the page's layout and call its
// Load(layer) from the page's load routine. Object names carry the page's suffix
// ("ButtonMaskPhotoText", "ButtonMaskClearText", ...).
//
// Threads: user-interface thread only.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class TFormEditor;
class TLayer;

class TLayerMaskControls : public QWidget {
    Q_OBJECT
public:
    TLayerMaskControls(TFormEditor &Editor, const QString &Suffix, QWidget *Parent = nullptr);

    // Shows the layer's mask (nullptr or a layer without one: the "(маска не выбрана)" label).
    void Load(const TLayer *Layer);

    QLabel *ImageMask = nullptr, *LabelNoMask = nullptr;
    QPushButton *ButtonSelect = nullptr, *ButtonClear = nullptr, *ButtonLarger = nullptr,
                *ButtonSmaller = nullptr;
    QToolButton *ButtonUp = nullptr, *ButtonDown = nullptr, *ButtonRight = nullptr,
                *ButtonLeft = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TFormEditor &mEditor;
};

// Shows the picture file in Label scaled into its size (a hint with the path); an empty or
// unreadable file empties it. True when a picture is shown.
bool ShowPagePicture(QLabel *Label, const std::string &File);
// A frame of the clip File fitted into the label, decoded only when the clip changed; false and
// an empty label when it cannot be read. User-interface thread.
bool ShowPageClipFrame(QLabel *Label, const std::string &File);
