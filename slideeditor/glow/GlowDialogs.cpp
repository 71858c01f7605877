/*
 * Builds the dialogs behind the glow panel: further particle parameters, colour ranges, emitter
 * text, and the gallery of templates. The first two publish themselves in global pointers while
 * they live, so other code can reach their fields through Values() or Edits() before they close.
 * The colour dialog also drives a live preview by restarting the panel's update, and puts its old
 * values back when it is not accepted. The text dialog turns its controls into a key string and
 * back, and draws its preview from that same key. The gallery leaves the path of the chosen
 * template in SelectPreset before it closes.
 */
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/DialogButtons.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "layers/TextData.h"
#include "platform/settings/SettingsKey.h"
#include "platform/shell/Shell.h"
#include "slideeditor/VideoLessons.h"
#include "slideeditor/glow/FormParticles.h"
#include "widgets/ControlPictures.h"
#include "widgets/FolderRowDelegate.h"
#include "widgets/FontsBox.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/WzSpinEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

// Each constructor sets its pointer as its last step, when the controls exist, and each destructor
// clears it. Test for nullptr before use.
TFormFireParams *FormFireParams = nullptr;
TFormFireColors *FormFireColors = nullptr;

namespace {

constexpr const char *kGlowLesson = "/lessons/glow.php";
// Names the stored state of the preview check box, which the colour dialog reads when built and
// writes when destroyed.
constexpr const char *kColoursViewKey = "FireColorsView";

// The parent owns the returned control, so the dialogs keep plain pointers and delete nothing.
TsWzSpinEdit *spinEdit(QWidget *parent, int low, int high, const QString &suffix) {
    auto *edit = new TsWzSpinEdit(parent);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    edit->SetAddChar(suffix);
    edit->setMaximumWidth(80);
    return edit;
}

// Fits the text mask into the given size, keeping its proportions, and centres it on black. For a
// 320 by 120 preview, a mask of 320 by 160 shrinks to 240 by 120 and is drawn 40 pixels from the
// left and 0 from the top. An empty key, or a mask that could not be made, leaves plain black.
QImage blackPreview(const std::string &key, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    if (key.empty())
        return picture;
    if (auto mask = CreateTextMaskBitmap(key, size.width())) {
        const QImage drawn =
            mask->ToQImage().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&picture);
        painter.drawImage((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2,
                          drawn);
    }
    return picture;
}

} // namespace

// Further parameters.

