/*
 * Lets the user choose and tune photo filters with a live preview, and hands the result back as a
 * string. Settings are loaded into EffectsManager and copied to the controls; user changes travel
 * the other way, from the controls into EffectsManager and on to a redraw from the unfiltered crop
 * bitmap. Slider and mosaic shape changes wait for a short timer, while check marks and texture
 * choices redraw at once. UpdatingEffects keeps the controls from answering their own loading. The
 * list rows, the stacked pages and the TFilterSheet values share one numbering, so their orders
 * must change together. TakeAnswer is meant to be called after the dialog closes, with its result
 * code.
 */
#include "slideeditor/FormEffects.h"

#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "engine/base/Numbers.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerResources.h"
#include "platform/settings/SettingsKey.h"
#include "slideeditor/VideoLessons.h"
#include "widgets/UserDialogs.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// The preview: the filtered picture centred at the scale that fits, on silver.
class TFilterPreview : public QWidget {
public:
    using QWidget::QWidget;
    // Only schedules a repaint; the scaling is done in paintEvent, so a resized widget fits the
    // same picture again.
    void SetPicture(QImage picture) {
        FPicture = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        // A scale of zero or less leaves just the silver ground. With a scale of 0.625, an 800 x
        // 600 picture becomes 500 x 375 and in a 500 x 400 widget is drawn at (0, 12).
        const double scale =
            FitImage32Scale(width(), height(), FPicture.width(), FPicture.height(), 0);
        if (scale <= 0)
            return;
        const QSize size(Round(FPicture.width() * scale), Round(FPicture.height() * scale));
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        painter.drawImage(target, FPicture); // a draft resample is enough for a preview
    }

private:
    QImage FPicture;
};

namespace {

// Dynamic property that holds a control's sheet number. TrackBarBrightnessChange reads it to find
// which filter to tick.
const char *const sheetProperty = "filterSheet";

// The check list in the order of the filters.
constexpr std::array<const char *, fsCount> itemTexts = {
    "Яркость, контраст, насыщенность",
    "Цветовой тон и свечение",
    "Размытие",
    "Черно-белое фото",
    "Старинное фото",
    "Виньетирование",
    "Пикселизация",
    "Мозаика",
    "Негатив",
};

// The name serves both as the key for sliderRow and as the object name by which Slider finds the
// widget later.
struct TSliderRow {
    const char *name;
    const char *caption;
    int min, max;
};

// QSlider clamps to these limits. A loaded blur of 150 would show as 100, and controlsToValues
// would then read back 100.
constexpr TSliderRow sliderRows[] = {
    {"TrackBarBrightness", "Яркость:", -255, 255},
    {"TrackBarContrast", "Контраст:", -80, 80},
    {"TrackBarSaturation", "Насыщенность:", -255, 255},
    {"TrackBarHue", "Цветовой тон:", -180, 180},
    {"TrackBarLightness", "Свечение:", -255, 255},
    {"TrackBarBlur", "Сила размытия:", 0, 100},
    {"TrackBarVignetteOpacity", "Прозрачность:", 10, 255},
    {"TrackBarVignetteSize", "Размер:", 80, 120},
    {"TrackBarPixelize", "Размер блока:", 4, 200},
    {"TrackBarMosaicCell", "Размер ячейки:", 20, 4000},
    {"TrackBarMosaicContour", "Толщина контура:", 0, 7},
};

// The view compares the text and not the pointers. An unknown name is a programming error, so it
// throws while the dialog is being built instead of yielding a half-made slider.
const TSliderRow &sliderRow(const char *name) {
    for (const TSliderRow &row : sliderRows)
        if (std::string_view(row.name) == name)
            return row;
    throw std::logic_error(std::string("photo-filter dialog: no slider ") + name);
}

// Both arrays are indexed by the same shape number, which is also the value of MosaicShape, so
// their orders must match.
constexpr std::array<const char *, 3> mosaicShapes = {"Ромб", "Квадрат", "Многоугольник"};
constexpr std::array<const char *, 3> mosaicRadioNames = {"ButtonMosaicRhomb", "ButtonMosaicSquare",
                                                          "ButtonMosaicPolygon"};

constexpr QSize textureThumbnail(96, 72);
const char *const settingsState = "FormFilters_WS";
const char *const settingsWidth = "FormFilters_W";
const char *const settingsHeight = "FormFilters_H";

// Meant for the two texture sheets alone: a sheet other than fsOldPhoto is treated as the vignette
// one, here and in textureCount.
const char *texturePrefix(TFilterSheet sheet) { return sheet == fsOldPhoto ? "Mask" : "Vignette"; }

int textureCount(TFilterSheet sheet) {
    return sheet == fsOldPhoto ? OldPhotoPictureCount : VignettePictureCount;
}

// Pictures are counted from 0 in the code but from 1 in object names: "Button", "Mask" and 0 give
// "ButtonMask1".
QString numbered(const char *prefix, const char *kind, int picture) {
    return QStringLiteral("%1%2%3").arg(prefix).arg(kind).arg(picture + 1);
}

// Forwards a press on a texture picture, and its moves by the layout, to the dialog.
class TPictureWatch : public QObject {
public:
    // The watched label is passed as the parent, so the watcher is deleted together with it.
    TPictureWatch(QObject *parent, std::function<void()> onClick, std::function<void()> onMove)
        : QObject(parent), FOnClick(std::move(onClick)), FOnMove(std::move(onMove)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress)
            FOnClick();
        else if (event->type() == QEvent::Move)
            FOnMove();
        // The events are only observed, so the label still gets them.
        return false;
    }

private:
    std::function<void()> FOnClick, FOnMove;
};

