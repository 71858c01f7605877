/*
 * Lets the user choose the kept range of a track's file on a position bar while the caller's
 * player previews it. StartCutMusic copies the track into FEditTrack, opens the file in the player
 * and loads the range into the bar. From then on the bar holds the range: drags, cut buttons and
 * typed times change it first, and RefreshComponents carries its edges to the time fields and
 * FEditTrack. A timer brings the player's position and state back to the thumb, labels and
 * buttons. The caller's track is written in Save, and hiding the popup stops the timer and closes
 * the player.
 */
#include "sounddialogs/DlgCutMusic.h"

#include "core/AppLog.h"
#include "core/ZelUtils.h"
#include "engine/show/BassTrack.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/AudioListBox.h"
#include "sounddialogs/CutMusicRules.h"
#include "widgets/ControlPictures.h"
#include "widgets/PositionControls.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The groove and its outline: the classic grey (Qt::gray is a lighter one).
const QColor kGroove(128, 128, 128);

QString TimeLabel(int64_t Ms) { return QString::fromStdString(MsToTimeStr(Ms, false, true, true)); }

// The black markers the caption asks the user to move.
QImage CutMarker(bool Left) {
    QImage marker(9, 16, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    QPainter p(&marker);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The two markers mirror each other: the left one has its stem at x 0 to 2 and its tip at x 9,
    // the right one its stem at 7 to 9 and its tip at 0, so both point into the kept range.
    p.drawRect(Left ? 0 : 7, 0, 2, 16);
    p.drawPolygon(Left ? QPolygonF({QPointF(2, 4), QPointF(9, 8), QPointF(2, 12)})
                       : QPolygonF({QPointF(7, 4), QPointF(0, 8), QPointF(7, 12)}));
    return marker;
}

} // namespace

TFormCutMusic::TFormCutMusic(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint),
      FEditTrack(std::make_unique<TMusicTrack>(nullptr)) {
    // Leaves the corners outside the rounded panel of paintEvent see-through instead of filling
    // the window's rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(495, 135);

    LabelFileName =
        new QLabel(QStringLiteral("Для обрезки музыки передвигайте чёрные маркеры:"), this);
    ProgressBar = new TPosbar(this);
    ProgressBar->SetCutMode(true);
    ProgressBar->SetMinCutSize(50);
    // The thumb marks where playing is and where the cut buttons cut.
    ProgressBar->SetThumbImage(ControlPictures::PositionThumb());
    ProgressBar->SetCutImages(CutMarker(true), CutMarker(false));
    ProgressBar->SetColors(kGroove, QColor(28, 181, 255), kGroove);
    ProgressBar->SetSize(3);
    // The markers hang below the thin bar.
    ProgressBar->setMinimumHeight(2 * CutMarker(true).height() + 3);

    // The mask goes in before the connection, so a text change it causes cannot reach
    // EditTimeChange, which reads both fields, while the second one does not exist yet.
    auto timeEdit = [this] {
        auto *edit = new QLineEdit(this);
        edit->setInputMask(QStringLiteral("09:99:99; "));
        edit->setFixedWidth(70);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditTimeChange(edit); });
        return edit;
    };
    EditBeginTime = timeEdit();
    LabelSeparator = new QLabel(QStringLiteral("-"), this);
    EditEndTime = timeEdit();
    LabelTime1 = new QLabel(QStringLiteral("Исходное время:"), this);
    LabelDuration = new QLabel(QStringLiteral("0:00:00"), this);
    LabelTime2 = new QLabel(QStringLiteral("После обрезки:"), this);
    LabelCutTime = new QLabel(QStringLiteral("0:00:00"), this);

    ButtonPlay = new QPushButton(this);
    ButtonPlay->setIcon(QIcon(QPixmap::fromImage(DrawPlayPicture())));
    ButtonPlay->setCheckable(true);
    ButtonCutLeft = new QPushButton(QStringLiteral("[◀"), this);
    ButtonCutLeft->setToolTip(QStringLiteral("Обрезать по текущей позиции слева"));
    ButtonCutRight = new QPushButton(QStringLiteral("▶]"), this);
    ButtonCutRight->setToolTip(QStringLiteral("Обрезать по текущей позиции справа"));
    ButtonSave = new QPushButton(QStringLiteral("Сохранить"), this);
    ButtonSave->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    ButtonClear = new QPushButton(QStringLiteral("Сброс"), this);

    for (QPushButton *button : {ButtonPlay, ButtonCutLeft, ButtonCutRight})
        button->setFixedWidth(36);
    auto *times = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonPlay, ButtonCutLeft, ButtonCutRight,
                                                       EditBeginTime, LabelSeparator, EditEndTime})
        times->addWidget(w);
    times->addStretch();
    times->addWidget(ButtonClear);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelTime1, LabelDuration, LabelTime2, LabelCutTime})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(4);
    layout->addWidget(LabelFileName);
    layout->addWidget(ProgressBar);
    layout->addLayout(times);
    layout->addLayout(buttons);

    // Dragging a cut edge takes the thumb along, so the thumb stands at the edge being moved. The
    // player is left alone until the drag ends in DragEnd.
    ProgressBar->OnChangePosBegin = [this](TPosbar *, TMovingState State, int64_t) {
        if (State == msLeftCut)
            ProgressBar->SetPosition(ProgressBar->CutBegin());
        else if (State == msRightCut)
            ProgressBar->SetPosition(ProgressBar->CutEnd());
        RefreshComponents();
    };
    ProgressBar->OnChangePosMoving = ProgressBar->OnChangePosBegin;
    ProgressBar->OnChangePosEnd = [this](TPosbar *, TMovingState State, int64_t Position) {
        DragEnd(State, Position);
    };
    connect(ButtonPlay, &QPushButton::clicked, this, [this] { PlayClick(); });
    connect(ButtonCutLeft, &QPushButton::clicked, this, [this] {
        ProgressBar->SetCutBegin(ProgressBar->Position());
        RefreshComponents();
    });
    connect(ButtonCutRight, &QPushButton::clicked, this, [this] {
        ProgressBar->SetCutEnd(ProgressBar->Position());
        RefreshComponents();
    });
    // Back to the whole file: the edges go to 0 and Max, and the refresh copies them into the
    // fields and FEditTrack.
    connect(ButtonClear, &QPushButton::clicked, this, [this] {
        ProgressBar->SetCutBegin(0);
        ProgressBar->SetCutEnd(ProgressBar->Max());
        RefreshComponents();
    });
    connect(ButtonSave, &QPushButton::clicked, this, [this] {
        Save();
        close();
    });
    // Cancelling needs no undo, because the edits so far live in the bar and FEditTrack, not in
    // the caller's track.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });

    // About 18 updates a second.
    TimerProgress.setInterval(55);
    connect(&TimerProgress, &QTimer::timeout, this, [this] { TimerProgressTimer(); });
}