TFormFireParams::TFormFireParams(QWidget *Parent) : QDialog(Parent) {
    setObjectName("FormFireParams");
    setWindowTitle(QString::fromUtf8("Дополнительные параметры"));
    auto *layout = new QVBoxLayout(this);
    auto *titleMotion = new QLabel(QString::fromUtf8("Параметры движения:"), this);
    titleMotion->setObjectName("LabelTitleMotion");
    layout->addWidget(titleMotion);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // The captions are matched to the pairs by index, so their order must follow the indexes in
    // glow::TFurtherValues. The loop runs to PairCount: a new pair needs a caption here, or the
    // read goes past the seventh entry.
    const char *const captions[] = {
        "Время жизни:", "Время исчезновения:", "Ускорение:",        "Начальный угол:",
        "Направление:", "Угловая скорость:",   "Угловое ускорение:"};
    for (int i = 0; i < glow::TFurtherValues::PairCount; ++i) {
        const auto [low, high] = glow::PairRange(i);
        QWidget *caption = nullptr;
        // The life row has a check box in place of a label, because its two limits can be switched
        // off; lifeTicked() greys them.
        if (i == glow::TFurtherValues::Life) {
            CheckLife = new QCheckBox(QString::fromUtf8(captions[i]), this);
            CheckLife->setObjectName("CheckLife");
            caption = CheckLife;
        } else {
            caption = new QLabel(QString::fromUtf8(captions[i]), this);
        }
        grid->addWidget(caption, i, 0);
        grid->addWidget(new QLabel(QString::fromUtf8("от"), this), i, 1);
        EditPairs[size_t(i)] = {spinEdit(this, low, high, "%"), spinEdit(this, low, high, "%")};
        grid->addWidget(EditPairs[size_t(i)][0], i, 2);
        grid->addWidget(new QLabel(QString::fromUtf8("до"), this), i, 3);
        grid->addWidget(EditPairs[size_t(i)][1], i, 4);
    }
    // The rows below the pairs continue the same grid. The increment stands on the last widget of
    // each row, so a label and its field share one row number.
    int row = glow::TFurtherValues::PairCount;
    grid->addWidget(new QLabel(QString::fromUtf8("Разброс для размера:"), this), row, 0);
    EditSizeDispersion = spinEdit(this, 0, 100, "%");
    grid->addWidget(EditSizeDispersion, row++, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("Разброс для скорости:"), this), row, 0);
    EditSpeedDispersion = spinEdit(this, 0, 100, "%");
    grid->addWidget(EditSpeedDispersion, row++, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("Вероятность появления:"), this), row++, 0);
    auto *chances = new QHBoxLayout;
    layout->addLayout(chances);
    for (size_t i = 0; i < EditChances.size(); ++i) {
        ImageChances[i] = new QLabel(this);
        ImageChances[i]->setObjectName(QString("ImageTexture%1").arg(i + 1));
        ImageChances[i]->setFixedSize(32, 32);
        ImageChances[i]->hide();
        EditChances[i] = spinEdit(this, 0, 100, "%");
        chances->addWidget(ImageChances[i]);
        chances->addWidget(EditChances[i]);
        // Only the first two chances are inputs. The third is computed from them by
        // chanceChanged(), so it gets no handler and is disabled below.
        if (i < 2)
            connect(EditChances[i], &QLineEdit::textChanged, this, [this] { chanceChanged(); });
    }
    EditChances[2]->setEnabled(false);
    const TDialogButtons buttons = AddDialogButtons(this, layout, "Применить", "ButtonApply");
    ButtonApply = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckLife, &QCheckBox::toggled, this, [this] { lifeTicked(); });
    FormFireParams = this;
}

TFormFireParams::~TFormFireParams() {
    // Clears the pointer only if it still names this dialog, so that destroying an older one does
    // not hide a newer one that has taken its place.
    if (FormFireParams == this)
        FormFireParams = nullptr;
}

// Fills all the fields from one set of values. The chances go in ascending order for a reason: a
// change to either of the first two can run chanceChanged(), which overwrites the third, so the
// given third value has to be written last.
void TFormFireParams::SetValues(const glow::TFurtherValues &Values) {
    for (size_t i = 0; i < EditPairs.size(); ++i)
        for (size_t k = 0; k < 2; ++k)
            EditPairs[i][k]->SetValue(Values.Pairs[i][k]);
    CheckLife->setChecked(Values.LifeTicked);
    EditSizeDispersion->SetValue(Values.SizeDispersion);
    EditSpeedDispersion->SetValue(Values.SpeedDispersion);
    for (size_t i = 0; i < EditChances.size(); ++i)
        EditChances[i]->SetValue(Values.Chances[i]);
    // Called directly because toggled() is not emitted when the tick keeps its state, and the life
    // fields must match it in that case too.
    lifeTicked();
}

// Reads the fields as they stand, so pairs typed before Apply is pressed have not yet been through
// glow::OrderPairs.
glow::TFurtherValues TFormFireParams::Values() const {
    glow::TFurtherValues values;
    for (size_t i = 0; i < EditPairs.size(); ++i)
        for (size_t k = 0; k < 2; ++k)
            values.Pairs[i][k] = EditPairs[i][k]->Value();
    values.LifeTicked = CheckLife->isChecked();
    values.SizeDispersion = EditSizeDispersion->Value();
    values.SpeedDispersion = EditSpeedDispersion->Value();
    for (size_t i = 0; i < EditChances.size(); ++i)
        values.Chances[i] = EditChances[i]->Value();
    return values;
}

