#pragma once
// The style gallery "Стили": previews of the shipped text styles (flat, 3D) and of the glow-text
// presets, one tab each. Choosing one adds a styled text layer to the slide, or applies the style
// to the selected text layer.
//
// Threads: user-interface thread.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class TFormEditor;
class THistoryManager;
class TLayer;
class TSlideShowSettings;
class TThumbnailView;

// The folder of a gallery tab under the program's resources, ending with "/"; empty for an
// unknown tab.
std::string TextStyleFolder(int TabIndex);
// The preset a thumbnail stands for: the ".ftf" glow preset of the same name when there is one,
// else the ".txtst" style; empty when neither exists.
std::string ChooseStylePreset(const std::string &ThumbnailPath);

class TFormGalleryText : public QDialog {
    Q_OBJECT
public:
    explicit TFormGalleryText(QWidget *Parent = nullptr);

    // Render context of the layers it adds.
    int GpuNum = 1;
    // The chosen style or glow preset file after OK.
    std::string SelectPreset;
    // Where the tab folders are looked for (the program's resources by default; tests change it).
    std::string ResourcesFolder;

    QTabBar *TabControl = nullptr;
    TThumbnailView *BrowserGallery = nullptr;
    QLabel *LabelEmpty = nullptr;
    QLabel *PanelInfo = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonCancel = nullptr;
    QCheckBox *CheckBoxHide = nullptr;

    void TabControlChange();
    void ButtonOKClick();
    void BrowserGalleryImageSelect();
    // Loads SelectPreset and applies it; failures leave the layer as it was read so far.
    void ApplyFromSelectedStyle(TLayer *Layer);
    // Adds the layer of the chosen tab to the editor's current slide; nullptr for another tab.
    TLayer *GetLayerFromSelectedStyle(const TSlideShowSettings *Settings);

protected:
    void done(int Result) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
};

// The add-text commands: the gallery on TabIndex (0 flat, 1 3D, 2 glow text) unless the user
// chose to hide it ("HideTextStyles"); one undo step and the new layer, or nullptr. The gallery
// runs over Editor, through its user dialogs.
TLayer *AddTextLayerWithStyle(int GpuNum, THistoryManager *HistoryManager, int TabIndex,
                              TFormEditor &Editor, const TSlideShowSettings *Settings);
// The gallery for a flat or 3D text layer, applying the chosen style with one undo step; true
// when a style was applied.
bool ApplyTextStyleToLayer(THistoryManager *HistoryManager, TLayer *Layer, TFormEditor &Editor);
