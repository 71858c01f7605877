/*
 * Builds the sound page of the slide editor and carries values both ways between its controls and
 * the current slide's audio parameters. An edit records an undo step before it touches the slide,
 * and AudioToComponents then redraws the controls from the stored data. UpdatingAudio is set
 * during that redraw so that the signals it raises are not taken for edits. Slider moves are
 * gathered by a 400 ms timer, while the other edits apply at once. One player, created on first
 * use, serves both preview buttons and the sound dialogs; its UserData names the button it plays
 * for.
 */
#include "slideeditor/textpages/AudioPage.h"

#include "engine/show/Slide.h"
#include "engine/show/SlideAudio.h"
#include "engine/show/SlideContainer.h"
#include "platform/audio/AudioMixer.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/DlgAudioRecord.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const char *const kNoSound = "<Звук не выбран>";

// The Qt parent owns and deletes the widget, here and in the helpers below, so plain pointers are
// enough.
QPushButton *button(const char *name, const char *text, QWidget *parent) {
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    return b;
}

QLabel *label(const char *name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QToolButton *toggle(const char *name, const char *text, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(text));
    // Qt toggles a checkable button before it emits clicked: mute handlers read the new state, and
    // the play handler has to correct it through AudioToComponents.
    b->setCheckable(true);
    return b;
}

// Three buttons do not fit side by side on the narrow page: the first alone, the other two
// under it.
QGridLayout *buttonRows(QPushButton *first, QPushButton *second, QPushButton *third) {
    // Created without a parent; the caller must add it to a layout, which takes it over.
    auto *rows = new QGridLayout;
    rows->addWidget(first, 0, 0, 1, 2);
    rows->addWidget(second, 1, 0);
    rows->addWidget(third, 1, 1);
    return rows;
}

// A loudspeaker, struck through while the button is down (muted); the fonts have no such sign.
QIcon muteIcon(const QStyle &style) {
    // The icon holds one picture per check state, so nothing has to swap it when the button
    // toggles.
    QIcon icon;
    icon.addPixmap(style.standardPixmap(QStyle::SP_MediaVolume), QIcon::Normal, QIcon::Off);
    icon.addPixmap(style.standardPixmap(QStyle::SP_MediaVolumeMuted), QIcon::Normal, QIcon::On);
    return icon;
}

// The item index is stored directly as SlideTrackStartType, and index 2 is the one that shows the
// seconds edit. Reordering the items would change the meaning of saved slides.
QComboBox *startCombo(QWidget *parent) {
    auto *combo = new QComboBox(parent);
    combo->setObjectName("ComboBoxAudioStart");
    for (const char *item : {"Проиграть сразу", "После окончания перехода", "Проиграть через..."})
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

// The length in ms of a sound file; nothing when it does not open.
std::optional<int64_t> soundLength(const std::string &file) {
    // Declared before the player that uses it, so it is destroyed after the player.
    platform::audio::Mixer silent; // checking a file plays nothing
    TBassPlayer checker(nullptr, &silent);
    checker.Init();
    checker.FileName = file;
    const bool opened = checker.Open() != 0;
    // The length has to be read before Close. A file that opens with length 0 counts as unusable,
    // so a track never gets an empty play range from here.
    const int64_t length = opened ? checker.Length() : 0;
    checker.Close();
    if (!opened || length <= 0)
        return std::nullopt;
    return length;
}

} // namespace

