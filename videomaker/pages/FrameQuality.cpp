/*
 * Lets the user tune one device preset before conversion: codec or resolution buttons, frame size,
 * bitrate or file size, sound, and a logo. LoadPresets copies the device into EditDevice, and the
 * handlers change the current preset of that copy. Size changes go through FrameSizeChanged and
 * then BitrateChanged, which keeps quality position, bitrate and file size in step and stores the
 * result; the boxes below go through SaveFromOtherParams. Both routes compute from cached members
 * (codec factor, frame rate, audio bitrate, frame size), so these must be refreshed first.
 * FVideoBitrate at zero means the bitrate is not loaded yet and holds back writing.
 */
#include "videomaker/pages/FrameQuality.h"

#include "core/ZelLocalization.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "videomaker/QualityModel.h"
#include "videomaker/pages/VideoMakerHost.h"
#include "widgets/TypedNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr int kButtonGap = 6;
// Starting widths, in pixels, for codec and for resolution buttons. FillCodecButtons widens them
// to the longest caption and then cuts them to the room in the row.
constexpr int kCodecButtonWidth = 68;
constexpr int kResolutionButtonWidth = 105;
constexpr int kButtonHeight = 40;
constexpr int kArrowHeight = 10;
const char *const kInfoMessage = "Выбранное разрешение видео не поддерживается кодеком.";

QString Q(const std::string &Text) { return QString::fromStdString(Text); }

// Gives the "176x144" form that ParseFrameSize reads back and that SaveFromOtherParams compares as
// plain text, so the separator must stay a small Latin x.
std::string SizeText(TFrameSizePoint Size) {
    return std::to_string(Size.X) + "x" + std::to_string(Size.Y);
}

// A preset's extension as the container table spells it.
std::string ExtWithoutDot(const std::string &Ext) {
    // Only one leading dot goes: ".flv" becomes "flv", while "flv" and an empty text come back
    // unchanged.
    return !Ext.empty() && Ext[0] == '.' ? Ext.substr(1) : Ext;
}

// A key held with Ctrl, Alt or Meta: a command to the edit, whatever text it carries.
bool isShortcut(const QKeyEvent &Key) {
    return Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The blank before the unit is needed: BitrateChanged reads the number up to the first blank and
// gives up if there is none.
QString KbitText(int Kbit) { return QString::number(Kbit) + " " + QString::fromUtf8(kKbitUnit); }

// Fills just the five fields that tell codecs apart, enough for IsThisCodec to match a button's
// entry against the container's codecs.
TOutputOptions EntryOptions(const TCodecInfo &Info) {
    TOutputOptions oo;
    oo.VideoCodec = Info.CodecName;
    oo.VideoTag = Info.CodecTag;
    oo.VideoPreset = Info.CodecPreset;
    oo.NormType = Info.NormType;
    oo.TargetType = Info.TargetType;
    return oo;
}

// Size, bitrate and sound play no part, so two presets that differ only in those count as one
// codec and share a button.
bool SameEntry(const TCodecInfo &Info, const TOutputOptions &OO) {
    return Info.CodecName == OO.VideoCodec && Info.CodecTag == OO.VideoTag &&
           Info.CodecPreset == OO.VideoPreset && Info.NormType == OO.NormType &&
           Info.TargetType == OO.TargetType;
}

// The pointer under the chosen button.
QPixmap ArrowPicture() {
    QPixmap pixmap(20, kArrowHeight);
    // A new QPixmap holds undefined pixels, so it is cleared before the triangle is drawn, point
    // up, over its full 20 by 10 pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 130, 200));
    painter.drawPolygon(
        QPolygon({QPoint(10, 0), QPoint(20, kArrowHeight), QPoint(0, kArrowHeight)}));
    return pixmap;
}

// Adding to an empty box makes the first item current, so callers have to set the wanted index
// after filling.
void FillBox(QComboBox *Box, const TStrings &Items) {
    Box->clear();
    for (const std::string &item : Items)
        Box->addItem(Q(item));
}

// Selects the entry with that text; an editable box shows an unlisted text as typed.
void SelectText(QComboBox *Box, const QString &Text) {
    const int at = Box->findText(Text);
    // An index of -1 clears the selection and, in an editable box, the text as well; the unlisted
    // text must therefore be set after it.
    Box->setCurrentIndex(at);
    if (at < 0 && Box->isEditable())
        Box->setEditText(Text);
}

} // namespace

