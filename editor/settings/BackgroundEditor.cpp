/*
 * Lets the user choose a colour, gradient, texture or picture background and keeps the choice in
 * Data. Each control's signal leads to a handler that asks the pickers if it needs to, writes
 * Data, calls RefreshControls to redraw the controls from Data, and then emits changed. Updating
 * is raised during that redraw so that signals caused by setting the controls don't come back as
 * user edits. SetData goes through the same redraw but emits nothing, so an owner can load values
 * without being told of a change.
 */
#include "editor/settings/BackgroundEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/settings/SettingsRules.h"
#include "core/GradientStyles.h"

namespace {

QIcon swatchIcon(TColor colour) {
    QPixmap picture(28, 16);
    picture.fill(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // QPainter draws a one-pixel outline one pixel past the rectangle's width and height.
    // Shrinking 28 x 16 to 27 x 15 keeps the right and bottom edges inside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return QIcon(picture);
}

QToolButton *makeSwatch(QWidget *parent) {
    auto *swatch = new QToolButton(parent);
    swatch->setIconSize(QSize(28, 16));
    swatch->setCursor(Qt::PointingHandCursor);
    return swatch;
}

// One option row: its radio button, then its controls.
QWidget *makeRow(QWidget *parent, QRadioButton *radio, std::initializer_list<QWidget *> controls) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    // The radio buttons are created without a parent, so the row becomes their owner here. With
    // each one in a different row, Qt's automatic exclusion between siblings can't work; the
    // constructor's button group does that job.
    radio->setParent(row);
    radio->setMinimumWidth(150);
    layout->addWidget(radio, 0, Qt::AlignTop);
    for (QWidget *control : controls) {
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignTop);
    }
    layout->addStretch();
    return row;
}

} // namespace

const QStringList &GradientStyleNames() {
    // Converted once, on the first call, and kept for the rest of the run. The order of the
    // captions must stay as it is, because the position in the list is what gets stored as
    // Data.GradientType.
    static const QStringList names = [] {
        QStringList list;
        for (const std::string &caption : GradientStyleCaptions())
            list << QString::fromStdString(caption);
        return list;
    }();
    return names;
}

