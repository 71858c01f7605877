/*
 * Builds the widgets of three template dialogs and decides when each may close with an answer. The
 * slide-name dialog passes its trimmed text to a caller's event before it accepts, and the update
 * notice offers the download link. The show dialog goes from an information page to a save page,
 * where Finish must pass its checks before accepting. Its page turns and slide steps end in
 * UpdateComponents, which sets the buttons and the place of the one shared preview from the
 * current page and IndexPreviewSlide. TakeAnswer then reads the widgets, so it must run while the
 * dialog still exists.
 */
#include "editor/templates/TemplateDialogs.h"

#include "core/WebLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>

#include "engine/show/SlideContainer.h"
#include "project/ShowTemplates.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

QPushButton *MakeNamedButton(const QString &Caption, const char *Name, QWidget *Parent) {
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    return button;
}

// The buttons belong to Parent and the three pointers only refer to them. The returned row has no
// owner until the caller adds it to a layout.
QHBoxLayout *MakeWizardButtons(QWidget *Parent, QPushButton *&Back, QPushButton *&Next,
                               QPushButton *&Cancel) {
    Back = MakeNamedButton("Назад", "ButtonBack", Parent);
    Next = MakeNamedButton("Далее", "ButtonNext", Parent);
    Cancel = MakeNamedButton("Отмена", "ButtonCancel", Parent);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Back);
    buttons->addWidget(Next);
    buttons->addWidget(Cancel);
    return buttons;
}

// Sets each property for both cases, because the same button is switched back when the user
// returns to an earlier page; without setBold(false) "Далее" would stay bold.
void SetNextButtonLook(QPushButton *Button, const QString &Caption, bool LastStep) {
    Button->setText(Caption);
    // An arrow on the way, a tick on the last step: the button's two glyphs.
    Button->setIcon(Button->style()->standardIcon(LastStep ? QStyle::SP_DialogApplyButton
                                                           : QStyle::SP_ArrowForward));
    QFont font = Button->font();
    font.setBold(LastStep);
    Button->setFont(font);
    Button->setLayoutDirection(LastStep ? Qt::LeftToRight : Qt::RightToLeft); // glyph side
}

