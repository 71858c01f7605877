/*
 * Builds small hint windows from a layout description and remembers the user's answers in the
 * settings. One base form lays out the lines, link, check box and buttons, and each derived window
 * supplies only its texts and result codes. Two windows load their check box when made and store
 * it when destroyed; for the others any remembering is left to the functions that ask. Settings
 * access goes through helpers that turn a missing key or an exception into "no value", so a
 * failure there does not stop a window.
 */
#include "widgets/HintWindows.h"

#include <cstdint>

#include "core/QtText.h"
#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"

#include "core/ZelLocalization.h"
#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace ZelLocalization;

namespace {

// The settings when the key opens, else null; a failure counts as not opening.
THintSettings *OpenSettings(THintSettings *settings) {
    // A null pointer, a refused Open and an exception all give null, so callers have a single case
    // to test.
    try {
        return settings && settings->Open() ? settings : nullptr;
    } catch (...) {
        return nullptr;
    }
}

template <typename Action> void Quietly(Action action) {
    try {
        action();
    } catch (...) { // registry failures leave the defaults
    }
}

// An empty result covers a key that does not open, a failed read and a value the settings report
// as absent; callers cannot tell these apart.
std::optional<bool> ReadFlag(THintSettings *given, std::string_view name) {
    std::optional<bool> value;
    if (THintSettings *settings = OpenSettings(given))
        Quietly([&] { value = settings->ReadBool(name); });
    return value;
}

void WriteFlag(THintSettings *given, std::string_view name, bool value) {
    if (THintSettings *settings = OpenSettings(given))
        Quietly([&] { settings->WriteBool(name, value); });
}

// Without a stored value the box keeps the state it was built with, which is unchecked.
void TakeFlag(THintSettings *settings, QCheckBox *box, std::string_view name) {
    if (const auto value = ReadFlag(settings, name))
        box->setChecked(*value);
}

// These names are the stored identifiers: changing one leaves the answers already saved under the
// old name unread.
constexpr std::string_view kNoShow3DTextWarning = "NoShow3DTextWarning";
constexpr std::string_view kNoShowCutVideo = "NoShowCutVideo";
constexpr std::string_view kShowAfterSlideTime = "ShowAfterSlideTime";
constexpr std::string_view kShowFirstAddMusic = "ShowFirstAddMusic";

} // namespace