TBackgroundEditor::TBackgroundEditor(bool SlideBackground, TBackgroundPickers &Pickers,
                                     QWidget *parent)
    : QWidget(parent), FSlideBackground(SlideBackground), FPickers(Pickers) {
    RadioColour = new QRadioButton(QStringLiteral("Заливка цветом"));
    RadioGradient = new QRadioButton(QStringLiteral("Градиент"));
    RadioTexture = new QRadioButton(QStringLiteral("Текстура"));
    RadioPicture = new QRadioButton(QStringLiteral("Изображение"));
    SwatchColour = makeSwatch(this);
    SwatchGradient1 = makeSwatch(this);
    SwatchGradient2 = makeSwatch(this);
    ComboGradient = new QComboBox(this);
    ComboGradient->addItems(GradientStyleNames());
    ButtonTexture = new QPushButton(QStringLiteral("Выбрать текстуру"), this);
    TrackBarTextureSize = new QSlider(Qt::Horizontal, this);
    TrackBarTextureSize->setRange(4, 40);
    TrackBarTextureSize->setFixedWidth(140);
    ButtonGallery = new QPushButton(QStringLiteral("Галерея"), this);
    ButtonFile = new QPushButton(QStringLiteral("Выбрать файл"), this);

    auto *gradientControls = new QWidget(this);
    auto *grid = new QGridLayout(gradientControls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(SwatchGradient1, 0, 0);
    grid->addWidget(SwatchGradient2, 0, 1);
    grid->addWidget(ComboGradient, 1, 0, 1, 3);
    auto *textureControls = new QWidget(this);
    auto *texture = new QVBoxLayout(textureControls);
    texture->setContentsMargins(0, 0, 0, 0);
    texture->addWidget(ButtonTexture);
    texture->addWidget(TrackBarTextureSize);
    auto *pictureControls = new QWidget(this);
    auto *picture = new QVBoxLayout(pictureControls);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(ButtonGallery);
    picture->addWidget(ButtonFile);

    RowColour = makeRow(this, RadioColour, {SwatchColour});
    RowGradient = makeRow(this, RadioGradient, {gradientControls});
    RowTexture = makeRow(this, RadioTexture, {textureControls});
    RowPicture = makeRow(this, RadioPicture, {pictureControls});
    RowColour->setFixedHeight(30);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget *row : {RowColour, RowGradient, RowTexture, RowPicture})
        layout->addWidget(row);
    layout->addStretch();

    // Makes the four radio buttons exclusive across their rows and numbers them 0 to 3. TypeClick
    // casts that number straight to TBackgroundType, and RefreshControls indexes its own array by
    // the type, so the order here, the order there and the enum must agree.
    auto *group = new QButtonGroup(this);
    int tag = 0;
    for (QRadioButton *radio : {RadioColour, RadioGradient, RadioTexture, RadioPicture})
        group->addButton(radio, tag++);
    // idClicked comes from clicks and not from setChecked, so showing a type in RefreshControls
    // doesn't start a type change.
    connect(group, &QButtonGroup::idClicked, this, &TBackgroundEditor::TypeClick);
    connect(SwatchColour, &QToolButton::clicked, this, [this] { SwatchClick(0); });
    connect(SwatchGradient1, &QToolButton::clicked, this, [this] { SwatchClick(1); });
    connect(SwatchGradient2, &QToolButton::clicked, this, [this] { SwatchClick(2); });
    connect(ComboGradient, &QComboBox::currentIndexChanged, this,
            &TBackgroundEditor::GradientChange);
    connect(TrackBarTextureSize, &QSlider::valueChanged, this,
            &TBackgroundEditor::TextureSizeChange);
    connect(ButtonTexture, &QPushButton::clicked, this, &TBackgroundEditor::TextureClick);
    connect(ButtonGallery, &QPushButton::clicked, this, &TBackgroundEditor::GalleryClick);
    connect(ButtonFile, &QPushButton::clicked, this, &TBackgroundEditor::FileClick);
    // Shows the default Data, so the controls are consistent before an owner calls SetData.
    RefreshControls();
}

void TBackgroundEditor::SetData(const TBackgroundData &data) {
    Data.Assign(&data);
    RefreshControls();
}

void TBackgroundEditor::RefreshControls() {
    // setCurrentIndex and setValue emit their signals at once, inside this call. The handlers see
    // the flag and return; otherwise they would write to Data and emit changed for a mere redraw.
    Updating = true;
    SwatchColour->setIcon(swatchIcon(TColor(Data.SingleColor)));
    SwatchGradient1->setIcon(swatchIcon(TColor(Data.GradientColor1)));
    SwatchGradient2->setIcon(swatchIcon(TColor(Data.GradientColor2)));
    ComboGradient->setCurrentIndex(Data.GradientType);
    // The slider limits what it shows to 4 to 40. A stored size of 50 appears as 40, but Data
    // keeps 50 because TextureSizeChange ignores the signal while Updating is set.
    TrackBarTextureSize->setValue(Data.TextureSize);
    const TBackgroundType type = Data.BackgroundType;
    SwatchColour->setVisible(type == btColor);
    for (QWidget *control :
         {static_cast<QWidget *>(SwatchGradient1), static_cast<QWidget *>(SwatchGradient2),
          static_cast<QWidget *>(ComboGradient)})
        control->setVisible(type == btGradient);
    ButtonTexture->setVisible(type == btTexture);
    TrackBarTextureSize->setVisible(type == btTexture);
    ButtonGallery->setVisible(type == btPhoto);
    ButtonFile->setVisible(type == btPhoto);
    QRadioButton *radios[] = {RadioColour, RadioGradient, RadioTexture, RadioPicture};
    // Guards the array: a type past the four known ones leaves the radio buttons as they were.
    if (int(type) < 4)
        radios[type]->setChecked(true);
    // The rows' heights depend on the type, since the hidden controls of the other types need no
    // room. The colour row isn't among them: its height is fixed in the constructor.
    const TOptionRowHeights heights = BackgroundRowHeights(type);
    RowGradient->setFixedHeight(heights.Gradient);
    RowTexture->setFixedHeight(heights.Texture);
    RowPicture->setFixedHeight(heights.Picture);
    Updating = false;
}