// Cuts the texture strip into square frames whose side is the strip's height, and shows up to
// three of them beside the chances. A 96 by 32 strip gives frames at x = 0, 32 and 64; a 64 by 32
// strip stops at the third, since 64 <= 2 * 32. A file that cannot be read changes nothing.
void TFormFireParams::FillTextures(const std::string &TextureFile) {
    const QImage strip(QString::fromStdString(TextureFile));
    if (strip.isNull() || strip.height() == 0)
        return;
    const int side = strip.height();
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && strip.width() <= i * side)
            break;
        // RGB32 has no transparency, so the square is first filled with the window colour, which
        // then shows through the clear parts of the frame.
        QImage square(side, side, QImage::Format_RGB32);
        square.fill(ImageChances[size_t(i)]->palette().color(QPalette::Window));
        QPainter(&square).drawImage(0, 0, strip.copy(i * side, 0, side, side));
        ImageChances[size_t(i)]->setFixedSize(side, side);
        ImageChances[size_t(i)]->setPixmap(QPixmap::fromImage(square));
        ImageChances[size_t(i)]->show();
    }
}

// Orders a copy of the values and writes the pairs back into the fields before accepting, so that
// a caller who reads Values() afterwards gets the ordered pairs.
void TFormFireParams::ButtonApplyClick() {
    glow::TFurtherValues values = Values();
    glow::OrderPairs(values);
    for (size_t i = 0; i < EditPairs.size(); ++i)
        for (size_t k = 0; k < 2; ++k)
            EditPairs[i][k]->SetValue(values.Pairs[i][k]);
    accept();
}

void TFormFireParams::lifeTicked() {
    for (TsWzSpinEdit *edit : EditPairs[glow::TFurtherValues::Life])
        edit->setEnabled(CheckLife->isChecked());
}

// Recomputes the third chance from the first two. While UpdatingComponents is raised, a change to
// them leaves the third alone.
void TFormFireParams::chanceChanged() {
    if (UpdatingComponents)
        return;
    UpdatingComponents = true;
    EditChances[2]->SetValue(
        glow::BalancedThirdChance(EditChances[0]->Value(), EditChances[1]->Value()));
    UpdatingComponents = false;
}

// Colours.

TFormFireColors::TFormFireColors(QWidget *Parent) : QDialog(Parent) {
    setObjectName("FormFireColors");
    setWindowTitle(QString::fromUtf8("Цвет для свечения"));
    auto *layout = new QVBoxLayout(this);
    auto *titleColors = new QLabel(QString::fromUtf8("Выбор оттенков:"), this);
    titleColors->setObjectName("LabelTitleColors");
    layout->addWidget(titleColors);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // The rows run red, blue, green, and not in the usual RGB order; the names, bar names and
    // channel colours below must keep that same order. EditColors holds two fields per row, lower
    // then upper, so the upper limit of blue is at 1 * 2 + 1 = 3. Edits() and SetEdits() pass
    // their six numbers in this layout.
    const char *const rows[] = {"Красный:", "Синий:", "Зеленый:"};
    const char *const barNames[] = {"CutBarRed", "CutBarBlue", "CutBarGreen"};
    const QColor channels[] = {Qt::red, Qt::blue, Qt::green};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[row]), this), row, 0);
        for (int k = 0; k < 2; ++k) {
            // A reference to the array slot, so that the assignment below stores the new field in
            // EditColors.
            TsWzSpinEdit *&edit = EditColors[size_t(row * 2 + k)];
            edit = spinEdit(this, 0, 255, QString());
            connect(edit, &QLineEdit::textChanged, this, [this] { editChanged(); });
            grid->addWidget(edit, row, 1 + 2 * k);
        }
        grid->addWidget(new QLabel("-", this), row, 2);
        auto *bar = new TCutBar(this);
        bar->setObjectName(QString::fromLatin1(barNames[row]));
        bar->SetMin(0);
        bar->SetMax(255);
        bar->SetMinCutSize(16);
        bar->SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
        bar->SetBgImage(ControlPictures::ChannelGradient(channels[row]));
        bar->SetColors(QColor(0xE8, 0xE8, 0xE8), QColor(0xC0, 0xC0, 0xC0));
        bar->setFixedSize(243, 22); // the track's scale: 227 pixels for 0..255
        // Set after the range and pictures, so the set-up calls above cannot write into the
        // fields.
        bar->OnCutChange = [this, row](TCutBar *cut) {
            // syncBars() raises this flag while it moves the bars to match the fields; without the
            // check, each such move would be written back into the fields.
            if (UpdatingComponents)
                return;
            EditColors[size_t(row * 2)]->SetValue(cut->CutBegin());
            EditColors[size_t(row * 2 + 1)]->SetValue(cut->CutEnd());
        };
        BarColors[size_t(row)] = bar;
        grid->addWidget(bar, row, 4);
    }
    CheckView = new QCheckBox(QString::fromUtf8("Просмотр"), this);
    CheckView->setObjectName("CheckView");
    platform::settings::TSettingsKey key;
    // Ticked unless a stored false says otherwise: settings that cannot be opened and a missing
    // value both count as ticked. The handler is connected further down, so restoring the state
    // does not start a preview.
    CheckView->setChecked(!key.OpenKey("", false) || key.ReadBool(kColoursViewKey).value_or(true));
    const TDialogButtons buttons =
        AddDialogButtons(this, layout, "Применить", "ButtonApply", {CheckView});
    ButtonApply = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    connect(ButtonApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckView, &QCheckBox::toggled, this, [this] { editChanged(); });
    FormFireColors = this;
}