TAudioPage::TAudioPage(TFormEditor &Editor, TCommandSink &Commands) : mEditor(Editor) {
    TimerUpdateAudio = new QTimer(this);
    TimerUpdateAudio->setObjectName("TimerUpdateAudio");
    // Single shot, because TrackBarAudioVolume1Change restarts it on each slider move and one
    // pause should store one change.
    TimerUpdateAudio->setSingleShot(true);
    TimerUpdateAudio->setInterval(400);
    mEditor.RegisterEditTimer(TimerUpdateAudio);
    connect(TimerUpdateAudio, &QTimer::timeout, this,
            [this] { TimerUpdateAudioTimer(TimerUpdateAudio); });

    // Must run before the actions are added, since it creates the menu. The menu serves the
    // slide's sound, track 1; the transition has buttons of its own.
    build();
    PopupMenuAudioSlide->addAction(Commands.Add("ItemAudioCollection",
                                                QString::fromUtf8("Коллекция звуков"),
                                                [this] { ChooseFromCollection(1); }));
    PopupMenuAudioSlide->addAction(Commands.Add(
        "ItemSelectAudio", QString::fromUtf8("Выбрать файл"), [this] { ChooseFile(1); }));
}

TAudioPage::~TAudioPage() = default;

// Created on first request. Code that merely asks about a running preview tests mPlayer directly,
// so that a redraw of the page does not start up a player.
TBassPlayer *TAudioPage::Player() const {
    if (!mPlayer) {
        auto *self = const_cast<TAudioPage *>(this);
        self->mPlayer = std::make_unique<TBassPlayer>();
        self->mPlayer->Init();
    }
    return mPlayer.get();
}

