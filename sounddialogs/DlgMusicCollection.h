#pragma once
// The sound collections shipped beside the program: transition sounds ("Audio/Transitions/")
// and music ("Audio/Music/", whose "Info.dat" may list the entries and their order). One entry
// is chosen; each can be previewed on the caller's player by its play icon.
//
// Threads: the user-interface thread.

#include <QDialog>
#include <QImage>

#include <functional>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class TAudioListBox;
class TBassPlayer;

class TFormAudioCollection : public QDialog {
    Q_OBJECT
public:
    // ProgramFolder: where "Audio/" lies; the program's data folder when empty.
    explicit TFormAudioCollection(QWidget *parent = nullptr, std::string ProgramFolder = {});
    ~TFormAudioCollection() override;

    // 1: transition sounds, 2: music; anything else empties the list.
    void SetAudioPath(int PathId);
    // Takes the player over for the previews; nothing for nullptr or the same player.
    void SetBassPlayer(TBassPlayer *Value);
    TBassPlayer *BassPlayer() const { return FBassPlayer; }

    std::string AudioPath; // with a trailing "/"
    int AudioPathId = 0;
    std::string SelectFileName; // the chosen file; preset it to preselect an entry
    // Asked through the user's dialogs: the chosen file, empty when cancelled.
    using Answer = std::string;
    std::string TakeAnswer(int Result) const { return Result == Accepted ? SelectFileName : ""; }
    std::vector<std::string> AudioFiles; // relative to AudioPath, one per row

    QLabel *LabelTitle;
    TAudioListBox *ListBoxAudio;
    QPushButton *ButtonAdd, *ButtonCancel;

    void AddClick();
    // A click at a point of the list's area: previews or stops.
    void ListClick(QPoint At);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Previewing(int Index) const;
    void DrawItem(QPainter &Painter, int Index, const QRect &Rect, bool Selected);

    std::string FProgramFolder;
    TBassPlayer *FBassPlayer = nullptr;
    std::function<void(TBassPlayer *)> FBassOldEndPlaying;
    QImage FImgPlay, FImgStop;
};