// Saves the state of the preview box however the dialog was closed, then gives up the global
// pointer if it is still this dialog's.
TFormFireColors::~TFormFireColors() {
    platform::settings::TSettingsKey key;
    if (key.OpenKey("", true))
        key.WriteBool(kColoursViewKey, CheckView->isChecked());
    if (FormFireColors == this)
        FormFireColors = nullptr;
}

std::array<int, 6> TFormFireColors::Edits() const {
    std::array<int, 6> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = EditColors[i]->Value();
    return values;
}

void TFormFireColors::SetEdits(const std::array<int, 6> &Values) {
    for (size_t i = 0; i < Values.size(); ++i)
        EditColors[i]->SetValue(Values[i]);
    // Moves the bars even when no field changed its text, or when a raised UpdatingComponents made
    // editChanged() return early.
    syncBars();
}

// Remembers the values that done() restores on cancel. The caller must therefore fill the fields
// before showing the dialog: whatever is set later counts as the user's change.
void TFormFireColors::showEvent(QShowEvent *Event) {
    OriginalColors = Edits();
    syncBars();
    QDialog::showEvent(Event);
}

// Accepting and rejecting both end here, so this one place covers the Cancel button and closing
// the window. The restored fields emit textChanged, and with the preview ticked that restarts the
// panel's update, this time with the original colours in the fields.
void TFormFireColors::done(int Result) {
    if (Result != QDialog::Accepted)
        SetEdits(OriginalColors);
    QDialog::done(Result);
}

// Runs for each changed colour field and for a toggled preview box. With the box ticked and a
// panel alive, it restarts the panel's delayed update with tag 1, which marks a preview; otherwise
// only the bars follow.
void TFormFireColors::editChanged() {
    if (UpdatingComponents)
        return;
    if (FormParticles && CheckView->isChecked())
        FormParticles->RestartUpdate(1);
    syncBars();
}

void TFormFireColors::syncBars() {
    // The earlier state is put back at the end, and not simply cleared, so a caller that had
    // already raised the flag keeps it raised.
    const bool was = UpdatingComponents;
    UpdatingComponents = true;
    for (size_t row = 0; row < BarColors.size(); ++row) {
        BarColors[row]->SetCutEnd(EditColors[row * 2 + 1]->Value());
        BarColors[row]->SetCutBegin(EditColors[row * 2]->Value());
    }
    UpdatingComponents = was;
}

// Emitter text.

namespace {

// Arial where it is installed, else the face the system draws in its place, else the first font:
// the list never starts blank.
int startFont(const TFontsBox &Box) {
    const QString fontName = QStringLiteral("Arial");
    // QFontInfo reports the family really used for a requested font, so the second name is the
    // system's substitute. MatchFixedString compares whole names and ignores case. An empty list
    // gives -1, which selects nothing.
    for (const QString &name : {fontName, QFontInfo(QFont(fontName)).family()})
        if (const int found = Box.findText(name, Qt::MatchFixedString); found >= 0)
            return found;
    return Box.count() > 0 ? 0 : -1;
}

} // namespace