void TAudioPage::build() {
    Page = new QWidget(mEditor.PageAudio);
    Page->setObjectName("PanelAudioPage");
    // The editor's page must already have a layout.
    mEditor.PageAudio->layout()->addWidget(Page);
    auto *layout = new QVBoxLayout(Page);

    layout->addWidget(new QLabel(QString::fromUtf8("Звук для всего слайда:"), Page));
    PanelAudio1 = new QWidget(Page);
    PanelAudio1->setObjectName("PanelAudio1");
    auto *line1 = new QHBoxLayout(PanelAudio1);
    line1->setContentsMargins(0, 0, 0, 0);
    ImageAudioPlay1 = toggle("ImageAudioPlay1", "▶", Page);
    LabelAudioName1 = label("LabelAudioName1", Page);
    LabelAudioTime1 = label("LabelAudioTime1", Page);
    ButtonCutAudio1 = button("ButtonCutAudio1", "Обрезать", Page);
    // Adding the widgets to this layout makes them children of PanelAudio1. The mouse handling
    // needs that: a click on a disabled label goes on to the panel.
    for (QWidget *w :
         {static_cast<QWidget *>(ImageAudioPlay1), static_cast<QWidget *>(LabelAudioName1),
          static_cast<QWidget *>(LabelAudioTime1), static_cast<QWidget *>(ButtonCutAudio1)})
        line1->addWidget(w);
    layout->addWidget(PanelAudio1);
    ButtonRecAudio = button("ButtonRecAudio", "Запись с микрофона", Page);
    ButtonOpenAudio1 = button("ButtonOpenAudio1", "Выбрать звук", Page);
    ButtonAudioClear1 = button("ButtonAudioClear1", "Убрать звук", Page);
    layout->addLayout(buttonRows(ButtonRecAudio, ButtonOpenAudio1, ButtonAudioClear1));
    // Left empty here; the constructor adds the actions after build returns.
    PopupMenuAudioSlide = new QMenu(Page);
    PopupMenuAudioSlide->setObjectName("PopupMenuAudioSlide");
    auto *start = new QHBoxLayout;
    LabelAudioStart = label("LabelAudioStart", Page);
    LabelAudioStart->setText(QString::fromUtf8("Начало:"));
    ComboBoxAudioStart = startCombo(Page);
    // Edit and unit label share a panel so that they are shown and hidden together.
    PanelAudioStart = new QWidget(Page);
    PanelAudioStart->setObjectName("PanelAudioStart");
    auto *startPanel = new QHBoxLayout(PanelAudioStart);
    startPanel->setContentsMargins(0, 0, 0, 0);
    EditAudioStart = new QLineEdit(PanelAudioStart);
    EditAudioStart->setObjectName("EditAudioStart");
    EditAudioStart->setFixedWidth(60);
    startPanel->addWidget(EditAudioStart);
    startPanel->addWidget(new QLabel(QString::fromUtf8("сек."), PanelAudioStart));
    start->addWidget(LabelAudioStart);
    start->addWidget(ComboBoxAudioStart);
    start->addWidget(PanelAudioStart);
    start->addStretch();
    layout->addLayout(start);

    layout->addWidget(new QLabel(QString::fromUtf8("Звук для перехода:"), Page));
    PanelAudio4 = new QWidget(Page);
    PanelAudio4->setObjectName("PanelAudio4");
    auto *line2 = new QHBoxLayout(PanelAudio4);
    line2->setContentsMargins(0, 0, 0, 0);
    ImageAudioPlay2 = toggle("ImageAudioPlay2", "▶", Page);
    LabelAudioName2 = label("LabelAudioName2", Page);
    LabelAudioTime2 = label("LabelAudioTime2", Page);
    ButtonCutAudio2 = button("ButtonCutAudio2", "Обрезать", Page);
    for (QWidget *w :
         {static_cast<QWidget *>(ImageAudioPlay2), static_cast<QWidget *>(LabelAudioName2),
          static_cast<QWidget *>(LabelAudioTime2), static_cast<QWidget *>(ButtonCutAudio2)})
        line2->addWidget(w);
    layout->addWidget(PanelAudio4);
    ButtonAudioCollection = button("ButtonAudioCollection", "Коллекция звуков", Page);
    ButtonOpenAudio2 = button("ButtonOpenAudio2", "Выбрать файл", Page);
    ButtonAudioClear2 = button("ButtonAudioClear2", "Убрать звук", Page);
    layout->addLayout(buttonRows(ButtonAudioCollection, ButtonOpenAudio2, ButtonAudioClear2));

    auto *volumes = new QGroupBox(QString::fromUtf8("Громкость:"), Page);
    auto *grid = new QGridLayout(volumes);
    const char *captions[] = {"Музыка", "Комментарии", "Звуки слайда"};
    // Addresses of the member pointers, so that the loop can fill them. Captions, bars and mutes
    // must keep the same order: music, comments, slide sounds.
    QSlider **bars[] = {&TrackBarAudioVolume1, &TrackBarAudioVolume2, &TrackBarAudioVolume3};
    QToolButton **mutes[] = {&ButtonAudioMute1, &ButtonAudioMute2, &ButtonAudioMute3};
    for (int i = 0; i < 3; ++i) {
        auto *slider = new QSlider(Qt::Vertical, volumes);
        slider->setObjectName(QString("TrackBarAudioVolume%1").arg(i + 1));
        slider->setRange(0, 100);
        slider->setInvertedAppearance(true); // position 0 at the top is loud
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBothSides);
        *bars[i] = slider;
        *mutes[i] =
            toggle(QString("ButtonAudioMute%1").arg(i + 1).toLatin1().constData(), "", volumes);
        (*mutes[i])->setIcon(muteIcon(*volumes->style()));
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), volumes), 0, i);
        grid->addWidget(slider, 1, i);
        grid->addWidget(*mutes[i], 2, i);
        // valueChanged also fires when AudioToComponents moves the bar; the handler drops those
        // calls by testing UpdatingAudio.
        connect(slider, &QSlider::valueChanged, this,
                [this, slider] { TrackBarAudioVolume1Change(slider); });
        QToolButton *mute = *mutes[i];
        // clicked comes from the user only, unlike toggled, so setChecked in the code does not
        // store anything.
        connect(mute, &QToolButton::clicked, this,
                [this, mute] { TrackBarAudioVolume1Change(mute); });
    }
    layout->addWidget(volumes);
    layout->addStretch();

    connect(mEditor.PageControl, &QTabWidget::currentChanged, this, [this] {
        if (mEditor.PageControl->currentWidget() == mEditor.PageAudio)
            AudioToComponents(); // the page shows what the slide holds now
    });
    connect(ComboBoxAudioStart, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxAudioStartChange(); });
    // textEdited is not raised by setText, so a redraw does not look like typing.
    connect(EditAudioStart, &QLineEdit::textEdited, this, [this] { EditAudioStartChange(); });
    // Leaving the edit or pressing Enter writes the stored time back, which replaces text that was
    // no number by the last accepted value.
    connect(EditAudioStart, &QLineEdit::editingFinished, this, [this] {
        if (!UpdatingAudio)
            AudioToComponents();
    });
    connect(ButtonOpenAudio1, &QPushButton::clicked, this, [this] { openSoundMenu(); });
    connect(ButtonOpenAudio2, &QPushButton::clicked, this, [this] { ChooseFile(2); });
    connect(ButtonAudioCollection, &QPushButton::clicked, this,
            [this] { ChooseFromCollection(2); });
    connect(ButtonRecAudio, &QPushButton::clicked, this, [this] { ButtonRecAudioClick(); });
    connect(ButtonAudioClear1, &QPushButton::clicked, this, [this] { ButtonAudioClearClick(1); });
    connect(ButtonAudioClear2, &QPushButton::clicked, this, [this] { ButtonAudioClearClick(2); });
    connect(ButtonCutAudio1, &QPushButton::clicked, this, [this] { ButtonCutAudioClick(1); });
    connect(ButtonCutAudio2, &QPushButton::clicked, this, [this] { ButtonCutAudioClick(2); });
    connect(ImageAudioPlay1, &QToolButton::clicked, this, [this] { ImageAudioPlayClick(1); });
    connect(ImageAudioPlay2, &QToolButton::clicked, this, [this] { ImageAudioPlayClick(2); });

    // A single click waits until a second one can no longer follow. Acting at once would open a
    // dialog or menu in the middle of a double click.
    mLineClickTimer = new QTimer(this);
    mLineClickTimer->setSingleShot(true);
    mLineClickTimer->setInterval(QApplication::doubleClickInterval());
    connect(mLineClickTimer, &QTimer::timeout, this, [this] {
        // The part is cleared before the action runs, since the action may open a dialog with its
        // own event loop in which new clicks arrive.
        if (QObject *part = std::exchange(mClickedPart, nullptr))
            SoundLineClick(part);
    });
    // The buttons on the lines are left out: they handle their own clicks.
    for (QWidget *part :
         {PanelAudio1, PanelAudio4, static_cast<QWidget *>(LabelAudioName1),
          static_cast<QWidget *>(LabelAudioTime1), static_cast<QWidget *>(LabelAudioName2),
          static_cast<QWidget *>(LabelAudioTime2)})
        part->installEventFilter(this);
}

