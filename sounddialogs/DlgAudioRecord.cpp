/*
 * Runs the microphone recording dialog: choosing a format and a file, recording with pause and
 * stop, and listening to the take. FRecorder writes the file, and FRecordFileName names the last
 * take that was started, from which the save, play and restart buttons follow. Most actions end in
 * UpdateControls, which derives the controls from the recorder, the file and the player.
 * ProgressTimer runs during a recording and also notices one that ended by itself, while
 * TimerForBassPlayer refreshes the playback display. The format choices are loaded when the dialog
 * is built and saved when it is destroyed.
 */
#include "sounddialogs/DlgAudioRecord.h"

#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "platform/settings/SettingsKey.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/AudioListBox.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"
#include "widgets/skins/SkinLooks.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <filesystem>

namespace {

const char *const kParamsValue = "FormAudioParams";
// The dialog's two fixed heights, with the format panel open and closed; UpdateCodecPanel switches
// between them.
constexpr int kHeightWithFormats = 344;
constexpr int kHeightWithoutFormats = 273;
const QColor kTimeIdle(255, 128, 128);

// One row per format: the codec's name and the file's extension.
struct TAudioFormat {
    const char *Text, *Codec, *Extension;
};
// The rows must stay in the order of the ComboBoxCodec entries, because BuildOutputOptions picks a
// row by the box's index. UpdateCodecPanel also relies on MP3 being at index 1.
const TAudioFormat kFormats[] = {
    {"WAV", "pcm_s16le", ".wav"},
    {"MP3", "libmp3lame", ".mp3"},
    {"FLAC", "flac", ".flac"},
};

// The number before the first blank of a combo text ("48000 Гц"), or Fallback.
int LeadingNumber(const QString &Text, int Fallback) {
    bool ok = false;
    const int value = Text.section(' ', 0, 0).toInt(&ok);
    return ok ? value : Fallback;
}

// A number other than 0 is true, so the "-1" that SaveParams writes for an open panel reads as
// shown. Text that is neither a number nor true or false gives no value, and the caller then
// leaves the panel as it is.
std::optional<bool> TextToBool(const QString &Text) {
    bool ok = false;
    const int number = Text.trimmed().toInt(&ok);
    if (ok)
        return number != 0;
    if (Text.trimmed().compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (Text.trimmed().compare("false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// The pictures of the record panel's buttons, by their place in the panel's picture list.
enum TRecordPicture { rpRecord = 0, rpPlay = 2, rpPause = 3, rpStop = 4 };

QImage DrawRecordPicture() {
    QImage picture(16, 16, QImage::Format_ARGB32);
    // The image starts with undefined pixels, so the area around the circle has to be cleared
    // first.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return picture;
}

QImage DrawPausePicture() {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(QRect(3, 3, 4, 10), QColor(40, 90, 170));
    p.fillRect(QRect(9, 3, 4, 10), QColor(40, 90, 170));
    return picture;
}

QIcon RecordPicture(TRecordPicture Index) {
    switch (Index) {
    case rpRecord:
        return QIcon(QPixmap::fromImage(DrawRecordPicture()));
    case rpPlay:
        return QIcon(QPixmap::fromImage(DrawPlayPicture()));
    case rpPause:
        return QIcon(QPixmap::fromImage(DrawPausePicture()));
    case rpStop:
        return QIcon(QPixmap::fromImage(DrawStopPicture()));
    }
    return {};
}

QPushButton *MakeButton(QWidget *parent, const QString &text) {
    auto *button = new QPushButton(text, parent);
    // These buttons sit in no layout: LayoutButtons moves them and relies on the size given here.
    button->resize(130, 32);
    return button;
}

} // namespace

std::string RecordFileChoice(TUserDialogs &Dialogs, const std::string &Extension,
                             const std::string &Proposed) {
    // ".mp3" loses its dot and becomes "MP3" for the description, while the pattern keeps the
    // extension as given: "(*.mp3)|*.mp3".
    const std::string upper = QString::fromStdString(Extension).mid(1).toUpper().toStdString();
    const std::string filter = "Аудио в формате " + upper + " (*" + Extension + ")|*" + Extension;
    std::string file = Dialogs.SaveFileName({}, filter, Proposed);
    // The extension is added only to a name that has none: "take" becomes "take.mp3" and
    // "take.wav" stays. An empty name, meaning no choice, is returned unchanged so that the caller
    // can stop.
    if (!file.empty() && std::filesystem::path(file).extension().empty())
        file += Extension;
    return file;
}

TFormAudioRecord::TFormAudioRecord(TUserDialogs &Dialogs, QWidget *parent)
    : QDialog(parent), FDialogs(Dialogs) {
    setWindowTitle("Запись с микрофона");
    // The controls must exist before the timers are connected and the settings loaded, since both
    // reach them.
    BuildControls();
    ProgressTimer.setInterval(200);
    TimerForBassPlayer.setInterval(500);
    connect(&ProgressTimer, &QTimer::timeout, this, [this] { RecorderProgress(); });
    connect(&TimerForBassPlayer, &QTimer::timeout, this, [this] { UpdateControls(true); });
    // Runs for as long as the dialog exists, since playback can begin and end at times the buttons
    // do not see. ProgressTimer is started by a successful StartRecord and stopped by StopRecord.
    TimerForBassPlayer.start();
    LoadParams();
    UpdateControls(false);
}

TFormAudioRecord::~TFormAudioRecord() {
    // The recorder was given the address of FWavePauseFlag, so it is stopped while the dialog's
    // members still exist.
    FRecorder.stop();
    SaveParams();
}

// Builds the panels and connects the buttons. The record panel's children are placed by
// LayoutButtons, while the info, format and bottom panels arrange theirs with Qt layouts.
void TFormAudioRecord::BuildControls() {
    setFixedWidth(420);
    PanelInfo = new QWidget(this);
    LabelInfo = new QLabel("Запись звука будет происходить с микрофона по умолчанию", PanelInfo);
    LabelInfo->setWordWrap(true);
    (new QVBoxLayout(PanelInfo))->addWidget(LabelInfo);

    PanelRecord = new QWidget(this);
    PanelRecord->setObjectName("PanelRecord");
    SetSkinSection(PanelRecord, "EDIT"); // as designed; the dark look makes it "PANEL_LOW"
    LabelTime = new QLabel("0:00:00", PanelRecord);
    LabelTime->setAlignment(Qt::AlignCenter);
    QFont big = LabelTime->font();
    big.setPointSize(20);
    LabelTime->setFont(big);
    ButtonStartRecord = MakeButton(PanelRecord, "Начать запись");
    ButtonStartRecord->setDefault(true);
    ButtonPauseRecord = MakeButton(PanelRecord, "Пауза");
    ButtonStopRecord = MakeButton(PanelRecord, "Остановить");
    ButtonPlayRecord = MakeButton(PanelRecord, "Прослушать");
    ButtonRestartRecord = MakeButton(PanelRecord, "Записать заново");
    ButtonStartRecord->setIcon(RecordPicture(rpRecord));
    ButtonRestartRecord->setIcon(RecordPicture(rpRecord));
    ButtonStopRecord->setIcon(RecordPicture(rpStop));
    ButtonPlayRecord->setIcon(RecordPicture(rpPlay));
    LabelCodecInfo = new QLabel(PanelRecord);
    LabelCodecInfo->setObjectName("LabelCodecInfo");
    LabelCodecInfo->setAlignment(Qt::AlignCenter);
    LabelCodecInfo->setCursor(Qt::PointingHandCursor);
    QPalette link = LabelCodecInfo->palette();
    link.setColor(QPalette::WindowText, QColor(0, 128, 255));
    LabelCodecInfo->setPalette(link);
    // A QLabel has no click signal; eventFilter turns the mouse release into opening the format
    // panel and handles the hover colours.
    LabelCodecInfo->installEventFilter(this);

    PanelCodecInfo = new QWidget(this);
    PanelCodecInfo->setObjectName("PanelCodecInfo");
    // The panel is raised above its siblings, so it has to paint a background of its own.
    PanelCodecInfo->setAutoFillBackground(true);
    auto *grid = new QGridLayout(PanelCodecInfo);
    auto addRow = [&](int row, const char *label, QLabel *&labelOut, QComboBox *&box,
                      QStringList items) {
        labelOut = new QLabel(label, PanelCodecInfo);
        box = new QComboBox(PanelCodecInfo);
        // The items go in before the signal is connected: adding the first item changes the
        // current index, and UpdateCodecPanel would then run while later boxes do not exist yet.
        box->addItems(items);
        grid->addWidget(labelOut, row, 0);
        grid->addWidget(box, row, 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateCodecPanel(); });
    };
    addRow(0, "Формат:", LabelCodec, ComboBoxCodec, {"WAV", "MP3", "FLAC"});
    addRow(1, "Режим:", LabelMode, ComboBoxMode, {"Моно", "Стерео"});
    addRow(2, "Частота:", LabelSample, ComboBoxSample,
           {"48000 Гц", "44100 Гц", "32000 Гц", "22050 Гц"});
    addRow(3, "Битрейт:", LabelBitrate, ComboBoxBitrate,
           {"48 Кбит", "64 Кбит", "96 Кбит", "128 Кбит", "160 Кбит", "192 Кбит", "256 Кбит",
            "320 Кбит"});
    ButtonCloseCodec = new QPushButton("✕", PanelCodecInfo);
    ButtonCloseCodec->setFixedSize(24, 24);
    grid->addWidget(ButtonCloseCodec, 0, 2, Qt::AlignTop);
    PanelCodecInfo->hide();

    PanelBottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(PanelBottom);
    ButtonSave = new QPushButton("Добавить к слайду", PanelBottom);
    ButtonCancel = new QPushButton("Отмена", PanelBottom);
    bottom->addStretch();
    bottom->addWidget(ButtonSave);
    bottom->addWidget(ButtonCancel);

    // The first recording and a repeated one take the same path, so a repeat asks for the file
    // again.
    connect(ButtonStartRecord, &QPushButton::clicked, this, [this] { StartRecord(); });
    connect(ButtonRestartRecord, &QPushButton::clicked, this, [this] { StartRecord(); });
    connect(ButtonPauseRecord, &QPushButton::clicked, this, [this] { PauseRecord(); });
    connect(ButtonStopRecord, &QPushButton::clicked, this, [this] { StopRecord(); });
    connect(ButtonPlayRecord, &QPushButton::clicked, this, [this] { PlayRecord(); });
    connect(ButtonCloseCodec, &QPushButton::clicked, this, [this] { ToggleCodecPanel(); });
    // QDialog leads both accept and reject to done, where a running recording is finished.
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets MP3, mono, 44100 Hz and 128 kbit first, then replaces them with what the stored text
// offers. Each early return therefore leaves a complete, usable choice.
void TFormAudioRecord::LoadParams() {
    ComboBoxCodec->setCurrentIndex(1);
    ComboBoxMode->setCurrentIndex(0);
    ComboBoxSample->setCurrentIndex(1);
    ComboBoxBitrate->setCurrentIndex(3);
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const std::optional<std::string> text = key.ReadString(kParamsValue);
    if (!text)
        return;
    const QStringList items = QString::fromStdString(*text).split(',');
    // Five parts are needed, four box indices and the panel's state; a shorter text is ignored as
    // a whole.
    if (items.size() <= 4)
        return;
    QComboBox *boxes[] = {ComboBoxCodec, ComboBoxMode, ComboBoxSample, ComboBoxBitrate};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int index = items[i].trimmed().toInt(&ok);
        // An index that does not fit its box is skipped by itself, and that box keeps its default.
        if (ok && index >= 0 && index < boxes[i]->count())
            boxes[i]->setCurrentIndex(index);
    }
    if (const std::optional<bool> shown = TextToBool(items[4]))
        PanelCodecInfo->setVisible(*shown);
}

void TFormAudioRecord::SaveParams() const {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    // The defaults with the panel closed give "1,0,1,3,0". The order must match the one LoadParams
    // reads. isHidden asks for the panel's own state; isVisible would be false whenever the dialog
    // itself is not on screen, as is usual by the time the destructor saves.
    const std::string text = std::to_string(ComboBoxCodec->currentIndex()) + "," +
                             std::to_string(ComboBoxMode->currentIndex()) + "," +
                             std::to_string(ComboBoxSample->currentIndex()) + "," +
                             std::to_string(ComboBoxBitrate->currentIndex()) + "," +
                             (PanelCodecInfo->isHidden() ? "0" : "-1");
    key.WriteString(kParamsValue, text);
}

TAudioRecordOptions TFormAudioRecord::BuildOutputOptions() const {
    TAudioRecordOptions options;
    // The clamp also covers the index -1 of a box with no selection.
    const TAudioFormat &format = kFormats[std::clamp(ComboBoxCodec->currentIndex(), 0, 2)];
    options.AudioCodec = format.Codec;
    options.Extension = format.Extension;
    options.Channels = ComboBoxMode->currentIndex() == 1 ? 2 : 1;
    options.SampleRate = LeadingNumber(ComboBoxSample->currentText(), 44100);
    // The box is enabled for MP3 alone, so FLAC keeps the default bit rate of the options.
    if (ComboBoxBitrate->isEnabled())
        options.BitRate = int64_t(LeadingNumber(ComboBoxBitrate->currentText(), 128)) * 1000;
    if (options.AudioCodec == "pcm_s16le")
        options.BitRate = int64_t(options.SampleRate) * options.Channels * 16;
    return options;
}

bool TFormAudioRecord::Recording() const { return FRecorder.recording(); }

// The checks run from cheap to final: the encoder is tested before the user is asked for a file,
// and a cancelled choice leaves the last take's name untouched.
void TFormAudioRecord::StartRecord() {
    if (FBassPlayer)
        FBassPlayer->Close();
    const TAudioRecordOptions options = BuildOutputOptions();
    if (!platform::audio::encoderAvailable(options.AudioCodec)) {
        FDialogs.Message("Не удалось загрузить модули FFmpeg.", TMsgFlags::IconInformation);
        return;
    }
    const std::string file = RecordFileChoice(FDialogs, options.Extension, FDefaultFileName);
    if (file.empty())
        return;
    // Blocks a second start while the device opens; UpdateControls enables the button again at the
    // end, also after a failure.
    ButtonStartRecord->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Cleared before the recorder gets its address, so that a pause left from an earlier take does
    // not hold up the new one.
    FWavePauseFlag = false;
    std::string error;
    const platform::audio::CaptureFailure failure =
        FRecorder.start({file, options.AudioCodec, options.Channels, options.SampleRate,
                         options.BitRate, &FWavePauseFlag},
                        &error);
    QApplication::restoreOverrideCursor();
    // Only success changes the file name and the started flag. After a failure the previous take,
    // if there is one, can still be played and added.
    switch (failure) {
    case platform::audio::CaptureFailure::None:
        FRecordFileName = file;
        FRecordingStarted = true;
        ProgressTimer.start();
        break;
    case platform::audio::CaptureFailure::NoEncoder:
        FDialogs.Message("Не удалось загрузить модули FFmpeg.", TMsgFlags::IconInformation);
        break;
    case platform::audio::CaptureFailure::NoInput:
        FDialogs.Message("Не удалось запустить запись с микрофона, возможно он не подключен.",
                         TMsgFlags::IconInformation);
        break;
    case platform::audio::CaptureFailure::Output:
        FDialogs.Message("Запись в указанный файл недоступна. Возможно он открыт в другой "
                         "программе, либо нет доступа на запись данных.",
                         TMsgFlags::IconQuestion);
        break;
    }
    UpdateControls(false);
}

void TFormAudioRecord::PauseRecord() {
    // The recorder holds a pointer to this flag, so the change reaches it without another call.
    FWavePauseFlag = !FWavePauseFlag.load();
    UpdateControls(false);
}

// The recorder is stopped before LoadTake opens the file, so the player meets a finished
// recording. Clearing FRecordingStarted keeps RecorderProgress from treating this stop as one that
// happened by itself.
void TFormAudioRecord::StopRecord() {
    FRecorder.stop();
    FRecordingStarted = false;
    ProgressTimer.stop();
    FWavePauseFlag = false;
    LoadTake();
    UpdateControls(false);
}

// Opens the take without playing it, to learn the length that UpdateControls shows next to the
// play button. Without a player or a file the previous length stays.
void TFormAudioRecord::LoadTake() {
    if (!FBassPlayer || !FileExistsWithPath(FRecordFileName))
        return;
    FBassPlayer->ClearParams();
    FBassPlayer->FileName = FRecordFileName;
    FBassPlayer->Open();
    FLastDuration = FBassPlayer->Length();
}

// One button both plays and stops. Stopping closes the player instead of pausing it, and the next
// press opens the file anew; Length is read again because the file may have changed since.
void TFormAudioRecord::PlayRecord() {
    if (FBassPlayer) {
        if (FBassPlayer->Mode() == bsmPlay) {
            FBassPlayer->Close();
        } else {
            FBassPlayer->FileName = FRecordFileName;
            FBassPlayer->Open();
            FBassPlayer->Play();
            FLastDuration = FBassPlayer->Length();
        }
    }
    UpdateControls(false);
}

void TFormAudioRecord::RecorderProgress() {
    // Only StopRecord clears the started flag, so a set flag with an idle recorder means that
    // nobody asked for the stop.
    if (FRecordingStarted && !FRecorder.recording()) {
        // The recording ended by itself: the file holds what was recorded up to the error.
        StopRecord();
        // StopRecord has already ended the timer and cleared the flag, so no later tick reports
        // the same error again while the message is open.
        const std::string error = FRecorder.error();
        if (!error.empty())
            FDialogs.Message("В процессе записи произошла ошибка\r\n" + error,
                             TMsgFlags::IconWarning);
        return;
    }
    const int64_t ms = FRecorder.durationUs() / 1000;
    LabelTime->setText(QString::fromStdString(MsToTimeStr(ms, false, true, true)));
    // The colour alternates with the seconds: 3400 ms is second 3, odd and red, and 4000 ms
    // returns to the idle colour.
    SetTimeColour((ms / 1000) % 2 == 1 ? QColor(Qt::red) : kTimeIdle);
    UpdateControls(false);
}

int64_t TFormAudioRecord::RecordedMs() const { return FRecorder.durationUs() / 1000; }

void TFormAudioRecord::SetTimeColour(const QColor &Colour) {
    QPalette palette = LabelTime->palette();
    palette.setColor(QPalette::WindowText, Colour);
    LabelTime->setPalette(palette);
}

// Derives the buttons and the time text anew from the current state, so it may be called at any
// moment after the controls are built. Calls from the playback timer pass true and leave the
// format panel alone, as playback does not affect it.
void TFormAudioRecord::UpdateControls(bool FromTimer) {
    const bool recording = FRecorder.recording();
    const bool recorded = !recording && FileExistsWithPath(FRecordFileName);
    ButtonSave->setEnabled(FileExistsWithPath(FRecordFileName) && !recording);
    ButtonStopRecord->setVisible(recording);
    ButtonPauseRecord->setVisible(recording);
    // The start button shows only until a first take has a name; from then on the restart button
    // takes its place, provided the file exists.
    ButtonStartRecord->setVisible(!recording && FRecordFileName.empty());
    ButtonStartRecord->setEnabled(!recording);
    ButtonPlayRecord->setVisible(recorded);
    ButtonRestartRecord->setVisible(recorded);
    const bool playerHasFile = FBassPlayer && FBassPlayer->Mode() != bsmClose;
    ButtonPlayRecord->setEnabled(playerHasFile || (FBassPlayer && recorded));
    const bool paused = FWavePauseFlag.load();
    ButtonPauseRecord->setText(paused ? "Возобновить" : "Пауза");
    ButtonPauseRecord->setIcon(RecordPicture(paused ? rpPlay : rpPause));
    // Removes the red that RecorderProgress may have left. isHidden gives the button's own state,
    // which is already right before the dialog is shown.
    if (!ButtonStartRecord->isHidden() || !ButtonRestartRecord->isHidden())
        SetTimeColour(kTimeIdle);
    if (FBassPlayer && !ButtonPlayRecord->isHidden()) {
        const bool playing = FBassPlayer->Mode() == bsmPlay;
        ButtonPlayRecord->setIcon(RecordPicture(playing ? rpStop : rpPlay));
        ButtonPlayRecord->setText(playing ? "Остановить" : "Прослушать");
        // While playing the text is position and length, such as "0:00:05 / 0:01:00"; otherwise it
        // is zero and the length last read.
        const std::string length =
            MsToTimeStr(playing ? FBassPlayer->Length() : FLastDuration, false, true, true);
        const std::string position =
            playing ? MsToTimeStr(FBassPlayer->Position(), false, true, true) : "0:00:00";
        LabelTime->setText(QString::fromStdString(position + " / " + length));
    }
    if (!FromTimer)
        UpdateCodecPanel();
    LayoutButtons();
}

// Locks the format choices during a recording, because the recorder was given its options at the
// start.
void TFormAudioRecord::UpdateCodecPanel() {
    const bool recording = FRecorder.recording();
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelCodec, LabelMode, LabelSample, LabelBitrate,
                                          ComboBoxCodec, ComboBoxMode, ComboBoxSample})
        w->setEnabled(!recording);
    const bool mp3 = ComboBoxCodec->currentIndex() == 1;
    // BuildOutputOptions reads this enabled state to decide whether the chosen bit rate applies,
    // so it is more than a matter of looks.
    ComboBoxBitrate->setEnabled(!recording && mp3);
    LabelBitrate->setEnabled(!recording && mp3);
    // The text is left as it was during a recording: the bit rate box is disabled then, and the
    // rate would drop out of the line.
    if (!recording) {
        QString text = ComboBoxCodec->currentText() + " (" + ComboBoxMode->currentText() + "), " +
                       ComboBoxSample->currentText();
        if (ComboBoxBitrate->isEnabled())
            text += ", " + ComboBoxBitrate->currentText();
        LabelCodecInfo->setText(text);
    }
    // Changing the height of a shown dialog brings a resizeEvent, which places the panels again.
    setFixedHeight(PanelCodecInfo->isHidden() ? kHeightWithoutFormats : kHeightWithFormats);
}

void TFormAudioRecord::ToggleCodecPanel() {
    // Updates are held back so that moving and showing the panel appear as one step.
    setUpdatesEnabled(false);
    PanelCodecInfo->move(0, 140);
    PanelCodecInfo->setVisible(PanelCodecInfo->isHidden());
    setUpdatesEnabled(true);
    UpdateCodecPanel();
}

// Places the panels and the record panel's controls by hand from the current width and height. It
// runs on show, on resize and after each UpdateControls, so positions set elsewhere do not last.
void TFormAudioRecord::LayoutButtons() {
    const int w = width();
    // The format panel opens at 140 below the record panel, over the free space.
    PanelInfo->setGeometry(0, 0, w, 40);
    PanelRecord->setGeometry(0, 40, w, 100);
    // The height is 344 - 140 - 48 = 156, exactly the room between the record panel and the bottom
    // panel when the dialog has its larger height.
    PanelCodecInfo->setGeometry(0, 140, w, kHeightWithFormats - 140 - 48);
    PanelBottom->setGeometry(0, height() - 48, w, 48);
    PanelCodecInfo->raise();
    const int pw = PanelRecord->width(), ph = PanelRecord->height();
    LabelTime->setGeometry(0, 0, pw, 36);
    LabelCodecInfo->setGeometry(0, ph - 22, pw, 20);
    const int bh = ButtonStartRecord->height();
    // A button height of 32 gives (100 - 32) / 2 + 8 = 42, which puts the row between the time,
    // ending at 36, and the format line, starting at 78.
    const int top = (ph - bh) / 2 + 8;
    ButtonStartRecord->move((pw - ButtonStartRecord->width()) / 2, top);
    auto placePair = [&](QPushButton *first, QPushButton *second) {
        // Two buttons of 130 with a gap of 8 in a width of 420 start at 76 and 214.
        const int left = (pw - first->width() - second->width() - 8) / 2;
        first->move(left, top);
        second->move(left + first->width() + 8, top);
    };
    // Both pairs share one place: pause and stop are visible during a recording, play and restart
    // only outside it.
    placePair(ButtonPauseRecord, ButtonStopRecord);
    placePair(ButtonPlayRecord, ButtonRestartRecord);
}

void TFormAudioRecord::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    LayoutButtons();
}

