/*
 * Lets the user pick the menu's preview picture, either a rendered slide or an opened file.
 * FDvd.PreviewChoice.Slide holds the state: -1 means an opened file, other values are slide
 * numbers counted from 0. The slide handlers change that number, then call LoadSlide to render
 * into Picture and UpdateButtons to bring the widgets in line. The choice is written to FDvd at
 * once, while the picture itself is handed to the menu only in ButtonOKClick.
 */
#include "videomaker/dvd/FormSelectDvdPreview.h"

#include "widgets/WaitCursor.h"
#include "core/AppLog.h"
#include "core/ZelUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "layers/PictureRoutines.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

const char *const DvdPictureFilter =
    "Все изображения|*.jpg;*.jpeg;*.tif;*.gif;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;*.emf;"
    "*.tga;*.pxm;*.wbmp;*.jp2;*.j2k;*.dcx;*.crw;*.psd;*.iev;*.lyr;*.all";

namespace {

constexpr const char *BadPictureText = "Не удалось загрузить файл, возможно он поврежден.";

// The hourglass while a slide renders; the cursor comes back however the render ends.
} // namespace

TFormSelectDvdPreview::TFormSelectDvdPreview(TActionsDVD &dvd, QWidget *parent)
    : QDialog(parent), FDvd(dvd) {
    setObjectName("FormSelectDvdPreview");
    setWindowTitle("Выбор картинки слайд-шоу");
    setFixedSize(592, 396);

    auto *top = new QHBoxLayout;
    ButtonOpen = new QPushButton("Выбрать фото....", this);
    ButtonPrev = new QPushButton("Предыдущий слайд", this);
    BUttonNext = new QPushButton("Следующий слайд", this);
    ButtonPrev->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    BUttonNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BUttonNext->setLayoutDirection(Qt::RightToLeft); // the glyph on the right
    top->addWidget(ButtonOpen);
    top->addStretch();
    top->addWidget(ButtonPrev);
    top->addWidget(BUttonNext);

    // The view shows the member Picture, so code that replaces Picture's bitmap later has to call
    // Image32->update() to make the change visible.
    Image32 = new TLogoCanvasView(Picture, this);
    Image32->setMinimumSize(200, 150);
    QPalette silver = Image32->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Image32->setPalette(silver);
    Image32->setAutoFillBackground(true);

    PanelSelectSlide = new QWidget(this);
    auto *slide = new QHBoxLayout(PanelSelectSlide);
    slide->setContentsMargins(0, 4, 0, 4);
    LabelSlide = new QLabel("Слайд", PanelSelectSlide);
    EditSlideNumber = new QLineEdit(PanelSelectSlide);
    EditSlideNumber->setMaxLength(4);
    EditSlideNumber->setAlignment(Qt::AlignCenter);
    EditSlideNumber->setFixedWidth(56);
    EditSlideNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), EditSlideNumber));
    // Routes the box's key and focus events through this dialog's eventFilter, which is what makes
    // a typed number take effect.
    EditSlideNumber->installEventFilter(this);
    LabelSlideCount = new QLabel(PanelSelectSlide);
    slide->addStretch();
    slide->addWidget(LabelSlide);
    slide->addWidget(EditSlideNumber);
    slide->addWidget(LabelSlideCount);
    slide->addStretch();
    LabelImageFile = new QLabel(this);
    LabelImageFile->setAlignment(Qt::AlignCenter);

    auto *bottom = new QHBoxLayout;
    ButtonOK = new QPushButton("OK", this);
    ButtonCancel = new QPushButton("Отмена", this);
    // In a dialog, push buttons are automatic defaults unless told otherwise; turning this off
    // keeps Enter from choosing OK or Cancel that way.
    ButtonOK->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Image32, 1);
    layout->addWidget(PanelSelectSlide);
    layout->addWidget(LabelImageFile);
    layout->addLayout(bottom);

    connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
    connect(ButtonPrev, &QPushButton::clicked, this, [this] { ButtonPrevClick(); });
    connect(BUttonNext, &QPushButton::clicked, this, [this] { BUttonNextClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An opened picture is taken from the preview layer instead of being read from its file again.
    // Without a preview layer Picture stays as it was constructed.
    if (FDvd.PreviewChoice.Slide == -1) {
        // The opened picture again, as the menu shows it now.
        if (const TImageLayer *preview = FDvd.PreviewLayer)
            Picture.Bitmap =
                preview->SourceBitmap.Empty() ? preview->Bitmap : preview->SourceBitmap;
    } else {
        LoadSlide();
    }
    UpdateButtons();
}

bool TFormSelectDvdPreview::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EditSlideNumber && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditSlideNumberEnter();
            // The key stops here. A line edit would pass Enter on to the dialog, which could then
            // press its default button.
            return true;
        }
    }
    // A number left with Tab or a click elsewhere is taken as Enter takes it; closing the
    // dialog takes nothing.
    if (watched == EditSlideNumber && event->type() == QEvent::FocusOut &&
        EditSlideNumber->isModified()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason)
            EditSlideNumberEnter();
    }
    // A focus change goes on to the line edit even after the number is taken, since the edit has
    // its own work to do on losing focus.
    return QDialog::eventFilter(watched, event);
}

