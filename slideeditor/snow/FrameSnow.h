#pragma once
// The snow panel of the slide editor ("PageSnow"): the effect category, its picture and preset,
// and the main motion values of the slide's one snow layer; the other values are edited in the
// parameter dialog, new snow comes from the snow gallery. Edits reach the layer through a 400 ms
// timer that records one undo step per burst.
//
// Threads: user-interface thread; every write to the layer holds the show lock.

#include "slideeditor/PropertyPages.h"
#include "slideeditor/snow/SnowParams.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class TFormEditor;
class TFormSnowParams;
class TLayerSnow;
class TSlide;
class TZelKnob;
class TsWzSpinEdit;

class TCommandSink;

class TFrameSnow : public QWidget, public TPropertyPage {
    Q_OBJECT
public:
    // Registers the add-snow commands in Commands. SnowFolder: the shipped "SnowEffects/" folder,
    // AppDataFolder: the user's counterpart (both with a trailing "/"; the program's when empty).
    TFrameSnow(TFormEditor &Editor, TCommandSink &Commands, const std::string &SnowFolder = {},
               const std::string &AppDataFolder = {});
    ~TFrameSnow() override;

    void SelectionChanged(TLayer *Layer) override;
    // Reads the four categories of the folders (as the constructor does); none when the shipped
    // folder is missing.
    void LoadGroups(const std::string &SnowFolder, const std::string &AppDataFolder);

    // Adds or replaces the slide's snow from the template of this preview (the default template
    // when empty).
    void AddSnow(const std::string &PreviewName);
    // Opens the snow gallery and adds the chosen template.
    void AddOtherSnow();
    void ShowSnowMode();
    void HideSnowMode();
    // In snow mode the "Эффекты" tab shows only while the hint panel is closed.
    void ShowEffectsTab();
    // The editor's snow-mode toggle.
    void ToggleSnowMode();
    void UpdateActiveGroup();
    void SnowToComponents();
    void ComponentsToSnow();
    int GetActiveGroup() const;
    TLayerSnow *SnowLayer() const;

    // Commands.
    void CategoryClick(int Category);
    void PictureChange(bool FromCategoryChange = false);
    void PresetChange();
    void SavePresetClick();
    void DeletePresetClick();
    void ParamsClick();
    void SaveTemplateClick();
    void TimerUpdateTimer();
    // Restarts the update timer; Tag 1: the dialog's changes, which record no undo step.
    void RestartTimer(int Tag = 0);

    std::vector<std::unique_ptr<TSnowGroup>> GroupSnow;
    TSnowLayerParams ActiveParams;
    bool UpdatingComponents = false;
    std::string SnowFolder;

    QButtonGroup *ButtonsType = nullptr;
    std::vector<QToolButton *> TypeButtons;
    QComboBox *ComboBoxImages = nullptr, *ComboBoxParams = nullptr;
    QToolButton *ButtonSavePreset = nullptr, *ButtonDelPreset = nullptr;
    TsWzSpinEdit *EditDirection = nullptr, *EditCount = nullptr, *EditSize = nullptr,
                 *EditSpeedMin = nullptr, *EditSpeedMax = nullptr, *EditAlphaHeight = nullptr;
    TZelKnob *Knob = nullptr;
    QSlider *TrackBarCount = nullptr, *TrackBarSize = nullptr;
    QPushButton *ButtonParams = nullptr, *ButtonBackToLayers = nullptr,
                *ButtonSaveTemplate = nullptr;
    QWidget *PanelHint = nullptr;
    QTimer *TimerUpdate = nullptr;

private:
    void buildControls();
    void editChanged(TsWzSpinEdit *Edit);
    void fillLists(int Category);
    void selectFittingPreset(bool FromCategoryChange);
    bool setLayerTexture(int Index);
    void recordStep();
    TSlide *slide() const;
    TFormEditor &FEditor;
};

// The one live panel, nullptr while none exists; the snow dialogs read it.
extern TFrameSnow *FrameSnow;
