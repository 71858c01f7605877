/*
 * Builds the rows of four fill types and turns each user action into one change of a fill reached
 * through the callbacks of TFillTarget. A command looks at the current fill, asks a dialog if it
 * needs a value, and returns early when there is nothing to do; otherwise it hands a small change
 * function to apply, which fixes the order of undo record, write, rebuild and reload. Load goes
 * the other way, from fill to widgets. The stored fill decides what is shown, so a radio button
 * clicked in vain is put back by reloading.
 */
#include "slideeditor/pages/FillControls.h"

#include "engine/show/SlideContainer.h"
#include "layers/BackgroundData.h"
#include "layers/ShowAccess.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/UserDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

// The closing numbers are the texture slider's limits, 4 to 40 here and 2 to 20 for shapes;
// kDefaultTextureSize lies within both.
const TFillNames kSlideFillNames{
    {"RadioButtonBg1", "RadioButtonBg2", "RadioButtonBg3", "RadioButtonBg4"},
    "ShapeBgSingleColor",
    "ShapeBgGradient1",
    "ShapeBgGradient2",
    "ComboBoxBgGradient",
    "ButtonBgTexture",
    "TrackBarBgTextureSize",
    "ButtonBgSelectGallery",
    "ButtonBgSelectFile",
    {"PanelBg2", "PanelBg3", "PanelBg4"},
    4,
    40};
const TFillNames kShapeFillNames{
    {"RadioButtonShapeBg1", "RadioButtonShapeBg2", "RadioButtonShapeBg3", "RadioButtonShapeBg4"},
    "ShapeShapeBgSingleColor",
    "ShapeShapeBgGradient1",
    "ShapeShapeBgGradient2",
    "BoxShapeBgGradient",
    "ButtonShapeBgTexture",
    "TrackBarShapeBgTexSize",
    "ButtonShapeBgGallery",
    "ButtonShapeBgFromFile",
    {"PanelShapeBg2", "PanelShapeBg3", "PanelShapeBg4"},
    2,
    20};

