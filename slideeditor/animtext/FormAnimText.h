#pragma once
// The animated-text panel: edits the selected animated-text layer of the slide editor (text,
// font, style, alignment, size, fill, when the text starts and how long it stays) from the page
// "PageAnimText", shows the preview of its animation preset, and opens the wizard and the preset
// editor.
//
// Threads: user-interface thread. The layer's UpdateTexture takes the show lock.

#include "slideeditor/PropertyPages.h"
#include "slideeditor/animtext/AnimTextDialogs.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;
class QToolButton;
class TFontsBox;
class TFormEditor;
class TZelLayerAnimText;

class TFormAnimText : public QWidget {
    Q_OBJECT
public:
    TFormAnimText(TFormEditor &Editor, TAnimTextStyleReader StyleReader, QWidget *Parent);
    ~TFormAnimText() override;

    TZelLayerAnimText *GetSelectedAnimText() const;
    void AnimTextToComponents();
    void ComponentsToAnimText();
    void RestartUpdate();
    void UpdateTimerFired();
    // The fill's colour squares: 0 the colour, 1 and 2 the gradient's.
    void SetFillColour(int Square, int Colour);
    void SetTextureFile(const std::string &File);
    void ChooseTexture();
    void ChooseAnimation();
    void OpenPresetEditor();

    bool UpdatingComponents = false;
    std::string LastPreviewPresetFile;

    QPlainTextEdit *MemoText = nullptr;
    QToolButton *ButtonBold = nullptr, *ButtonItalic = nullptr;
    QButtonGroup *GroupAlign = nullptr;
    QPushButton *ButtonStyle = nullptr;
    TFontsBox *ComboBoxFont = nullptr;
    QComboBox *ComboBoxSize = nullptr;
    QRadioButton *RadioColor = nullptr, *RadioGradient = nullptr, *RadioTexture = nullptr;
    QPushButton *ShapeColor = nullptr, *ShapeGradient1 = nullptr, *ShapeGradient2 = nullptr,
                *ButtonTexture = nullptr;
    QComboBox *ComboBoxGradient = nullptr;
    QComboBox *ComboBoxStart = nullptr, *ComboBoxDuration = nullptr;
    QDoubleSpinBox *EditStart = nullptr, *EditDuration = nullptr;
    QLabel *ImagePreset = nullptr, *ImageHover = nullptr, *LabelUserParams = nullptr;
    QPushButton *ButtonAnimation = nullptr, *ButtonParams = nullptr;
    QTimer *TimerUpdate = nullptr, *TimerLoop = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void buildControls();
    void buildTextGroup(QVBoxLayout *Layout);
    void buildFillGroup(QVBoxLayout *Layout);
    void buildTimeGroup(QVBoxLayout *Layout);
    void fillKindChanged();
    void timeListsChanged();
    void showPresetPreview(const std::string &File);
    void startHover();
    void chooseColour(int Square);

    TFormEditor &mEditor;
    TAnimTextStyleReader mStyleReader;
    std::array<int, 3> mColours{};
    std::string mTextureFile;
    std::unique_ptr<QMovie> mHoverMovie;
};

extern TFormAnimText *FormAnimText;

// The page "PageAnimText": makes the panel the first time an animated-text layer is selected and
// adds the editor's animated-text command.
class TAnimTextPage : public TPropertyPage {
public:
    TAnimTextPage(TFormEditor &Editor, TCommandSink &Commands, TAnimTextStyleReader StyleReader);
    ~TAnimTextPage() override;
    void SelectionChanged(TLayer *Layer) override;
    // The wizard, then a layer "ТЕКСТ" with the chosen animation and style.
    TLayer *AddAnimText();

private:
    TFormEditor &mEditor;
    TAnimTextStyleReader mStyleReader;
    std::unique_ptr<TFormAnimText> mPanel;
};