TFormCutMusic::~TFormCutMusic() = default;

void TFormCutMusic::StartCutMusic(QWidget *Control, TCutTarget Track, TTrackList *TrackList,
                                  TBassPlayer *Player, std::function<void()> OnBeforeSaveTrack,
                                  bool IsBlackSkin) {
    FOnBeforeSaveTrack = std::move(OnBeforeSaveTrack);
    TPopupAnchor anchor;
    // A row's rectangle is in viewport coordinates, so it is mapped through the viewport and not
    // through the list itself.
    if (auto *list = qobject_cast<QListWidget *>(Control)) {
        const QRect item = list->visualItemRect(list->currentItem());
        anchor.ItemBottomRight = list->viewport()->mapToGlobal(item.bottomRight());
    } else if (Control) {
        anchor.ControlBottomMiddle =
            Control->mapToGlobal(QPoint(Control->width() / 2, Control->height()));
    }
    const QScreen *screen = Control ? Control->screen() : QGuiApplication::primaryScreen();
    move(CutPopupPlace(anchor, size(), screen->geometry().size()));

    FBassPlayer = Player;
    ProgressBar->SetColors(kGroove, IsBlackSkin ? QColor(255, 181, 28) : QColor(28, 181, 255),
                           kGroove);
    if (!Track.Music && !Track.Sound)
        return;
    FOriginalTrack = Track;
    FTrackList = TrackList;
    // Zero for a slide's sound, which turns off the matching of the track's end with the bar's end
    // here and in RefreshComponents.
    FTrackLength = Track.Music ? Track.Music->Duration : 0;
    // Music wins when both pointers are set, and Save chooses in the same order.
    if (Track.Music) {
        FEditTrack->Assign(Track.Music);
    } else {
        FEditTrack->FileName = Track.Sound->FileName;
        FEditTrack->CutBegin = Track.Sound->CutBegin;
        FEditTrack->CutEnd = Track.Sound->CutEnd;
    }
    // Saving a track whose file is missing would write the bar's previous range into it.
    const bool found = FileExistsWithPath(FEditTrack->FileName);
    ButtonSave->setEnabled(found);
    LabelFileName->setText(found ? QStringLiteral("Для обрезки музыки передвигайте чёрные маркеры:")
                                 : QStringLiteral("Файл не найден: ") +
                                       QString::fromStdString(FEditTrack->FileName));
    if (FBassPlayer && found) {
        try {
            FBassPlayer->ClearParams();
            FBassPlayer->FileName = FEditTrack->FileName;
            FBassPlayer->Open();
            const int64_t length = FBassPlayer->Length();
            // The length is known once the file is open. The range is first widened to the whole
            // file and then narrowed to the track's cut, so no edge of the previously shown track
            // remains when the new ones are set.
            ProgressBar->SetMax(length);
            ProgressBar->SetMin(0);
            ProgressBar->SetCutBegin(0);
            ProgressBar->SetCutEnd(length);
            ProgressBar->SetCutBegin(FEditTrack->CutBegin);
            // With a track length of 180000 and a decoder length of 180012, a stored end of 180000
            // is put at 180012, the bar's very end, rather than 12 ms before it.
            const bool toTheEnd = FTrackLength > 0 && FEditTrack->CutEnd >= FTrackLength;
            ProgressBar->SetCutEnd(toTheEnd ? length : FEditTrack->CutEnd);
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Cut preview: ") + error.what());
        }
    }
    RefreshComponents();
    show();
    // Fills the labels at once instead of after the first interval. It has to follow show(), since
    // the handler returns early while the popup is hidden.
    TimerProgressTimer();
    TimerProgress.start();
}