// popup returns at once; the choice arrives later through the actions added in the constructor.
void TAudioPage::openSoundMenu() {
    mEditor.PausePlaying();
    PopupMenuAudioSlide->popup(
        ButtonOpenAudio1->mapToGlobal(QPoint(0, ButtonOpenAudio1->height())));
}

// A line with a sound has enabled labels, and clicking them cuts it. On an empty line the labels
// are disabled, so the click reaches the panel and offers a choice of sounds instead.
void TAudioPage::SoundLineClick(QObject *Part) {
    if (Part == LabelAudioName1 || Part == LabelAudioTime1)
        ButtonCutAudioClick(1);
    else if (Part == LabelAudioName2 || Part == LabelAudioTime2)
        ButtonCutAudioClick(2);
    else if (Part == PanelAudio1)
        openSoundMenu();
    else if (Part == PanelAudio4)
        ChooseFromCollection(2);
}

// A disabled label (a line without a sound) leaves its clicks to its line.
bool TAudioPage::eventFilter(QObject *Watched, QEvent *Event) {
    auto *part = qobject_cast<QWidget *>(Watched);
    const bool mouse = Event->type() == QEvent::MouseButtonPress ||
                       Event->type() == QEvent::MouseButtonRelease ||
                       Event->type() == QEvent::MouseButtonDblClick;
    // The order of the tests matters: the cast to QMouseEvent is valid only once the event type is
    // known to be a mouse event.
    if (!part || !part->isEnabled() || !mouse ||
        static_cast<QMouseEvent *>(Event)->button() != Qt::LeftButton)
        return QObject::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        // Drops a mark left by a double click whose last release never arrived here; it would
        // swallow this click.
        mAfterDoubleClick = false;
        break;
    case QEvent::MouseButtonDblClick:
        // Qt sends press, release, double click, release. The first release has started the timer,
        // so it is stopped here and the action runs once.
        mLineClickTimer->stop();
        mClickedPart = nullptr;
        // Set before the action, which may block in a dialog; the release that ends the double
        // click must not start another click.
        mAfterDoubleClick = true;
        SoundLineClick(part);
        break;
    default: // the release
        if (std::exchange(mAfterDoubleClick, false))
            break;
        // Releasing outside the part cancels the click, as with a button.
        if (part->rect().contains(static_cast<QMouseEvent *>(Event)->position().toPoint())) {
            mClickedPart = part;
            mLineClickTimer->start();
        }
        break;
    }
    // Consumes the event: passed on, a click on a label would also reach its line and count as a
    // click there.
    return true;
}

