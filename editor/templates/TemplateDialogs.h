#pragma once
// The dialogs around saving templates: naming a slide template (with an optional minimum program
// version), the notice that a template needs a newer program, and the two-page dialog that
// saves the open show as a show template (cover, name, title and final slide).
//
// User-interface thread only.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "platform/bitmap32/Bitmap32.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TUserDialogs;

class QHBoxLayout;

// A push button with the object name that tests and style sheets find it by.
QPushButton *MakeNamedButton(const QString &Caption, const char *Name, QWidget *Parent);

// The Back, Next and Cancel row of the two-page and three-page dialogs, right-aligned.
QHBoxLayout *MakeWizardButtons(QWidget *Parent, QPushButton *&Back, QPushButton *&Next,
                               QPushButton *&Cancel);
// "Далее" in normal weight with its glyph right of the text, or the last step's caption in bold
// with the glyph left.
void SetNextButtonLook(QPushButton *Button, const QString &Caption, bool LastStep);

// The rows of the minimum-version choice: version, its release date and the feature it brought.
struct TMinVersionRow {
    const char *Version, *Date, *Feature;
};
inline constexpr TMinVersionRow kMinVersionRows[] = {
    {"7.0", "12.05.2015", "видео слои"},
    {"7.15", "17.06.2015", "видео в шаблонах"},
    {"8.0", "08.08.2015", "аним. текст"},
};

class TFormSaveTemplateSlide : public QDialog {
    Q_OBJECT
public:
    // The caller's check-and-save; false keeps the dialog open (it tells the user why).
    using TOnSaveEvent = std::function<bool(QObject *Sender, const std::string &Text)>;

    explicit TFormSaveTemplateSlide(QWidget *parent = nullptr);

    QGroupBox *GroupBox = nullptr;
    QLineEdit *Edit = nullptr;
    QGroupBox *GroupBoxVersion = nullptr;
    QComboBox *ComboBoxVersion = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The check-and-save, and what differs from the defaults (empty: the default).
    void Prepare(TOnSaveEvent OnSaveEvent, const QString &DefaultName, const QString &Title,
                 const QString &ButtonCaption);
    std::string GetSelectedVersion() const;
    std::string GetSelectedVersionDate() const;
    // The trimmed name.
    std::string Name() const;
    // Asked through the user's dialogs: on OK, the name and the minimum version chosen.
    struct TChoice {
        std::string Name, Version, VersionDate;
    };
    using Answer = std::optional<TChoice>;
    Answer TakeAnswer(int Result) const {
        if (Result != Accepted)
            return std::nullopt;
        return TChoice{Name(), GetSelectedVersion(), GetSelectedVersionDate()};
    }

private:
    void EditChange();
    void ButtonOkClick();

    TOnSaveEvent FOnSaveEvent;
};

// Where "Скачать обновление" leads: the "Download" web link; the button is hidden without it.
inline constexpr const char *kDownloadLink = "Download";

class TFormPasteNewTemplate : public QDialog {
    Q_OBJECT
public:
    // Dialogs opens the download page.
    explicit TFormPasteNewTemplate(TUserDialogs &Dialogs, QWidget *parent = nullptr);

    QLabel *LabelTitle = nullptr;
    QLabel *LabelText = nullptr;
    QPushButton *ButtonUpdate = nullptr;
    QPushButton *ButtonCancel = nullptr;
};

// The notice shown when a template needs a newer program; modal, through Dialogs.
void ShowTemplateNeedsUpdate(TUserDialogs &Dialogs, QWidget *Owner);

// Where "Прочитать инструкцию" leads: the "ShowTemplatesHelp" web link; the button is hidden
// without it.
inline constexpr const char *kShowTemplateHelpLink = "ShowTemplatesHelp";

// The slides of the show as the save dialog sees them.
struct TShowTemplateSlides {
    int Count = 0;
    // Draws the preview of slide i; nothing is drawn without it.
    std::function<TBitmap32(int Index)> Preview;
    // Whether slide i has a photo a template can replace (ShowSlideHasReplaceablePhoto in the
    // program); none has without it.
    std::function<bool(int Index)> HasReplaceablePhoto;
};

// The writer's template analysis of slide i of the show.
bool ShowSlideHasReplaceablePhoto(int Index);

class TFormSaveShowTemplate : public QDialog {
    Q_OBJECT
public:
    // UserTemplatesFolder is where the user's show templates live (a name taken there is
    // refused); Dialogs opens the instructions.
    TFormSaveShowTemplate(TUserDialogs &Dialogs, TShowTemplateSlides Slides,
                          std::string UserTemplatesFolder, QWidget *parent = nullptr);

    int IndexPreviewSlide = 0;
    QStackedWidget *PageControl = nullptr;
    QWidget *PageFirst = nullptr, *PageLast = nullptr;
    QLabel *LabelTitle = nullptr;
    QPushButton *ButtonOpenURL = nullptr;
    QPushButton *ButtonPrevSlide1 = nullptr, *ButtonNextSlide1 = nullptr;
    QPushButton *ButtonPrevSlide2 = nullptr, *ButtonNextSlide2 = nullptr;
    QLabel *Image32 = nullptr;
    QLineEdit *EditName = nullptr;
    QCheckBox *CheckBoxFirst = nullptr;
    QCheckBox *CheckBoxLast = nullptr;
    QPushButton *ButtonBack = nullptr;
    QPushButton *ButtonNext = nullptr;
    QPushButton *ButtonCancel = nullptr;

    // The cover shown now.
    const TBitmap32 &Cover() const { return FCover; }
    // Asked through the user's dialogs: on OK, what is saved.
    struct TChoice {
        std::string Name;
        bool FirstSlide = false, LastSlide = false; // kept in the template
        TBitmap32 Cover;
    };
    using Answer = std::optional<TChoice>;
    Answer TakeAnswer(int Result) const;
    void SkipInfo();
    void Finish();
    void UpdateComponents();
    void ShowSlide(int Index);

private:
    QWidget *previewPanel(QWidget *page, QPushButton *&prev, QPushButton *&next);

    TUserDialogs &FDialogs;
    const TShowTemplateSlides FSlides;
    std::string FUserTemplatesFolder;
    TBitmap32 FCover;
    QWidget *FPreviewHost1 = nullptr, *FPreviewHost2 = nullptr;
};
