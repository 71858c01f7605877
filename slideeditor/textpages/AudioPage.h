#pragma once
// The "Звуки" tab of the slide editor: the sound of the whole slide with its start rule, the
// sound of the slide's transition, and the music, comment and slide-sound volumes with their
// mute buttons, all stored in the slide's TSlideAudio. Sounds come from a file, the shipped
// collection or the microphone, are cut in the music cutter and previewed on one player.
//
// Threads: user-interface thread only; the render thread never reads these values.

#include "slideeditor/PropertyPages.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class TBassPlayer;
class TBassTrack;
class TCommandSink;
class TFormEditor;
class TSlideAudio;

class TAudioPage : public QObject, public TPropertyPage {
    Q_OBJECT
public:
    // Registers the items of the sound menu in Commands.
    TAudioPage(TFormEditor &Editor, TCommandSink &Commands);
    ~TAudioPage() override;
    void SelectionChanged(TLayer *Layer) override;

    void AudioToComponents();
    void ComponentsToAudio(bool OnlyMute);
    void TimerUpdateAudioTimer(QObject *Sender);
    void TrackBarAudioVolume1Change(QObject *Sender);
    void ComboBoxAudioStartChange();
    void EditAudioStartChange();
    // Track 1 the slide's sound, 2 the transition's.
    void ChooseFile(int Track);
    void ChooseFromCollection(int Track);
    void ButtonRecAudioClick();
    void ButtonAudioClearClick(int Track);
    void ButtonCutAudioClick(int Track);
    void ImageAudioPlayClick(int Track);
    void PauseAudioPreview();
    // What a click or a double click on a part of a sound line does: a sound's name or time
    // opens the cutter, the rest of the slide sound's line the sound menu, the rest of the
    // transition sound's line the collection.
    void SoundLineClick(QObject *Part);

    bool UpdatingAudio = false;
    QTimer *TimerUpdateAudio = nullptr;
    QWidget *Page = nullptr;
    QWidget *PanelAudio1 = nullptr, *PanelAudio4 = nullptr; // the slide and transition sounds
    QLabel *LabelAudioName1 = nullptr, *LabelAudioTime1 = nullptr, *LabelAudioName2 = nullptr,
           *LabelAudioTime2 = nullptr, *LabelAudioStart = nullptr;
    QToolButton *ImageAudioPlay1 = nullptr, *ImageAudioPlay2 = nullptr;
    QPushButton *ButtonCutAudio1 = nullptr, *ButtonCutAudio2 = nullptr, *ButtonRecAudio = nullptr,
                *ButtonOpenAudio1 = nullptr, *ButtonAudioClear1 = nullptr,
                *ButtonAudioCollection = nullptr, *ButtonOpenAudio2 = nullptr,
                *ButtonAudioClear2 = nullptr;
    QMenu *PopupMenuAudioSlide = nullptr;
    QComboBox *ComboBoxAudioStart = nullptr;
    QWidget *PanelAudioStart = nullptr;
    QLineEdit *EditAudioStart = nullptr;
    QSlider *TrackBarAudioVolume1 = nullptr, *TrackBarAudioVolume2 = nullptr,
            *TrackBarAudioVolume3 = nullptr;
    QToolButton *ButtonAudioMute1 = nullptr, *ButtonAudioMute2 = nullptr,
                *ButtonAudioMute3 = nullptr;
    // The preview player of single tracks.
    TBassPlayer *Player() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TSlideAudio *audio() const;
    void openSoundMenu();
    TBassTrack *track(int Track) const;
    void build();
    void setTrackFile(int Track, const std::string &FileName);
    void changed();

    TFormEditor &mEditor;
    std::unique_ptr<TBassPlayer> mPlayer;
    // A click waits out the double-click time: the window it opens would otherwise take the
    // second press of a double click and close at once.
    QTimer *mLineClickTimer = nullptr;
    QObject *mClickedPart = nullptr;
    bool mAfterDoubleClick = false; // the release that ends a double click is no click
};