// Builds the widgets first and connects them last, so setting ranges and texts here runs no
// handler. The two device copies stay empty until LoadPresets fills them.
TFrameQuality::TFrameQuality(TVideoMakerHost &Host, QWidget *Parent)
    : QWidget(Parent), EditDevice(std::make_unique<TDevicePresets>()),
      OriginalDevice(std::make_unique<TDevicePresets>()), FHost(Host) {
    LabelHint = new QLabel(this);
    LabelHint->setWordWrap(true);
    LabelHint->setContentsMargins(0, 24, 0, 12);

    auto *devicePanel = new QWidget(this);
    ImageDevice = new QLabel(devicePanel);
    ImageDevice->setObjectName("ImageDevice");
    ImageDevice->setFixedSize(90, 90);
    ImageDevice->setAlignment(Qt::AlignCenter);
    auto *buttons = new QWidget(devicePanel);
    // Room for all the buttons at the resolution width; FillCodecButtons later shares out exactly
    // this width. The height holds a button, the arrow and 2 spare pixels.
    buttons->setFixedSize(kCodecButtons * (kResolutionButtonWidth + kButtonGap),
                          kButtonHeight + kArrowHeight + 2);
    // The buttons are made once, hidden and outside any layout; FillCodecButtons places them by
    // hand and shows as many as it needs.
    for (int i = 0; i < kCodecButtons; ++i) {
        ButtonCodec[i] = new QToolButton(buttons);
        ButtonCodec[i]->setCheckable(true);
        ButtonCodec[i]->setAutoRaise(true);
        ButtonCodec[i]->setProperty("tag", i);
        ButtonCodec[i]->hide();
        // Uses clicked and not toggled, so that the setChecked calls in SelectCodecButton do not
        // come back here as presses.
        connect(ButtonCodec[i], &QToolButton::clicked, this, [this, i] { CodecButtonPressed(i); });
    }
    ImageArrow = new QLabel(buttons);
    ImageArrow->setPixmap(ArrowPicture());
    ImageArrow->setFixedSize(20, kArrowHeight);
    ImageArrow->hide();
    auto *deviceLayout = new QHBoxLayout(devicePanel);
    deviceLayout->addWidget(ImageDevice);
    deviceLayout->addWidget(buttons, 1, Qt::AlignVCenter);

    PanelMain = new QWidget(this);
    PanelMain->setObjectName("PanelMain");
    LabelFrameSize = new QLabel("Размер кадра:", PanelMain);
    PosBarFrameSize = new QSlider(Qt::Horizontal, PanelMain);
    EditFrameSize = new QLineEdit(PanelMain);
    LabelQuality = new QLabel("Качество:", PanelMain);
    PosBarBitrate = new QSlider(Qt::Horizontal, PanelMain);
    PosBarBitrate->setRange(kQualityMin, kQualityMax);
    EditBitrate = new QLineEdit(PanelMain);
    LabelFileSize = new QLabel("Размер файла:", PanelMain);
    EditFileSize = new QLineEdit(PanelMain);
    // Wide enough for the size of a show of many hours, shown whole.
    EditFileSize->setMaxLength(12);
    EditFileSize->setFixedWidth(std::max(
        60, EditFileSize->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12));
    LabelMB = new QLabel("МБ", PanelMain);
    CheckBoxSmooth = new QCheckBox("Высокая плавность", PanelMain);
    CheckBoxSmooth->hide();
    ButtonSettings = new QPushButton("Дополнительно", PanelMain);
    ButtonSettings->setCheckable(true);
    for (QLineEdit *edit : {EditFrameSize, EditBitrate})
        edit->setFixedWidth(100);
    auto *grid = new QGridLayout(PanelMain);
    grid->addWidget(LabelFrameSize, 0, 0);
    grid->addWidget(PosBarFrameSize, 0, 1);
    grid->addWidget(EditFrameSize, 0, 2);
    grid->addWidget(LabelQuality, 1, 0);
    grid->addWidget(PosBarBitrate, 1, 1);
    grid->addWidget(EditBitrate, 1, 2);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(EditFileSize);
    fileRow->addWidget(LabelMB);
    fileRow->addStretch(1);
    fileRow->addWidget(CheckBoxSmooth);
    fileRow->addWidget(ButtonSettings);
    grid->addWidget(LabelFileSize, 2, 0);
    grid->addLayout(fileRow, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    PanelOtherParams = new QWidget(this);
    PanelOtherParams->setObjectName("PanelOtherParams");
    LabelOtherParams = new QLabel("Дополнительно:", PanelOtherParams);
    LabelVideoFPS = new QLabel("Частота кадров:", PanelOtherParams);
    ComboBoxFPS = new QComboBox(PanelOtherParams);
    AudioCodecLabel = new QLabel("Кодек аудио:", PanelOtherParams);
    ComboBoxAudio = new QComboBox(PanelOtherParams);
    LabelAudioMode = new QLabel("Режим:", PanelOtherParams);
    ComboBoxModes = new QComboBox(PanelOtherParams);
    AudioSampleRateLabel1 = new QLabel("Дискретизация:", PanelOtherParams);
    ComboBoxSamples = new QComboBox(PanelOtherParams);
    AudioBitrateLabel1 = new QLabel("Битрейт аудио:", PanelOtherParams);
    ComboBoxBitrates = new QComboBox(PanelOtherParams);
    // Typed values: the frame rate, an unlisted sample rate or audio bitrate.
    for (QComboBox *box : {ComboBoxFPS, ComboBoxSamples, ComboBoxBitrates}) {
        // Has to come before the next line: QComboBox returns a null line edit while it is not
        // editable.
        MakeTypedNumberBox(box, box == ComboBoxFPS);
        box->lineEdit()->installEventFilter(this);
    }
    auto *other = new QGridLayout(PanelOtherParams);
    other->addWidget(LabelOtherParams, 0, 0, 1, 4);
    other->addWidget(LabelVideoFPS, 1, 0);
    other->addWidget(ComboBoxFPS, 1, 1);
    other->addWidget(AudioCodecLabel, 1, 2);
    other->addWidget(ComboBoxAudio, 1, 3);
    other->addWidget(LabelAudioMode, 2, 0);
    other->addWidget(ComboBoxModes, 2, 1);
    other->addWidget(AudioSampleRateLabel1, 2, 2);
    other->addWidget(ComboBoxSamples, 2, 3);
    other->addWidget(AudioBitrateLabel1, 3, 2);
    other->addWidget(ComboBoxBitrates, 3, 3);
    PanelOtherParams->hide();

    auto *logoPanel = new QWidget(this);
    CheckBoxWatermark = new QCheckBox("Добавить логотип или текст на видео", logoPanel);
    ButtonWatermark = new QPushButton("Параметры логотипа", logoPanel);
    auto *logoLayout = new QHBoxLayout(logoPanel);
    logoLayout->addWidget(CheckBoxWatermark);
    logoLayout->addStretch(1);
    logoLayout->addWidget(ButtonWatermark);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelHint);
    layout->addWidget(devicePanel);
    layout->addWidget(PanelMain);
    layout->addWidget(PanelOtherParams);
    layout->addStretch(1);
    layout->addWidget(logoPanel);

    for (QLineEdit *edit : {EditFrameSize, EditBitrate, EditFileSize})
        edit->installEventFilter(this);
    // valueChanged also fires when code moves a slider, which is why the methods below block a
    // slider's signals before setting it.
    connect(PosBarFrameSize, &QSlider::valueChanged, this, [this] { FrameSizeChanged(true); });
    connect(PosBarBitrate, &QSlider::valueChanged, this, [this] { BitrateChanged(bsQuality); });
    connect(EditFrameSize, &QLineEdit::textEdited, this, [this] {
        // A half-typed size is passed over here; FrameSizeEntered settles it when editing ends.
        const TFrameSizePoint s = ParseFrameSize(EditFrameSize->text().toStdString());
        if (s.X > 0 && s.Y > 0)
            FrameSizeChanged(false);
    });
    connect(EditFrameSize, &QLineEdit::editingFinished, this, &TFrameQuality::FrameSizeEntered);
    connect(EditBitrate, &QLineEdit::textEdited, this, &TFrameQuality::BitrateEdited);
    connect(EditFileSize, &QLineEdit::textEdited, this,
            [this] { BitrateChanged(bsFileSizeField); });
    // While the user types, the file size drives the bitrate and its own text is left alone. When
    // editing ends the calculation runs the other way, and the field shows the size that the
    // resulting bitrate really gives.
    connect(EditFileSize, &QLineEdit::editingFinished, this,
            [this] { BitrateChanged(bsBitrateField); });
    connect(ButtonSettings, &QPushButton::toggled, this, &TFrameQuality::ShowSettings);
    for (QComboBox *box :
         {ComboBoxFPS, ComboBoxAudio, ComboBoxModes, ComboBoxSamples, ComboBoxBitrates}) {
        // activated reports only a choice by the user, so refilling the boxes does not save
        // anything. Typed values arrive through editingFinished instead.
        connect(box, &QComboBox::activated, this, [this, box] { BoxChanged(box); });
        if (box->isEditable())
            connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                    [this, box] { BoxChanged(box); });
    }
    connect(CheckBoxWatermark, &QCheckBox::clicked, this, &TFrameQuality::WatermarkClicked);
    connect(ButtonWatermark, &QPushButton::clicked, this, &TFrameQuality::WatermarkSettings);
}

