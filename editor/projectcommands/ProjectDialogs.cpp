/*
 * Builds three modal dialogs in code, with small pictures painted at run time instead of loaded.
 * In each, the buttons end in accept or reject; the two choice dialogs then turn the result code
 * into an answer through TakeAnswer, which is empty unless the dialog was accepted. Event filters
 * add what the stock widgets lack: ratio pictures that follow the palette, and placing pictures
 * that can be clicked like their radio buttons. The first-save hint has no answer beyond yes or
 * no, and the program settings remember that it was shown.
 */
#include "editor/projectcommands/ProjectDialogs.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "widgets/UserDialogs.h"

namespace {

// A screen with a photo inside it: fitted, filling, or filling only when wide.
QPixmap placingPicture(int mode) {
    QPixmap picture(96, 60);
    picture.fill(QColor(40, 40, 48));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 170, 220));
    // The canvas stands for a 96 by 60 screen. Mode 1 centres a square photo at full height, (96 -
    // 60) / 2 = 18 pixels from the left; mode 2 covers everything; other values give the mixed
    // picture.
    if (mode == 1)
        painter.drawRect(18, 0, 60, 60);
    else if (mode == 2)
        painter.drawRect(0, 0, 96, 60);
    else {
        // Two photos side by side: the blue one fills its part from top to bottom, while the
        // upright orange one, 26 by 40, keeps a margin of 10 above, below and to the right.
        painter.drawRect(0, 0, 46, 60);
        painter.setBrush(QColor(220, 170, 110));
        painter.drawRect(60, 10, 26, 40);
    }
    return picture;
}

QPixmap ratioPicture(int width, int height, QColor colour) {
    QPixmap picture(48, 36);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(colour, 2));
    // Multiplying first matters, as height / width in integers would be 0 for both ratios. For
    // 16:9 this gives 44 * 9 / 16 = 24 and a top of (36 - 24) / 2 = 6; for 4:3 it gives 33 and a
    // top of 1.
    const int h = 44 * height / width;
    painter.drawRect(2, (36 - h) / 2, 44, h - 1);
    return picture;
}

QPixmap infoPicture() {
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(50, 120, 210));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 44, 44);
    // Text is drawn with the pen, so the NoPen that kept the disc free of an outline has to be
    // replaced before the letter.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // A size in pixels keeps the letter in proportion to the 48-pixel disc whatever the screen's
    // resolution.
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("i"));
    return picture;
}

// The returned row has no parent yet; the caller's addLayout takes ownership of it. The stretch
// pushes both buttons to the right, and Enter triggers ok.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    ok->setDefault(true);
    return row;
}

} // namespace

// ---- proportions