// Checks the radio at the given index and clears the others; an index of -1 clears the whole set.
// Radios for the sheet must already exist, since the lookup is not tested.
void setRadioGroup(QWidget *owner, TFilterSheet sheet, int picture) {
    for (int i = 0; i < textureCount(sheet); ++i) {
        auto *radio = owner->findChild<QRadioButton *>(numbered("Button", texturePrefix(sheet), i));
        auto *group = radio->group();
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted around
        // each change. Without this, -1 could not clear the old choice.
        group->setExclusive(false);
        radio->setChecked(i == picture);
        group->setExclusive(true);
    }
}

// Returns the index of the first checked radio, or -1 when none is checked.
int checkedRadio(const QWidget *owner, const char *const *names, int count) {
    for (int i = 0; i < count; ++i)
        if (owner->findChild<QRadioButton *>(names[i])->isChecked())
            return i;
    return -1;
}

} // namespace

// Dialogs is kept by reference for ButtonVideoClick, so it must outlive the dialog.
TFormEffects::TFormEffects(TUserDialogs &Dialogs, QWidget *owner)
    : QDialog(owner), FDialogs(Dialogs) {
    setWindowTitle(QStringLiteral("Фото фильтры"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(884, 518);
    setMinimumSize(784, 518); // 800 x 556 with a window frame

    auto *titleFilters = new QLabel(QStringLiteral("Фильтры:"), this);
    titleFilters->setObjectName("LabelTitleEffects");
    FListBoxEffects = new QListWidget(this);
    FListBoxEffects->setObjectName("ListBoxEffects");
    for (const char *text : itemTexts) {
        auto *item = new QListWidgetItem(QString::fromUtf8(text), FListBoxEffects);
        // The list's signals are connected further down, so setting flags and check states here
        // does not start a rebuild.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FLabelTitleParams = new QLabel(QStringLiteral("Параметры:"), this);
    FLabelTitleParams->setObjectName("LabelTitleParams");
    FPageControlEffects = new QStackedWidget(this);
    buildSheets();

    FImage32 = new TFilterPreview(this);
    FImage32->setObjectName("Image32");
    FImage32->setMinimumSize(320, 240);

    auto *buttonVideo = new QPushButton(QStringLiteral("Посмотреть видеоурок"), this);
    buttonVideo->setObjectName("ButtonVideo");
    ShowWhenLessonsLink(*buttonVideo);
    auto *buttonSave = new QPushButton(QStringLiteral("Применить"), this);
    buttonSave->setObjectName("ButtonSave");
    buttonSave->setDefault(true);
    auto *buttonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttonCancel->setObjectName("ButtonCancel");

    auto *left = new QVBoxLayout;
    left->addWidget(titleFilters);
    left->addWidget(FListBoxEffects, 1);
    left->addWidget(FLabelTitleParams);
    left->addWidget(FPageControlEffects, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(FImage32, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(buttonVideo);
    bottom->addStretch(1);
    bottom->addWidget(buttonSave);
    bottom->addWidget(buttonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    FTimerUpdatePreview = new QTimer(this);
    // A single shot, so one burst of changes ends in one rebuild. Each further start pushes the
    // timeout back.
    FTimerUpdatePreview->setSingleShot(true);
    FTimerUpdatePreview->setInterval(PreviewDelayMs);
    connect(FTimerUpdatePreview, &QTimer::timeout, this, [this] { TimerUpdatePreviewTimer(); });
    connect(FListBoxEffects, &QListWidget::currentRowChanged, this,
            [this] { ListBoxEffectsClick(); });
    connect(FListBoxEffects, &QListWidget::itemChanged, this,
            [this] { ListBoxEffectsClickCheck(FListBoxEffects); });
    connect(FListBoxEffects, &QListWidget::itemDoubleClicked, this,
            [this] { ListBoxEffectsDblClick(); });
    connect(buttonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonVideo, &QPushButton::clicked, this, [this] { ButtonVideoClick(); });

    FListBoxEffects->setCurrentRow(0);
    // Sets the page and the title even if setCurrentRow emitted no change.
    ListBoxEffectsClick();
    valuesToControls(FiltersToControls(EffectsManager));
    // Comes last, so a stored size or maximised state replaces the default size set at the top.
    restorePlacement();
}

// Placement is saved however the dialog was closed, by Cancel as well.
TFormEffects::~TFormEffects() { savePlacement(); }

// An empty optional means the user did not accept, which differs from an accepted but empty filter
// string. On acceptance ButtonSaveClick has already brought EffectsManager up to date.
TFormEffects::Answer TFormEffects::TakeAnswer(int Result) const {
    if (Result != Accepted)
        return std::nullopt;
    return EffectsManager.SaveToString();
}

std::string TFormEffects::VideoLessonAddress() {
    // The leading :: is needed: the member of the same name hides the global function and takes no
    // argument.
    return ::VideoLessonAddress("/lessons/photo-filters.php");
}

void TFormEffects::buildSheets() {
    // Pages are added in TFilterSheet order, because widget(sheet) and setCurrentIndex(row) use
    // the sheet number as the page index. A page inserted out of order would show the wrong
    // parameters for its row.
    FPageControlEffects->addWidget(sliderSheet(
        fsBrightnessContrast, {"TrackBarBrightness", "TrackBarContrast", "TrackBarSaturation"}));
    FPageControlEffects->addWidget(
        sliderSheet(fsHueLightness, {"TrackBarHue", "TrackBarLightness"}));
    FPageControlEffects->addWidget(sliderSheet(fsBlur, {"TrackBarBlur"}));
    FPageControlEffects->addWidget(sliderSheet(fsGrayScale, {}));
    FPageControlEffects->addWidget(
        textureSheet(fsOldPhoto, "OldPhoto", OldPhotoPictureCount, "Mask"));
    FPageControlEffects->addWidget(
        textureSheet(fsVignette, "Vignette", VignettePictureCount, "Vignette"));
    FPageControlEffects->addWidget(sliderSheet(fsPixelize, {"TrackBarPixelize"}));
    FPageControlEffects->addWidget(mosaicSheet());
    FPageControlEffects->addWidget(sliderSheet(fsNegative, {}));

    auto reset = [this](const char *name, TFilterSheet sheet) {
        auto *button = new QPushButton(QStringLiteral("Сброс"), FPageControlEffects->widget(sheet));
        button->setObjectName(name);
        // The button carries its sheet like a slider does, so ButtonClearClick can pass it as the
        // sender and have the right filter ticked.
        button->setProperty(sheetProperty, sheet);
        FPageControlEffects->widget(sheet)->layout()->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, sheet] { ButtonClearClick(sheet); });
    };
    reset("ButtonClearBCS", fsBrightnessContrast);
    reset("ButtonClearHSL", fsHueLightness);
    reset("ButtonClearVignette", fsVignette);
}

// Builds one form row per name, in the order given. An empty list yields a page that just says
// there are no parameters.
QWidget *TFormEffects::sliderSheet(TFilterSheet sheet, std::initializer_list<const char *> names) {
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    if (names.size() == 0)
        form->addRow(new QLabel(QStringLiteral("Нет параметров"), page));
    for (const char *name : names) {
        const TSliderRow &row = sliderRow(name);
        auto *slider = new QSlider(Qt::Horizontal, page);
        slider->setObjectName(name);
        // The range is set before the signal is connected. A minimum above 0, such as 10 for the
        // vignette opacity, raises the initial value and emits valueChanged, which must not reach
        // the handler during construction.
        slider->setRange(row.min, row.max);
        slider->setProperty(sheetProperty, sheet);
        connect(slider, &QSlider::valueChanged, this,
                [this, slider] { TrackBarBrightnessChange(slider); });
        form->addRow(QString::fromUtf8(row.caption), slider);
    }
    return page;
}

// Folder and prefix differ on purpose: the folder locates the image files, numbered from 0, and
// the prefix names the widgets, numbered from 1.
QWidget *TFormEffects::textureSheet(TFilterSheet sheet, const char *folder, int count,
                                    const char *prefix) {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *pictures = new QWidget(page);
    auto *grid = new QGridLayout(pictures);
    grid->setSpacing(10);
    // The frame belongs to no layout; placeTextureFrame moves it by hand. It shares its parent
    // with the pictures, so their positions can be used for it directly.
    auto *frame = new QFrame(pictures);
    frame->setObjectName(QStringLiteral("Shape%1").arg(prefix));
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    // 96 x 72 plus 6 gives 102 x 78, a margin of 3 pixels on each side once the frame is moved by
    // (-3, -3).
    frame->resize(textureThumbnail + QSize(6, 6));
    FTextureFrames[sheet] = frame;
    auto *group = new QButtonGroup(page);
    for (int i = 0; i < count; ++i) {
        auto *picture = new QLabel(pictures);
        picture->setObjectName(numbered("Image", prefix, i));
        // The fixed size keeps the grid in shape even when an image file cannot be loaded and the
        // label stays empty.
        picture->setFixedSize(textureThumbnail);
        picture->setPixmap(QPixmap::fromImage(
            QImage(QString::fromStdString(ResourceFile(folder, std::to_string(i) + ".jpg")))
                .scaled(textureThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        auto *radio = new QRadioButton(QString::number(i + 1), pictures);
        // The frame follows the chosen picture when the layout places it.
        picture->installEventFilter(new TPictureWatch(
            picture, [this, sheet, i] { TexturePictureClick(sheet, i); },
            [this, sheet, i, radio] {
                if (radio->isChecked())
                    placeTextureFrame(sheet, i);
            }));
        radio->setObjectName(numbered("Button", prefix, i));
        group->addButton(radio, i);
        // Choosing another radio toggles two of them, one off and one on. Only the one switched on
        // is handled, so a change causes one rebuild.
        connect(radio, &QRadioButton::toggled, this, [this, sheet, i](bool on) {
            if (on)
                TextureRadioClick(sheet, i);
        });
        // Three pictures per line, each with its radio in the grid row below. Picture 4 goes to
        // row 2, column 1, and its radio to row 3, column 1.
        grid->addWidget(picture, (i / 3) * 2, i % 3);
        grid->addWidget(radio, (i / 3) * 2 + 1, i % 3, Qt::AlignHCenter);
    }
    // Puts the frame behind the pictures, so only its margin shows.
    frame->lower();
    // Column 3 holds nothing and takes the spare width, which keeps the three picture columns
    // together on the left.
    grid->setColumnStretch(3, 1);
    layout->addWidget(pictures);
    if (sheet == fsVignette) {
        QWidget *sliders =
            sliderSheet(fsVignette, {"TrackBarVignetteOpacity", "TrackBarVignetteSize"});
        // The cast relies on sliderSheet giving its page a QFormLayout; mosaicSheet depends on the
        // same.
        auto *form = static_cast<QFormLayout *>(sliders->layout());
        // Row 1 is the second name passed above. The hidden slider still exists, so
        // controlsToValues reads the loaded size back and a save does not lose it.
        form->setRowVisible(1, false); // the size is kept but not offered
        layout->addWidget(sliders);
    }
    layout->addStretch(1);
    return page;
}

QWidget *TFormEffects::mosaicSheet() {
    QWidget *page = sliderSheet(fsMosaic, {"TrackBarMosaicCell", "TrackBarMosaicContour"});
    auto *shapes = new QWidget(page);
    auto *row = new QHBoxLayout(shapes);
    auto *group = new QButtonGroup(page);
    for (size_t i = 0; i < mosaicShapes.size(); ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(mosaicShapes[i]), shapes);
        radio->setObjectName(mosaicRadioNames[i]);
        // With this property a shape change ticks the mosaic filter, just as moving one of its
        // sliders does.
        radio->setProperty(sheetProperty, fsMosaic);
        group->addButton(radio, static_cast<int>(i));
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            if (on)
                TrackBarBrightnessChange(radio);
        });
        row->addWidget(radio);
    }
    static_cast<QFormLayout *>(page->layout())->addRow(QStringLiteral("Форма ячейки:"), shapes);
    return page;
}

// These lookups find a child by object name at any depth and return null for an unknown one.
// Callers in this class use the result unchecked, so renaming a widget means changing the strings
// as well.
QSlider *TFormEffects::Slider(const char *name) const { return findChild<QSlider *>(name); }
QRadioButton *TFormEffects::Radio(const char *name) const {
    return findChild<QRadioButton *>(name);
}
QPushButton *TFormEffects::Button(const char *name) const { return findChild<QPushButton *>(name); }
QLabel *TFormEffects::Picture(const char *name) const { return findChild<QLabel *>(name); }
QWidget *TFormEffects::VignetteFrame() const { return FTextureFrames[fsVignette]; }
bool TFormEffects::PreviewPending() const { return FTimerUpdatePreview->isActive(); }

// With no settings key or no stored state, the size set by the constructor stays.
void TFormEffects::restorePlacement() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const auto state = key.ReadInteger(settingsState);
    if (!state)
        return;
    // A minimised modal dialog could not be used: only maximised is restored.
    if (*state == 2) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // Reached for a normal and for a minimised state, so the latter reopens as an ordinary window.
    // A missing width or height keeps its current value.
    const auto w = key.ReadInteger(settingsWidth), h = key.ReadInteger(settingsHeight);
    resize(w ? static_cast<int>(*w) : width(), h ? static_cast<int>(*h) : height());
}

void TFormEffects::savePlacement() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    key.WriteInteger(settingsState, state);
    // A maximised or minimised window stores its normal geometry, so the full-screen extent is not
    // taken for the ordinary size.
    const QSize size = state == 0 ? this->size() : normalGeometry().size();
    key.WriteInteger(settingsWidth, size.width());
    key.WriteInteger(settingsHeight, size.height());
}

// Loads the picture and its filters, then draws directly from EffectsManager. The first preview
// therefore uses the loaded values themselves, not ones that passed through the slider ranges.
void TFormEffects::SetEffectsAndCropData(const TEffectsAndCropData &EffectsAndCropData) {
    EffectsAndCropData.GetEffectsAndCropBitmap(&CropBitmap, true);
    EffectsManager.LoadFromString(EffectsAndCropData.EffectsData);
    valuesToControls(FiltersToControls(EffectsManager));
    redrawPreview();
}

// Takes a snapshot of the controls, including those of unticked filters and of the hidden size
// slider. It changes nothing.
TFilterControls TFormEffects::controlsToValues() const {
    TFilterControls c;
    for (int i = 0; i < fsCount; ++i)
        c.Checked[i] = FListBoxEffects->item(i)->checkState() == Qt::Checked;
    c.Brightness = Slider("TrackBarBrightness")->value();
    c.Contrast = Slider("TrackBarContrast")->value();
    c.Saturation = Slider("TrackBarSaturation")->value();
    c.Hue = Slider("TrackBarHue")->value();
    c.Lightness = Slider("TrackBarLightness")->value();
    c.Blur = Slider("TrackBarBlur")->value();
    c.VignetteOpacity = Slider("TrackBarVignetteOpacity")->value();
    c.VignetteSize = Slider("TrackBarVignetteSize")->value();
    c.PixelizeBlock = Slider("TrackBarPixelize")->value();
    c.MosaicCell = Slider("TrackBarMosaicCell")->value();
    c.MosaicContour = Slider("TrackBarMosaicContour")->value();
    c.MosaicShape = checkedRadio(this, mosaicRadioNames.data(), 3);
    for (const TFilterSheet sheet : {fsOldPhoto, fsVignette}) {
        // The reference selects which field the loop fills, so one body serves both texture
        // sheets. It stays at -1 if no radio is checked.
        int &picture = sheet == fsOldPhoto ? c.OldPhotoPicture : c.VignettePicture;
        picture = -1;
        for (int i = 0; i < textureCount(sheet); ++i)
            if (Radio(numbered("Button", texturePrefix(sheet), i).toUtf8().constData())
                    ->isChecked())
                picture = i;
    }
    return c;
}

// The flag is set for the whole copy; otherwise each setValue that changes a slider would tick its
// filter and start the timer. The former value is put back instead of false, so a call made during
// another update does not end that update's protection.
void TFormEffects::valuesToControls(const TFilterControls &c) {
    const bool wasUpdating = UpdatingEffects;
    UpdatingEffects = true;
    Slider("TrackBarBrightness")->setValue(c.Brightness);
    Slider("TrackBarContrast")->setValue(c.Contrast);
    Slider("TrackBarSaturation")->setValue(c.Saturation);
    Slider("TrackBarHue")->setValue(c.Hue);
    Slider("TrackBarLightness")->setValue(c.Lightness);
    Slider("TrackBarBlur")->setValue(c.Blur);
    Slider("TrackBarVignetteOpacity")->setValue(c.VignetteOpacity);
    Slider("TrackBarVignetteSize")->setValue(c.VignetteSize);
    Slider("TrackBarPixelize")->setValue(c.PixelizeBlock);
    Slider("TrackBarMosaicCell")->setValue(c.MosaicCell);
    Slider("TrackBarMosaicContour")->setValue(c.MosaicContour);
    for (int i = 0; i < 3; ++i)
        findChild<QRadioButton *>(mosaicRadioNames[i])->setChecked(i == c.MosaicShape);
    // The radios still emit toggled here, and TextureRadioClick then moves the frame to the loaded
    // picture before it looks at the flag.
    setRadioGroup(this, fsOldPhoto, c.OldPhotoPicture);
    setRadioGroup(this, fsVignette, c.VignettePicture);
    for (int i = 0; i < fsCount; ++i)
        setItemChecked(i, c.Checked[i]);
    UpdatingEffects = wasUpdating;
}

void TFormEffects::setItemChecked(int sheet, bool checked) {
    // Checking from code is no check-mark click: it must not rebuild at once.
    const QSignalBlocker quiet(FListBoxEffects);
    FListBoxEffects->item(sheet)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    FListBoxEffects->viewport()->update();
}

// Does nothing until a picture has been set, so FPreviewRedraws counts real redraws. The output
// goes to a separate bitmap: filtering CropBitmap in place would pile the effects up with each
// change.
void TFormEffects::redrawPreview() {
    if (CropBitmap.Empty())
        return;
    ApplyFilters(EffectsManager, CropBitmap, FPreviewBitmap);
    FImage32->SetPicture(FPreviewBitmap.ToQImage());
    ++FPreviewRedraws;
}

// The row is -1 when nothing is current; otherwise it doubles as the page index.
void TFormEffects::ListBoxEffectsClick() {
    const int row = FListBoxEffects->currentRow();
    if (row < 0)
        return;
    FPageControlEffects->setCurrentIndex(row);
    FLabelTitleParams->setText(QStringLiteral("Параметры: ") + FListBoxEffects->item(row)->text());
}

// The sender decides the timing: the list itself means a check mark, which rebuilds at once, while
// other controls go through the timer because a dragged slider sends many changes.
void TFormEffects::ListBoxEffectsClickCheck(QObject *Sender) {
    if (UpdatingEffects)
        return;
    if (Sender == FListBoxEffects) {
        TimerUpdatePreviewTimer();
        return;
    }
    FTimerUpdatePreview->start(); // restarts: 200 ms after the last change
}

void TFormEffects::ListBoxEffectsDblClick() {
    QListWidgetItem *item = FListBoxEffects->currentItem();
    if (item == nullptr)
        return;
    setItemChecked(FListBoxEffects->row(item), item->checkState() != Qt::Checked);
    // setItemChecked blocks the list's signals, so the rebuild that itemChanged would have caused
    // is asked for here.
    ListBoxEffectsClickCheck(FListBoxEffects);
}

// Shared by the sliders, the mosaic radios and the reset buttons. Touching a parameter ticks its
// filter, since the change would not show with the filter off.
void TFormEffects::TrackBarBrightnessChange(QObject *Sender) {
    if (UpdatingEffects)
        return;
    const QVariant sheet = Sender->property(sheetProperty);
    if (sheet.isValid())
        setItemChecked(sheet.toInt(), true);
    ListBoxEffectsClickCheck(Sender);
}

void TFormEffects::ButtonClearClick(TFilterSheet sheet) {
    switch (sheet) {
    case fsBrightnessContrast:
        for (const char *name : {"TrackBarBrightness", "TrackBarContrast", "TrackBarSaturation"})
            Slider(name)->setValue(0);
        break;
    case fsHueLightness:
        Slider("TrackBarHue")->setValue(0);
        Slider("TrackBarLightness")->setValue(0);
        break;
    case fsVignette:
        // The sliders are reset before the texture, because choosing a different texture rebuilds
        // at once and that rebuild should already see the new values.
        Slider("TrackBarVignetteSize")->setValue(100);
        Slider("TrackBarVignetteOpacity")->setValue(255);
        TexturePictureClick(fsVignette, 0);
        break;
    default:
        // The other sheets have no reset button, so nothing is ticked or redrawn for them.
        return;
    }
    // setValue emits nothing when the value stays the same, so the handler is called explicitly. A
    // reset therefore ticks the filter and starts the timer even if the controls already stood at
    // their defaults.
    TrackBarBrightnessChange(Button(sheet == fsBrightnessContrast ? "ButtonClearBCS"
                                    : sheet == fsHueLightness     ? "ButtonClearHSL"
                                                                  : "ButtonClearVignette"));
}

// Uses the label's current position, which is only right once the layout has placed it. The move
// callback in textureSheet calls this again when that happens.
void TFormEffects::placeTextureFrame(TFilterSheet sheet, int picture) {
    const QLabel *image =
        Picture(numbered("Image", texturePrefix(sheet), picture).toUtf8().constData());
    FTextureFrames[sheet]->move(image->pos() - QPoint(3, 3));
}

void TFormEffects::TexturePictureClick(TFilterSheet sheet, int picture) {
    placeTextureFrame(sheet, picture);
    // toggled fires only if the radio was off. Clicking the picture already chosen therefore moves
    // the frame but neither ticks the filter nor redraws.
    Radio(numbered("Button", texturePrefix(sheet), picture).toUtf8().constData())->setChecked(true);
}

void TFormEffects::TextureRadioClick(TFilterSheet sheet, int picture) {
    placeTextureFrame(sheet, picture);
    if (UpdatingEffects)
        return;
    // The tick must come before the rebuild, which reads the check marks from the list.
    setItemChecked(sheet, true);
    TimerUpdatePreviewTimer();
}

// Also called directly, not just on timeout. Stopping the timer first avoids a second rebuild, and
// no pending slider change is lost because the controls are read afresh.
void TFormEffects::TimerUpdatePreviewTimer() {
    FTimerUpdatePreview->stop();
    ControlsToFilters(controlsToValues(), EffectsManager);
    redrawPreview();
}

void TFormEffects::ButtonSaveClick() {
    // A change made in the last 200 ms is kept.
    if (FTimerUpdatePreview->isActive())
        TimerUpdatePreviewTimer();
    // Must follow the rebuild above, since TakeAnswer saves whatever EffectsManager holds after
    // the dialog closes.
    accept();
}

void TFormEffects::ButtonVideoClick() { FDialogs.OpenAddress(VideoLessonAddress()); }
