/*
 * Edits the DVD menu held by TActionsDVD: the picture view draws FDvd.MenuView directly, and the
 * two line edits feed its title and chapter layers. Typing goes through a short timer to
 * UpdateTextLayers, while clicks in the picture select a layer and move the focus to the matching
 * edit. The buttons pass on to FDvd or the host's dialogs, and the view is repainted after changes
 * that can be seen. MenuToComponents must be called once a menu is loaded, so that the edits show
 * its texts.
 */
#include "videomaker/dvd/FrameDvdMenuEdit.h"

#include "dialogs/DlgSettingsWatermark.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "widgets/UserDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

TFrameDvdMenuEdit::TFrameDvdMenuEdit(TActionsDVD &dvd, QWidget *parent)
    : QWidget(parent), FDvd(dvd) {
    setObjectName("PageEditMenu");
    MenuEdit32 = new TLogoCanvasView(FDvd.MenuView, this);
    MenuEdit32->setMinimumSize(390, 220);
    auto *text = new QGroupBox("Текст:", this);
    auto *grid = new QGridLayout(text);
    EditMenuTitle = new QLineEdit(text);
    EditMenuChapter = new QLineEdit(text);
    grid->addWidget(new QLabel("Заголовок меню:", text), 0, 0);
    grid->addWidget(EditMenuTitle, 0, 1);
    grid->addWidget(new QLabel("Подпись для слайд-шоу:", text), 1, 0);
    grid->addWidget(EditMenuChapter, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&target, const char *caption) {
        target = new QPushButton(caption, this);
        buttons->addWidget(target);
    };
    button(ButtonSaveTemplate, "Сохранить шаблон");
    button(ButtonOptions, "Настройки меню");
    button(ButtonPreview, "Выбор  картинки");
    button(ButtonMusic, "Выбор музыки");
    button(ButtonBackground, "Выбор фона");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MenuEdit32, 1);
    layout->addWidget(text);
    layout->addLayout(buttons);

    // Every keystroke restarts the timer, so a burst of typing rebuilds the text layers once:
    // letters 40 ms apart give a single update, 55 ms after the last one.
    TextUpdateTimer.setSingleShot(true);
    TextUpdateTimer.setInterval(55);
    connect(&TextUpdateTimer, &QTimer::timeout, this, [this] {
        FDvd.UpdateTextLayers(EditMenuTitle->text().toStdString(),
                              EditMenuChapter->text().toStdString());
        MenuEdit32->update();
    });
    for (QLineEdit *edit : {EditMenuTitle, EditMenuChapter})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // setText in MenuToComponents also sends textChanged; the flag keeps a freshly loaded
            // menu from being written back as if the user had typed it.
            if (!FUpdating)
                TextUpdateTimer.start();
        });
    // The layer is null when the press hits none. It is tested before the comparison because a
    // menu may lack a title or chapter layer, and two null pointers would otherwise match and
    // focus an edit.
    MenuEdit32->OnMouseDown = [this](TPositionedLayer *layer) {
        FDvd.SelectLayer(layer);
        if (layer && layer == FDvd.TitleLayer)
            EditMenuTitle->setFocus();
        else if (layer && layer == FDvd.ChapterLayer)
            EditMenuChapter->setFocus();
        else
            MenuEdit32->setFocus();
        MenuEdit32->update();
    };
    MenuEdit32->OnFrameDragEnd = [this] {
        FDvd.RBMouseUp();
        MenuEdit32->update();
    };
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on plain hovering.
    MenuEdit32->setMouseTracking(true);
    MenuEdit32->installEventFilter(this);
    // The double click opens the picture choice through this timer and the button's own click, so
    // the dialog starts from the event loop and not from inside the event filter.
    FrameEditStartTimer.setSingleShot(true);
    FrameEditStartTimer.setInterval(200);
    connect(&FrameEditStartTimer, &QTimer::timeout, ButtonPreview, &QPushButton::click);

    connect(ButtonSaveTemplate, &QPushButton::clicked, this, [this] { ShowSaveTemplate(); });
    connect(ButtonBackground, &QPushButton::clicked, this, [this] { SelectBackground(); });
    connect(ButtonMusic, &QPushButton::clicked, this, [this] { SelectMusic(); });
    // ShowSelectPreview runs before the repaint, so a newly chosen picture appears at once.
    connect(ButtonPreview, &QPushButton::clicked, this, [this] {
        FDvd.ShowSelectPreview(this);
        MenuEdit32->update();
    });
    connect(ButtonOptions, &QPushButton::clicked, this, [this] {
        FDvd.ShowOptionsDVD(this);
        MenuEdit32->update();
    });
}

// Handles the double click itself and takes it away from the view; a mouse move only sets the
// cursor and goes on to the view, which still needs it for dragging.
bool TFrameDvdMenuEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != MenuEdit32)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click selects nothing.
        if (FDvd.PreviewLayer && FDvd.RubLayer && FDvd.RubLayer->ChildLayer == FDvd.PreviewLayer)
            FrameEditStartTimer.start();
        // The first press of the pair has already selected the layer through OnMouseDown, so the
        // test above asks whether the preview layer is the one now held by the selection frame.
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        // The layers are searched in canvas coordinates, so the widget position has to be
        // converted first.
        const QPointF p = MenuEdit32->ToCanvas(static_cast<QMouseEvent *>(event)->position());
        const bool overLayer = FDvd.MenuView.LayerAt(p.x(), p.y()) != nullptr;
        MenuEdit32->setCursor(overLayer ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

// The view is repainted only if FDvd took the file; otherwise the menu on screen is still current.
void TFrameDvdMenuEdit::SelectBackground() {
    const std::string file = FDvd.Host().ChooseFile(TDvdFileChoice::MenuBackground);
    if (FDvd.SelectBackground(file))
        MenuEdit32->update();
}

void TFrameDvdMenuEdit::SelectMusic() {
    FDvd.SelectMusic(FDvd.Host().ChooseFile(TDvdFileChoice::MenuMusic));
}

// A missing layer leaves its edit empty. OriginalText is read, the same text that the user edits.
void TFrameDvdMenuEdit::MenuToComponents() {
    FUpdating = true;
    EditMenuTitle->setText(
        QString::fromStdString(FDvd.TitleLayer ? FDvd.TitleLayer->OriginalText : ""));
    EditMenuChapter->setText(
        QString::fromStdString(FDvd.ChapterLayer ? FDvd.ChapterLayer->OriginalText : ""));
    FUpdating = false;
    MenuEdit32->update();
}

// The name dialog checks the name through FDvd.OnCheckTemplateName. No name returned means the
// user gave up: nothing is saved and no message appears. Otherwise success and failure are both
// reported.
void TFrameDvdMenuEdit::ShowSaveTemplate() {
    const std::optional<std::string> name = FDvd.Host().Dialogs().AskName(
        {.Caption = "Добавить в шаблоны",
         .Title = "Введите имя шаблона",
         .OkCaption = "Сохранить",
         .Default = "Новый шаблон",
         .Check = [this](const std::string &Name) { return FDvd.OnCheckTemplateName(Name); }});
    if (!name)
        return;
    const bool saved = FDvd.SaveDvdTemplate(*name);
    FDvd.Host().ShowMessage(TDvdMessage::Information, saved ? "Шаблон успешно сохранен."
                                                            : "Не удалось сохранить файл шаблона.");
    MenuEdit32->update();
}
