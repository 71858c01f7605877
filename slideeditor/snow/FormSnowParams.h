#pragma once
// The snow parameter dialog ("Дополнительные параметры"): the kind of turning motion, the sway
// and the chance of each object picture of the slide's snow layer, with an optional live
// preview through the snow panel's timer. The panel fills it and reads it back while it shows.
//
// Threads: user-interface thread.

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSnowLayerParams;
class TsWzSpinEdit;

class TFormSnowParams : public QDialog {
    Q_OBJECT
public:
    explicit TFormSnowParams(QWidget *Parent = nullptr);
    ~TFormSnowParams() override;

    // The object pictures of the layer, then its values; clears IsModified.
    void FillFormComponents();
    // Values into the controls (a focused pair edit keeps its text).
    void ShowParams(const TSnowLayerParams &Params);
    // The controls into Params by the pair rule; the swing angles stay pinned for the special
    // picture.
    void ReadParams(TSnowLayerParams &Params, bool Special) const;
    // Shows the object picture squares of a strip (a null picture hides all three).
    void ShowPictures(const QImage &Strip);
    void SetVibrEnabled(bool Vibr);

    bool UpdatingChances = false;
    bool IsModified = false;

    QRadioButton *RadioRotate = nullptr, *RadioVibr = nullptr;
    TsWzSpinEdit *EditAngleSpeedMin = nullptr, *EditAngleSpeedMax = nullptr,
                 *EditVibrAngleMin = nullptr, *EditVibrAngleMax = nullptr,
                 *EditVibrSpeedMin = nullptr, *EditVibrSpeedMax = nullptr,
                 *EditAmplitudeMin = nullptr, *EditAmplitudeMax = nullptr, *EditPeriodMin = nullptr,
                 *EditPeriodMax = nullptr;
    std::array<TsWzSpinEdit *, 3> EditChances{};
    std::array<QWidget *, 3> PanelChances{};
    std::array<QLabel *, 3> ImageChances{};
    QWidget *PanelRotate = nullptr, *PanelVibr = nullptr, *PanelVibrSpeed = nullptr;
    QCheckBox *CheckBoxPreview = nullptr;
    QPushButton *ButtonApply = nullptr, *ButtonCancel = nullptr;

private:
    void editChanged(TsWzSpinEdit *Edit);
    void chanceChanged(int Index);
    void pairLeft(TsWzSpinEdit *Edit, TsWzSpinEdit *Lower, TsWzSpinEdit *Upper);
    void applyClick();
    bool filling() const;
};

// A spin edit of the snow panels: named, bounded, with its unit suffix.
TsWzSpinEdit *MakeSnowSpinEdit(const char *Name, int Minimum, int Maximum, const char *Suffix);
// Shows Value in Edit unless the user is typing there: a reload after a pause must not replace
// the digits typed so far with the value they clamp to.
void SetSnowEditUnlessFocused(TsWzSpinEdit *Edit, int Value);

// The dialog while it exists, nullptr otherwise.
extern TFormSnowParams *FormSnowParams;