void TFormSelectDvdPreview::UpdateButtons() {
    const TDvdPreviewChoice &choice = FDvd.PreviewChoice;
    const int count = FDvd.Host().SlideCount();
    ButtonPrev->setEnabled(choice.Slide > 0);
    // For an opened picture the slide is -1, so Previous is off and Next leads to the first slide
    // if there is one: with 5 slides -1 < 4 holds, with none -1 < -1 does not.
    BUttonNext->setEnabled(choice.Slide < count - 1);
    if (choice.Slide == -1) {
        LabelImageFile->setText(QString::fromStdString(ExtractFileName(choice.PictureFile)));
        PanelSelectSlide->hide();
        LabelImageFile->show();
    } else {
        // The box counts from 1 while the choice counts from 0. setText also clears the modified
        // flag, so a number already taken with Enter is not taken again when the box loses focus.
        EditSlideNumber->setText(QString::number(choice.Slide + 1));
        LabelSlideCount->setText("/" + QString::number(count));
        PanelSelectSlide->show();
        LabelImageFile->hide();
    }
}

// Renders into a local bitmap first, so Picture is replaced only by a finished, non-empty frame. A
// slide number out of range, a failed render or an empty frame leaves the old picture in view,
// though the choice keeps its new number.
void TFormSelectDvdPreview::LoadSlide() {
    const int slide = FDvd.PreviewChoice.Slide;
    if (slide < 0 || slide >= FDvd.Host().SlideCount())
        return;
    TWaitCursor wait;
    try {
        TBitmap32 frame;
        if (FDvd.Host().RenderSlideFrame(slide, frame) && !frame.Empty()) {
            Picture.Clear();
            Picture.Bitmap = std::move(frame);
        }
    } catch (const std::exception &) {
        // The previous picture stays.
    }
    Image32->update();
}

void TFormSelectDvdPreview::ButtonPrevClick() {
    // A reference, so the step changes FDvd.PreviewChoice itself, which LoadSlide and
    // UpdateButtons then read.
    int &slide = FDvd.PreviewChoice.Slide;
    if (slide > 0)
        --slide;
    LoadSlide();
    UpdateButtons();
}

void TFormSelectDvdPreview::BUttonNextClick() {
    int &slide = FDvd.PreviewChoice.Slide;
    // From an opened picture this goes from -1 to 0, the first slide. On the last slide the number
    // stays and the slide is rendered again.
    if (slide < FDvd.Host().SlideCount() - 1)
        ++slide;
    LoadSlide();
    UpdateButtons();
}

void TFormSelectDvdPreview::EditSlideNumberEnter() {
    bool number = false;
    int typed = EditSlideNumber->text().toInt(&number);
    // An empty box does not convert and counts as 1.
    if (!number)
        typed = 1;
    const int count = FDvd.Host().SlideCount();
    // The number is held between 1 and the slide count, then made zero-based: with 5 slides, 12
    // gives slide 4 and 0 gives slide 0.
    FDvd.PreviewChoice.Slide = std::max(1, std::min(typed, count)) - 1;
    LoadSlide();
    UpdateButtons();
}

void TFormSelectDvdPreview::ButtonOpenClick() {
    const std::string file = FDvd.Host().ChooseFile(TDvdFileChoice::PreviewPicture);
    if (file.empty())
        return;
    TBitmap32 read;
    std::string error = LoadPictureForUser(&read, file, 800, 600);
    // A load can report no error and still give no pixels, so an empty bitmap is turned into an
    // error here.
    if (error.empty() && read.Width() <= 0)
        error = "Картинка пуста.";
    if (!error.empty()) {
        AppLog().LogW("DVD preview picture " + file + ": " + error);
        FDvd.Host().ShowMessage(TDvdMessage::Warning,
                                std::string(BadPictureText) + "\n" + error + "\n" + file);
        return;
    }
    // Reached only after a good load, so a bad file leaves the earlier picture and choice in
    // place. Slide has to be -1 before UpdateButtons, which then shows the file name instead of
    // the slide box.
    FDvd.PreviewChoice.PictureFile = file;
    Picture.Clear();
    Picture.Bitmap = std::move(read);
    Image32->update();
    FDvd.PreviewChoice.Slide = -1;
    UpdateButtons();
}

void TFormSelectDvdPreview::ButtonOKClick() {
    // The rendered picture is handed over before the dialog closes, so the menu already has it
    // when the caller sees the dialog accepted.
    FDvd.SetPreviewPicture(Picture.Render());
    accept();
}