void TFormAudioRecord::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    LayoutButtons();
}

// The save and cancel buttons, Escape and the window's close button all come through here. The
// started flag is tested as well, to catch a recording that ended by itself before the progress
// timer noticed.
void TFormAudioRecord::done(int result) {
    // Closing while recording stops and finishes the file first.
    if (FRecorder.recording() || FRecordingStarted)
        StopRecord();
    // StopRecord may just have opened the take in the player, so the player is reset after it and
    // not before.
    if (FBassPlayer && FBassPlayer->Mode() != bsmClose)
        FBassPlayer->ClearParams();
    QDialog::done(result);
}

bool TFormAudioRecord::eventFilter(QObject *watched, QEvent *event) {
    if (watched == LabelCodecInfo) {
        if (event->type() == QEvent::MouseButtonRelease) {
            ToggleCodecPanel();
            // The release is consumed here, whereas Enter and Leave go on to the base class after
            // the colour is set.
            return true;
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // Blue link colours on the light panel, light ones on the dark look's panel.
            const bool onEdit = SkinSection(PanelRecord) == QLatin1String("EDIT");
            const bool enter = event->type() == QEvent::Enter;
            const QColor colour = onEdit ? (enter ? QColor(0, 64, 170) : QColor(0, 128, 255))
                                         : (enter ? QColor(Qt::white) : QColor(238, 238, 238));
            SetTextColour(LabelCodecInfo, colour);
        }
    }
    return QDialog::eventFilter(watched, event);
}
