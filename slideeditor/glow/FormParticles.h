#pragma once
// The glow panel: edits the selected particle layer of the slide editor (its picture, emitter
// mask, direction, size, speed, number, colours and presets) from the page "PageParticles".
// Further values live in the glow dialogs, which the panel fills and reads while they exist.
//
// Threads: user-interface thread. Every write to the layer holds the show lock; the render
// threads rebuild the effect after its EffectUpdate flag is raised.

#include "layers/ParticlesPresets.h"
#include "slideeditor/PropertyPages.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class TZelKnob;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;
class TBitmap32;
class TFormEditor;
class TsWzSpinEdit;
class TZelLayerParticles;

class TFormParticles : public QWidget {
    Q_OBJECT
public:
    TFormParticles(TFormEditor &Editor, QWidget *Parent);
    ~TFormParticles() override;

    // The shipped resources ("…/Resources/"); tests give their own.
    static std::string &ResourcesFolder();

    TZelLayerParticles *GetSelectedParticles() const;
    void ParticlesToComponents();
    void ComponentsToParticles();
    // The preset prompt's check: a new name, or Yes to replacing one.
    bool CheckPresetName(const std::string &Text);

    // Commands.
    void ChangePicture(int Index);
    void ChoosePreset(int Row);
    void ChooseColour(int Row);
    void ChooseMask();
    void ApplyMask(const std::string &MaskPath);
    void EnterText();
    void OpenFurtherParams();
    void OpenColours();
    void SavePreset();
    void SavePresetAs(const std::string &Name);
    void DeletePreset();
    // "Сохранить как шаблон" (a hidden command): the editor's frame, cropped, and the layer as a
    // glow template in the gallery's first folder.
    void SaveTemplate();
    // Writes Name + ".ftf" and Name + ".jpg" into the gallery's first folder; the written
    // template's path, or the error (Written false).
    std::string SaveTemplateAs(const std::string &Name, const TBitmap32 &Picture, bool &Written);
    std::string TemplateFolder() const;
    // Restarts the debounce; Tag 1 marks a change previewed from a dialog (no undo step).
    void RestartUpdate(int Tag = 0);
    void UpdateTimerFired();

    TFireLayerParams ActiveParams;
    TGroupPresets ActiveGroupPresets;
    TGroupColorsPresets ActiveColorsPresets;
    std::vector<std::string> NamesStrings;
    TZelLayerParticles *LastLayer = nullptr;
    bool UpdatingComponents = false;

    QComboBox *ComboBoxTextures = nullptr;
    QLabel *ImageMask = nullptr;
    QPushButton *ButtonMask = nullptr, *ButtonText = nullptr;
    TsWzSpinEdit *EditDirection = nullptr;
    TZelKnob *KnobDirection = nullptr;
    QLabel *LabelNoDirection = nullptr;
    QComboBox *ComboBoxOptions = nullptr;
    QSlider *TrackBarSize = nullptr, *TrackBarSpeed = nullptr, *TrackBarNumber = nullptr;
    TsWzSpinEdit *EditSize = nullptr, *EditSpeed = nullptr, *EditNumber = nullptr;
    QComboBox *ComboBoxColors = nullptr;
    QPushButton *ButtonOtherColors = nullptr, *ButtonFurther = nullptr;
    QListWidget *ListBoxPresets = nullptr;
    QPushButton *ButtonSavePreset = nullptr, *ButtonDeletePreset = nullptr,
                *ButtonSaveTemplate = nullptr;
    QTimer *TimerUpdate = nullptr;

private:
    void buildControls();
    void loadTexturesList();
    void loadColorsList();
    void loadPresetsList();
    void drawMaskPreview(const std::string &MaskPath);
    void refreshDirectionVisibility();
    void recordStep();
    void layerChanged();

    TFormEditor &mEditor;
    std::string mLastMaskPath;
    bool mMaskDrawn = false;
};

// The one live panel, nullptr while none exists.
extern TFormParticles *FormParticles;

// The page "PageParticles": makes the panel the first time a glow layer is selected, and adds
// the editor's glow commands.
class TGlowPage : public TPropertyPage {
public:
    TGlowPage(TFormEditor &Editor, TCommandSink &Commands);
    ~TGlowPage() override;
    void SelectionChanged(TLayer *Layer) override;
    // The add-glow command: the gallery, then a layer from the chosen template.
    TLayer *AddGlowLayer();
    TLayer *AddGlowLayerFrom(const std::string &TemplateFile);
    // Docks the glow panel into its page when it is not there yet.
    TFormParticles &EnsurePanel();

private:
    TFormEditor &mEditor;
    std::unique_ptr<TFormParticles> mPanel;
};
