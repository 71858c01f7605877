#pragma once
// The slideshow wizard: three pages to pick a show template, the photos (with crops and turns)
// and the background music. It loads the template into a show of its own, so the open project
// changes only when the caller generates the new show from the wizard's choices.
//
// User-interface thread only.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QWidget;
class TActionsShowTemplates;
class TBassPlayer;
class TFormCutMusic;
class TFormProgress;
class TSlideContainer;
class TSlideShowSettings;
class TThumbnailView;
class TTrackList;
class TUserDialogs;

class TFormWizard : public QDialog {
    Q_OBJECT
public:
    explicit TFormWizard(TUserDialogs &Dialogs, QWidget *parent = nullptr);
    ~TFormWizard() override;

    enum TPage { pgTemplates, pgImages, pgMusic };
    struct TPhoto {
        std::string FileName;
        std::string CropInfo; // empty for an uncropped photo
        QImage Thumbnail;     // the cropped or turned picture; null shows the file
    };

    void SetActions(TActionsShowTemplates *Actions);
    void GetSelectedPhotos(std::vector<std::string> &PhotosStrings,
                           std::vector<std::string> *CropDataStrings) const;

    std::unique_ptr<TSlideContainer> TempSlideShow;
    std::unique_ptr<TTrackList> TempTrackList, TempRecordsList;
    std::unique_ptr<TSlideShowSettings> TempSettings;
    int RecommendedCount = 0;
    bool SyncMusic = false;
    int CountSlides = 0;
    double TotalSlideShowDuration = 0;
    std::vector<TPhoto> PhotoList;             // the photo thumbnails' model, same order
    std::vector<std::string> InfoFilesWithURL; // per template thumbnail

    // Page 0.
    QStackedWidget *PageControl = nullptr;
    QLabel *ImagePage = nullptr; // the heading picture of the page shown
    QLabel *LabelPage = nullptr;
    QListWidget *ListBoxFolders = nullptr;
    TThumbnailView *BrowserTemplates = nullptr;
    QLabel *LabelTemplatesEmpty = nullptr;
    QWidget *PanelDelTemplates = nullptr;
    QPushButton *ButtonDelTemplates = nullptr;
    QPushButton *ButtonPlayTemplate = nullptr; // "Посмотреть видео" over the selected thumbnail
    // Page 1.
    TThumbnailView *BrowserPhotos = nullptr;
    QLabel *LabelPhotosHint = nullptr, *LabelRecommended = nullptr;
    QPushButton *ButtonAddPhotos1 = nullptr, *ButtonAddPhotos2 = nullptr;
    QPushButton *ButtonDelPhotos = nullptr, *ButtonClearPhotos = nullptr, *ButtonRandom = nullptr;
    QPushButton *ButtonMoveImage1 = nullptr, *ButtonMoveImage2 = nullptr;
    QPushButton *ButtonCrop = nullptr, *ButtonRotate = nullptr;
    // Page 2.
    QListWidget *ListBoxMusic = nullptr;
    QPushButton *ButtonAddMusic1 = nullptr, *ButtonAddMusic = nullptr;
    QMenu *PopupMusic = nullptr;
    QMenu *PopupBrowserPhotos = nullptr;
    QPushButton *ButtonDeleteMusic = nullptr, *ButtonGoTop = nullptr, *ButtonGoBottom = nullptr,
                *ButtonClearMusic = nullptr, *ButtonMusicFaders = nullptr,
                *ButtonMusicSync = nullptr;
    QLabel *LabelMusicTime1 = nullptr, *LabelMusicTime2 = nullptr;
    // Buttons.
    QPushButton *ButtonBack = nullptr, *ButtonNext = nullptr, *ButtonCancel = nullptr;
    QTimer TimerUpdateComponents;

    // The open dialogs and the questions, through the user's dialogs.
    std::vector<std::string> AskPhotos(bool Multiple);
    std::string AskFolder(const std::string &Caption);
    std::vector<std::string> AskMusic();
    bool AskYes(const std::string &Question);

    // Operations behind the controls.
    void ListTemplates(int Row);
    void Next();
    void Back();
    bool StartLoadTempSlideShow();
    void LoadTempProjectEvent(TFormProgress *Progress);
    void GetInfoForTemplate();
    void AddPhotoFiles(const std::vector<std::string> &Files);
    void AddPhotoFolder(const std::string &Folder);
    void ReplacePhoto(int Index, const std::string &File);
    void DeletePhotos();
    void ClearPhotos();
    void ShufflePhotos();
    void MovePhotos(bool Back);
    void CropPhoto(int Index);
    void TurnPhoto(int Index);
    void AddMusicFiles(const std::vector<std::string> &Files);
    void DeleteMusic();
    void MoveMusic(bool Up);
    void ClearMusic();
    void AskMusicSync();
    void OpenFaders();
    // A click on a music row at X: the left end plays or stops it, the right end cuts it.
    void MusicRowClick(int Row, int X);
    void PlayTemplateVideo();
    void DeleteTemplate();
    void UpdateTrackList(int SelectIndex);
    void UpdateTracksDuration();
    void UpdateComponents();
    void UpdateMoveButtons();
    void UpdateCropButtonPos();
    std::string SelectedTemplateFolder() const;
    // The player of the music list's preview.
    const TBassPlayer *PreviewPlayer() const { return FPlayer; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QWidget *buildTemplatesPage();
    QWidget *buildImagesPage();
    QWidget *buildMusicPage();
    void refillPhotos(const std::vector<int> &Selected);
    void fitGrids();
    TBassPlayer *player();
    std::vector<int> selectedPhotos() const;
    int selectedMusicRow() const;

    TUserDialogs &FDialogs;
    TActionsShowTemplates *FActions = nullptr;
    std::unique_ptr<TBassPlayer> FOwnPlayer;
    std::unique_ptr<TFormCutMusic> FCutMusic;
    TBassPlayer *FPlayer = nullptr;
    bool FDeleteAllowed = false;
    bool FCategoryListed = false;
};