namespace {

// No key is held between calls. Open only reports whether the key can be opened at that moment, so
// each read and write opens it again and checks for itself.
class TProgramHintSettings : public THintSettings {
public:
    bool Open() override {
        platform::settings::TSettingsKey key;
        return OpenProgramSettingsKey(&key);
    }
    std::optional<bool> ReadBool(std::string_view name) override {
        platform::settings::TSettingsKey key;
        if (!OpenProgramSettingsKey(&key))
            return std::nullopt;
        return key.ReadBool(name);
    }
    void WriteBool(std::string_view name, bool value) override {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            key.WriteBool(name, value);
    }
    std::optional<int> ReadInteger(std::string_view name) override {
        platform::settings::TSettingsKey key;
        if (!OpenProgramSettingsKey(&key))
            return std::nullopt;
        const auto value = key.ReadInteger(name);
        // A number that does not fit an int counts as absent, since the cast below would change
        // it.
        if (!value || *value < INT32_MIN || *value > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(*value);
    }
    void WriteInteger(std::string_view name, int value) override {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            key.WriteInteger(name, value);
    }
};

} // namespace

std::shared_ptr<THintSettings> MakeProgramHintSettings() {
    return std::make_shared<TProgramHintSettings>();
}

// Builds the window from top to bottom: picture and lines, link, then check box and buttons.
// CheckBox and Link stay null when their captions are empty, so a window that loads or stores its
// check box must give a check caption.
THintForm::THintForm(const THintLayout &layout, QWidget *parent) : QDialog(parent) {
    setWindowTitle(ToQ(layout.Caption));
    auto *column = new QVBoxLayout(this);
    // The picture, hidden until a window asks for one, stands left of the lines.
    auto *top = new QHBoxLayout;
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setAlignment(Qt::AlignTop);
    Picture->hide();
    top->addWidget(Picture, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    for (size_t i = 0; i < layout.Lines.size(); ++i) {
        auto *label = new QLabel(ToQ(layout.Lines[i]), this);
        // A single line is left plain; it becomes a bold heading only when other lines follow.
        if (i == 0 && layout.Lines.size() > 1) {
            QFont heading = label->font();
            heading.setBold(true);
            label->setFont(heading);
        }
        lines->addWidget(label);
    }
    top->addLayout(lines, 1);
    column->addLayout(top);
    if (!layout.LinkCaption.empty()) {
        Link = new QPushButton(ToQ(layout.LinkCaption), this);
        Link->setFlat(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press the link.
        Link->setAutoDefault(false);
        Link->setCursor(Qt::PointingHandCursor);
        Link->setStyleSheet(QStringLiteral("color: #1C64D2; text-decoration: underline"));
        connect(Link, &QPushButton::clicked, this, [this] { done(1); });
        column->addWidget(Link, 0, Qt::AlignLeft);
    }
    auto *row = new QHBoxLayout;
    if (!layout.CheckCaption.empty()) {
        CheckBox = new QCheckBox(ToQ(layout.CheckCaption), this);
        row->addWidget(CheckBox);
    }
    row->addStretch();
    for (const THintButton &spec : layout.Buttons) {
        auto *button = new QPushButton(ToQ(spec.Caption), this);
        button->setDefault(spec.Default);
        button->setAutoDefault(spec.Default);
        // The result is copied into the handler because the layout may be gone by the time the
        // button is clicked.
        connect(button, &QPushButton::clicked, this,
                [this, result = spec.Result] { done(result); });
        mButtons.emplace_back(spec.Result, button);
        row->addWidget(button);
    }
    column->addLayout(row);
}

void THintForm::ShowPicture(QStyle::StandardPixmap Kind) {
    Picture->setPixmap(style()->standardIcon(Kind).pixmap(32, 32));
    Picture->show();
}

// If two buttons share a result the first one added is returned; null means no button has it.
QPushButton *THintForm::Button(int result) const {
    for (const auto &[r, button] : mButtons)
        if (r == result)
            return button;
    return nullptr;
}

// QDialog would answer 0 here. Escape and closing through the frame both arrive at this method, so
// both count as 2.
void THintForm::reject() { done(2); }

// The settings pointer is not owned and is used again in the destructor, so the settings must
// outlive the window.
TFormAfter3dText::TFormAfter3dText(QWidget *parent, THintSettings *settings)
    : THintForm({sHint3d_DobavlenieSloya,
                 {sHint3d_ObratiteVnimanie, sHint3d_NeRekomenduetsya},
                 {{sHint_Zakryt, 1}},
                 sHint_NePokazyvatSoobshchenie,
                 {}},
                parent),
      mSettings(settings) {
    TakeFlag(mSettings, CheckBox, kNoShow3DTextWarning);
}

// The check box is a child widget, deleted only by the base destructor after this body, so it can
// still be read here. Its state is stored whichever way the window was closed.
TFormAfter3dText::~TFormAfter3dText() {
    WriteFlag(mSettings, kNoShow3DTextWarning, CheckBox->isChecked());
}

TFormAfterCutVideo::TFormAfterCutVideo(QWidget *parent, THintSettings *settings)
    : THintForm({sHintCut_ObrezkaVideo,
                 {sHintCut_DlitelnostSlaydaBolshe, sHintCut_TekushchayaDlitelnost,
                  sHintCut_UstanovitVremya},
                 {{sHintCut_UstanovitNovuyu, 1, true}, {sHintCut_NeMenyat, 2}},
                 sHint_NePokazyvatSoobshchenie,
                 {}},
                parent),
      mSettings(settings) {
    TakeFlag(mSettings, CheckBox, kNoShowCutVideo);
}

TFormAfterCutVideo::~TFormAfterCutVideo() {
    WriteFlag(mSettings, kNoShowCutVideo, CheckBox->isChecked());
}

// Takes no settings: the function that asks reads the remembered code beforehand and stores the
// new one afterwards.
TFormAfterSlideTime::TFormAfterSlideTime(QWidget *parent)
    : THintForm({sHintTime_NastroykiSlaydShou,
                 {sHintTime_PrimenitNovoeVremya},
                 {{sHintTime_PrimenitKoVsem, 6, true}, {sHintTime_PrimenyatTolkoKNovym, 7}},
                 sHintTime_ZapomnitVybor,
                 {}},
                parent) {}

namespace {

// The information sign: a disc with an "i", blue on the light look and amber on the dark one.
QImage drawInfoPicture(bool dark) {
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the disc is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(dark ? QColor(0xFF, 0xE0, 0xA0) : QColor(0x0E, 0x7A, 0xB8), 2));
    painter.setBrush(dark ? QColor(0xFF, 0xB5, 0x1C) : QColor(0x1C, 0xB5, 0xFF));
    // The 2-pixel outline reaches one pixel beyond the ellipse, from 1 to 39, and so stays inside
    // the 40-pixel picture.
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0x2E, 0x2E, 0x2E) : QColor(Qt::white));
    painter.drawEllipse(QRectF(17, 8, 6, 6));
    painter.drawRoundedRect(QRectF(17, 16, 6, 16), 2, 2);
    return picture;
}

} // namespace