// Points into the current slide and is nullptr without one. Fetch it again after a dialog rather
// than keeping it, since the slide is looked up on each call.
TSlideAudio *TAudioPage::audio() const {
    TSlide *slide = mEditor.GetCurrentSlide();
    return slide ? &slide->AudioParams : nullptr;
}

// 1 is the slide's sound; any other number means the transition's.
TBassTrack *TAudioPage::track(int Track) const {
    TSlideAudio *a = audio();
    if (!a)
        return nullptr;
    return Track == 1 ? &a->SlideTrack : &a->TransitionTrack;
}

// The layer does not matter, because sound belongs to the slide.
void TAudioPage::SelectionChanged(TLayer *) { AudioToComponents(); }

void TAudioPage::AudioToComponents() {
    TSlideAudio *a = audio();
    if (!a)
        return;
    // No return may stand between this line and the reset at the end, or the page would ignore
    // further edits.
    UpdatingAudio = true;
    struct Line {
        TBassTrack &track;
        QPushButton *cut, *clear;
        QLabel *time, *name;
        QToolButton *play;
    };
    const Line lines[] = {
        {a->SlideTrack, ButtonCutAudio1, ButtonAudioClear1, LabelAudioTime1, LabelAudioName1,
         ImageAudioPlay1},
        {a->TransitionTrack, ButtonCutAudio2, ButtonAudioClear2, LabelAudioTime2, LabelAudioName2,
         ImageAudioPlay2},
    };
    for (const Line &line : lines) {
        const bool empty = line.track.IsEmpty();
        for (QWidget *w : {static_cast<QWidget *>(line.cut), static_cast<QWidget *>(line.clear),
                           static_cast<QWidget *>(line.time), static_cast<QWidget *>(line.name),
                           static_cast<QWidget *>(line.play)})
            w->setEnabled(!empty);
        line.time->setText(
            QString::fromStdString(SoundLengthText(line.track.GetDuration(), empty)));
        line.name->setText(empty
                               ? QString::fromUtf8(kNoSound)
                               : QFileInfo(QString::fromStdString(line.track.FileName)).fileName());
        // Both lines may hold the same file, so the button is compared as well as the name. The
        // name in turn catches a track that was replaced while the old sound is still playing.
        const bool playing = !empty && mPlayer && mPlayer->UserData == line.play &&
                             mPlayer->FileName == line.track.FileName && mPlayer->Mode() == bsmPlay;
        // Also takes back the toggle of a click when the sound did not start.
        line.play->setChecked(playing);
    }
    const bool slideEmpty = a->SlideTrack.IsEmpty();
    for (QWidget *w :
         {static_cast<QWidget *>(LabelAudioStart), static_cast<QWidget *>(EditAudioStart),
          static_cast<QWidget *>(ComboBoxAudioStart)})
        w->setEnabled(!slideEmpty);
    // Keeps the list on a valid item: a stored type of 5 would show the third one.
    ComboBoxAudioStart->setCurrentIndex(std::clamp(a->SlideTrackStartType, 0, 2));
    // Stored in milliseconds, shown in seconds: 1500 appears as 1.5.
    EditAudioStart->setText(QString::number(a->SlideTrackStartTime / 1000.0));
    PanelAudioStart->setVisible(a->SlideTrackStartType == 2);
    struct Volume {
        QToolButton *mute;
        QSlider *bar;
        bool muted;
        int volume;
    };
    // The third row reads the slide track alone; ComponentsToAudio writes the same mute and volume
    // to the transition track.
    const Volume volumes[] = {
        {ButtonAudioMute1, TrackBarAudioVolume1, a->MusicMute, a->MusicVolume},
        {ButtonAudioMute2, TrackBarAudioVolume2, a->RecordsMute, a->RecordsVolume},
        {ButtonAudioMute3, TrackBarAudioVolume3, a->SlideTrack.Mute, a->SlideTrack.VolumeTrack},
    };
    for (const Volume &v : volumes) {
        v.mute->setChecked(v.muted);
        v.mute->setToolTip(QString::fromUtf8(v.muted ? "Включить звук" : "Отключить звук"));
        // The position depends on the mute flag too, so the bar of a muted channel must not be
        // read back as its volume.
        v.bar->setValue(VolumeToBar(v.volume, v.muted));
    }
    UpdatingAudio = false;
}

