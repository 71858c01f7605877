/*
 * Runs a dialog that plays a video clip and either lets the user choose the part to keep or just
 * shows it with an offer to add it to the show. The progress bar holds the position and both cut
 * points in microseconds, and the time edits and labels are refreshed from it. ProgressTimer
 * carries the player's time to the bar; during a drag the direction turns round, and the player
 * seeks to where the bar is. ShowModalEx runs the cutting form, while PrepareViewer turns the same
 * form into the viewer, so it has to be called before the dialog is shown.
 */
#include "dialogs/DlgCutVideo.h"

#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "widgets/ControlPictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Also the key under which the placement is loaded and saved, so both calls must use the same
// name.
const char *const kFormName = "FormCutVideo";

// A part of the text as a number, 0 when it is none.
int NumberAt(const std::string &text, size_t from, size_t length) {
    // A text that ends inside the wanted part counts as no number, so substr never starts beyond
    // its end.
    if (text.size() < from + length)
        return 0;
    bool ok = false;
    // Blanks around the digits are allowed, " 5" gives 5, but one between them makes toInt fail
    // and the part 0.
    const int value = QString::fromStdString(text.substr(from, length)).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : 0;
}

// "hh:mm:ss.zzz": the hours padded to the two digits of the edits' mask.
QString EditText(int64_t us) {
    // MsToTimeStr does not pad the hours, so a ":" at index 1 means a single hour digit:
    // "1:02:05.042" becomes "01:02:05.042". Without the zero every later part would sit one place
    // to the left of where CutEditTimeToUs reads it.
    std::string text = MsToTimeStr(us / 1000, true, true, true);
    if (text.find(':') == 1)
        text = "0" + text;
    return QString::fromStdString(text);
}

QString LabelTime(int64_t us, bool showMs) {
    return QString::fromStdString(MsToTimeStr(Round64(double(us) / 1000), showMs, true, true));
}

// A round picture button: Glyph in its normal set, DownGlyph while it is latched down.
TImageButton *MakeButton(QWidget *parent, ControlPictures::TPlayerGlyph Glyph,
                         ControlPictures::TPlayerGlyph DownGlyph, const QString &hint) {
    auto *button = new TImageButton(parent);
    // Both sets get a picture for all three states. Buttons that do not latch pass the same glyph
    // twice through the shorter overload.
    for (int set = 0; set < 2; ++set)
        for (auto [state, look] :
             {std::pair{TImageButton::stNormal, 0}, std::pair{TImageButton::stMove, 1},
              std::pair{TImageButton::stDown, 2}})
            button->SetImage(set, state,
                             ControlPictures::PlayerButton(look, set == 0 ? Glyph : DownGlyph));
    button->setToolTip(hint);
    button->setFixedSize(36, 32);
    return button;
}

TImageButton *MakeButton(QWidget *parent, ControlPictures::TPlayerGlyph Glyph,
                         const QString &hint) {
    return MakeButton(parent, Glyph, Glyph, hint);
}

} // namespace

// Reads fixed places of "hh:mm:ss.zzz": 0, 3, 6 and 9. "01:02:05.042" is 3600000 + 120000 + 5000 +
// 42 = 3725042 ms, returned as 3725042000 us. Anything too short for hours, minutes and seconds
// gives 0.
int64_t CutEditTimeToUs(const std::string &Text) {
    if (Text.size() < 8)
        return 0;
    const int64_t hours = NumberAt(Text, 0, 2);
    // The mask lets through any digits, so "75" minutes is held at 59 and does not carry into the
    // hours.
    const int64_t minutes = std::min(NumberAt(Text, 3, 2), 59);
    const int64_t seconds = std::min(NumberAt(Text, 6, 2), 59);
    // Milliseconds count only when all twelve characters are there; "00:00:01.5" is read as one
    // second.
    const int64_t ms = Text.size() > 11 ? std::min(NumberAt(Text, 9, 3), 999) : 0;
    return (hours * 3600000 + minutes * 60000 + seconds * 1000 + ms) * 1000;
}