TFormAfterAddMusic::TFormAfterAddMusic(QWidget *parent)
    : THintForm({sHintMusic_Muzyka,
                 {sHintMusic_ObrezkaMuzyki, sHintMusic_ChtobyObrezat},
                 {{sHint_Zakryt, 1, true}},
                 {},
                 {}},
                parent) {
    // One picture per look; the window is designed in the light one.
    auto *pictures = new QHBoxLayout;
    for (const auto &[name, dark] :
         {std::pair{"ImageInfo", false}, std::pair{"ImageInfoBlack", true}}) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QString::fromLatin1(name));
        picture->setPixmap(QPixmap::fromImage(drawInfoPicture(dark)));
        picture->setVisible(!dark);
        pictures->addWidget(picture);
    }
    pictures->addStretch();
    // The base constructor made the column; index 0 puts the pictures above the lines.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertLayout(0, pictures);
}

// The button returns 2 like closing the frame, so a result of 1 can only come from the link.
TFormHelpRenderMode::TFormHelpRenderMode(QWidget *parent)
    : THintForm({sHintGlow_RezhimSvecheniya,
                 {sHintGlow_KakRabotaet, sHintGlow_SvechenieEtoAnalog, sHintGlow_TakzheEstNabor},
                 {{sHint_Zakryt, 2, true}},
                 {},
                 sHintGlow_Posmotret},
                parent) {}

int ShowAfterCutVideoDialog(THintSettings *settings, TUserDialogs &Dialogs) {
    // The window is built even when it will not be shown, because its constructor reads the flag.
    // On the early return its destructor writes the same value back.
    TFormAfterCutVideo form(QApplication::activeWindow(), settings);
    if (form.CheckBox->isChecked())
        return 2; // the user asked not to be asked: the slide keeps its length
    return Dialogs.Ask(form);
}

int ShowAfterSlideTimeDialog(THintSettings *given, TUserDialogs &Dialogs) {
    THintSettings *settings = OpenSettings(given);
    if (!settings)
        return 7;
    std::optional<int> remembered;
    Quietly([&] { remembered = settings->ReadInteger(kShowAfterSlideTime); });
    // A remembered code is the answer itself, so no window is made.
    if (remembered)
        return *remembered;
    TFormAfterSlideTime form(QApplication::activeWindow());
    const int result = Dialogs.Ask(form);
    // Closing without a choice is not stored even with the box checked, so the question comes
    // again next time.
    if (form.CheckBox->isChecked() && result != 2)
        Quietly([&] { settings->WriteInteger(kShowAfterSlideTime, result); });
    return result;
}

void ShowAfterAddMusicDialog(THintSettings *settings, const std::function<void()> &showMusicPage,
                             TUserDialogs &Dialogs) {
    // Only the presence of the value counts: a stored false also keeps the hint away. A key that
    // cannot be opened suppresses it too, as the showing could not be recorded.
    if (!OpenSettings(settings) || ReadFlag(settings, kShowFirstAddMusic).has_value())
        return;
    // Stored before the page change and the window, so a call that arrives while the hint is open
    // finds the value and returns.
    WriteFlag(settings, kShowFirstAddMusic, true);
    if (showMusicPage)
        showMusicPage();
    TFormAfterAddMusic form(QApplication::activeWindow());
    Dialogs.Ask(form);
}