// With OnlyMute the bars are not read. After a click that unmutes, the bar still stands where the
// muted state put it, and reading it would overwrite the volume kept in the slide.
void TAudioPage::ComponentsToAudio(bool OnlyMute) {
    TSlideAudio *a = audio();
    if (UpdatingAudio || !a)
        return;
    a->MusicMute = ButtonAudioMute1->isChecked();
    a->RecordsMute = ButtonAudioMute2->isChecked();
    // One button controls both sounds of the slide.
    a->SlideTrack.Mute = a->TransitionTrack.Mute = ButtonAudioMute3->isChecked();
    if (OnlyMute)
        return;
    // A muted channel keeps its stored volume, which is there again when the sound is switched
    // back on.
    if (!a->MusicMute)
        a->MusicVolume = BarToVolume(TrackBarAudioVolume1->value());
    if (!a->RecordsMute)
        a->RecordsVolume = BarToVolume(TrackBarAudioVolume2->value());
    if (!a->SlideTrack.Mute)
        a->SlideTrack.VolumeTrack = a->TransitionTrack.VolumeTrack =
            BarToVolume(TrackBarAudioVolume3->value());
}

// Sender is the timer after slider moves, or a mute button when the click handler calls this
// directly.
void TAudioPage::TimerUpdateAudioTimer(QObject *Sender) {
    TimerUpdateAudio->stop();
    if (UpdatingAudio || !audio())
        return;
    // Recorded before the slide changes, so that the undo step holds the old values.
    mEditor.HistoryManager->AddRecord();
    const bool onlyMute =
        Sender == ButtonAudioMute1 || Sender == ButtonAudioMute2 || Sender == ButtonAudioMute3;
    ComponentsToAudio(onlyMute);
    // Brings tooltips and bars in line with the new mute states.
    AudioToComponents();
    mEditor.IsModified = true;
}

void TAudioPage::TrackBarAudioVolume1Change(QObject *Sender) {
    if (UpdatingAudio)
        return;
    mEditor.PausePlaying();
    if (Sender == ButtonAudioMute1 || Sender == ButtonAudioMute2 || Sender == ButtonAudioMute3) {
        TimerUpdateAudioTimer(Sender); // the click already toggled the button
        return;
    }
    QToolButton *mutes[] = {ButtonAudioMute1, ButtonAudioMute2, ButtonAudioMute3};
    const QSlider *bars[] = {TrackBarAudioVolume1, TrackBarAudioVolume2, TrackBarAudioVolume3};
    // Moving a bar switches its channel back on; while the button stays down, ComponentsToAudio
    // would skip the new volume.
    for (int i = 0; i < 3; ++i)
        if (Sender == bars[i])
            mutes[i]->setChecked(false);
    // Restarts the countdown: moves at 0, 200 and 500 ms are stored together at about 900 ms, as
    // one undo step.
    TimerUpdateAudio->stop();
    TimerUpdateAudio->start();
}