TFrameQuality::~TFrameQuality() = default;

void TFrameQuality::FrameOnCreate() {
    const QSignalBlocker block(CheckBoxWatermark);
    CheckBoxWatermark->setChecked(FHost.DrawWatermark());
}

// A device without a parent gives -1 and is treated like section 0 when the buttons are filled:
// they list the container's codecs, not those of the presets.
int TFrameQuality::Section() const { return EditDevice->Parent ? EditDevice->Parent->Section : -1; }

// The container picked by the last Formats.LoadParams, which FillCodecButtons calls. The result
// can be null, and callers test for that.
TMediaFormat *TFrameQuality::CurrentFormat() const {
    return Formats.GetFormat(Formats.IndexFormat());
}

// The position of the first video codec of the current container that recognises the entry.
int TFrameQuality::CodecOfEntry(const TCodecInfo &Info) const {
    // Entries built from the container already carry their position; those built from presets hold
    // -1 and are searched for below. The result is -1 if nothing matches or there is no container.
    if (Info.FromFormat >= 0)
        return Info.FromFormat;
    const TMediaFormat *format = CurrentFormat();
    const TOutputOptions oo = EntryOptions(Info);
    for (int i = 0; format && i < format->CountVideoCodecs(); ++i)
        if (format->GetVideoCodec(i)->IsThisCodec(oo))
            return i;
    return -1;
}

std::string TFrameQuality::EntryCaption(const TCodecInfo &Info) const {
    const TMediaFormat *format = CurrentFormat();
    // CodecOfEntry may give -1, which is passed on as it is; a null codec leads to an empty
    // caption.
    const TVideoCodec *codec = format ? format->GetVideoCodec(CodecOfEntry(Info)) : nullptr;
    return codec ? codec->GetUserName() : std::string();
}