TFormCutVideo::TFormCutVideo(QWidget *parent) : QDialog(parent) {
    setObjectName(kFormName);
    setMinimumSize(800, 600);
    resize(784, 562);
    // Must come before the player is made, which needs PanelPreview. The handlers connected in it
    // use Player only when they run, by which time it exists.
    BuildControls();
    Player = std::make_unique<TMyFFPlayer>(PanelPreview);
    ProgressTimer.setInterval(100);
    SeekTimer.setInterval(200);
    TimerAutoPlay.setInterval(400);
    connect(&ProgressTimer, &QTimer::timeout, this, [this] { ProgressTimerTimer(); });
    connect(&SeekTimer, &QTimer::timeout, this, [this] {
        // Stopping first makes the repeating timer fire once per start. Drag events start it
        // again, so the seek waits until the bar has rested for 200 ms and a fast drag does not
        // flood the player with seeks.
        SeekTimer.stop();
        if (ProgressBar->property("dragging").toBool())
            Player->Seek(ProgressBar->Position(), false);
    });
    connect(&TimerAutoPlay, &QTimer::timeout, this, [this] {
        // One shot as well. The player is checked because PlayPause toggles, and would pause a
        // clip the user has already started.
        TimerAutoPlay.stop();
        if (!Player->Playing())
            Player->PlayPause();
    });
    ProgressTimer.start();

    // The current geometry goes in as the starting value for LoadFormPlacement, and whatever
    // placement holds afterwards is applied.
    TFormPlacement placement{TWindowState::wsNormal, x(), y(), width(), height()};
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableSize() : QSize(1280, 1024);
    LoadFormPlacement(kFormName, placement, {screenSize.width(), screenSize.height()});
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    if (placement.WindowState == TWindowState::wsMaximized)
        setWindowState(Qt::WindowMaximized);
}

TFormCutVideo::~TFormCutVideo() {
    // These two timers call into Player, so they stop before it is released.
    ProgressTimer.stop();
    SeekTimer.stop();
    // Released while PanelPreview, the widget it was given, still exists.
    Player.reset();
    TFormPlacement placement{isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal,
                             x(), y(), width(), height()};
    SaveFormPlacement(kFormName, placement);
}

