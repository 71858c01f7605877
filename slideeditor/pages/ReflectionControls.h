#pragma once
// The reflection controls of the photo, clipart, video and text pages: the switch, "Размер
// отражения:" and "Прозрачность:" as percent edits each mirrored by a 0..100 bar. Moving a bar
// writes its position and "%" into its edit; the edits and the switch call the page's change
// handler. The size and transparency are enabled only with the reflection on.
//
// Threads: user-interface thread only.

#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;
class TLayer;

class TReflectionControls : public QObject {
    Q_OBJECT
public:
    // Builds the controls into Layout; names carry the page's suffix ("CheckBoxReflectionPhoto",
    // "EditReflectionPhotoValue1", "TrackBarReflectionPhotoValue1", ...). Changed runs on every
    // change of the switch or an edit; Updating tells when the page's load routine is filling.
    TReflectionControls(QVBoxLayout *Layout, const QString &Suffix, std::function<void()> Changed,
                        std::function<bool()> Updating, QObject *Parent);

    // Controls from the layer (the caller holds its page's updating flag).
    void Load(const TLayer &Layer);
    // The layer from the controls (the caller holds the show lock).
    void Store(TLayer &Layer) const;

    QCheckBox *CheckBox = nullptr;
    QLineEdit *EditSize = nullptr, *EditAlpha = nullptr;
    QSlider *BarSize = nullptr, *BarAlpha = nullptr;
    QLabel *LabelSize = nullptr, *LabelAlpha = nullptr;

private:
    void enableValues(bool On);

    std::function<bool()> mUpdating;
};