// Starts the page on a new device. Relative settings in the current preset are first turned into
// definite numbers, since the controls edit numbers; then the controls are filled from it. A null
// Device leaves the page as it was.
void TFrameQuality::LoadPresets(const TDevicePresets *Device, TFrameSizePoint OriginalSize,
                                int64_t Duration, TDatabasePresets *Database, int Mode) {
    if (!Device)
        return;
    EditQualityMode = Mode;
    // FillFrameSizes below runs FrameSizeChanged, which writes to the preset only when this is
    // above zero. Without the reset the previous device's bitrate would land in the new preset.
    FVideoBitrate = 0;
    FDuration = Duration;
    FOriginalSize = OriginalSize;
    EditDevice->CopyFrom(Device);
    OriginalDevice->CopyFrom(Device);
    DatabasePresets = Database;
    if (TPreset *p = CurrentPreset()) {
        if (p->FrameSizeMode == fsmOriginalSize) {
            p->OO.FrameSize = SizeText(OriginalFrameSize(OriginalSize));
            p->FrameSizeMode = fsmSize;
        }
        // The source's own rate is not known here, so "as the original" becomes a fixed 29.97.
        if (p->FrameRateMode == frmOriginalRate) {
            p->OO.FrameRate = "29.97";
            p->FrameRateMode = frmRate;
        }
        // Comes after the two steps above because it reads the size and rate they have just made
        // definite.
        if (p->VideoBitrateMode == vbmAuto)
            p->SetFrameSize(ParseFrameSize(p->OO.FrameSize),
                            ParseFloatText(p->OO.FrameRate, 29.97));
        // The size constraints below already follow this device's codec.
        FCodecVideo = ToLower(p->OO.VideoCodec);
        FCodecQualityIndex = VideoCodecFactor(FCodecVideo);
    }
    // The order counts: FillCodecButtons loads Formats from the preset, FillFrameSizes reads the
    // codec's sizes from there and sets FFrameSize, and LoadBitrateFromPreset calculates with that
    // size.
    FillCodecButtons();
    FillFrameSizes();
    LoadBitrateFromPreset();
    SelectCodecButton();
    ImageDevice->setPixmap(EditDevice->IconImage.Empty()
                               ? QPixmap()
                               : QPixmap::fromImage(EditDevice->IconImage.ToQImage()));
    // The first load opens the additional settings, through the toggled signal and ShowSettings;
    // later loads keep whatever the user has chosen.
    if (!FLoadedOnce) {
        FLoadedOnce = true;
        ButtonSettings->setChecked(true);
    }
    // FillFrameSizes has put the slider on the entry nearest to the preset's size. Reading the
    // slider back makes that listed entry the size itself, so this section starts from a size in
    // the list.
    if (Section() == 2)
        FrameSizeChanged(true);
    UpdateQlvFormSize();
}

void TFrameQuality::FillCodecButtons() {
    const TPreset *p = CurrentPreset();
    if (!p)
        return;
    // Works on a copy, so that dropping the dot for the container lookup leaves the preset's own
    // extension untouched.
    TOutputOptions oo = p->OO;
    oo.FileExt = ExtWithoutDot(oo.FileExt);
    Formats.LoadParams(oo);
    const TMediaFormat *format = CurrentFormat();
    FCodecs.clear();
    // For these sections the choice is limited to codecs that the device's presets use, once each.
    // Their FromFormat of -1 tells the other methods to compare the entry by its fields.
    if (Section() > 0) {
        for (int i = 0; i < EditDevice->CountPresets(); ++i) {
            const TOutputOptions &o = EditDevice->GetPreset(i)->OO;
            if (std::none_of(FCodecs.begin(), FCodecs.end(),
                             [&](const TCodecInfo &c) { return SameEntry(c, o); }))
                FCodecs.push_back(
                    {-1, o.VideoCodec, o.VideoTag, o.VideoPreset, o.NormType, o.TargetType});
        }
    } else {
        // Here the position in the container identifies the codec, so tag, preset, norm and target
        // are left neutral.
        for (int i = 0; format && i < format->CountVideoCodecs(); ++i)
            FCodecs.push_back({i, format->GetVideoCodec(i)->Name, "", "", ntAuto, ttIgnore});
    }
    // In mode 1 a button stands for a whole preset, button i for preset i, and not for a codec.
    const bool resolutions = EditQualityMode == 1;
    FShownButtons =
        std::min(kCodecButtons, resolutions ? OriginalDevice->CountPresets() : int(FCodecs.size()));
    int width = resolutions ? kResolutionButtonWidth : kCodecButtonWidth;
    std::vector<QString> captions;
    for (int i = 0; i < kCodecButtons; ++i) {
        std::string caption;
        if (resolutions)
            caption = size_t(i) < CaptionsForButtons.size() ? CaptionsForButtons[size_t(i)] : "";
        else if (size_t(i) < FCodecs.size())
            caption = EntryCaption(FCodecs[size_t(i)]);
        captions.push_back(Q(caption));
        ButtonCodec[i]->setText(captions.back());
        // Names such as "MPEG2 DVD NTSC" are wider than the usual button: all take the widest.
        if (i < FShownButtons)
            width = std::max(width, ButtonCodec[i]->sizeHint().width());
    }
    // The row never runs past its panel: the buttons share it, and a name still too wide
    // takes two lines ("MPEG2 DVD" over "NTSC"), which the button's height holds.
    const int room = ButtonCodec[0]->parentWidget()->width();
    // The gaps are taken off before dividing: six buttons in 666 pixels get at most (666 - 5 * 6)
    // / 6 = 106 each. The test also avoids dividing by zero when no button is shown.
    if (FShownButtons > 0)
        width = std::min(width, (room - (FShownButtons - 1) * kButtonGap) / FShownButtons);
    for (int i = 0; i < kCodecButtons; ++i) {
        QToolButton *button = ButtonCodec[i];
        // The split is at the last blank. A name with no blank gives -1 and stays on one line,
        // however wide.
        const qsizetype space = captions[size_t(i)].lastIndexOf(' ');
        if (button->sizeHint().width() > width && space > 0)
            button->setText(captions[size_t(i)].left(space) + '\n' +
                            captions[size_t(i)].mid(space + 1));
        button->setVisible(i < FShownButtons);
        button->setGeometry(i * (width + kButtonGap), 0, width, kButtonHeight);
    }
    // Must follow the placing of the buttons, since the arrow's position is taken from the chosen
    // button's geometry.
    SelectCodecButton();
}