void TFormCutVideo::BuildControls() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelPreview = new QWidget(this);
    PanelPreview->setObjectName("PanelPreview");
    // A plain child widget does not paint its palette's window colour unless this is set.
    PanelPreview->setAutoFillBackground(true);
    QPalette silver = PanelPreview->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    PanelPreview->setPalette(silver);
    layout->addWidget(PanelPreview, 1);

    PanelPlayer = new QWidget(this);
    PanelPlayer->setObjectName("PanelPlayer");
    PanelPlayer->setFixedHeight(140);
    layout->addWidget(PanelPlayer);
    auto *playerLayout = new QVBoxLayout(PanelPlayer);

    PanelTitle = new QWidget(PanelPlayer);
    PanelTitle->setObjectName("PanelTitle");
    auto *titleLayout = new QHBoxLayout(PanelTitle);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    DurationLabel1 = new QLabel(PanelTitle);
    LabelDash = new QLabel("/", PanelTitle);
    DurationLabel2 = new QLabel(PanelTitle);
    DurationLabel1->setObjectName("DurationLabel1");
    LabelDash->setObjectName("LabelDash");
    DurationLabel2->setObjectName("DurationLabel2");
    titleLayout->addStretch();
    titleLayout->addWidget(DurationLabel1);
    titleLayout->addWidget(LabelDash);
    titleLayout->addWidget(DurationLabel2);
    titleLayout->addStretch();
    playerLayout->addWidget(PanelTitle);

    PanelPosBar = new QWidget(PanelPlayer);
    auto *barLayout = new QHBoxLayout(PanelPosBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    PlayButton = MakeButton(PanelPosBar, ControlPictures::TPlayerGlyph::Play,
                            ControlPictures::TPlayerGlyph::Pause, {});
    PlayButton->setFixedSize(32, 32);
    ButtonStop = MakeButton(PanelPosBar, ControlPictures::TPlayerGlyph::Stop, "Остановить");
    SoundButton = MakeButton(PanelPosBar, ControlPictures::TPlayerGlyph::Sound,
                             ControlPictures::TPlayerGlyph::SoundOff, "Выключить звук");
    ProgressBar = new TPosbar(PanelPosBar);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->SetCutMode(true);
    ProgressBar->SetMin(40);
    // In microseconds like all the bar's values, so the smallest cut is half a second.
    ProgressBar->SetMinCutSize(500000);
    ProgressBar->SetThumbImage(ControlPictures::PositionThumb());
    ProgressBar->SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
    ProgressBar->SetColors(QColor(128, 128, 128), QColor(28, 181, 255), QColor(128, 128, 128));
    ProgressBar->SetSize(3);
    // The handles hang below the thin bar.
    ProgressBar->setMinimumHeight(2 * ControlPictures::CutHandle(true).height() + 3);
    barLayout->addWidget(PlayButton);
    barLayout->addWidget(ButtonStop);
    barLayout->addWidget(SoundButton);
    barLayout->addWidget(ProgressBar, 1);
    playerLayout->addWidget(PanelPosBar);

    PanelCut = new QWidget(PanelPlayer);
    auto *cutLayout = new QHBoxLayout(PanelCut);
    cutLayout->setContentsMargins(0, 0, 0, 0);
    CutBeginButton = MakeButton(PanelCut, ControlPictures::TPlayerGlyph::CutBegin,
                                "Установить как начало обрезки");
    CutEndButton =
        MakeButton(PanelCut, ControlPictures::TPlayerGlyph::CutEnd, "Установить как конец обрезки");
    CutBeginEdit = new QLineEdit(PanelCut);
    CutEndEdit = new QLineEdit(PanelCut);
    for (QLineEdit *edit : {CutBeginEdit, CutEndEdit}) {
        // Every digit place is required, and the part after ";" makes a blank the filler for
        // places not yet typed.
        edit->setInputMask("99:99:99.999; ");
        // Set before textChanged is connected below, so filling in the start value does not run
        // CutEditChange and mark the cut as modified.
        edit->setText("00:00:00.000");
        edit->setFixedWidth(110);
    }
    ButtonSave = new QPushButton("Сохранить обрезку", PanelCut);
    ButtonCancel1 = new QPushButton("Отмена", PanelCut);
    cutLayout->addWidget(CutBeginButton);
    cutLayout->addWidget(CutBeginEdit);
    cutLayout->addWidget(new QLabel("‒", PanelCut));
    cutLayout->addWidget(CutEndEdit);
    cutLayout->addWidget(CutEndButton);
    cutLayout->addStretch();
    cutLayout->addWidget(ButtonSave);
    cutLayout->addWidget(ButtonCancel1);
    playerLayout->addWidget(PanelCut);

    PanelBottom = new QWidget(this);
    auto *bottomLayout = new QHBoxLayout(PanelBottom);
    ButtonAddToShow = new QPushButton("Добавить в слайд-шоу", PanelBottom);
    ButtonCancel2 = new QPushButton("Закрыть", PanelBottom);
    bottomLayout->addStretch();
    bottomLayout->addWidget(ButtonAddToShow);
    bottomLayout->addWidget(ButtonCancel2);
    // Stays hidden for cutting; PrepareViewer shows it in place of PanelCut.
    PanelBottom->hide();
    layout->addWidget(PanelBottom);

    connect(PlayButton, &TImageButton::clicked, this, [this] { Player->PlayPause(); });
    connect(ButtonStop, &TImageButton::clicked, this, [this] {
        // Drops a click that arrives while ReOpen is still at work, so the clip is not reopened
        // inside its own reopening.
        if (FStopBusy)
            return;
        FStopBusy = true;
        Player->ReOpen();
        FStopBusy = false;
    });
    connect(SoundButton, &TImageButton::clicked, this, [this] {
        Player->SetMute(!Player->Mute());
        SoundButton->SetDown(Player->Mute());
        SoundButton->setToolTip(Player->Mute() ? "Включить звук" : "Выключить звук");
    });
    connect(CutBeginButton, &TImageButton::clicked, this, [this] {
        ProgressBar->SetCutBegin(Player->Time());
        CutModified = true;
        RefreshLabels();
    });
    connect(CutEndButton, &TImageButton::clicked, this, [this] {
        ProgressBar->SetCutEnd(Player->Time());
        CutModified = true;
        RefreshLabels();
    });
    for (QLineEdit *edit : {CutBeginEdit, CutEndEdit}) {
        // While the user types, the bar follows the edits; the edits are rewritten from the bar
        // only when editing finishes. Rewriting them on every change would replace the text under
        // the cursor.
        connect(edit, &QLineEdit::textChanged, this, [this] { CutEditChange(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { RefreshLabels(); });
    }
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel1, &QPushButton::clicked, this, &QDialog::reject);
    // A third result besides accepted and rejected, which lets the caller of the viewer tell
    // adding the clip from closing the window.
    connect(ButtonAddToShow, &QPushButton::clicked, this, [this] { done(mrAddToShow); });
    connect(ButtonCancel2, &QPushButton::clicked, this, &QDialog::reject);
    ProgressBar->OnChangePosBegin = [this](TPosbar *, TMovingState s, int64_t p) {
        ProgressBarChangePosBegin(s, p);
    };
    ProgressBar->OnChangePosMoving = [this](TPosbar *, TMovingState s, int64_t p) {
        ProgressBarChangePosMoving(s, p);
    };
    ProgressBar->OnChangePosEnd = [this](TPosbar *, TMovingState s, int64_t p) {
        ProgressBarChangePosEnd(s, p);
    };
}

// CutBegin and CutEnd are in microseconds and serve as both input and output. They keep their
// values when the dialog is rejected or when nothing touched the cut. Values of 0 or less mean no
// cut point, and a MaxDuration of 0 or less means the clip's own length.
int TFormCutVideo::ShowModalEx(TUserDialogs &Dialogs, const std::string &Title,
                               const std::string &FileName, int64_t &CutBegin, int64_t &CutEnd,
                               int64_t MaxDuration, bool Mute) {
    // Cleared for each run, since a flag left from an earlier clip would let untouched cut points
    // be written back.
    CutModified = false;
    OpenClip(Dialogs, FileName, MaxDuration, CutBegin, CutEnd);
    Player->SetMute(Mute);
    setWindowTitle(QString::fromStdString(Title));
    const int result = Dialogs.Ask(*this) ? QDialog::Accepted : QDialog::Rejected;
    if (result == QDialog::Accepted && CutModified) {
        // Moves below 40 us are the bar's rounding, not the user's.
        if (std::llabs(ProgressBar->CutBegin() - CutBegin) >= 40)
            CutBegin = ProgressBar->CutBegin();
        if (std::llabs(ProgressBar->CutEnd() - CutEnd) >= 40)
            CutEnd = ProgressBar->CutEnd();
    }
    return result;
}

// Prepares the form but does not show it. The window size set here replaces the one the
// constructor loaded.
void TFormCutVideo::PrepareViewer(TUserDialogs &Dialogs, const std::string &Title,
                                  const std::string &FileName) {
    setWindowState(Qt::WindowNoState);
    resize(920, 720);
    ProgressTimer.setInterval(55);
    // The three -1 values select the clip's own length and the whole clip.
    OpenClip(Dialogs, FileName, -1, -1, -1);
    setWindowTitle(QString::fromStdString(Title));
    PanelPlayer->setFixedHeight(92);
    ProgressBar->SetCutMode(false);
    // This is the switch between the two modes: CutPanelShown asks about this panel, and the
    // labels, the edits and the automatic start depend on its answer.
    PanelCut->hide();
    PanelBottom->show();
}

void TFormCutVideo::OpenClip(TUserDialogs &Dialogs, const std::string &FileName,
                             int64_t MaxDuration, int64_t CutBegin, int64_t CutEnd) {
    // An exception ends the opening with a message and leaves the bar's old range in place. A
    // plain false from OpenFile shows the player's error text, if there is one, and still goes on
    // to set up the bar.
    try {
        if (!Player->OpenFile(FileName, false) && !Player->OpenError().empty())
            Dialogs.Message(Player->OpenError(), TMsgFlags::IconInformation);
        Player->UpdateScreenPosition();
    } catch (const std::exception &e) {
        Dialogs.Message(std::string("Не удалось загрузить файл, возможно он поврежден.\r\n") +
                            typeid(e).name() + " :" + e.what(),
                        TMsgFlags::IconWarning);
        return;
    }
    // The maximum comes first because the cut end falls back to it on the next line.
    ProgressBar->SetMax(MaxDuration > 0 ? MaxDuration : Player->Duration());
    ProgressBar->SetCutEnd(CutEnd > 0 ? CutEnd : ProgressBar->Max());
    ProgressBar->SetCutBegin(CutBegin > 0 ? CutBegin : 0);
    RefreshLabels();
}

// Asks isHidden, not isVisible: before the dialog is on screen isVisible is false for all its
// children, while isHidden is true only for a panel that was hidden on purpose.
bool TFormCutVideo::CutPanelShown() const { return !PanelCut->isHidden(); }

void TFormCutVideo::UpdateDurationLabels() {
    if (!CutPanelShown()) {
        DurationLabel1->setText(LabelTime(ProgressBar->Position(), true));
        DurationLabel2->setText(LabelTime(Player->Duration(), true));
        return;
    }
    // The bar may be given a length other than the clip's, so the shorter of the two is shown as
    // the source time.
    const int64_t source = std::min(ProgressBar->Max(), Player->Duration());
    // To the nearest millisecond: the bar's minimum of 40 us must not take a second off.
    auto text = [](int64_t us) {
        // A cut from 40 us to 10 s is 9999960 us: with the added 500 it makes 10000 ms and shows
        // "0:00:10", without it 9999 ms and "0:00:09".
        return QString::fromStdString(MsToTimeStr((us + 500) / 1000, false, true, true));
    };
    DurationLabel1->setText("Исходное время:   " + text(source));
    DurationLabel2->setText("После обрезки:   " +
                            text(ProgressBar->CutEnd() - ProgressBar->CutBegin()));
}

void TFormCutVideo::RefreshLabels() {
    if (CutPanelShown()) {
        // setText fires textChanged. Without this flag CutEditChange would run after the first
        // edit, read the second one's old text back into the bar and mark the cut as modified.
        FEditEventsDetached = true;
        CutBeginEdit->setText(EditText(ProgressBar->CutBegin()));
        CutEndEdit->setText(EditText(ProgressBar->CutEnd()));
        FEditEventsDetached = false;
    }
    UpdateDurationLabels();
}

void TFormCutVideo::CutEditChange() {
    if (FEditEventsDetached)
        return;
    // Both edits are read whichever one changed, so the bar takes both points at the edits'
    // precision of whole milliseconds.
    ProgressBar->SetCutBegin(CutEditTimeToUs(CutBeginEdit->text().toStdString()));
    ProgressBar->SetCutEnd(CutEditTimeToUs(CutEndEdit->text().toStdString()));
    CutModified = true;
}

void TFormCutVideo::ProgressTimerTimer() {
    UpdateDurationLabels();
    // During a drag the bar leads, and the player's older time would pull the thumb from under the
    // mouse.
    if (!ProgressBar->property("dragging").toBool())
        ProgressBar->SetPosition(Player->Time());
    // Read back from the player on each tick, so a state changed by something other than these
    // buttons shows as well.
    SoundButton->SetDown(Player->Mute());
    PlayButton->SetDown(Player->Playing());
    Player->UpdateScreenPosition();
}

// Moves the play position along with a dragged cut handle, so the following seek shows the picture
// at the cut point. Dragging the position thumb is no change to the cut and passes through
// untouched.
void TFormCutVideo::FollowHandle(TMovingState State) {
    if (State == msLeftCut) {
        CutModified = true;
        ProgressBar->SetPosition(ProgressBar->CutBegin());
    } else if (State == msRightCut) {
        CutModified = true;
        ProgressBar->SetPosition(ProgressBar->CutEnd());
    }
}

void TFormCutVideo::ProgressBarChangePosBegin(TMovingState State, int64_t) {
    ProgressTimer.stop();
    ProgressBar->setProperty("dragging", true);
    // Must be noted before the pause on the next line, which would otherwise make the answer
    // false.
    FResumeAfterDrag = Player->Playing();
    Player->Pause(false);
    FollowHandle(State);
    SeekTimer.start();
    RefreshLabels();
}

void TFormCutVideo::ProgressBarChangePosMoving(TMovingState State, int64_t) {
    FollowHandle(State);
    // start() on a running timer begins its 200 ms anew: with moves every 50 ms no seek happens
    // until the handle rests.
    SeekTimer.start();
    RefreshLabels();
}

void TFormCutVideo::ProgressBarChangePosEnd(TMovingState State, int64_t) {
    FollowHandle(State);
    ProgressBar->setProperty("dragging", false);
    // Cancels a seek still waiting, since the exact final position is sought right here.
    SeekTimer.stop();
    Player->Seek(ProgressBar->Position(), false);
    // Playback goes on only if it ran before the drag; otherwise the player stays paused on the
    // chosen picture.
    if (FResumeAfterDrag && !Player->Playing())
        Player->PlayPause();
    else
        Player->Pause(false);
    FResumeAfterDrag = false;
    // Restarted after the seek, so a tick does not put the bar back to the time before the drag.
    ProgressTimer.start();
    RefreshLabels();
}

void TFormCutVideo::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the viewer starts by itself, after the timer's 400 ms; the cutting form waits for the
    // user.
    if (!CutPanelShown())
        TimerAutoPlay.start();
}

void TFormCutVideo::closeEvent(QCloseEvent *event) {
    Player->Pause(true);
    QDialog::closeEvent(event);
}

// Accepting, rejecting and adding to the show all end here, so playback is paused in one place.
// Stopping TimerAutoPlay matters when the viewer is closed within its 400 ms, as the clip would
// otherwise start behind a closed window.
void TFormCutVideo::done(int result) {
    Player->Pause(true);
    TimerAutoPlay.stop();
    QDialog::done(result);
}

void TFormCutVideo::moveEvent(QMoveEvent *event) {
    QDialog::moveEvent(event);
    // Qt can deliver this event when there is no player, before the constructor has made it or
    // after the destructor has released it.
    if (Player)
        Player->UpdateScreenPosition();
}

void TFormCutVideo::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // The picture's place follows the preview panel, which the layout resizes with the window; the
    // same check for a missing player applies.
    if (Player)
        Player->UpdateScreenPosition();
}