void TFormCutMusic::RefreshComponents() {
    // setText emits textChanged, which leads to EditTimeChange. Without the flag, updating the
    // begin field would make it read the end field's old text and push that back into the bar.
    FUpdatingComponents = true;
    // Drops the flag on every way out, an exception included; left set, it would make the fields
    // ignore typing.
    struct TClear {
        bool &flag;
        ~TClear() { flag = false; }
    } clear{FUpdatingComponents};
    ShowTime(*EditBeginTime, ProgressBar->CutBegin());
    ShowTime(*EditEndTime, ProgressBar->CutEnd());
    FEditTrack->CutBegin = ProgressBar->CutBegin();
    // The reverse of the mapping in StartCutMusic: an end at the bar's Max of 180012 is kept as
    // the track's own 180000, so opening and saving an uncut track does not change its end.
    const bool toTheEnd = FTrackLength > 0 && ProgressBar->CutEnd() == ProgressBar->Max();
    FEditTrack->CutEnd = toTheEnd ? FTrackLength : ProgressBar->CutEnd();
}

// A field the user types in keeps its text and its cursor unless the bar changed the time.
void TFormCutMusic::ShowTime(QLineEdit &Edit, int64_t Ms) {
    const QString text = CutTimeText(Ms);
    const bool typed = &Edit == FTyped;
    // A typed text may differ in form from CutTimeText and still mean the same time; it is
    // replaced only if the bar ended up with another value.
    if (Edit.displayText() == text || (typed && CutTimeOfText(Edit.displayText()) == Ms))
        return;
    const int cursor = Edit.cursorPosition();
    Edit.setText(text);
    // setText moves the cursor to the end, which would disturb typing in the middle of the field.
    if (typed)
        Edit.setCursorPosition(cursor);
}

// Typing in either field sends both times to the bar, and the refresh then shows the range the bar
// really took. FTyped is set just for that refresh, so that ShowTime can spare the field being
// edited.
void TFormCutMusic::EditTimeChange(const QLineEdit *Typed) {
    if (FUpdatingComponents)
        return;
    ProgressBar->SetCutBegin(CutTimeOfText(EditBeginTime->displayText()));
    ProgressBar->SetCutEnd(CutTimeOfText(EditEndTime->displayText()));
    FTyped = Typed;
    RefreshComponents();
    FTyped = nullptr;
}

// State is a TMovingState passed as int. After an edge drag the player goes to the edge as the bar
// holds it, not to the reported Position. A failed seek is logged and the refresh still runs.
void TFormCutMusic::DragEnd(int State, int64_t Position) {
    if (FBassPlayer) {
        try {
            if (State == msProgress)
                FBassPlayer->SetPosition(Position);
            else if (State == msLeftCut)
                FBassPlayer->SetPosition(ProgressBar->CutBegin());
            else if (State == msRightCut)
                FBassPlayer->SetPosition(ProgressBar->CutEnd());
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Cut preview: ") + error.what());
        }
    }
    RefreshComponents();
}