// The closing step of an edit; the caller must have recorded the undo step and changed the slide
// before.
void TAudioPage::changed() {
    AudioToComponents();
    mEditor.IsModified = true;
}

void TAudioPage::ComboBoxAudioStartChange() {
    TSlideAudio *a = audio();
    if (UpdatingAudio || !a)
        return;
    mEditor.PausePlaying();
    const int type = ComboBoxAudioStart->currentIndex();
    // Choosing the same item again records no empty undo step.
    if (type == a->SlideTrackStartType)
        return;
    mEditor.HistoryManager->AddRecord();
    a->SlideTrackStartType = type;
    changed();
    // Only after changed, which has just shown the panel; a hidden edit cannot usefully take the
    // focus.
    if (type == 2 && PanelAudioStart->isVisible())
        EditAudioStart->setFocus();
}

void TAudioPage::EditAudioStartChange() {
    TSlideAudio *a = audio();
    if (UpdatingAudio || !a)
        return;
    mEditor.PausePlaying();
    const std::optional<int64_t> ms = StartSecondsToMs(EditAudioStart->text().toStdString());
    if (!ms)
        return; // no number: nothing stored, no step
    mEditor.HistoryManager->AddRecord();
    a->SlideTrackStartTime = int32_t(*ms);
    // changed is avoided on purpose here: it would rewrite the edit's text while the user is
    // typing in it.
    mEditor.IsModified = true;
}

void TAudioPage::setTrackFile(int Track, const std::string &FileName) {
    TSlideAudio *a = audio();
    if (!a)
        return;
    // Measured first, because the length decides whether the file is usable and later becomes the
    // end of the play range.
    const std::optional<int64_t> length = soundLength(FileName);
    if (length) { // a file the sound library cannot open is passed over silently
        try {
            // Throws for a name the slide cannot take. The check precedes the undo step, so a
            // refused file leaves both slide and history unchanged.
            TSlideAudio::CheckSoundFileName(FileName);
        } catch (const std::invalid_argument &error) {
            mEditor.Host->Ask(error.what(), TMsgFlags::IconError);
            AudioToComponents();
            return;
        }
        mEditor.HistoryManager->AddRecord();
        if (Track == 1)
            a->SetSlideTrackFileName(FileName);
        else
            a->SetTransitionTrackFileName(FileName);
        TBassTrack *t = track(Track);
        // The cut is reset to the whole file, since limits set for the former sound would not fit.
        // A sound of three minutes gets 0 to 180000.
        t->CutBegin = 0;
        t->CutEnd = *length;
        mEditor.IsModified = true;
    }
    AudioToComponents();
}

void TAudioPage::ChooseFile(int Track) {
    if (UpdatingAudio || !audio())
        return;
    mEditor.PausePlaying();
    // A cancelled dialog returns no value and changes nothing.
    if (const std::optional<std::string> file =
            mEditor.UserDialogs.OpenMediaFile(TMediaKind::Sound))
        setTrackFile(Track, *file);
}

void TAudioPage::ChooseFromCollection(int Track) {
    if (UpdatingAudio || !audio())
        return;
    mEditor.PausePlaying();
    TFormAudioCollection collection(&mEditor);
    collection.SetAudioPath(1);
    collection.SelectFileName = audio()->TransitionTrack.FileName;
    // The dialog borrows the page's player, which stays owned by the page and outlives the dialog.
    collection.SetBassPlayer(Player());
    // An empty name means that nothing was chosen. setTrackFile looks up the slide again after the
    // dialog.
    if (const std::string file = mEditor.UserDialogs.Ask(collection); !file.empty())
        setTrackFile(Track, file);
}