// Finds the button that matches the current preset, marks it, and brings the arrow, the hint and
// the boxes below into line. If no shown button matches, all of these stay as they are.
void TFrameQuality::SelectCodecButton() {
    const TPreset *p = CurrentPreset();
    if (!p)
        return;
    int at = -1;
    if (EditQualityMode == 1) {
        at = EditDevice->GetDefaultPreset();
    } else {
        const TMediaFormat *format = CurrentFormat();
        for (size_t i = 0; i < FCodecs.size() && at < 0; ++i) {
            const TCodecInfo &c = FCodecs[i];
            const TVideoCodec *codec = format ? format->GetVideoCodec(c.FromFormat) : nullptr;
            // An entry from a preset must agree in all its fields, while for a container entry the
            // codec itself decides whether it recognises the options. The loop stops at the first
            // match.
            if (c.FromFormat < 0 ? SameEntry(c, p->OO) : codec && codec->IsThisCodec(p->OO))
                at = int(i);
        }
    }
    if (at < 0 || at >= FShownButtons)
        return;
    // Sets the chosen button too: a click toggles a checkable button, so pressing the one already
    // chosen would otherwise leave it unmarked.
    for (int i = 0; i < kCodecButtons; ++i)
        ButtonCodec[i]->setChecked(i == at);
    const QRect r = ButtonCodec[at]->geometry();
    // For a button at 0 with width 68 the centre is 33, so the 20-pixel arrow starts at 23; the
    // bottom row is 39, which puts the arrow at 41.
    ImageArrow->move(r.center().x() - ImageArrow->width() / 2, r.bottom() + 2);
    ImageArrow->show();
    QString hint;
    // A single hint serves all the buttons; otherwise hints go by button number, and a button
    // without one clears the label.
    if (HintsForButtons.size() == 1)
        hint = Q(HintsForButtons[0]);
    else if (size_t(at) < HintsForButtons.size())
        hint = Q(HintsForButtons[size_t(at)]);
    LabelHint->setText(hint);
    UpdateOtherParams();
}

// In mode 1 a press switches to another preset and reloads the controls from it. In the other
// modes it keeps the preset and puts a different codec into it.
void TFrameQuality::CodecButtonPressed(int Tag) {
    TPreset *p = CurrentPreset();
    const int count = EditQualityMode == 1 ? FShownButtons : int(FCodecs.size());
    if (!p || Tag < 0 || Tag >= count)
        return;
    setUpdatesEnabled(false);
    if (EditQualityMode == 1) {
        // Holds back writing, as in LoadPresets, until LoadBitrateFromPreset has read the new
        // preset's own bitrate.
        FVideoBitrate = 0;
        EditDevice->SetDefaultPreset(Tag);
        // The pointer fetched at the top belongs to the preset that was current before the switch.
        p = CurrentPreset();
        FCodecVideo = ToLower(p->OO.VideoCodec);
        FCodecQualityIndex = VideoCodecFactor(FCodecVideo);
        FillCodecButtons();
        FillFrameSizes();
        LoadBitrateFromPreset();
        SelectCodecButton();
    } else {
        const TCodecInfo &entry = FCodecs[size_t(Tag)];
        TMediaFormat *format = CurrentFormat();
        const int codec = CodecOfEntry(entry);
        if (format && format->GetVideoCodec(codec)) {
            // The choice is made in Formats and then copied to the preset; SelectCodecButton needs
            // both, as it matches against the preset and fills the boxes from Formats.
            format->SetIndexVideoCodec(codec);
            format->SaveParams(p->OO);
        }
        // Set before FillFrameSizes: FVideoBitrate is kept in this branch, so that call ends in
        // BitrateChanged, which works out a new bitrate for this codec at the same quality
        // position.
        FCodecVideo = ToLower(entry.CodecName);
        FCodecQualityIndex = VideoCodecFactor(FCodecVideo);
        SelectCodecButton();
        FillFrameSizes();
    }
    setUpdatesEnabled(true);
}

// Rebuilds the slider's list of sizes, then sends the preset's size through the edit so that
// FrameSizeChanged constrains it and places the slider.
void TFrameQuality::FillFrameSizes() {
    const TPreset *p = CurrentPreset();
    if (!p)
        return;
    // Section 1 offers the sizes of the device's own presets, except in mode 2; elsewhere the list
    // comes from the selected video codec.
    if (Section() != 1 || EditQualityMode == 2) {
        const TMediaFormat *format = CurrentFormat();
        const TVideoCodec *video =
            format ? format->GetVideoCodec(format->IndexVideoCodec()) : nullptr;
        TStrings sizes;
        if (video)
            video->GetFrameSizeValues(sizes);
        FFrameSizes = FrameSizeList(sizes, FOriginalSize, true, 32);
    } else {
        TStrings sizes;
        for (int i = 0; i < EditDevice->CountPresets(); ++i)
            sizes.push_back(EditDevice->GetPreset(i)->OO.FrameSize);
        FFrameSizes = FrameSizeList(sizes, FOriginalSize, false, 33);
    }
    // In mode 1 the buttons already choose the size, so its row is hidden and the panel is 40
    // pixels lower.
    const bool sizeControls = EditQualityMode != 1;
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelFrameSize, PosBarFrameSize, EditFrameSize})
        w->setVisible(sizeControls);
    PanelMain->setFixedHeight(sizeControls ? 168 : 128);
    {
        // A new range can move the slider's position, and the signal would replace the preset's
        // size by a list entry. An empty list gives the range 0 to 0, and FrameSizeChanged turns
        // down that position.
        const QSignalBlocker block(PosBarFrameSize);
        PosBarFrameSize->setRange(0, std::max(0, int(FFrameSizes.size()) - 1));
    }
    EditFrameSize->setText(Q(p->OO.FrameSize));
    FrameSizeChanged(false);
}