TFormParticlesText::TFormParticlesText(QWidget *Parent) : QDialog(Parent) {
    setObjectName("FormParticlesText");
    setWindowTitle(QString::fromUtf8("Текст для эффекта свечения"));
    auto *layout = new QVBoxLayout(this);
    EditText = new QLineEdit(this);
    EditText->setObjectName("EditText");
    // The limit also applies to setText(), so a longer text from a loaded key is cut to its first
    // 20 characters.
    EditText->setMaxLength(20);
    EditText->setPlaceholderText(QString::fromUtf8("Введите здесь свой текст..."));
    // The key string has no escape for "|".
    EditText->setValidator(new QRegularExpressionValidator(QRegularExpression("[^|]*"), EditText));
    layout->addWidget(EditText);
    auto *style = new QHBoxLayout;
    layout->addLayout(style);
    ComboBoxFont = new TFontsBox(this);
    ComboBoxFont->UpdateFonts();
    ComboBoxFont->setCurrentIndex(startFont(*ComboBoxFont));
    style->addWidget(ComboBoxFont, 1);
    // Makes one checkable style button, adds it to the row after the font list, and has each
    // toggle call changed().
    auto toggle = [this, style](const char *text, const char *name) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setObjectName(name);
        b->setCheckable(true);
        style->addWidget(b);
        connect(b, &QToolButton::toggled, this, [this] { changed(); });
        return b;
    };
    ButtonBold = toggle("Ж", "ButtonBold");
    ButtonItalic = toggle("К", "ButtonItalic");
    ButtonUnderline = toggle("Ч", "ButtonUnderline");
    CheckSpaced = new QCheckBox(QString::fromUtf8("Разделять буквы"), this);
    CheckSpaced->setChecked(true);
    layout->addWidget(CheckSpaced);
    ImagePreview = new QLabel(this);
    ImagePreview->setObjectName("ImagePreview");
    ImagePreview->setFixedSize(320, 120);
    ImagePreview->setStyleSheet("background: black");
    layout->addWidget(ImagePreview);
    // The pen is a child of the preview label and lies on top of it. No layout manages it, so it
    // is sized and centred by hand.
    ImagePen = new QLabel(QString::fromUtf8("✎"), ImagePreview);
    ImagePen->setStyleSheet("color: gray; font-size: 28px");
    ImagePen->adjustSize();
    ImagePen->move((ImagePreview->width() - ImagePen->width()) / 2,
                   (ImagePreview->height() - ImagePen->height()) / 2);
    auto *hint =
        new QLabel(QString::fromUtf8(
                       "Наберите текст, к которому будет применен эффект свечения.\nЕсли "
                       "текст будет слишком ярким, можно попробовать уменьшить размер свечения."),
                   this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    const TDialogButtons buttons = AddDialogButtons(this, layout, "Применить", "ButtonApply");
    ButtonApply = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    // A single-shot timer that each change starts again: the preview is drawn 400 ms after the
    // last change, and not for every letter typed.
    TimerPreview = new QTimer(this);
    TimerPreview->setSingleShot(true);
    TimerPreview->setInterval(400);
    connect(TimerPreview, &QTimer::timeout, this, [this] { drawPreview(); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] {
        if (TextEntered())
            accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // These are connected only now because changed() uses ButtonApply and TimerPreview, which must
    // exist first. The starting font and the tick set above therefore trigger nothing.
    connect(EditText, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(ComboBoxFont, &QComboBox::currentTextChanged, this, [this] { changed(); });
    connect(CheckSpaced, &QCheckBox::toggled, this, [this] { changed(); });
    changed();
    drawPreview();
}

// Text made only of spaces counts as none. The trimming serves this test alone: " Hi " passes and
// is saved with its spaces.
bool TFormParticlesText::TextEntered() const { return !EditText->text().trimmed().isEmpty(); }

// Sets the controls from a key, handing the parser the present font and styles along with it. A
// key that does not parse changes nothing.
void TFormParticlesText::LoadParamsFromString(const std::string &Key) {
    glow::TTextMask current;
    current.Font = ComboBoxFont->currentText().toStdString();
    current.Bold = ButtonBold->isChecked();
    current.Italic = ButtonItalic->isChecked();
    current.Underline = ButtonUnderline->isChecked();
    current.Spaced = CheckSpaced->isChecked();
    const auto mask = glow::ParseTextMaskKey(Key, current);
    if (!mask)
        return;
    // A key without text keeps what is already typed, and a font missing from the list below keeps
    // the current choice.
    if (!mask->Text.empty())
        EditText->setText(QString::fromStdString(mask->Text));
    const int font = ComboBoxFont->findText(QString::fromStdString(mask->Font));
    if (font >= 0)
        ComboBoxFont->setCurrentIndex(font);
    ButtonBold->setChecked(mask->Bold);
    ButtonItalic->setChecked(mask->Italic);
    ButtonUnderline->setChecked(mask->Underline);
    CheckSpaced->setChecked(mask->Spaced);
    // Called directly, since the setters above emit signals only for real changes. drawPreview()
    // then shows the result at once, without waiting for the timer.
    changed();
    drawPreview();
}

// The counterpart of LoadParamsFromString(), used for the preview as well, so the picture shows
// the mask the key describes. Blank text is stored as an empty string.
std::string TFormParticlesText::SaveParamsToString() const {
    glow::TTextMask mask;
    mask.Text = TextEntered() ? EditText->text().toStdString() : std::string();
    mask.Font = ComboBoxFont->currentText().toStdString();
    mask.Bold = ButtonBold->isChecked();
    mask.Italic = ButtonItalic->isChecked();
    mask.Underline = ButtonUnderline->isChecked();
    mask.Spaced = CheckSpaced->isChecked();
    return glow::TextMaskKey(mask);
}

void TFormParticlesText::changed() {
    ButtonApply->setEnabled(TextEntered());
    TimerPreview->start();
}

// An empty key stands for "no text": the label is cleared to its black background and the pen
// appears. Otherwise the pen is hidden and the mask is drawn at the label's size.
void TFormParticlesText::drawPreview() {
    const std::string key = TextEntered() ? SaveParamsToString() : std::string();
    if (key.empty())
        ImagePreview->clear();
    else
        ImagePreview->setPixmap(QPixmap::fromImage(blackPreview(key, ImagePreview->size())));
    ImagePen->setVisible(key.empty());
}

// Glow gallery.

std::vector<TGlowTemplate> ListGlowTemplates(const std::string &Folder) {
    // The folder must end with a separator, because file names are appended to it directly. A
    // folder that cannot be listed gives an empty result.
    std::vector<std::string> files;
    std::vector<TGlowTemplate> templates;
    if (!ListFolder(Folder, nullptr, &files))
        return templates;
    for (const std::string &name : files) {
        const std::filesystem::path file = std::filesystem::u8path(Folder + name);
        std::string ext = file.extension().string();
        // Lower case lets "Star.FTF" count as a template. The cast is needed because std::tolower
        // is undefined for negative char values.
        for (char &c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".ftf")
            continue;
        std::filesystem::path preview = file;
        preview.replace_extension(".jpg");
        std::error_code error;
        // A template is offered only with a picture of the same name beside it: "Star.ftf" needs
        // "Star.jpg". The error_code form makes a failed check count as absent and does not throw.
        if (!std::filesystem::exists(preview, error))
            continue;
        templates.push_back({file.string(), preview.string(), ExtractFileNameNoExt(name)});
    }
    return templates;
}

// Builds the folder list beside the thumbnails. The path must end with a separator, since folder
// names are appended to it as they are. Row 0 stands for all the folders together, and row n for
// Folders[n - 1].
TFormGalleryFire::TFormGalleryFire(TUserDialogs &Dialogs, const std::string &Path, QWidget *Parent)
    : QDialog(Parent), PathFireGallery(Path), mDialogs(Dialogs) {
    setObjectName("FormGalleryFire");
    setWindowTitle(QString::fromUtf8("Каталог эффектов свечения"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    ListFolders = new QListWidget(this);
    ListFolders->setObjectName("ListFolders");
    ListFolders->setMaximumWidth(220);
    ListFolders->setItemDelegate(new TFolderRowDelegate(ListFolders));
    body->addWidget(ListFolders);
    Thumbnails = new TThumbnailView(this);
    Thumbnails->setObjectName("Thumbnails");
    Thumbnails->SetThumbnailSize(150, 150);
    Thumbnails->SetSoftShadow(true);
    Thumbnails->SetEmptyText(QString::fromUtf8("(пусто)"));
    Thumbnails->NoDrag = true;
    body->addWidget(Thumbnails, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("Для большей реалистичности, эффекты свечения "
                                                   "рекомендуется размещать на темном фоне."),
                                 this));
    ButtonLesson = NamedButton(this, "Посмотреть видеоурок", "ButtonLesson");
    const TDialogButtons buttons =
        AddDialogButtons(this, layout, "Добавить на слайд", "ButtonAdd", {ButtonLesson});
    ShowWhenLessonsLink(*ButtonLesson);
    ButtonAdd = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonLesson, &QPushButton::clicked, this,
            [this] { OpenVideoLesson(mDialogs, kGlowLesson); });
    connect(Thumbnails, &TThumbnailView::thumbnailDoubleClicked, this,
            [this] { ButtonAddClick(); });

    ListSubFolders(PathFireGallery, Folders);
    ListFolders->addItem(QString::fromUtf8("Все эффекты свечения"));
    for (const std::string &folder : Folders)
        ListFolders->addItem(QString::fromStdString(folder));
    // Connected once the rows and ButtonAdd exist, as SelectFolder() uses the button. Selecting
    // row 0 afterwards then fills the thumbnails for the first time.
    connect(ListFolders, &QListWidget::currentRowChanged, this,
            [this](int row) { SelectFolder(row); });
    ListFolders->setCurrentRow(0);
}

// Refills the thumbnails and PresetsList side by side, so that the thumbnail at index i belongs to
// the file at PresetsList[i]; anything that adds, removes or sorts must treat both alike. Row 3
// shows Folders[2]. A row out of range, such as -1 for no selection, leaves both empty and
// disables the Add button.
void TFormGalleryFire::SelectFolder(int Entry) {
    Thumbnails->Clear();
    PresetsList.clear();
    std::vector<std::string> folders;
    if (Entry == 0)
        folders = Folders;
    else if (Entry > 0 && Entry <= int(Folders.size()))
        folders = {Folders[size_t(Entry - 1)]};
    for (const std::string &folder : folders)
        for (const TGlowTemplate &item : ListGlowTemplates(PathFireGallery + folder + "/")) {
            Thumbnails->AppendFile(QString::fromStdString(item.Preview),
                                   QString::fromStdString(item.Name));
            PresetsList.push_back(item.File);
        }
    const bool empty = PresetsList.empty();
    ButtonAdd->setEnabled(!empty);
    if (!empty)
        Thumbnails->SetSelectedIndex(0);
    FitThumbnailGrid(Thumbnails);
}

// Serves the Add button and a double click on a thumbnail. The double click does not depend on the
// button being enabled, so the index is checked here.
void TFormGalleryFire::ButtonAddClick() {
    const int index = Thumbnails->SelectedIndex();
    if (index < 0 || index >= int(PresetsList.size()))
        return;
    // Stored before the check, so SelectPreset can be set even when the dialog is rejected:
    // callers should read it only after acceptance. A template deleted since it was listed closes
    // the dialog as if cancelled.
    SelectPreset = PresetsList[size_t(index)];
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::u8path(SelectPreset), error))
        accept();
    else
        reject();
}

// Fits the grid again for the new size; SelectFolder() does the same after each refill.
void TFormGalleryFire::resizeEvent(QResizeEvent *Event) {
    QDialog::resizeEvent(Event);
    FitThumbnailGrid(Thumbnails);
}
