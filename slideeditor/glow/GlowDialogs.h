#pragma once
// The glow panel's dialogs: further parameters, colours with a live preview, the emitter text,
// and the gallery of glow templates from which new glow layers are made.
// User-interface thread only.

#include "slideeditor/glow/GlowRules.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;
class TCutBar;
class TFontsBox;
class TThumbnailView;
class TUserDialogs;
class TsWzSpinEdit;

class TFormFireParams : public QDialog {
    Q_OBJECT
public:
    explicit TFormFireParams(QWidget *Parent = nullptr);
    ~TFormFireParams() override;

    void SetValues(const glow::TFurtherValues &Values);
    glow::TFurtherValues Values() const;
    // The particle picture's frames in the chance squares (a strip of squares of its height).
    void FillTextures(const std::string &TextureFile);
    // "Применить": the pairs are ordered, then OK.
    void ButtonApplyClick();

    bool UpdatingComponents = false;
    std::array<std::array<TsWzSpinEdit *, 2>, glow::TFurtherValues::PairCount> EditPairs{};
    QCheckBox *CheckLife = nullptr;
    TsWzSpinEdit *EditSizeDispersion = nullptr, *EditSpeedDispersion = nullptr;
    std::array<TsWzSpinEdit *, 3> EditChances{};
    std::array<QLabel *, 3> ImageChances{};
    QPushButton *ButtonApply = nullptr, *ButtonCancel = nullptr;

private:
    void lifeTicked();
    void chanceChanged();
};

class TFormFireColors : public QDialog {
    Q_OBJECT
public:
    explicit TFormFireColors(QWidget *Parent = nullptr);
    ~TFormFireColors() override;

    // Red, blue and green rows, lower then upper each (the dialog's order).
    std::array<int, 6> Edits() const;
    void SetEdits(const std::array<int, 6> &Values);
    void done(int Result) override;

    bool UpdatingComponents = false;
    std::array<int, 6> OriginalColors{};
    std::array<TsWzSpinEdit *, 6> EditColors{};
    std::array<TCutBar *, 3> BarColors{};
    QCheckBox *CheckView = nullptr;
    QPushButton *ButtonApply = nullptr, *ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void editChanged();
    void syncBars();
};

class TFormParticlesText : public QDialog {
    Q_OBJECT
public:
    explicit TFormParticlesText(QWidget *Parent = nullptr);

    void LoadParamsFromString(const std::string &Key);
    std::string SaveParamsToString() const;
    // Asked through the user's dialogs: on OK, the text mask's parameters.
    using Answer = std::optional<std::string>;
    Answer TakeAnswer(int Result) const {
        return Result == Accepted ? Answer(SaveParamsToString()) : std::nullopt;
    }
    // A text that is not blank.
    bool TextEntered() const;

    QLineEdit *EditText = nullptr;
    TFontsBox *ComboBoxFont = nullptr;
    QToolButton *ButtonBold = nullptr, *ButtonItalic = nullptr, *ButtonUnderline = nullptr;
    QCheckBox *CheckSpaced = nullptr;
    QLabel *ImagePreview = nullptr, *ImagePen = nullptr;
    QTimer *TimerPreview = nullptr;
    QPushButton *ButtonApply = nullptr, *ButtonCancel = nullptr;

private:
    void changed();
    void drawPreview();
};

// One glow template of the gallery.
struct TGlowTemplate {
    std::string File;    // the ".ftf"
    std::string Preview; // the ".jpg" beside it
    std::string Name;
};
// The templates of a folder in natural order: ".ftf" files whose ".jpg" exists.
std::vector<TGlowTemplate> ListGlowTemplates(const std::string &Folder);

class TFormGalleryFire : public QDialog {
    Q_OBJECT
public:
    // PathFireGallery is the gallery's folder ending with "/"; Dialogs opens the video lesson.
    TFormGalleryFire(TUserDialogs &Dialogs, const std::string &PathFireGallery,
                     QWidget *Parent = nullptr);

    // Entry 0 is every folder in list order.
    void SelectFolder(int Entry);
    void ButtonAddClick();

    std::string PathFireGallery;
    std::vector<std::string> Folders;
    std::vector<std::string> PresetsList;
    std::string SelectPreset;
    // Asked through the user's dialogs: on OK, the template picked.
    using Answer = std::optional<std::string>;
    Answer TakeAnswer(int Result) const {
        return Result == Accepted ? Answer(SelectPreset) : std::nullopt;
    }
    QListWidget *ListFolders = nullptr;
    TThumbnailView *Thumbnails = nullptr;
    QPushButton *ButtonAdd = nullptr, *ButtonCancel = nullptr, *ButtonLesson = nullptr;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TUserDialogs &mDialogs;
};

// The dialogs the panel reads while they are shown.
extern TFormFireParams *FormFireParams;
extern TFormFireColors *FormFireColors;