// A recording goes to the slide's sound only, hence the fixed track 1.
void TAudioPage::ButtonRecAudioClick() {
    if (UpdatingAudio || !audio())
        return;
    mEditor.PausePlaying();
    TFormAudioRecord recorder(mEditor.UserDialogs, &mEditor);
    recorder.SetBassPlayer(Player());
    if (const std::string file = mEditor.UserDialogs.Ask(recorder); !file.empty())
        setTrackFile(1, file);
}

void TAudioPage::ButtonAudioClearClick(int Track) {
    if (UpdatingAudio || !audio())
        return;
    mEditor.PausePlaying();
    const char *question =
        Track == 1 ? "Убрать текущий звук для слайда?" : "Убрать текущий звук для перехода?";
    // Any answer other than 6 ends here, before an undo step is recorded.
    if (mEditor.Host->Ask(question, TMsgFlags::YesNoQuestion) != 6)
        return;
    mEditor.HistoryManager->AddRecord();
    track(Track)->Clear();
    changed();
}

void TAudioPage::ButtonCutAudioClick(int Track) {
    if (UpdatingAudio || !audio())
        return;
    mEditor.PausePlaying();
    TBassTrack *t = track(Track);
    if (t->IsEmpty())
        return;
    // The cutting dialog uses the same player. Without this, its playback of the same file would
    // show the line's play button as pressed.
    if (mPlayer)
        mPlayer->UserData = nullptr;
    TFormCutMusic cutter(&mEditor);
    cutter.OnHide = [this] {
        AudioToComponents();
        mEditor.IsModified = true;
    };
    // The undo step is passed in as a callback, so the dialog decides when to record it.
    cutter.StartCutMusic(
        Track == 1 ? ButtonCutAudio1 : ButtonCutAudio2, TCutTarget{nullptr, t}, nullptr, Player(),
        [this] { mEditor.HistoryManager->AddRecord(); }, false);
    // The dialog is run only if StartCutMusic has left it visible.
    if (cutter.isVisible())
        mEditor.UserDialogs.Ask(cutter);
    changed();
}

void TAudioPage::ImageAudioPlayClick(int Track) {
    TBassTrack *t = track(Track);
    if (UpdatingAudio || !t || t->IsEmpty()) {
        // The click has already toggled the button; the redraw puts it back.
        AudioToComponents();
        return;
    }
    QToolButton *button = Track == 1 ? ImageAudioPlay1 : ImageAudioPlay2;
    TBassPlayer *player = Player();
    // Starts unless this very button is already playing this file. Pressing the other line's
    // button therefore switches the sound over, and a second press on the same one stops it.
    if (player->UserData != button || player->FileName != t->FileName ||
        player->Mode() != bsmPlay) {
        player->UserData = button;
        player->Close();
        // The limits and fades are copied at the start, so the preview plays the cut part and
        // later edits of the track do not reach it.
        player->MinPosition = t->CutBegin;
        player->MaxPosition = t->CutEnd;
        player->FaderIn = t->FaderIn;
        player->FaderOut = t->FaderOut;
        // The preview ignores the slide's volume and mute settings.
        player->MaxVolume = 100;
        player->FileName = t->FileName;
        // Raises the play button when the sound ends by itself.
        player->OnEndPlaying = [this](TBassPlayer *) { AudioToComponents(); };
        // If the file does not open, nothing plays and the final redraw releases the button.
        if (player->Open() != 0) {
            player->SetPosition(player->MinPosition);
            player->Play();
        }
    } else {
        player->ClearParams();
    }
    AudioToComponents();
}

// Does nothing unless a preview is running, and creates no player just to find that out.
void TAudioPage::PauseAudioPreview() {
    if (mPlayer && mPlayer->Mode() == bsmPlay) {
        mPlayer->ClearParams();
        AudioToComponents();
    }
}