void TFormCutMusic::TimerProgressTimer() {
    if (!isVisible())
        return;
    try {
        // During a drag the thumb belongs to the mouse; following the player then would pull it
        // away.
        if (FBassPlayer && ProgressBar->Moving() == msNone)
            ProgressBar->SetPosition(FBassPlayer->Position());
        LabelDuration->setText(TimeLabel(ProgressBar->Max()));
        LabelCutTime->setText(TimeLabel(ProgressBar->CutEnd() - ProgressBar->CutBegin()));
        // The button follows the player's real mode, so it also comes up when playback ends by
        // itself or fails to start.
        ButtonPlay->setChecked(FBassPlayer && FBassPlayer->Mode() == bsmPlay);
        ButtonClear->setEnabled(
            !(ProgressBar->CutBegin() == 0 && ProgressBar->CutEnd() == ProgressBar->Max()));
    } catch (const std::exception &error) {
        // Stopping here keeps a lasting player error from being logged on every tick.
        TimerProgress.stop();
        AppLog().LogW(std::string("Cut preview: ") + error.what());
    }
}

void TFormCutMusic::PlayClick() {
    if (!FBassPlayer)
        return;
    try {
        // The button's state before the click: down while playing.
        if (!ButtonPlay->isChecked()) {
            // Qt toggles a checkable button before it emits clicked, so an unchecked button here
            // means it was down and the player was playing.
            FBassPlayer->Pause();
        } else {
            // A stream closed at its end is opened again from the bar's start.
            if (FBassPlayer->Position() == 0 && FBassPlayer->MaxPosition == 0 &&
                FBassPlayer->Mode() == bsmClose) {
                FBassPlayer->Open();
                FBassPlayer->SetPosition(FBassPlayer->MinPosition);
            }
            FBassPlayer->Play();
        }
    } catch (const std::exception &error) {
        AppLog().LogW(std::string("Cut preview: ") + error.what());
    }
}

void TFormCutMusic::Save() {
    // Runs before the first write, while the caller's tracks still hold their old values.
    if (FOnBeforeSaveTrack)
        FOnBeforeSaveTrack();
    const TMusicTrack &e = *FEditTrack;
    if (TMusicTrack *t = FOriginalTrack.Music) {
        if (FTrackList) {
            // The track after this one in the voice list, whose silence may have to change as
            // well; it can be null, and then only this track's silence is adjusted.
            TMusicTrack *next = FTrackList->GetItem(FTrackList->IndexOf(t) + 1);
            TVoiceCut cut{t->SilenceDuration, t->CutBegin, t->CutEnd, e.CutBegin, e.CutEnd, {}};
            if (next)
                cut.NextSilence = next->SilenceDuration;
            // Computed from the old and the new edges together, so it must come before CutBegin
            // and CutEnd are overwritten below.
            const TVoiceCutShift shift = ShiftVoiceCut(cut);
            if (next && shift.NextSilence)
                next->SilenceDuration = *shift.NextSilence;
            t->SilenceDuration = shift.Silence;
        }
        t->FileName = e.FileName;
        t->Duration = e.Duration;
        t->CutBegin = e.CutBegin;
        t->CutEnd = e.CutEnd;
    } else if (TBassTrack *s = FOriginalTrack.Sound) {
        // No duration is written back, as StartCutMusic copied only the name and the edges from a
        // sound.
        s->FileName = e.FileName;
        s->CutBegin = e.CutBegin;
        s->CutEnd = e.CutEnd;
    }
}

void TFormCutMusic::paintEvent(QPaintEvent *) {
    // The popup's own shape: a rounded panel with a thin frame.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(244, 244, 244));
    // The half-pixel inset centres the 1-pixel pen inside the widget: at a width of 495 the
    // outline runs from 0.5 to 494.5 and is not clipped at the border.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Save, Cancel and a click outside the popup all end here, so the player is released in one place.
// OnHide comes last, when the timer is stopped and the player has been told to close.
void TFormCutMusic::hideEvent(QHideEvent *event) {
    TimerProgress.stop();
    if (FBassPlayer) {
        try {
            FBassPlayer->Close();
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Cut preview: ") + error.what());
        }
    }
    QDialog::hideEvent(event);
    if (OnHide)
        OnHide();
}
