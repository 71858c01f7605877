#pragma once
// The photo-filter dialog ("Фото фильтры"): the nine filters of one photo layer switched on and
// off in a check list, their parameters on one sheet each, and a preview of the cropped picture
// with the filters applied. The caller hands it the layer's picture description, shows it
// modally and, after OK, reads EffectsManager. User-interface thread only.
//
// Check-mark changes rebuild the filter set and the preview at once; parameter changes 200 ms
// after the last one, so that dragging a slider does not filter the picture on every step.

#include "layers/Effects.h"
#include "platform/bitmap32/Bitmap32.h"
#include "slideeditor/FilterControls.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTimer;
class QFrame;
class TEffectsAndCropData;
class TFilterPreview;
class TUserDialogs;

class TFormEffects : public QDialog {
    Q_OBJECT
public:
    static constexpr int PreviewDelayMs = 200;

    // Dialogs opens the video lesson.
    explicit TFormEffects(TUserDialogs &Dialogs, QWidget *owner = nullptr);
    ~TFormEffects() override;

    // Loads the picture (cropped and turned, without filters) and the filter string.
    void SetEffectsAndCropData(const TEffectsAndCropData &EffectsAndCropData);

    // The edited filter set.
    TEffectsManager EffectsManager;
    // Asked through the user's dialogs: on OK, the filters as stored in the layer.
    using Answer = std::optional<std::string>;
    Answer TakeAnswer(int Result) const;

    static std::string VideoLessonAddress();

    // What the dialog shows, for its caller's tests.
    const TBitmap32 &PreviewBitmap() const { return FPreviewBitmap; }
    int PreviewRedraws() const { return FPreviewRedraws; }
    bool PreviewPending() const;
    QListWidget *ListBoxEffects() const { return FListBoxEffects; }
    QStackedWidget *PageControlEffects() const { return FPageControlEffects; }
    QSlider *Slider(const char *name) const;
    QRadioButton *Radio(const char *name) const;
    QPushButton *Button(const char *name) const;
    QLabel *LabelTitleParams() const { return FLabelTitleParams; }
    QWidget *VignetteFrame() const;
    QLabel *Picture(const char *name) const;

private:
    void placeTextureFrame(TFilterSheet sheet, int picture);
    void buildSheets();
    QWidget *sliderSheet(TFilterSheet sheet, std::initializer_list<const char *> names);
    QWidget *textureSheet(TFilterSheet sheet, const char *folder, int count, const char *prefix);
    QWidget *mosaicSheet();
    void restorePlacement();
    void savePlacement();

    TFilterControls controlsToValues() const;
    void valuesToControls(const TFilterControls &values);
    void setItemChecked(int sheet, bool checked);
    void redrawPreview();

    void ListBoxEffectsClick();
    void ListBoxEffectsClickCheck(QObject *Sender);
    void ListBoxEffectsDblClick();
    void TrackBarBrightnessChange(QObject *Sender);
    void TexturePictureClick(TFilterSheet sheet, int picture);
    void TextureRadioClick(TFilterSheet sheet, int picture);
    void ButtonClearClick(TFilterSheet sheet);
    void TimerUpdatePreviewTimer();
    void ButtonSaveClick();
    void ButtonVideoClick();

    TUserDialogs &FDialogs;
    bool UpdatingEffects = false;
    TBitmap32 CropBitmap;
    TBitmap32 FPreviewBitmap;
    int FPreviewRedraws = 0;

    QListWidget *FListBoxEffects = nullptr;
    QLabel *FLabelTitleParams = nullptr;
    QStackedWidget *FPageControlEffects = nullptr;
    TFilterPreview *FImage32 = nullptr;
    QTimer *FTimerUpdatePreview = nullptr;
    std::array<QFrame *, fsCount> FTextureFrames{}; // the frame around the chosen texture
};