// Takes the size from the slider's list or from the edit, fits it to the codec and updates the
// other control. Text that does the driving is left as typed, even if FFrameSize differs from it.
void TFrameQuality::FrameSizeChanged(bool FromSlider) {
    TPreset *p = CurrentPreset();
    if (!p)
        return;
    TFrameSizePoint size;
    if (FromSlider) {
        const int at = PosBarFrameSize->value();
        if (at < 0 || at >= int(FFrameSizes.size()))
            return;
        size = FFrameSizes[size_t(at)];
    } else {
        size = ParseFrameSize(EditFrameSize->text().toStdString());
    }
    FFrameSize = ConstrainFrameSize(size, FCodecVideo);
    if (FromSlider) {
        EditFrameSize->setText(Q(SizeText(FFrameSize))); // raises no textEdited
    } else {
        // Without the blocker the slider would report its move and overwrite the typed size with
        // the nearest listed one. If there is no nearest entry, the slider goes to 0.
        const QSignalBlocker block(PosBarFrameSize);
        PosBarFrameSize->setValue(std::max(0, NearestFrameSizeIndex(FFrameSizes, FFrameSize)));
    }
    if (FVideoBitrate > 0) {
        // The size is stored first because BitrateChanged derives the frame size factor from the
        // preset. The quality position is then kept and the bitrate follows the new size.
        p->OO.FrameSize = SizeText(FFrameSize);
        p->OO.VideoBitrate = FVideoBitrate * 1000;
        BitrateChanged(bsQuality);
    }
}

// Quality position, bitrate and file size are three views of one value. The source feeds the
// model, the other two controls are set from its result, and the preset receives the size and
// bitrate.
void TFrameQuality::BitrateChanged(TBitrateSource Source) {
    TPreset *p = CurrentPreset();
    if (!p)
        return;
    const TFrameSizePoint presetSize = ParseFrameSize(p->OO.FrameSize);
    FFrameSizeQualityIndex = FrameSizeFactor(presetSize.X, presetSize.Y);
    TQualityModel model;
    model.FrameSize = FFrameSize;
    model.FrameRate = FFrameRate;
    model.CodecFactor = FCodecQualityIndex;
    model.FrameSizeFactor = FFrameSizeQualityIndex;
    model.DurationMs = FDuration;
    model.AudioKbit = FAudioBitrate;
    switch (Source) {
    case bsQuality:
        model.FromQuality(PosBarBitrate->value());
        break;
    case bsBitrateField: {
        // Reads the number in front of the unit, so a text starting with "1500 " gives 1500. Text
        // without a blank ends the call before anything has changed.
        const QString text = EditBitrate->text();
        const int blank = text.indexOf(' ');
        if (blank < 0)
            return;
        model.FromBitrate(text.left(blank).toInt());
        break;
    }
    case bsFileSizeField:
        model.FromFileSize(ParseFloatText(EditFileSize->text().toStdString(), 1));
        break;
    }
    FVideoBitrate = model.VideoKbit;
    // The field being typed in is not rewritten; that would disturb the user's text and caret.
    if (Source != bsBitrateField)
        EditBitrate->setText(KbitText(FVideoBitrate));
    if (Source != bsQuality) {
        // A signal from here would call this method again with bsQuality, and the exact bitrate
        // would be replaced by the one for the slider's whole step.
        const QSignalBlocker block(PosBarBitrate);
        PosBarBitrate->setValue(model.QualityPos);
    }
    if (Source != bsFileSizeField)
        EditFileSize->setText(QString::number(model.FileSizeMB));
    p->OO.FrameSize = SizeText(FFrameSize);
    // The page counts in kbit/s and the preset in bit/s: 1500 is stored as 1500000.
    p->OO.VideoBitrate = FVideoBitrate * 1000;
}

// Refreshes the cached sound, rate and codec values, then passes the preset's bitrate through the
// edit as if it had been typed. Fractions of a kbit are dropped: 1150500 shows as 1150.
void TFrameQuality::LoadBitrateFromPreset() {
    const TPreset *p = CurrentPreset();
    if (!p)
        return;
    FAudioBitrate = std::max(0, p->OO.AudioBitrate / 1000);
    FFrameRate = ParseFloatText(p->OO.FrameRate, 25);
    FCodecVideo = ToLower(p->OO.VideoCodec);
    FCodecQualityIndex = VideoCodecFactor(FCodecVideo);
    EditBitrate->setText(KbitText(p->OO.VideoBitrate / 1000));
    BitrateChanged(bsBitrateField);
}

