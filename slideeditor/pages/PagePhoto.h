#pragma once
// The page "Фото" of the slide editor for photo and animated GIF layers: picture, placement
// buttons, crop and photo filters (photos only), reflection, photo group, glow and mask.
//
// Threads: user-interface thread only.

#include "slideeditor/PropertyPages.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TFormEditor;
class TLayerMaskControls;
class TPageEditing;
class TReflectionControls;

class TPagePhoto : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 400;

    explicit TPagePhoto(TFormEditor &Editor);

    void SelectionChanged(TLayer *Layer) override;
    void PhotoToComponents();
    void ComponentsToPhoto();
    // "Кадрировать" and "Фото фильтры"; false when cancelled or not a photo.
    bool ButtonImageCropClick();
    bool ButtonImageEffectsClick();

    TPageEditing *Editing = nullptr; // TimerUpdatePhoto and UpdatingPhoto
    QLabel *LabelTitlePhoto = nullptr, *LabelTitlePhotoEffect = nullptr, *Image32Photo = nullptr;
    QWidget *PanelTitlePhotoEffects = nullptr, *PanelPhotoEffects = nullptr;
    QPushButton *ButtonImageCrop = nullptr, *ButtonImageEffects = nullptr;
    QComboBox *ComboBoxPhotoGroup = nullptr;
    TReflectionControls *Reflection = nullptr;
    TLayerMaskControls *Mask = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void afterDialog();

    TFormEditor &mEditor;
};