namespace {

constexpr int kDefaultTextureSize = 10;

// Program colours keep red in the low byte.
QColor toQColor(int32_t color) {
    // 0x00FF8000 gives red 0, green 128 and blue 255; the top byte is ignored.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void paintSwatch(QToolButton *swatch, int32_t color) {
    swatch->setStyleSheet(
        QString("background-color: %1; border: 1px solid gray;").arg(toQColor(color).name()));
    // The style sheet holds the colour as #rrggbb, so the program's own integer is kept beside it
    // as a dynamic property.
    swatch->setProperty("color", color);
}

// Returns a reference, so ColorClicked reads the old colour and writes the new one through the
// same selection. An index other than 0 or 1 selects the second gradient colour.
int32_t &colorOf(TBackgroundData &fill, int which) {
    return which == 0 ? fill.SingleColor : which == 1 ? fill.GradientColor1 : fill.GradientColor2;
}

QPushButton *pushButton(const char *caption, const char *name) {
    auto *b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    // Inside a dialog, an auto-default button could be pressed by the Enter key.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Widgets are created without a parent; the layouts place them under this widget, which then owns
// them. No fill is read here, so Load must run before the controls match one.
TFillControls::TFillControls(TFormEditor &Editor, const TFillNames &Names, TFillTarget Target)
    : mEditor(Editor), mTarget(std::move(Target)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The radio buttons sit in separate row widgets, and Qt makes them exclusive on its own only
    // among siblings, so the group has to do it.
    auto *group = new QButtonGroup(this);
    auto panel = [&](int type) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        Radios[size_t(type)] = new QRadioButton(QString::fromUtf8(FillTypeCaption(type)));
        Radios[size_t(type)]->setObjectName(Names.Radios[size_t(type)]);
        // The fill type is the button's id, so idClicked delivers the type itself; it is also the
        // index into Radios.
        group->addButton(Radios[size_t(type)], type);
        rowLayout->addWidget(Radios[size_t(type)], 0, Qt::AlignTop);
        layout->addWidget(row);
        return rowLayout;
    };
    auto swatch = [&](int which, const char *name) {
        Swatches[size_t(which)] = new QToolButton;
        Swatches[size_t(which)]->setObjectName(name);
        Swatches[size_t(which)]->setFixedSize(40, 20);
        connect(Swatches[size_t(which)], &QToolButton::clicked, this,
                [this, which] { ColorClicked(which); });
        return Swatches[size_t(which)];
    };

    QHBoxLayout *colour = panel(btColor);
    colour->addWidget(swatch(0, Names.SingleColor), 0, Qt::AlignTop);
    colour->addStretch(1);

    QHBoxLayout *gradient = panel(btGradient);
    // The layout's parent is the row made by panel(). The colour row is not kept, since Load fixes
    // the height of the other three only.
    Panels[0] = gradient->parentWidget();
    auto *gradientBox = new QVBoxLayout;
    auto *gradientSwatches = new QHBoxLayout;
    gradientSwatches->addWidget(swatch(1, Names.Gradient1));
    gradientSwatches->addWidget(swatch(2, Names.Gradient2));
    gradientSwatches->addStretch(1);
    gradientBox->addLayout(gradientSwatches);
    GradientList = new QComboBox;
    GradientList->setObjectName(Names.GradientList);
    // The longest style name must not widen the page past its panel.
    GradientList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    GradientList->setMinimumContentsLength(8);
    for (int i = 0; i < kGradientStyleCount; ++i)
        GradientList->addItem(QString::fromUtf8(GradientStyleCaption(i)));
    gradientBox->addWidget(GradientList);
    gradient->addLayout(gradientBox, 1);

    QHBoxLayout *texture = panel(btTexture);
    Panels[1] = texture->parentWidget();
    auto *textureBox = new QVBoxLayout;
    TextureButton = pushButton("Выбрать текстуру", Names.TextureButton);
    TextureBar = new QSlider(Qt::Horizontal);
    TextureBar->setObjectName(Names.TextureBar);
    TextureBar->setRange(Names.TextureMin, Names.TextureMax);
    TextureBar->setValue(kDefaultTextureSize);
    textureBox->addWidget(TextureButton);
    textureBox->addWidget(TextureBar);
    texture->addLayout(textureBox, 1);

    QHBoxLayout *photo = panel(btPhoto);
    Panels[2] = photo->parentWidget();
    auto *photoBox = new QVBoxLayout;
    GalleryButton = pushButton("Галерея", Names.GalleryButton);
    FileButton = pushButton("Выбрать файл", Names.FileButton);
    photoBox->addWidget(GalleryButton);
    photoBox->addWidget(FileButton);
    photo->addLayout(photoBox, 1);
    for (int i = 0; i < 3; ++i)
        Panels[size_t(i)]->setObjectName(Names.Panels[size_t(i)]);

    // These signals come from the user's actions, not from setChecked, setCurrentIndex or
    // setValue, so Load does not set them off. sliderReleased comes once at the end of a drag,
    // which makes the drag one undo step instead of one for each value passed.
    connect(group, &QButtonGroup::idClicked, this, [this](int type) { TypeClicked(type); });
    connect(GradientList, &QComboBox::activated, this,
            [this](int index) { GradientChanged(index); });
    connect(TextureBar, &QSlider::sliderReleased, this, [this] { TextureSizeReleased(); });
    // false says that the button itself started the chooser: no radio button has moved, so a
    // cancel needs no reload.
    connect(TextureButton, &QPushButton::clicked, this, [this] { ChooseTexture(false); });
    connect(GalleryButton, &QPushButton::clicked, this, [this] { ChooseGalleryPhoto(false); });
    connect(FileButton, &QPushButton::clicked, this, [this] { ChoosePhotoFile(); });
}

void TFillControls::Load(const TBackgroundData &Fill) {
    TUpdatingScope updating(Updating);
    const int type = int(Fill.BackgroundType);
    paintSwatch(Swatches[0], Fill.SingleColor);
    paintSwatch(Swatches[1], Fill.GradientColor1);
    paintSwatch(Swatches[2], Fill.GradientColor2);
    // A stored style outside the list is shown as the nearest entry; the fill itself is not
    // altered.
    GradientList->setCurrentIndex(std::clamp(int(Fill.GradientType), 0, kGradientStyleCount - 1));
    // The slider clips to its range: on the shape page a stored 30 shows as 20, and the fill keeps
    // 30 until the bar is released.
    TextureBar->setValue(Fill.TextureSize);
    // An unknown type leaves the radio buttons as they were, and the tests below then hide every
    // control.
    if (type >= 0 && type < kFillTypeCount)
        Radios[size_t(type)]->setChecked(true);
    Swatches[0]->setVisible(type == btColor);
    Swatches[1]->setVisible(type == btGradient);
    Swatches[2]->setVisible(type == btGradient);
    GradientList->setVisible(type == btGradient);
    TextureButton->setVisible(type == btTexture);
    TextureBar->setVisible(type == btTexture);
    GalleryButton->setVisible(type == btPhoto);
    FileButton->setVisible(type == btPhoto);
    const TFillPanelHeights heights = FillPanelHeights(type);
    Panels[0]->setFixedHeight(heights.Gradient);
    Panels[1]->setFixedHeight(heights.Texture);
    Panels[2]->setFixedHeight(heights.Photo);
}

// The undo record is made before the fill changes, so that it can hold the earlier state. Change
// and Rebuild share one lock, so the show cannot take it between the new values and the rebuilt
// texture; the inner block ends the lock before Reload touches the widgets.
void TFillControls::apply(const std::function<void(TBackgroundData &)> &Change) {
    mEditor.HistoryManager->AddRecord();
    {
        auto lock = LockShow(SlideContainer.get());
        // The fill is fetched again under the lock. If it is gone, Change is skipped while the
        // rebuild and reload still run.
        if (TBackgroundData *fill = mTarget.Fill())
            Change(*fill);
        mTarget.Rebuild();
    }
    mTarget.Reload();
    mEditor.IsModified = true;
}

// Qt has already checked the clicked radio button by now, so only a reload from the unchanged fill
// brings the stored type back.
void TFillControls::cancelled(bool FromRadio) {
    if (!FromRadio)
        return;
    mTarget.Reload();
    mEditor.PanelPlayer->setFocus();
}

void TFillControls::TypeClicked(int Type) {
    TBackgroundData *fill = mTarget.Fill();
    if (Updating || !fill || Type == int(fill->BackgroundType))
        return;
    // A type without its file is not stored yet: the chooser sets type and file together once a
    // file is picked. If the fill still has a file from earlier, the type alone is switched and
    // that file is used again.
    if (Type == btTexture && fill->TextureFile.empty()) {
        ChooseTexture(true);
        return;
    }
    if (Type == btPhoto && fill->PhotoFile.empty()) {
        ChooseGalleryPhoto(true);
        return;
    }
    apply([Type](TBackgroundData &f) { f.BackgroundType = TBackgroundType(Type); });
}

void TFillControls::ColorClicked(int Which) {
    TBackgroundData *fill = mTarget.Fill();
    if (Updating || !fill)
        return;
    // Copied by value to compare with the answer; picking the same colour adds no undo step.
    const int32_t old = colorOf(*fill, Which);
    const auto chosen = mEditor.UserDialogs.PickColor(uint32_t(old));
    if (!chosen || int32_t(*chosen) == old)
        return;
    apply([Which, &chosen](TBackgroundData &f) { colorOf(f, Which) = int32_t(*chosen); });
}

void TFillControls::GradientChanged(int Index) {
    TBackgroundData *fill = mTarget.Fill();
    // Picking the current style again does nothing on the shape page, but on the slide page it is
    // applied and recorded once more.
    if (Updating || !fill || (mTarget.ShapeRules && Index == fill->GradientType))
        return;
    apply([Index](TBackgroundData &f) { f.GradientType = Index; });
}

void TFillControls::TextureSizeReleased() {
    TBackgroundData *fill = mTarget.Fill();
    const int size = TextureBar->value();
    if (Updating || !fill || size == fill->TextureSize)
        return;
    apply([size](TBackgroundData &f) { f.TextureSize = size; });
}

bool TFillControls::ChooseTexture(bool FromRadio) {
    TBackgroundData *fill = mTarget.Fill();
    if (!fill)
        return false;
    const auto chosen = mEditor.UserDialogs.PickFromGallery({"", fill->TextureFile, false, false});
    // Picking the file already stored counts as a cancel, so the result is true only when a change
    // was applied.
    if (!chosen || *chosen == fill->TextureFile) {
        cancelled(FromRadio);
        return false;
    }
    // Type and file change in one call and so form a single undo step. Capturing chosen by
    // reference works because apply runs the function before it returns.
    apply([&chosen](TBackgroundData &f) {
        f.BackgroundType = btTexture;
        f.TextureFile = *chosen;
    });
    return true;
}

bool TFillControls::ChooseGalleryPhoto(bool FromRadio) {
    TBackgroundData *fill = mTarget.Fill();
    if (!fill)
        return false;
    const auto chosen =
        mEditor.UserDialogs.PickFromGallery({"Images\\Background", fill->PhotoFile, true, true});
    if (!chosen || *chosen == fill->PhotoFile) {
        cancelled(FromRadio);
        return false;
    }
    apply([&chosen](TBackgroundData &f) {
        f.BackgroundType = btPhoto;
        f.PhotoFile = *chosen;
    });
    return true;
}

bool TFillControls::ChoosePhotoFile() {
    TBackgroundData *fill = mTarget.Fill();
    if (!fill)
        return false;
    const auto chosen = mEditor.UserDialogs.OpenMediaFile(TMediaKind::Picture);
    if (!chosen)
        return false;
    // With ShapeRules, an unchanged or absent file is dropped and the controls are reloaded,
    // though no radio button started this. Without them, the picked file is applied even if it is
    // the stored one.
    if (mTarget.ShapeRules && (*chosen == fill->PhotoFile || !std::filesystem::exists(*chosen))) {
        cancelled(true);
        return false;
    }
    apply([&chosen](TBackgroundData &f) {
        f.BackgroundType = btPhoto;
        f.PhotoFile = *chosen;
    });
    return true;
}
