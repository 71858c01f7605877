#pragma once
// The dialogs offered right after a collage or a title template was pasted: one slot per
// placeholder group of the collage for the user's photo or video, one line per group of text
// layers of the title. Each writes the main window's "show this dialog" flag back when it goes.
//
// User-interface thread only; the slide is changed under the show lock.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TLayer;
class TSlide;
class TSlideContainer;
class TThumbnailView;
class TZelLayerImage;
class TZelLayerVideo;

class TUserDialogs;

// What both dialogs need of the main window: the show, and the release and retake of the
// player's references to the slides on screen while a slide changes.
class TAfterPasteHost {
public:
    virtual ~TAfterPasteHost() = default;
    virtual TSlideContainer *Show() = 0;
    virtual void RenderReferences(bool Release) = 0;
};

class TFormAfterCollage : public QDialog {
    Q_OBJECT
public:
    enum TSlotKind { skPhoto = 1, skVideo = 2 };
    struct TSlot {
        std::string FileName; // a placeholder picture while unfilled
        int Tag = skPhoto;
    };

    // ShowDialogFlag (may be null) becomes the negation of "Не показывать этот диалог".
    TFormAfterCollage(TAfterPasteHost &Host, TUserDialogs &Dialogs, bool *ShowDialogFlag,
                      QWidget *parent = nullptr);
    ~TFormAfterCollage() override;

    std::vector<std::vector<TZelLayerImage *>> SlideGroupLayers;
    std::vector<std::vector<TZelLayerVideo *>> SlideGroupVideoLayers;
    std::vector<TSlot> Slots;

    QLabel *LabelTitle = nullptr, *LabelSubTitle = nullptr;
    TThumbnailView *BrowserImages = nullptr;
    QWidget *PanelPhotos = nullptr;
    QPushButton *ButtonAddPhoto = nullptr, *ButtonAddVideo = nullptr, *ButtonRemove = nullptr;
    QCheckBox *CheckBoxDontShow = nullptr;
    QPushButton *ButtonOk = nullptr, *ButtonCancel = nullptr;
    // The open dialogs of the add buttons (several files).
    std::vector<std::string> AskPhotos();
    std::vector<std::string> AskVideos();

    void ReadFromSlide(TSlide *Slide);
    void SetCountLayers(int CountImages, int CountVideos);
    // Puts the standard preview photos "Resources/Previews/" + n + ".jpg" into free photo slots.
    void AddPhotosFromStandardPreview(const std::vector<std::string> &IndexsList);
    // Chosen files into the selected slot (when of the kind) and then into free ones.
    void AddFiles(const std::vector<std::string> &Files, TSlotKind Kind);
    void RemoveSelected();
    void ApplyToSlide(TSlide *Slide);
    bool IsPlaceholder(int Slot) const;
    static std::string PlaceholderFile(TSlotKind Kind);

private:
    void setSlotFile(int Slot, const std::string &FileName);
    void refillView(int Selected);
    void layOutByKinds();
    TAfterPasteHost &FHost;
    TUserDialogs &FDialogs;
    bool *FShowDialogFlag;
};

class TFormAfterTitles : public QDialog {
    Q_OBJECT
public:
    TFormAfterTitles(TAfterPasteHost &Host, bool *ShowDialogFlag, QWidget *parent = nullptr);
    ~TFormAfterTitles() override;

    std::vector<std::vector<TLayer *>> Layers;
    QLabel *LabelTitle = nullptr, *LabelSubTitle = nullptr;
    QLineEdit *EditText[8] = {};
    QPlainTextEdit *MemoEdit = nullptr;
    QCheckBox *CheckBoxDontShow = nullptr;
    QPushButton *ButtonOk = nullptr, *ButtonCancel = nullptr;

    bool ReadFromSlide(TSlide *Slide);
    bool ApplyToSlide(TSlide *Slide);

private:
    void layOutEditors();
    TAfterPasteHost &FHost;
    bool *FShowDialogFlag;
};