// Fills the boxes from the codec objects in Formats, not from the preset, so a codec must be
// selected there before this is called.
void TFrameQuality::UpdateOtherParams() {
    const TMediaFormat *format = CurrentFormat();
    if (!format)
        return;
    const TVideoCodec *video = format->GetVideoCodec(format->IndexVideoCodec());
    const TAudioCodec *audio = format->GetAudioCodec(format->IndexAudioCodec());
    const QSignalBlocker b1(ComboBoxFPS), b2(ComboBoxAudio), b3(ComboBoxModes), b4(ComboBoxSamples),
        b5(ComboBoxBitrates);
    TStrings items;
    // If the container offers no choice of sound codec, all four sound boxes are disabled,
    // whatever the codec itself lists.
    const bool audioOn = format->GetAudioCodecs(items);
    FillBox(ComboBoxAudio, items);
    ComboBoxAudio->setEnabled(audioOn);
    items.clear();
    const bool rates = video && video->GetFrameRateValues(items);
    FillBox(ComboBoxFPS, items);
    ComboBoxFPS->setEnabled(rates);
    CheckBoxSmooth->hide();
    LabelVideoFPS->show();
    ComboBoxFPS->show();

    // One routine serves the three sound lists; the member pointer names the codec method that
    // supplies the values.
    const auto fill = [&](QComboBox *box, bool (TAudioCodec::*values)(TStrings &) const) {
        TStrings list;
        const bool listed = audio && (audio->*values)(list);
        FillBox(box, list);
        box->setEnabled(audioOn && listed);
    };
    fill(ComboBoxModes, &TAudioCodec::GetChannelsValues);
    fill(ComboBoxSamples, &TAudioCodec::GetSampleValues);
    fill(ComboBoxBitrates, &TAudioCodec::GetBitrateValues);

    // A disabled box shows no selection; the -1 also tells SaveFromOtherParams, for the mode box,
    // to leave the codec's channels alone.
    ComboBoxAudio->setCurrentIndex(ComboBoxAudio->isEnabled() ? format->IndexAudioCodec() : -1);
    if (audio) {
        ComboBoxModes->setCurrentIndex(ComboBoxModes->isEnabled() ? audio->ChannelsIndex() : -1);
        SelectText(ComboBoxSamples,
                   ComboBoxSamples->isEnabled() ? QString::number(audio->SampleRate()) : "");
        // Shown in kbit/s, 128000 as 128; dividing by 1000.0 keeps a fraction, and
        // SaveFromOtherParams multiplies by 1000 on the way back.
        SelectText(ComboBoxBitrates, ComboBoxBitrates->isEnabled()
                                         ? Q(FloatToShortText(audio->Bitrate() / 1000.0))
                                         : "");
    }
    if (video && ComboBoxFPS->isEnabled())
        SelectText(ComboBoxFPS, Q(FloatToShortText(ParseFloatText(video->FrameRate(), 25))));
    else
        SelectText(ComboBoxFPS, "");
}

// Passes the boxes' values to the codec objects, which then write them to the preset, and
// recalculates the bitrate or the file size from the outcome.
void TFrameQuality::SaveFromOtherParams() {
    TPreset *p = CurrentPreset();
    const TMediaFormat *format = CurrentFormat();
    if (!p || !format)
        return;
    TVideoCodec *video = format->GetVideoCodec(format->IndexVideoCodec());
    TAudioCodec *audio = format->GetAudioCodec(format->IndexAudioCodec());
    // Kept for the comparison below, since the steps in between can change both values.
    const std::string sizeBefore = p->OO.FrameSize, rateBefore = p->OO.FrameRate;
    if (video) {
        video->SetFrameRate(ComboBoxFPS->currentText().toStdString());
        video->SetIsSmoothFrameRate(CheckBoxSmooth->isChecked() && CheckBoxSmooth->isVisible());
        video->SaveParams(p->OO);
    }
    if (audio) {
        if (ComboBoxModes->currentIndex() >= 0)
            audio->SetChannelsIndex(ComboBoxModes->currentIndex());
        // Text that gives no number falls back to 32000 for the sample rate and to 128 kbit/s,
        // that is 128000, for the bitrate.
        audio->SetSampleRate(
            Round(ParseFloatText(ComboBoxSamples->currentText().toStdString(), 32000)));
        audio->SetBitrate(
            Round(ParseFloatText(ComboBoxBitrates->currentText().toStdString(), 128) * 1000));
        audio->SaveParams(p->OO);
    }
    if (FCodecVideo == "h263" && p->OO.FrameSize != "128x96" && p->OO.FrameSize != "176x144" &&
        p->OO.FrameSize != "352x288")
        p->OO.FrameSize = "176x144";
    // Applied after the sound codec has saved its values, so that the adjusted sample rate is the
    // one that stays.
    if (ExtWithoutDot(p->OO.FileExt) == "flv")
        p->OO.AudioSampleRate = SnapFlvSampleRate(p->OO.AudioSampleRate);
    // BitrateChanged calculates with these cached values, so they are renewed before either path
    // below.
    FAudioBitrate = std::max(0, p->OO.AudioBitrate / 1000);
    FFrameRate = ParseFloatText(p->OO.FrameRate, 25);
    if (p->OO.FrameSize == sizeBefore && p->OO.FrameRate == rateBefore) {
        // The picture is as it was: the bitrate stays (the quality position would round it);
        // only the file size follows the sound.
        BitrateChanged(bsBitrateField);
        return;
    }
    // With another rate or size the quality position is kept and the bitrate is worked out anew.
    FrameSizeChanged(false);
}

void TFrameQuality::BoxChanged(QComboBox *Box) {
    setUpdatesEnabled(false);
    if (Box == ComboBoxAudio) {
        if (TMediaFormat *format = CurrentFormat())
            format->SetIndexAudioCodec(ComboBoxAudio->currentIndex());
        // The other sound boxes must show the new codec's values before saving, because
        // SaveFromOtherParams reads every box and would otherwise give the new codec the old one's
        // settings.
        UpdateOtherParams();
    }
    SaveFromOtherParams();
    setUpdatesEnabled(true);
}

