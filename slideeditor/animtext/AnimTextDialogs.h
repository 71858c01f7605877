#pragma once
// The animated-text dialogs: the wizard that picks an animation preset and a text style (for a
// new layer or an existing one), the preset editor that edits a copy of a layer's preset, and
// the dialog that adds or changes one animation entry of a phase.
// User-interface thread only.

#include "layers/AnimTextPreset.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class TBitmap32;
class QLabel;
class QLineEdit;
class QListWidget;
class QMovie;
class QPushButton;
class QTabWidget;
class QTimer;
class TFormEditor;
class THistoryManager;
class TLayer;
class TThumbnailView;
class TUserDialogs;
class TZelLayerAnimText;
class TsWzSpinEdit;

class TFormAnimTextWizard : public QDialog {
    Q_OBJECT
public:
    // WithStyles: the styles page follows the animations page (adding a layer).
    // Dialogs opens the video lesson.
    TFormAnimTextWizard(TUserDialogs &Dialogs, bool WithAnimations, bool WithStyles,
                        QWidget *Parent = nullptr);
    ~TFormAnimTextWizard() override;

    // The shipped resources ("…/Resources/"); tests give their own.
    static std::string &ResourcesFolder();
    std::string AnimationsFolder() const;
    std::string StylesFolder() const;

    void ButtonNextClick();
    void RefreshButtons();
    // The animation preset and style chosen (empty when none).
    std::string SelectedPreset() const;
    std::string SelectedStyle() const;
    // Asked through the user's dialogs: on OK, the preset and the style picked (either may be
    // empty).
    struct TChoice {
        std::string Preset, Style;
    };
    using Answer = std::optional<TChoice>;
    Answer TakeAnswer(int Result) const;
    // The hover preview over the animation thumbnail under the pointer.
    void HoverThumbnail(int Index);

    std::string GalleryFile;
    QTabWidget *PageControl = nullptr;
    QWidget *PageAnimations = nullptr, *PageStyles = nullptr;
    TThumbnailView *ThumbAnimations = nullptr, *ThumbStyles = nullptr;
    QLabel *HoverPanel = nullptr;
    QPushButton *ButtonNext = nullptr, *ButtonCancel = nullptr, *ButtonLesson = nullptr;
    QTimer *TimerLoop = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool mWithAnimations, mWithStyles;
    TUserDialogs &mDialogs;
    int mHoverIndex = -1;
    std::unique_ptr<QMovie> mHoverMovie;
};

// Applies a text style file (".txtst") to an animated-text layer, rebuilding it; false when the
// file was not read. The text styles give it; empty: a chosen style changes nothing.
using TAnimTextStyleReader = std::function<bool(TZelLayerAnimText *, const std::string &)>;

// The three ways in: each records one undo step on OK.
TLayer *AddAnimTextFromWizard(TFormEditor *Editor, const TAnimTextStyleReader &StyleReader);
bool ChangeAnimTextAnimation(TFormEditor *Editor, TZelLayerAnimText *Layer);
bool ChangeAnimTextStyle(TFormEditor *Editor, TZelLayerAnimText *Layer,
                         const TAnimTextStyleReader &StyleReader);

namespace animtext {
struct TAnimKind;
}

class TFormAnimTextAddAnim : public QDialog {
    Q_OBJECT
public:
    explicit TFormAnimTextAddAnim(QWidget *Parent = nullptr);

    // A new entry: false when the key frame takes no further kind.
    bool SetAnimTextKeyFrame(const TAnimTextKeyFrame &KeyFrame);
    void SetAnimTextMinMax(const TAnimTextMinMax &Entry);
    TAnimTextMinMax GetAnimValue() const;
    // Asked through the user's dialogs: on OK, the entry.
    using Answer = std::optional<TAnimTextMinMax>;
    Answer TakeAnswer(int Result) const {
        return Result == Accepted ? Answer(GetAnimValue()) : std::nullopt;
    }

    QComboBox *ComboBoxKind = nullptr;
    QLabel *LabelMin = nullptr, *LabelMax = nullptr;
    QLineEdit *EditMin = nullptr, *EditMax = nullptr;
    QPushButton *ButtonAdd = nullptr, *ButtonCancel = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void kindChosen();
    const animtext::TAnimKind *chosenKind() const;
    int boundOf(const QLineEdit *Edit) const;
    void fillKinds(const std::vector<int> &Kinds);
};

class TFormPresetAnimText : public QDialog {
    Q_OBJECT
public:
    // Dialogs runs the add-animation dialog and the preset's name prompt.
    explicit TFormPresetAnimText(TUserDialogs &Dialogs, QWidget *Parent = nullptr);

    void SetLayer(TZelLayerAnimText *Layer);
    void PresetToComponents();
    // Phase 0 is the appearing, 1 the hiding.
    TAnimTextKeyFrame &Phase(int Index);
    void AddEntry(int PhaseIndex);
    void ChangeEntry(int PhaseIndex, int Row);
    void DeleteEntry(int PhaseIndex, int Row);
    // A click at X in row Row of a phase's list.
    void RowClicked(int PhaseIndex, int Row, int X);
    void ButtonApplyClick();
    // "Сохранить как пресет" (a hidden command, only from the slide editor).
    void SaveAsPreset();

    TZelLayerAnimText *Layer = nullptr;
    TAnimTextPreset Preset;
    THistoryManager *HistoryManager = nullptr;
    bool UpdatingComponents = false;
    TFormEditor *Editor = nullptr;

    QComboBox *ComboBoxType = nullptr, *ComboBoxSymbols = nullptr, *ComboBoxIntersection = nullptr;
    QLabel *LabelSymbols = nullptr, *LabelIntersection = nullptr;
    QTabWidget *PageControl = nullptr;
    std::array<TsWzSpinEdit *, 2> EditDurations{};
    std::array<QListWidget *, 2> ListBoxAnim{};
    std::array<QPushButton *, 2> ButtonsAdd{};
    QPushButton *ButtonApply = nullptr, *ButtonCancel = nullptr, *ButtonSavePreset = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void controlsChanged();
    void refreshVisibility();

    TUserDialogs &mDialogs;
};

// Writes Name + ".animtext", the frame as Name + ".png" and as the GIF Name + ".preview" into
// Folder; the preset's path, or the error (Written false).
std::string SaveAnimTextPreset(const std::string &Folder, const std::string &Name,
                               const TAnimTextPreset &Preset, const TBitmap32 &Frame,
                               bool &Written);

extern TFormAnimTextWizard *FormAnimTextWizard;
