/*
 * Shows the menu's duration and frame settings for editing and writes them back on OK. The
 * constructor copies the values from FDvd.DvdOptions into the widgets, which hold all edits until
 * ButtonOKClick stores them and restyles the preview layer. Changing the frame's colour or width
 * also ticks the frame box, so the constructor has to fill the widgets in a set order. TColorShape
 * both shows the chosen colour and serves as a second way to open the picker.
 */
#include "videomaker/dvd/FormDVDOptions.h"

#include "core/ZelFormUtils.h"
#include "videomaker/SimpleCollage.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "widgets/TypedNumberBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TColorShape::TColorShape(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 20);
}

void TColorShape::SetColor(TColor value) {
    // Keeps the low 24 bits and drops anything above the colour channels.
    FColor = value & 0xFFFFFF;
    update();
}

void TColorShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(RedOf(FColor), GreenOf(FColor), BlueOf(FColor)));
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
    // rectangle is shrunk by one to keep its right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorShape::mousePressEvent(QMouseEvent *) { Q_EMIT Pressed(); }

TFormDVDOptions::TFormDVDOptions(TActionsDVD &dvd, QWidget *parent) : QDialog(parent), FDvd(dvd) {
    setObjectName("FormDVDOptions");
    setWindowTitle("Настройки меню");
    setFixedSize(370, 251);

    auto *general = new QGroupBox("Общие:", this);
    auto *generalRow = new QHBoxLayout(general);
    EditDuration = new TTypedSpinBox(general);
    EditDuration->setRange(1, DvdMenuMaxSeconds);
    generalRow->addWidget(new QLabel("Длительность показа меню:", general));
    generalRow->addWidget(EditDuration);
    generalRow->addWidget(new QLabel("сек.", general));
    generalRow->addStretch();

    auto *frame = new QGroupBox("Рамка для изображения:", this);
    auto *grid = new QGridLayout(frame);
    CheckBoxBorder = new QCheckBox("Показывать рамку", frame);
    ShapeBorderColor = new TColorShape(frame);
    ButtonColor = new QPushButton("...", frame);
    ButtonColor->setFixedWidth(28);
    TrackBarBorder = new QSlider(Qt::Horizontal, frame);
    // The slider holds twice the width, so 2 to 20 stands for 1 to 10 pixels.
    TrackBarBorder->setRange(2, 20);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(ShapeBorderColor);
    colorRow->addWidget(ButtonColor);
    colorRow->addStretch();
    grid->addWidget(CheckBoxBorder, 0, 0, 1, 2);
    grid->addWidget(new QLabel("Цвет рамки:", frame), 1, 0);
    grid->addLayout(colorRow, 1, 1);
    grid->addWidget(new QLabel("Толщина рамки:", frame), 2, 0);
    grid->addWidget(TrackBarBorder, 2, 1);

    auto *buttons = new QHBoxLayout;
    ButtonOK = new QPushButton("OK", this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton("Отмена", this);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(ButtonColor, &QPushButton::clicked, this, [this] { ButtonColorClick(); });
    // A press on the colour goes through the button, so both ways run the same ButtonColorClick.
    connect(ShapeBorderColor, &TColorShape::Pressed, ButtonColor, &QPushButton::click);
    // Choosing a width implies that a frame is wanted. The signal also fires when code changes the
    // value, not just when the user drags.
    connect(TrackBarBorder, &QSlider::valueChanged, this,
            [this] { CheckBoxBorder->setChecked(true); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    ColorDialog.Parent = this;
    ColorDialog.Options = TZelColorDialog::cdFullOpen;
    LoadCustomColors("Colors", ColorDialog.CustomColors);
    // Without a menu object the widgets keep their starting values, and OK then closes the dialog
    // without storing anything.
    if (const TDVDMenuObject *options = FDvd.DvdOptions) {
        EditDuration->setValue(options->FDurationMenu);
        ShapeBorderColor->SetColor(options->FBorderChapterColor);
        ColorDialog.Color = ShapeBorderColor->Color();
        TrackBarBorder->setValue(options->FBorderChapterWidth * 2);
        // Last: moving the track bar above ticked the box.
        CheckBoxBorder->setChecked(options->FBorderChapter);
    }
}

// Runs after Cancel as well as OK, so custom colours mixed in the picker are kept even when the
// menu is left unchanged.
TFormDVDOptions::~TFormDVDOptions() {
    SaveLetteredCustomColors("Colors", ColorDialog.CustomColors);
}

void TFormDVDOptions::ButtonColorClick() {
    // A cancelled picker leaves both the colour and the frame box as they were.
    if (!ColorDialog.Execute())
        return;
    ShapeBorderColor->SetColor(ColorDialog.Color);
    CheckBoxBorder->setChecked(true);
}

void TFormDVDOptions::ButtonOKClick() {
    TDVDMenuObject *options = FDvd.DvdOptions;
    if (options) {
        options->FDurationMenu = EditDuration->value();
        options->FBorderChapterColor = ShapeBorderColor->Color();
        // This is integer division: slider values 4 and 5 both store a width of 2, and the dialog
        // then opens at 4 the next time.
        options->FBorderChapterWidth = TrackBarBorder->value() / 2;
        options->FBorderChapter = CheckBoxBorder->isChecked();
        // The preview layer carries its own frame settings, so they are copied over and the layer
        // repainted. With no preview layer only the stored options change.
        if (TImageLayer *preview = FDvd.PreviewLayer) {
            preview->ContureEnabled = options->FBorderChapter;
            preview->ContureSize = options->FBorderChapterWidth;
            preview->ContureColor = ColorToColor32(options->FBorderChapterColor);
            preview->RepaintBitmap();
            // Done after the repaint, and only while the preview is RubLayer's child; with any
            // other child RubLayer is left alone.
            if (FDvd.RubLayer && FDvd.RubLayer->ChildLayer == preview)
                FDvd.RubLayer->FollowChild();
        }
    }
    accept();
}