// Settles the size when editing ends. A complete size has already been applied during typing, so
// only one the codec refuses or an unfinished one needs work here.
void TFrameQuality::FrameSizeEntered() {
    const TFrameSizePoint typed = ParseFrameSize(EditFrameSize->text().toStdString());
    if (FCodecVideo == "h263" && typed.X > 0 && typed.Y > 0 && !(typed.X == 128 && typed.Y == 96) &&
        !(typed.X == 176 && typed.Y == 144)) {
        FHost.Dialogs().Message(kInfoMessage, TMsgFlags::IconInformation);
        EditFrameSize->setText("176x144");
        FrameSizeChanged(false);
    } else if (typed.X <= 0 || typed.Y <= 0) {
        // A width alone, such as 720, is completed from the list of sizes. Anything else
        // unfinished returns to the size at the slider's position, which also rewrites the text.
        const int at = typed.X > 0 && typed.Y == 0 ? NearestWidthIndex(FFrameSizes, typed.X) : -1;
        if (at >= 0) {
            EditFrameSize->setText(Q(SizeText(FFrameSizes[size_t(at)])));
            FrameSizeChanged(false);
        } else {
            FrameSizeChanged(true);
        }
    }
}

void TFrameQuality::BitrateEdited() {
    QString text = EditBitrate->text();
    text.remove(QString::fromUtf8(kKbitUnit)).remove(' ');
    // An emptied field keeps the last bitrate in force until a digit is typed.
    if (text.isEmpty())
        return;
    const int kbit = ParseBitrateField(text.toStdString(), FAudioBitrate);
    // setText moves the caret to the end, so its place is saved and then limited to the digits: in
    // "1505" it can stand at 4 at most, never inside the unit.
    const int caret = EditBitrate->cursorPosition();
    EditBitrate->setText(KbitText(kbit));
    EditBitrate->setCursorPosition(std::min(caret, int(QString::number(kbit).size())));
    BitrateChanged(bsBitrateField);
}

void TFrameQuality::ShowSettings(bool Shown) {
    PanelOtherParams->setVisible(Shown);
    LabelHint->setContentsMargins(0, Shown ? 0 : 24, 0, Shown ? 0 : 12);
    UpdateQlvFormSize();
}

// Tells the host how much extra height the open settings need: a panel hint of 120 pixels gives
// 120 / 2 - 16 = 44, and closed settings give 0.
void TFrameQuality::UpdateQlvFormSize() {
    FHost.QualityPageHeight(
        ButtonSettings->isChecked() ? PanelOtherParams->sizeHint().height() / 2 - 16 : 0);
}

void TFrameQuality::WatermarkClicked(bool Checked) {
    // Ticking the box without a logo opens the editor. The tick stays only if the editor is
    // accepted and there is a logo afterwards.
    if (Checked && !FHost.HasWatermarkData() &&
        !(FHost.EditWatermark(ParseFrameSize(EditFrameSize->text().toStdString())) &&
          FHost.HasWatermarkData())) {
        // Without a logo there is nothing to draw.
        const QSignalBlocker block(CheckBoxWatermark);
        CheckBoxWatermark->setChecked(false);
        Checked = false;
    }
    FHost.SetDrawWatermark(Checked);
}

// Cancelling the editor changes nothing. After accepting, drawing follows the data: a logo turns
// it on, and having none turns it off.
void TFrameQuality::WatermarkSettings() {
    if (!FHost.EditWatermark(ParseFrameSize(EditFrameSize->text().toStdString())))
        return;
    const bool has = FHost.HasWatermarkData();
    FHost.SetDrawWatermark(has);
    const QSignalBlocker block(CheckBoxWatermark);
    CheckBoxWatermark->setChecked(has);
}

// Guards typing in the page's own edits and in the line edits of the three typed boxes. Returning
// true swallows a key; false lets the edit handle it.
bool TFrameQuality::eventFilter(QObject *Watched, QEvent *Event) {
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    if (!edit)
        return QWidget::eventFilter(Watched, Event);
    if (Event->type() == QEvent::FocusIn && (edit == EditFrameSize || edit == EditBitrate)) {
        // Queued, because the mouse press that gave the focus is handled after this event and
        // would clear a selection made now.
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (Event->type() == QEvent::FocusOut &&
               (edit == EditFrameSize || edit == EditBitrate)) {
        // Drops the selection and brings the start of the text back into view.
        edit->setCursorPosition(0);
    } else if (Event->type() == QEvent::KeyPress && isShortcut(*static_cast<QKeyEvent *>(Event))) {
        return false; // select all, copy, paste and undo work as in any edit
    } else if (Event->type() == QEvent::KeyPress && edit != EditFileSize) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const std::string text = key->text().toStdString();
        // The cast matters where char is signed: the bytes of a non-Latin letter would be
        // negative, pass for control codes and reach the edit unfiltered.
        if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)
            return false; // navigation and editing keys
        const std::string kept =
            edit == EditFrameSize ? FilterFrameSizeKey(text) : FilterNumberKey(text);
        if (kept.empty() || (edit == EditBitrate && kept == ".")) // whole kbit/s
            return true;
        if (kept != text) {
            // The filter may turn the typed character into another one; that one is sent to the
            // edit as a key press of its own, and the original is swallowed.
            QKeyEvent replaced(QEvent::KeyPress, kept == "." ? Qt::Key_Period : Qt::Key_X,
                               key->modifiers(), Q(kept));
            // sendEvent delivers at once, so with the filter still in place the replacement would
            // come straight back into this method.
            edit->removeEventFilter(this); // the replacement passes as it is
            QCoreApplication::sendEvent(edit, &replaced);
            edit->installEventFilter(this);
            return true;
        }
    } else if (Event->type() == QEvent::KeyPress && edit == EditFileSize) {
        const QString text = static_cast<QKeyEvent *>(Event)->text();
        // Backspace and similar keys carry no printable text, so they still reach the edit.
        if (!text.isEmpty() && text[0].isPrint() && !text[0].isDigit())
            return true; // a size in whole megabytes
    }
    return QWidget::eventFilter(Watched, Event);
}