TFormSaveTemplateSlide::TFormSaveTemplateSlide(QWidget *parent) : QDialog(parent) {
    setObjectName("FormSaveTemplateSlide");
    setWindowTitle("Добавить в шаблоны");
    GroupBox = new QGroupBox("Введите имя шаблона:", this);
    Edit = new QLineEdit("Новый шаблон", GroupBox);
    Edit->setObjectName("Edit");
    (new QVBoxLayout(GroupBox))->addWidget(Edit);
    GroupBoxVersion = new QGroupBox("Минимальная версия программы:", this);
    ComboBoxVersion = new QComboBox(GroupBoxVersion);
    ComboBoxVersion->addItem("Без ограничений");
    // Item 0 is "no limit", so table row i becomes item i + 1; the two version getters undo this
    // shift.
    for (const TMinVersionRow &row : kMinVersionRows)
        ComboBoxVersion->addItem(QString("Версия %1 (%2)").arg(row.Version, row.Feature));
    ComboBoxVersion->setCurrentIndex(0);
    (new QVBoxLayout(GroupBoxVersion))->addWidget(ComboBoxVersion);
    // Hidden until the owner of the dialog shows it. While it stays hidden the choice remains at
    // item 0 and both version getters return an empty string.
    GroupBoxVersion->hide();
    ButtonOk = MakeNamedButton("Сохранить", "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeNamedButton("Отмена", "ButtonCancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
    layout->addWidget(GroupBoxVersion);
    layout->addLayout(buttons);
    resize(360, 150);
    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text was set before the signal was connected, so the state of the OK button has to be
    // worked out once by hand.
    EditChange();
}

// An empty string keeps the text already there. Setting the name runs EditChange through
// textChanged, so a default of spaces disables OK. The event is replaced even by an empty one, and
// then OK accepts without a check.
void TFormSaveTemplateSlide::Prepare(TOnSaveEvent OnSaveEvent, const QString &DefaultName,
                                     const QString &Title, const QString &ButtonCaption) {
    if (!DefaultName.isEmpty())
        Edit->setText(DefaultName);
    if (!Title.isEmpty())
        setWindowTitle(Title);
    if (!ButtonCaption.isEmpty())
        ButtonOk->setText(ButtonCaption);
    FOnSaveEvent = std::move(OnSaveEvent);
}

std::string TFormSaveTemplateSlide::Name() const { return Edit->text().trimmed().toStdString(); }

void TFormSaveTemplateSlide::EditChange() {
    ButtonOk->setEnabled(!Edit->text().trimmed().isEmpty());
}

// The trimmed text goes back into the field first, so the user sees the very name that the event
// receives and that TakeAnswer returns later.
void TFormSaveTemplateSlide::ButtonOkClick() {
    Edit->setText(Edit->text().trimmed());
    if (FOnSaveEvent && !FOnSaveEvent(this, Name()))
        return; // the event told the user why; the dialog stays open
    accept();
}

std::string TFormSaveTemplateSlide::GetSelectedVersion() const {
    const int row = ComboBoxVersion->currentIndex();
    // Item 0 and -1 (nothing selected) mean no limit; item 2 gives row 1, "7.15". The bound 3 is
    // the number of rows in kMinVersionRows and has to follow it, here and in
    // GetSelectedVersionDate.
    return row >= 1 && row <= 3 ? kMinVersionRows[row - 1].Version : "";
}

std::string TFormSaveTemplateSlide::GetSelectedVersionDate() const {
    const int row = ComboBoxVersion->currentIndex();
    return row >= 1 && row <= 3 ? kMinVersionRows[row - 1].Date : "";
}

// Keeps a reference to Dialogs inside the click handler, so Dialogs must outlive the form. The
// update button has no caption yet; ShowTemplateNeedsUpdate supplies it.
TFormPasteNewTemplate::TFormPasteNewTemplate(TUserDialogs &Dialogs, QWidget *parent)
    : QDialog(parent) {
    setObjectName("FormPasteNewTemplate");
    setWindowTitle("Информация о шаблоне");
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    LabelTitle = new QLabel("Для загрузки шаблона требуется обновление программы", this);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelText = new QLabel("Не удается загрузить выбранный шаблон, т.к. в нем содержатся слои\n"
                           "и другие элементы из новых версий Калварис PRO.",
                           this);
    ButtonUpdate = MakeNamedButton("", "ButtonUpdate", this);
    ButtonCancel = MakeNamedButton("Отмена", "ButtonCancel", this);
    auto *texts = new QVBoxLayout;
    texts->addWidget(LabelTitle);
    texts->addWidget(LabelText);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonUpdate);
    buttons->addWidget(ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    ButtonUpdate->setVisible(!WebLinkAddress(kDownloadLink).empty());
    connect(ButtonUpdate, &QPushButton::clicked, this,
            [&Dialogs] { Dialogs.OpenAddress(WebLinkAddress(kDownloadLink)); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The form lives on the stack, so Ask has to be finished with it on return. Without an Owner the
// active window becomes the parent, which may be null as well.
void ShowTemplateNeedsUpdate(TUserDialogs &Dialogs, QWidget *Owner) {
    TFormPasteNewTemplate form(Dialogs, Owner ? Owner : QApplication::activeWindow());
    form.ButtonUpdate->setText("Скачать обновление");
    Dialogs.Ask(form);
}

// No show open, or an index past the end, counts as no photo. A negative index is not tested, so
// callers pass 0 or more, as Finish does.
bool ShowSlideHasReplaceablePhoto(int Index) {
    return SlideContainer && Index < SlideContainer->Count() &&
           TemplateModeMaxGroup(SlideContainer->GetItems(Index)) > 0;
}

TFormSaveShowTemplate::TFormSaveShowTemplate(TUserDialogs &Dialogs, TShowTemplateSlides Slides,
                                             std::string UserTemplatesFolder, QWidget *parent)
    : QDialog(parent), FDialogs(Dialogs), FSlides(std::move(Slides)),
      FUserTemplatesFolder(std::move(UserTemplatesFolder)) {
    setObjectName("FormSaveShowTemplate");
    setWindowTitle("Сохранить проект как шаблон слайд-шоу...");
    PageControl = new QStackedWidget(this);
    PageFirst = new QWidget;
    PageLast = new QWidget;
    // The pages are created without a parent; the stack takes ownership of them here.
    PageControl->addWidget(PageFirst);
    PageControl->addWidget(PageLast);

    LabelTitle = new QLabel("Ваш проект требует доработки для сохранения как шаблона", PageFirst);
    LabelTitle->setWordWrap(true);
    ButtonOpenURL = MakeNamedButton("Прочитать инструкцию", "ButtonOpenURL", PageFirst);
    auto *first = new QVBoxLayout(PageFirst);
    first->addWidget(LabelTitle);
    first->addWidget(ButtonOpenURL, 0, Qt::AlignLeft);
    first->addWidget(new QLabel("Информация:", PageFirst));
    FPreviewHost1 = previewPanel(PageFirst, ButtonPrevSlide1, ButtonNextSlide1);
    first->addWidget(FPreviewHost1);

    auto *last = new QVBoxLayout(PageLast);
    last->addWidget(new QLabel("Выберите заставку:", PageLast));
    FPreviewHost2 = previewPanel(PageLast, ButtonPrevSlide2, ButtonNextSlide2);
    last->addWidget(FPreviewHost2);
    last->addWidget(new QLabel("Укажите имя шаблона:", PageLast));
    EditName = new QLineEdit("Мой шаблон слайд-шоу", PageLast);
    EditName->setObjectName("EditName");
    CheckBoxFirst = new QCheckBox("Первый слайд является титульным", PageLast);
    CheckBoxLast = new QCheckBox("Последний слайд является финальным", PageLast);
    last->addWidget(EditName);
    last->addWidget(CheckBoxFirst);
    last->addWidget(CheckBoxLast);

    // One label serves both pages. It starts as a child of the dialog outside any layout, and
    // UpdateComponents puts it into the panel of the current page.
    Image32 = new QLabel(this);
    Image32->setObjectName("Image32");
    Image32->setFixedSize(320, 180);
    Image32->setAlignment(Qt::AlignCenter);
    Image32->setStyleSheet("background: black");

    QHBoxLayout *buttons = MakeWizardButtons(this, ButtonBack, ButtonNext, ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    ButtonOpenURL->setVisible(!WebLinkAddress(kShowTemplateHelpLink).empty());
    connect(ButtonOpenURL, &QPushButton::clicked, this,
            [this] { FDialogs.OpenAddress(WebLinkAddress(kShowTemplateHelpLink)); });
    connect(ButtonNext, &QPushButton::clicked, this, [this] {
        if (PageControl->currentWidget() == PageFirst)
            SkipInfo();
        else
            Finish();
        UpdateComponents();
    });
    connect(ButtonBack, &QPushButton::clicked, this, [this] {
        PageControl->setCurrentWidget(PageFirst);
        UpdateComponents();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditName, &QLineEdit::textChanged, this, [this] { UpdateComponents(); });
    // Both pairs of buttons step the same index, read at the time of the click, so the chosen
    // slide stays the same when the page changes.
    for (QPushButton *prev : {ButtonPrevSlide1, ButtonPrevSlide2})
        connect(prev, &QPushButton::clicked, this, [this] { ShowSlide(IndexPreviewSlide - 1); });
    for (QPushButton *next : {ButtonNextSlide1, ButtonNextSlide2})
        connect(next, &QPushButton::clicked, this, [this] { ShowSlide(IndexPreviewSlide + 1); });

    PageControl->setCurrentWidget(PageFirst);
    if (FSlides.Count > 0)
        ShowSlide(0);
    // ShowSlide updates the components itself, but it is not called for a show without slides;
    // this call covers that case.
    UpdateComponents();
}

// Leaves the row as button, stretch, button. UpdateComponents relies on this order, and on the
// layout being a QHBoxLayout, when it inserts the picture at position 1.
QWidget *TFormSaveShowTemplate::previewPanel(QWidget *page, QPushButton *&prev,
                                             QPushButton *&next) {
    auto *panel = new QWidget(page);
    prev = MakeNamedButton("<", "ButtonPrevSlide", panel);
    next = MakeNamedButton(">", "ButtonNextSlide", panel);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(prev);
    row->addStretch();
    row->addWidget(next);
    return panel;
}

// An index outside the show is ignored and the current slide stays. The slide shown is also the
// cover that TakeAnswer returns, so stepping through the preview is how the cover is chosen.
void TFormSaveShowTemplate::ShowSlide(int Index) {
    if (Index < 0 || Index >= FSlides.Count)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IndexPreviewSlide = Index;
    FCover = FSlides.Preview ? FSlides.Preview(Index) : TBitmap32();
    if (!FCover.Empty()) {
        // Only the label gets the reduced picture: 1024 x 768 is fitted into 320 x 180 as 240 x
        // 180, while FCover keeps the size Preview delivered.
        const QImage picture = FCover.ToQImage();
        Image32->setPixmap(QPixmap::fromImage(
            picture.scaled(Image32->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    }
    QApplication::restoreOverrideCursor();
    UpdateComponents();
}

// Only turns the page; the handler of ButtonNext calls UpdateComponents afterwards, and another
// caller has to do the same.
void TFormSaveShowTemplate::SkipInfo() { PageControl->setCurrentWidget(PageLast); }

// The name is returned untrimmed, exactly as Finish checked it.
TFormSaveShowTemplate::Answer TFormSaveShowTemplate::TakeAnswer(int Result) const {
    if (Result != Accepted)
        return std::nullopt;
    return TChoice{EditName->text().toStdString(), CheckBoxFirst->isChecked(),
                   CheckBoxLast->isChecked(), FCover};
}

// Looks for a replaceable photo only between the title and final slides, since those are kept as
// they are. With 5 slides and both boxes checked it tests slides 1 to 3; with one slide and one
// box checked the range is empty and saving is refused. Each failed check shows its message and
// returns, which leaves the dialog open for a correction.
void TFormSaveShowTemplate::Finish() {
    const int from = CheckBoxFirst->isChecked() ? 1 : 0;
    const int to = FSlides.Count - 1 - (CheckBoxLast->isChecked() ? 1 : 0);
    bool replaceable = false;
    for (int i = from; i <= to && !replaceable; ++i)
        replaceable = FSlides.HasReplaceablePhoto && FSlides.HasReplaceablePhoto(i);
    if (!replaceable) {
        FDialogs.Message(
            "Невозможно сохранить как шаблон слайд-шоу, не хватает слайдов со слоями, на "
            "которых можно заменить фото JPG или JPEG.",
            TMsgFlags::IconInformation);
        return;
    }
    const std::string name = EditName->text().toStdString();
    const std::string error = TemplateNameError(name);
    if (!error.empty()) {
        FDialogs.Message(error, TMsgFlags::IconInformation);
        return;
    }
    std::error_code ec;
    // Folder and name are simply joined, so the folder must end with a separator. With ec a failed
    // query yields false instead of an exception, and the name then counts as free.
    if (std::filesystem::exists(FUserTemplatesFolder + name, ec)) {
        FDialogs.Message("Шаблон с таким именем уже существует.", TMsgFlags::IconInformation);
        return;
    }
    accept();
}

// Can be called at any time, as it derives everything from the current state. With no slides, or
// just one, both step buttons are disabled.
void TFormSaveShowTemplate::UpdateComponents() {
    const bool canPrev = IndexPreviewSlide > 0;
    const bool canNext = IndexPreviewSlide + 1 < FSlides.Count;
    for (QPushButton *prev : {ButtonPrevSlide1, ButtonPrevSlide2})
        prev->setEnabled(canPrev);
    for (QPushButton *next : {ButtonNextSlide1, ButtonNextSlide2})
        next->setEnabled(canNext);
    const bool first = PageControl->currentWidget() == PageFirst;
    QWidget *host = first ? FPreviewHost1 : FPreviewHost2;
    auto *row = static_cast<QHBoxLayout *>(host->layout());
    // Moves the picture only when the page has changed. setParent hides a widget, so show() is
    // needed after it; position 1 puts the picture right after the "<" button.
    if (Image32->parentWidget() != host) {
        Image32->setParent(host);
        row->insertWidget(1, Image32);
        Image32->show();
    }
    if (first) {
        ButtonNext->setEnabled(true);
        SetNextButtonLook(ButtonNext, "Далее", false);
        ButtonBack->setEnabled(false);
        ButtonBack->hide();
    } else {
        // Only an empty name blocks the button here; the other rules for names are checked in
        // Finish, where a message can explain them.
        ButtonNext->setEnabled(!EditName->text().isEmpty());
        SetNextButtonLook(ButtonNext, "Сохранить", true);
        ButtonBack->setEnabled(true);
        ButtonBack->show();
    }
}