void TBackgroundEditor::TypeClick(int type) {
    if (Updating)
        return;
    // Clicking the type that is already selected changes nothing here, but still goes on to the
    // check below.
    if (type != int(Data.BackgroundType)) {
        Data.BackgroundType = TBackgroundType(type);
        RefreshControls();
        emit changed();
    }
    // A texture or picture type without a file has nothing to show, so its gallery opens at once.
    // Cancelling it keeps the new type, and another click on the same radio button offers the
    // gallery again. A successful pick emits changed a second time.
    if (type == btTexture && Data.TextureFile.empty())
        TextureClick();
    else if (type == btPhoto && Data.PhotoFile.empty())
        GalleryClick();
}

void TBackgroundEditor::SwatchClick(int which) {
    if (Updating)
        return;
    // Pointers into Data, so the chosen colour lands in the right field. The parameter must be 0
    // to 2, which is what the three swatch connections pass.
    int32_t *target[] = {&Data.SingleColor, &Data.GradientColor1, &Data.GradientColor2};
    // The picker works on a copy, so a cancelled dialog leaves Data as it was.
    TColor colour = TColor(*target[which]);
    if (!FPickers.PickColour(colour))
        return;
    *target[which] = int32_t(colour);
    RefreshControls();
    emit changed();
}

void TBackgroundEditor::GradientChange(int index) {
    // QComboBox reports -1 when nothing is selected, which must not be stored as a gradient type.
    if (Updating || index < 0)
        return;
    Data.GradientType = index;
    RefreshControls();
    emit changed();
}

void TBackgroundEditor::TextureSizeChange(int value) {
    if (Updating || value == Data.TextureSize)
        return;
    Data.TextureSize = value;
    RefreshControls();
    emit changed();
}

void TBackgroundEditor::TextureClick() {
    if (Updating)
        return;
    const std::optional<QString> file =
        FPickers.PickTexture(QString::fromStdString(Data.TextureFile));
    // Both a cancelled gallery and the same texture picked again end here, without a changed
    // signal.
    if (!file || file->toStdString() == Data.TextureFile)
        return;
    Data.TextureFile = file->toStdString();
    RefreshControls();
    emit changed();
}

void TBackgroundEditor::GalleryClick() {
    if (Updating)
        return;
    const std::optional<QString> file =
        FPickers.PickGalleryPicture(QString::fromStdString(Data.PhotoFile));
    // For the transition background, picking the same picture again still counts as a change. The
    // settings dialog relies on the signal to tick its "use another background" box, even when the
    // file stays the same.
    if (!file || (FSlideBackground && file->toStdString() == Data.PhotoFile))
        return;
    Data.BackgroundType = btPhoto;
    Data.PhotoFile = file->toStdString();
    RefreshControls();
    emit changed();
}

void TBackgroundEditor::FileClick() {
    if (Updating)
        return;
    // Unlike the gallery, this result isn't compared with the current picture: choosing the same
    // file again emits changed in both uses of the editor.
    const std::optional<QString> file = FPickers.PickPictureFile();
    if (!file)
        return;
    Data.BackgroundType = btPhoto;
    Data.PhotoFile = file->toStdString();
    RefreshControls();
    emit changed();
}