TFormRatio::TFormRatio(QWidget *Owner) : QDialog(Owner) {
    setWindowTitle(QStringLiteral("Слайд-шоу"));
    GroupBox = new QGroupBox(QStringLiteral("Выбор пропорций:"), this);
    ButtonRatio1 = new QCommandLinkButton(QStringLiteral("16:9"),
                                          QStringLiteral("Широкоформатное видео"), GroupBox);
    ButtonRatio2 = new QCommandLinkButton(
        QStringLiteral("4:3"), QStringLiteral("Формат для старых телевизоров и мониторов"),
        GroupBox);
    // Both buttons exist before either gets the filter, because a palette change on one redraws
    // the pictures of both.
    for (QCommandLinkButton *button : {ButtonRatio1, ButtonRatio2}) {
        button->setCheckable(true);
        button->setIconSize(QSize(48, 36));
        button->installEventFilter(this);
        connect(button, &QCommandLinkButton::clicked, this, [this, button] { press(button); });
    }
    ButtonRatio1->setChecked(true);
    drawRatioPictures();
    auto *group = new QVBoxLayout(GroupBox);
    group->addWidget(ButtonRatio1);
    group->addWidget(ButtonRatio2);
    ButtonSave = new QPushButton(QStringLiteral("Применить"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
    layout->addLayout(buttonRow(ButtonSave, ButtonCancel));
}

bool TFormRatio::eventFilter(QObject *Watched, QEvent *Event) {
    // A look reaches the buttons as a new palette at the dialog's first show; the dialog's own
    // palette event comes before theirs.
    if (Event->type() == QEvent::PaletteChange &&
        (Watched == ButtonRatio1 || Watched == ButtonRatio2))
        drawRatioPictures();
    // The event is passed on after the redraw, so that the button still reacts to its new palette.
    return QDialog::eventFilter(Watched, Event);
}

void TFormRatio::drawRatioPictures() {
    ButtonRatio1->setIcon(ratioPicture(16, 9, ButtonRatio1->palette().color(QPalette::ButtonText)));
    ButtonRatio2->setIcon(ratioPicture(4, 3, ButtonRatio2->palette().color(QPalette::ButtonText)));
}

// A checkable button toggles itself before clicked arrives, so a second click on the chosen ratio
// would release it. Setting both states from the clicked button keeps exactly one pressed.
// setChecked does not emit clicked, so this does not call itself again.
void TFormRatio::press(QCommandLinkButton *Button) {
    ButtonRatio1->setChecked(Button == ButtonRatio1);
    ButtonRatio2->setChecked(Button == ButtonRatio2);
}

// ---- photo placing

TFormRatio::Answer TFormRatio::TakeAnswer(int Result) const {
    if (Result != Accepted)
        return std::nullopt;
    // The inner value false means that 4:3 was accepted, which differs from the empty answer of a
    // cancelled dialog; callers must test for presence first.
    return ButtonRatio1->isChecked();
}

TFormFitSettings::Answer TFormFitSettings::TakeAnswer(int Result) const {
    if (Result != Accepted)
        return std::nullopt;
    // The mode comes from FMode, which acceptMode has stored by now, while the check box is read
    // directly.
    return TChoice{FitPhotosMode(), CheckBoxAllSlides->isChecked()};
}

TFormFitSettings::TFormFitSettings(TFitPhotosMode Mode, QWidget *Owner)
    : QDialog(Owner), FMode(Mode) {
    setWindowTitle(QStringLiteral("Настройка положения"));
    GroupBoxClient = new QGroupBox(QStringLiteral("Выберите вариант расположения фото:"), this);
    RadioButtonMode1 =
        new QRadioButton(QStringLiteral("Умещать все фотографии после добавления"), GroupBoxClient);
    RadioButtonMode2 =
        new QRadioButton(QStringLiteral("Размещать все фото на весь экран "), GroupBoxClient);
    RadioButtonMode3 = new QRadioButton(
        QStringLiteral("Размещать на весь экран только горизонтальные "), GroupBoxClient);
    auto *grid = new QVBoxLayout(GroupBoxClient);
    // Pointers to the label members let one loop create and assign all three. The radio buttons
    // share GroupBoxClient as parent, which makes them exclusive without a button group.
    QLabel **images[] = {&ImageMode1, &ImageMode2, &ImageMode3};
    QRadioButton *radios[] = {RadioButtonMode1, RadioButtonMode2, RadioButtonMode3};
    for (int i = 0; i < 3; ++i) {
        QLabel *image = new QLabel(GroupBoxClient);
        image->setPixmap(placingPicture(i + 1));
        // The tag counts from 1, because a missing property reads as 0 and must not select a mode.
        image->setProperty("tag", i + 1);
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
        *images[i] = image;
        auto *row = new QHBoxLayout;
        row->addWidget(image);
        row->addWidget(radios[i], 1);
        grid->addLayout(row);
    }
    // The mode's number is used as an index, and the clamp keeps it inside the array: a value of 5
    // would check the third button. FMode keeps the value given until OK.
    radios[std::clamp(int(Mode), 0, 2)]->setChecked(true);
    CheckBoxAllSlides = new QCheckBox(QStringLiteral("Применить ко всем слайдам"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormFitSettings::acceptMode);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxClient);
    layout->addWidget(CheckBoxAllSlides);
    layout->addLayout(buttonRow(ButtonOK, ButtonCancel));
}

bool TFormFitSettings::eventFilter(QObject *Watched, QEvent *Event) {
    if (Event->type() == QEvent::MouseButtonRelease) {
        QRadioButton *radios[] = {RadioButtonMode1, RadioButtonMode2, RadioButtonMode3};
        // Objects without the tag give 0 and fall through to the base class. For a picture, tag 2
        // checks radios[1], and returning true ends the handling of that release.
        const int tag = Watched->property("tag").toInt();
        if (tag >= 1 && tag <= 3) {
            radios[tag - 1]->setChecked(true);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormFitSettings::acceptMode() {
    // Each button is paired with its mode by name, so this direction does not depend on the
    // numbers of the enumeration. With no button checked, FMode would stay as it was.
    const std::pair<QRadioButton *, TFitPhotosMode> modes[] = {
        {RadioButtonMode1, fpmFit},
        {RadioButtonMode2, fmpStretch},
        {RadioButtonMode3, fmpStretchOnlyHorz}};
    for (const auto &[radio, mode] : modes)
        if (radio->isChecked()) {
            FMode = mode;
            break;
        }
    // This comes last because it closes the dialog, after which the caller reads the mode.
    accept();
}

// ---- first save

TFormFirstSave::TFormFirstSave(QWidget *Owner) : QDialog(Owner) {
    setWindowTitle(QStringLiteral("Сохранение проекта"));
    LabelTitle = new QLabel(QStringLiteral("Сохранение проекта"), this);
    QFont title = LabelTitle->font();
    title.setBold(true);
    // The title is scaled from the dialog's own font instead of a fixed size: 10 points become 13.
    title.setPointSizeF(title.pointSizeF() * 1.3);
    LabelTitle->setFont(title);
    LabelInfo1 = new QLabel(QStringLiteral("Сохранить проект - это значит сохранить все "
                                           "настройки вашего слайд-шоу\nдля дальнейшей работы."),
                            this);
    LabelInfo2 = new QLabel(
        QStringLiteral("Чтобы сохранить слайд-шоу в видео формате (для отправки по e-mail,\n"
                       "размещения на YouTube, в социальных сетях и т.п.) используйте"),
        this);
    LabelInfo3 =
        new QLabel(QStringLiteral("вкладку \"СОЗДАТЬ\" в верхней части окна программы."), this);
    ImageInfo = new QLabel(this);
    ImageInfo->setPixmap(infoPicture());
    ButtonBuy = new QPushButton(QStringLiteral("Сохранить проект"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ButtonBuy, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *texts = new QVBoxLayout;
    for (QLabel *label : {LabelTitle, LabelInfo1, LabelInfo2, LabelInfo3})
        texts->addWidget(label);
    auto *top = new QHBoxLayout;
    top->addWidget(ImageInfo, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttonRow(ButtonBuy, ButtonCancel));
}

bool ShowFirstSaveHint(TUserDialogs &Dialogs, QWidget *Owner) {
    platform::settings::TSettingsKey registry;
    // Only the presence of the value counts, so even a stored 0 suppresses the hint. The test runs
    // only when the key was opened.
    if (!OpenProgramSettingsKey(&registry) || registry.ValueExists("ShowFirstSave"))
        return true;
    // Stored before it is shown, so that a Cancel does not bring it back.
    registry.WriteInteger("ShowFirstSave", 1);
    // The key is released before the dialog, which may stay open for as long as the user likes.
    registry.CloseKey();
    TFormFirstSave form(Owner);
    return Dialogs.Ask(form);
}
