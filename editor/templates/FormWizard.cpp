/*
 * Runs the slide show wizard: choose a template, collect photos, choose music, then accept the
 * dialog. Next() finishes the work of the page being left: the template page loads the chosen file
 * into the temporary show, track lists and settings, and the photo page estimates the length of
 * the show from the photos collected. PhotoList and TempTrackList hold the real data; the photo
 * view and the music list are rebuilt from them after a change, so row numbers and list indexes
 * have to stay equal. UpdateComponents() derives visibility, enabled state and captions from that
 * data and may be called at any time once the three pages are built. SetActions() has to come
 * before the dialog is shown, because the template categories are listed on showing.
 */
#include "editor/templates/FormWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/AppDataManager.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelLocalization.h"
#include "core/ZelUtils.h"
#include "editor/templates/ActionsShowTemplates.h"
#include "editor/templates/TemplateDialogs.h"
#include "editor/templates/TemplateRules.h"
#include "editor/templates/WizardRows.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "layers/EffectsAndCropData.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/ShowTemplates.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "sound/BassPlayer.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgFaders.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Indexed by the current page, so the order has to match the order in which the constructor adds
// the pages.
const char *const kPageHeadings[] = {"Выберите шаблон для слайд-шоу", "Выберите фотографии",
                                     "Выберите фоновую музыку"};

// The white play triangle in front of "Посмотреть видео" on the template's band.
QPixmap playPicture() {
    QPixmap picture(12, 12);
    // A new QPixmap has undefined pixels, so it is cleared before anything is painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(11, 6), QPointF(2, 11)}));
    return picture;
}

// The heading pictures of the three pages: a strip of templates, a photo, a note.
QPixmap pagePicture(int Page) {
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(50, 120, 210), light(150, 200, 240);
    painter.setPen(QPen(blue, 2));
    if (Page == 0) {
        // Three upright sheets of rising height on one base line: the tops are at 12, 9 and 6, the
        // heights 18, 21 and 24, so they all end at 30.
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(i == 1 ? light : QColor(Qt::white));
            painter.drawRect(QRectF(3 + i * 12, 12 - i * 3, 14, 18 + i * 3));
        }
    } else if (Page == 1) {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(3, 7, 34, 26), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawPolygon(QPolygonF({QPointF(6, 30), QPointF(17, 16), QPointF(26, 30)}));
        painter.setBrush(QColor(240, 190, 60));
        painter.drawEllipse(QPointF(29, 14), 3.5, 3.5);
    } else {
        painter.setBrush(blue);
        painter.drawLine(QPointF(16, 30), QPointF(16, 6));
        painter.drawLine(QPointF(16, 6), QPointF(32, 10));
        painter.drawLine(QPointF(32, 10), QPointF(32, 27));
        painter.drawEllipse(QPointF(11, 30), 5, 4);
        painter.drawEllipse(QPointF(27, 27), 5, 4);
    }
    return picture;
}

// Keeps the end of a long name. Up to 22 characters stay as they are; a name of 30 becomes three
// dots and its last 19, which is 22 again. The count is made on the QString, so Cyrillic letters
// count as one and not as two bytes.
QString leftCut(const std::string &Text) {
    const QString text = QString::fromStdString(Text);
    return text.size() > 22 ? "..." + text.right(19) : text;
}

// The track rows and both totals use this one format, so the times can be compared by eye.
std::string timeText(int64_t Ms) { return MsToTimeStr(Ms, false, true, true); }

// Only web pages open: a shared template must not start programs of this computer.
bool isWebAddress(const QString &Text) {
    return Text.startsWith("http://", Qt::CaseInsensitive) ||
           Text.startsWith("https://", Qt::CaseInsensitive);
}

} // namespace

// The temporary lists are created before the pages, and the pages before the first
// UpdateComponents(), which reads the lists and widgets of all three pages whichever one is
// current.
TFormWizard::TFormWizard(TUserDialogs &Dialogs, QWidget *parent)
    : QDialog(parent), FDialogs(Dialogs) {
    setObjectName("FormWizard");
    setWindowTitle("Создание слайд-шоу");
    TempSlideShow = std::make_unique<TSlideContainer>();
    TempTrackList = std::make_unique<TTrackList>();
    TempRecordsList = std::make_unique<TTrackList>();
    TempTrackList->Clear(true, false);
    TempRecordsList->Clear(true, true);
    TempSettings = std::make_unique<TSlideShowSettings>();

    LabelPage = new QLabel(this);
    LabelPage->setObjectName("LabelPage");
    QFont heading = LabelPage->font();
    heading.setPointSize(heading.pointSize() + 4);
    heading.setBold(true);
    LabelPage->setFont(heading);
    ImagePage = new QLabel(this);
    ImagePage->setObjectName("ImagePage");
    PageControl = new QStackedWidget(this);
    // The order of these three calls fixes the page indexes that Next(), Back() and the pg
    // constants rely on.
    PageControl->addWidget(buildTemplatesPage());
    PageControl->addWidget(buildImagesPage());
    PageControl->addWidget(buildMusicPage());
    QHBoxLayout *buttons = MakeWizardButtons(this, ButtonBack, ButtonNext, ButtonCancel);
    auto *layout = new QVBoxLayout(this);
    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(ImagePage);
    headingRow->addWidget(LabelPage, 1);
    layout->addLayout(headingRow);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(860, 600);

    connect(ButtonNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(ButtonBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A single-shot timer gathers bursts: each start() while it is running begins the 100 ms anew,
    // so many selection changes in a row end in one refresh.
    TimerUpdateComponents.setSingleShot(true);
    TimerUpdateComponents.setInterval(100);
    connect(&TimerUpdateComponents, &QTimer::timeout, this, [this] { UpdateComponents(); });
    TimerUpdateComponents.start();
    PageControl->setCurrentIndex(pgTemplates);
    UpdateComponents();
}

// An empty result means nothing was chosen; AddPhotoFiles() and the double-click handler then
// leave the list as it is.
std::vector<std::string> TFormWizard::AskPhotos(bool Multiple) {
    return FDialogs.OpenFileNames({}, "Изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff",
                                  Multiple, {});
}

std::string TFormWizard::AskFolder(const std::string &Caption) {
    return FDialogs.FolderName(Caption, {});
}

std::vector<std::string> TFormWizard::AskMusic() {
    return FDialogs.OpenFileNames({}, ZelLocalization::MusicOpenFilter(), true, {});
}

// Any answer other than idYes counts as no, so closing the question never deletes anything.
bool TFormWizard::AskYes(const std::string &Question) {
    return FDialogs.Message(Question, TMsgFlags::YesNoQuestion) == idYes;
}

// Stops a preview that may still be playing. FPlayer is null if no sound was ever needed.
TFormWizard::~TFormWizard() {
    if (FPlayer)
        FPlayer->ClearParams();
}

QWidget *TFormWizard::buildTemplatesPage() {
    // Created without a parent; the stacked widget takes ownership when the constructor adds the
    // page.
    auto *page = new QWidget;
    page->setObjectName("PageTemplates");
    ListBoxFolders = new QListWidget(page);
    ListBoxFolders->setObjectName("ListBoxFolders");
    ListBoxFolders->setFixedWidth(200);
    ListBoxFolders->setItemDelegate(new TWizardCategoryRows(ListBoxFolders));
    BrowserTemplates = new TThumbnailView(page);
    BrowserTemplates->setObjectName("BrowserTemplates");
    BrowserTemplates->SetThumbnailSize(172, 110);
    BrowserTemplates->NoDrag = true;
    // Children of the viewport float over the thumbnails and belong to no layout, so they are
    // positioned by hand. The label stays in its corner, while the play button is moved by
    // UpdateComponents().
    LabelTemplatesEmpty = new QLabel("(пусто)", BrowserTemplates->viewport());
    LabelTemplatesEmpty->move(12, 12);
    ButtonPlayTemplate =
        MakeNamedButton("Посмотреть видео", "ButtonPlayTemplate", BrowserTemplates->viewport());
    ButtonPlayTemplate->setIcon(playPicture());
    ButtonPlayTemplate->setFlat(true);
    ButtonPlayTemplate->setCursor(Qt::PointingHandCursor);
    ButtonPlayTemplate->setStyleSheet("color: white; background: rgba(0,0,0,150)");
    ButtonPlayTemplate->installEventFilter(this); // underlined while the mouse is over it
    ButtonPlayTemplate->hide();
    // The button sits in a panel of its own so that the whole row can disappear for categories
    // that do not allow deleting.
    PanelDelTemplates = new QWidget(page);
    ButtonDelTemplates = MakeNamedButton("Удалить шаблон", "ButtonDelTemplates", PanelDelTemplates);
    auto *del = new QHBoxLayout(PanelDelTemplates);
    del->setContentsMargins(0, 0, 0, 0);
    del->addStretch();
    del->addWidget(ButtonDelTemplates);
    auto *right = new QVBoxLayout;
    right->addWidget(BrowserTemplates, 1);
    right->addWidget(PanelDelTemplates);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(ListBoxFolders);
    layout->addLayout(right, 1);

    // The signal also comes with row -1 when the list is cleared; ListTemplates() ignores that.
    connect(ListBoxFolders, &QListWidget::currentRowChanged, this,
            [this](int row) { ListTemplates(row); });
    connect(BrowserTemplates, &TThumbnailView::selectionChanged, this,
            [this] { UpdateComponents(); });
    // The clicked index is not used: Next() works on the selection and refuses by itself when
    // there is none.
    connect(BrowserTemplates, &TThumbnailView::thumbnailDoubleClicked, this, [this] { Next(); });
    connect(ButtonPlayTemplate, &QPushButton::clicked, this, [this] { PlayTemplateVideo(); });
    connect(ButtonDelTemplates, &QPushButton::clicked, this, [this] { DeleteTemplate(); });
    return page;
}

QWidget *TFormWizard::buildImagesPage() {
    auto *page = new QWidget;
    page->setObjectName("PageImages");
    BrowserPhotos = new TThumbnailView(page);
    BrowserPhotos->setObjectName("BrowserPhotos");
    BrowserPhotos->SetThumbnailSize(140, 110);
    BrowserPhotos->NoDrag = true;
    LabelPhotosHint = new QLabel("Для добавления фотографий в слайд-шоу дважды кликните мышью...",
                                 BrowserPhotos->viewport());
    LabelPhotosHint->move(12, 12);
    // Both buttons float over the selected photo. UpdateCropButtonPos() places them and stores the
    // photo's index in their "photo" property, which the click handlers below read back.
    ButtonCrop = MakeNamedButton("Кадрировать", "ButtonCrop", BrowserPhotos->viewport());
    ButtonRotate = MakeNamedButton("Повернуть фото", "ButtonRotate", BrowserPhotos->viewport());
    LabelRecommended = new QLabel(page);
    LabelRecommended->setObjectName("LabelRecommended");
    ButtonAddPhotos1 = MakeNamedButton("Добавить фото", "ButtonAddPhotos1", page);
    ButtonAddPhotos2 = MakeNamedButton("Добавить папку", "ButtonAddPhotos2", page);
    ButtonDelPhotos = MakeNamedButton("Удалить", "ButtonDelPhotos", page);
    ButtonClearPhotos = MakeNamedButton("Очистить", "ButtonClearPhotos", page);
    ButtonRandom = MakeNamedButton("Перемешать", "ButtonRandom", page);
    ButtonMoveImage1 = MakeNamedButton("Переместить назад", "ButtonMoveImage1", page);
    ButtonMoveImage2 = MakeNamedButton("Переместить вперед", "ButtonMoveImage2", page);
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {ButtonAddPhotos1, ButtonAddPhotos2, ButtonDelPhotos, ButtonClearPhotos,
                           ButtonRandom, ButtonMoveImage1, ButtonMoveImage2})
        tools->addWidget(b);
    tools->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(BrowserPhotos, 1);
    layout->addWidget(LabelRecommended);

    connect(ButtonAddPhotos1, &QPushButton::clicked, this,
            [this] { AddPhotoFiles(AskPhotos(true)); });
    connect(ButtonAddPhotos2, &QPushButton::clicked, this, [this] {
        // An empty string means the folder dialog was cancelled.
        const std::string folder = AskFolder("Выберите папку:");
        if (!folder.empty())
            AddPhotoFolder(folder);
    });
    connect(ButtonDelPhotos, &QPushButton::clicked, this, [this] { DeletePhotos(); });
    connect(ButtonClearPhotos, &QPushButton::clicked, this, [this] { ClearPhotos(); });
    connect(ButtonRandom, &QPushButton::clicked, this, [this] { ShufflePhotos(); });
    connect(ButtonMoveImage1, &QPushButton::clicked, this, [this] { MovePhotos(true); });
    connect(ButtonMoveImage2, &QPushButton::clicked, this, [this] { MovePhotos(false); });
    connect(ButtonCrop, &QPushButton::clicked, this,
            [this] { CropPhoto(ButtonCrop->property("photo").toInt()); });
    connect(ButtonRotate, &QPushButton::clicked, this,
            [this] { TurnPhoto(ButtonRotate->property("photo").toInt()); });
    connect(BrowserPhotos, &TThumbnailView::thumbnailDoubleClicked, this, [this](int index) {
        // A negative index is a double click beside the photos and acts as the add button; on a
        // photo it offers to replace that one.
        if (index < 0) {
            ButtonAddPhotos1->click();
            return;
        }
        const auto files = AskPhotos(false);
        if (!files.empty())
            ReplacePhoto(index, files.front());
    });
    // The full refresh can wait for the timer, but the crop and turn buttons must follow the
    // selection at once, or a click could still reach the previous photo.
    connect(BrowserPhotos, &TThumbnailView::selectionChanged, this, [this] {
        TimerUpdateComponents.start();
        UpdateCropButtonPos();
    });
    // Scrolling moves the thumbnails but not the viewport's child widgets, so the buttons have to
    // be placed again.
    connect(BrowserPhotos->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { UpdateCropButtonPos(); });
    // The view's own menu: the list commands of the buttons above it, as they are enabled.
    PopupBrowserPhotos = new QMenu(BrowserPhotos);
    PopupBrowserPhotos->setObjectName("PopupBrowserPhotos");
    // A null caption stands for a separator. The other entries click their button, so the menu and
    // the toolbar share one path.
    const std::pair<const char *, QPushButton *> items[] = {
        {"Добавить фото...", ButtonAddPhotos1},
        {"Добавить папку с фото...", ButtonAddPhotos2},
        {nullptr, nullptr},
        {"Удалить", ButtonDelPhotos},
        {"Очистить...", ButtonClearPhotos}};
    for (const auto &[caption, button] : items) {
        if (!caption) {
            PopupBrowserPhotos->addSeparator();
            continue;
        }
        QAction *item = PopupBrowserPhotos->addAction(QString::fromUtf8(caption));
        connect(item, &QAction::triggered, button, &QPushButton::click);
        // The state is copied each time the menu opens. The capture is spelled "button = button"
        // because a structured binding cannot be captured directly by a lambda in C++17.
        connect(PopupBrowserPhotos, &QMenu::aboutToShow, item,
                [item, button = button] { item->setEnabled(button->isEnabled()); });
    }
    BrowserPhotos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BrowserPhotos, &QWidget::customContextMenuRequested, PopupBrowserPhotos,
            [this](QPoint at) {
                // The photo under the right button is the one "Удалить" acts on.
                const int index = BrowserPhotos->ImageAt(at);
                // A photo that already belongs to a multiple selection leaves the selection alone,
                // so the command then acts on all selected photos.
                if (index >= 0 && !BrowserPhotos->IsSelected(index))
                    BrowserPhotos->SetSelectedIndex(index);
                // Called directly instead of waiting for the timer: the menu copies the enabled
                // state of the buttons as it opens, and that state must already fit the new
                // selection.
                UpdateComponents();
                PopupBrowserPhotos->popup(BrowserPhotos->viewport()->mapToGlobal(at));
            });
    return page;
}

QWidget *TFormWizard::buildMusicPage() {
    auto *page = new QWidget;
    page->setObjectName("PageMusic");
    ListBoxMusic = new QListWidget(page);
    ListBoxMusic->setObjectName("ListBoxMusic");
    // The row painter asks this for the row it draws. The playing track is recognised by its file
    // name, so two rows with the same file carry the same mark.
    auto *musicRows = new TWizardMusicRows(
        [this](int Row) {
            const TMusicTrack *track = TempTrackList ? TempTrackList->GetItem(Row) : nullptr;
            return track && FPlayer && FPlayer->Mode() == bsmPlay &&
                   FPlayer->FileName == track->FileName;
        },
        ListBoxMusic);
    ListBoxMusic->setItemDelegate(musicRows);
    ButtonAddMusic1 = MakeNamedButton("Добавить музыку", "ButtonAddMusic1", page);
    // Floats in the middle of the empty list; UpdateComponents() centres it and hides it once
    // there is a track.
    ButtonAddMusic =
        MakeNamedButton("Добавить музыкальный файл...", "ButtonAddMusic", ListBoxMusic->viewport());
    PopupMusic = new QMenu(this);
    QAction *collection = PopupMusic->addAction("Коллекция музыки");
    QAction *file = PopupMusic->addAction("Выбрать файл...");
    ButtonDeleteMusic = MakeNamedButton("Удалить музыку", "ButtonDeleteMusic", page);
    ButtonGoTop = MakeNamedButton("Переместить выше", "ButtonGoTop", page);
    ButtonGoBottom = MakeNamedButton("Переместить ниже", "ButtonGoBottom", page);
    ButtonClearMusic = MakeNamedButton("Очистить музыку", "ButtonClearMusic", page);
    ButtonMusicFaders = MakeNamedButton("Громкость и эффекты", "ButtonMusicFaders", page);
    ButtonMusicSync = MakeNamedButton("Синхронизировать", "ButtonMusicSync", page);
    LabelMusicTime1 = new QLabel(page);
    LabelMusicTime1->setObjectName("LabelMusicTime1");
    LabelMusicTime2 = new QLabel(page);
    LabelMusicTime2->setObjectName("LabelMusicTime2");
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {ButtonAddMusic1, ButtonDeleteMusic, ButtonGoTop, ButtonGoBottom,
                           ButtonClearMusic, ButtonMusicFaders, ButtonMusicSync})
        tools->addWidget(b);
    tools->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(ListBoxMusic, 1);
    layout->addWidget(LabelMusicTime1);
    layout->addWidget(LabelMusicTime2);

    // Both add buttons silence the preview first and then open the same menu, with its corner at
    // the lower left corner of the button pressed.
    for (QPushButton *b : {ButtonAddMusic1, ButtonAddMusic})
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (FPlayer)
                FPlayer->ClearParams();
            PopupMusic->popup(b->mapToGlobal(QPoint(0, b->height())));
        });
    connect(file, &QAction::triggered, this, [this] { AddMusicFiles(AskMusic()); });
    connect(collection, &QAction::triggered, this, [this] {
        TFormAudioCollection dialog(this);
        dialog.SetAudioPath(2);
        // Calling player() here opens the sound device if it was not open yet, so the collection
        // can use the same player as the list.
        dialog.SetBassPlayer(player());
        if (const std::string file = FDialogs.Ask(dialog); !file.empty())
            AddMusicFiles({file});
    });
    connect(ButtonDeleteMusic, &QPushButton::clicked, this, [this] { DeleteMusic(); });
    connect(ButtonGoTop, &QPushButton::clicked, this, [this] { MoveMusic(true); });
    connect(ButtonGoBottom, &QPushButton::clicked, this, [this] { MoveMusic(false); });
    connect(ButtonClearMusic, &QPushButton::clicked, this, [this] { ClearMusic(); });
    connect(ButtonMusicFaders, &QPushButton::clicked, this, [this] { OpenFaders(); });
    connect(ButtonMusicSync, &QPushButton::clicked, this, [this] { AskMusicSync(); });
    // itemClicked tells only the row, so the horizontal place is taken from the mouse cursor;
    // MusicRowClick() needs it to tell the parts of a row apart.
    connect(ListBoxMusic, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        const int x = ListBoxMusic->viewport()->mapFromGlobal(QCursor::pos()).x();
        MusicRowClick(ListBoxMusic->row(item), x);
    });
    // The preview plays only while the mouse is over the list.
    ListBoxMusic->viewport()->installEventFilter(this);
    return page;
}

// Watches the play button and the viewport of the music list, and passes events on to QDialog, so
// nothing is swallowed.
bool TFormWizard::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == ButtonPlayTemplate &&
        (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave)) {
        QFont font = ButtonPlayTemplate->font();
        font.setUnderline(Event->type() == QEvent::Enter);
        ButtonPlayTemplate->setFont(font);
    }
    // The play button is being watched before the music page is built, hence the test of
    // ListBoxMusic before its viewport is asked for.
    if (Event->type() == QEvent::Leave && ListBoxMusic && Watched == ListBoxMusic->viewport() &&
        FPlayer) {
        FPlayer->ClearParams();
        ListBoxMusic->viewport()->update(); // the play and stop marks
    }
    return QDialog::eventFilter(Watched, Event);
}

// The place of the click decides the action. In a list 600 wide, X from 517 on opens the cutting
// dialog, X below 35 starts or stops the preview, and anything between only refreshes the page.
// The right part is tested first, so it wins in a very narrow list.
void TFormWizard::MusicRowClick(int Row, int X) {
    TMusicTrack *track = TempTrackList->GetItem(Row);
    if (!track)
        return;
    const int width = ListBoxMusic->viewport()->width();
    if (X > width - 84) {
        if (FPlayer)
            FPlayer->ClearParams();
        // Built on first use and kept for later clicks. Cutting can change the kept length of a
        // track, so on hiding, the rows and both totals are rebuilt with the same row selected.
        if (!FCutMusic) {
            FCutMusic = std::make_unique<TFormCutMusic>(this);
            FCutMusic->OnHide = [this] {
                UpdateTrackList(ListBoxMusic->currentRow());
                UpdateComponents();
            };
        }
        FCutMusic->StartCutMusic(ListBoxMusic, {track, nullptr}, nullptr, player(), {}, false);
    } else if (X < 35 && player()) {
        // Has to be read before ClearParams() ends the playback. A click on the playing row
        // therefore only stops it, while a click on another row stops the old track and starts the
        // new one.
        const bool playingThis = FPlayer->Mode() == bsmPlay && FPlayer->FileName == track->FileName;
        FPlayer->ClearParams();
        if (!playingThis) {
            FPlayer->FileName = track->FileName;
            // Open() returns 0 on failure; the row then simply stays silent.
            if (FPlayer->Open() != 0)
                FPlayer->Play();
        }
    }
    ListBoxMusic->viewport()->update(); // the play and stop marks
    UpdateComponents();
}

// The pointer is only stored and never deleted here, so the object must live as long as the dialog
// uses it.
void TFormWizard::SetActions(TActionsShowTemplates *Actions) { FActions = Actions; }

// Call this where sound is really needed. Code that merely wants to stop a preview tests FPlayer
// instead, so that it does not open the device for nothing.
TBassPlayer *TFormWizard::player() {
    // The sound device opens only once music is added or played.
    if (!FPlayer) {
        FOwnPlayer = std::make_unique<TBassPlayer>(this);
        FOwnPlayer->Init();
        FPlayer = FOwnPlayer.get();
    }
    return FPlayer;
}

void TFormWizard::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The categories are filled in once. Without actions the flag stays unset, so a later showing
    // can still do it.
    if (FCategoryListed || !FActions)
        return;
    FCategoryListed = true;
    std::vector<std::string> categories;
    FActions->GetCategoryList(categories);
    ListBoxFolders->clear();
    // The caption is for the user, while the row's own name goes into UserRole, from which
    // ListTemplates() forms the folder path. Row 0 is the exception: it is read there as "no
    // category", whatever its name.
    for (const std::string &row : WizardCategoryRows(categories)) {
        auto *item = new QListWidgetItem(WizardCategoryCaption(row));
        item->setData(Qt::UserRole, QString::fromStdString(row));
        ListBoxFolders->addItem(item);
    }
    // Moving from no row to row 0 emits currentRowChanged, and that is what lists the templates
    // for the first time.
    ListBoxFolders->setCurrentRow(0);
    fitGrids();
}

void TFormWizard::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // The grid comes first: new columns move the thumbnails, and the buttons are placed by the
    // thumbnail's rectangle.
    fitGrids();
    UpdateCropButtonPos();
}

void TFormWizard::fitGrids() {
    // A page laid out while hidden has no width yet: spread the columns once it shows.
    FitThumbnailGrid(BrowserTemplates);
    FitThumbnailGrid(BrowserPhotos);
}

// Shows the templates of one category and selects the first. Thumbnails and InfoFilesWithURL are
// filled together, one entry each, so an index into one is valid for the other.
void TFormWizard::ListTemplates(int Row) {
    if (!FActions || Row < 0)
        return;
    const std::string category =
        Row > 0 ? ListBoxFolders->item(Row)->data(Qt::UserRole).toString().toStdString() : "";
    std::vector<std::string> templates;
    FActions->GetTemplatesList(category, templates);
    // Deleting is offered only while the user category itself is listed, not in row 0, where the
    // category is empty.
    FDeleteAllowed = QString::fromStdString(category).compare("user", Qt::CaseInsensitive) == 0;
    BrowserTemplates->Clear();
    InfoFilesWithURL.clear();
    // Entries are relative to the category, or to the shows folder for row 0. There an entry
    // "User\Trip" becomes "User/Trip/" below the shows folder and is captioned "Trip".
    const std::string base = FActions->ShowsFolder() + (category.empty() ? "" : category + "/");
    for (const std::string &entry : templates) {
        QString relative = QString::fromStdString(entry);
        relative.replace('\\', '/');
        const std::string folder = base + relative.toStdString() + "/";
        // A folder lacking the picture or the template file is left out, before either list grows.
        if (!FileExists(folder + "Preview.jpg") || !FileExists(folder + "ShowTemplate.tmpfs"))
            continue;
        BrowserTemplates->AppendFile(QString::fromStdString(folder + "Preview.jpg"),
                                     leftCut(ExtractFileName(relative.toStdString())));
        // A template without Info.txt still adds an empty string; leaving it out would shift the
        // addresses of all templates after it.
        InfoFilesWithURL.push_back(FileExists(folder + "Info.txt") ? folder + "Info.txt" : "");
    }
    if (BrowserTemplates->Count() > 0)
        BrowserTemplates->SetSelectedIndex(0);
    UpdateComponents();
}

// Cuts the preview's path after its last slash, so ".../User/Trip/Preview.jpg" gives
// ".../User/Trip/". The slash at the end is kept because callers append a file name directly.
// Empty when nothing is selected.
std::string TFormWizard::SelectedTemplateFolder() const {
    const int index = BrowserTemplates->SelectedIndex();
    if (index < 0)
        return {};
    const std::string preview = BrowserTemplates->FileName(index).toStdString();
    return preview.substr(0, preview.rfind('/') + 1);
}

void TFormWizard::PlayTemplateVideo() {
    const int index = BrowserTemplates->SelectedIndex();
    if (index < 0 || index >= int(InfoFilesWithURL.size()) || InfoFilesWithURL[index].empty())
        return;
    std::ifstream in(InfoFilesWithURL[index]);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The whole text of Info.txt is taken as the address. It is trimmed because a space or line
    // break in front would fail the test for a web address. An unreadable file gives an empty text
    // and nothing opens.
    const QString address = QString::fromStdString(text).trimmed();
    if (isWebAddress(address))
        FDialogs.OpenAddress(address.toStdString());
}

void TFormWizard::DeleteTemplate() {
    if (!FDeleteAllowed || BrowserTemplates->SelectedIndex() < 0 || !FActions)
        return;
    std::string folder = SelectedTemplateFolder();
    const std::string userFolder = FActions->ShowsFolder() + "User/";
    // Only a direct child of the user category: a listed name can never reach further.
    std::error_code ec;
    // The folder ends in a slash, so the first parent_path() only removes that: ".../User/Trip/"
    // becomes ".../User/Trip", and the second call gives ".../User".
    const auto parent = std::filesystem::path(folder).parent_path().parent_path();
    // equivalent() compares the directories themselves and not their spelling. With an error code
    // it returns false instead of throwing, so a folder that is gone ends here as well.
    if (!std::filesystem::equivalent(parent, userFolder, ec) ||
        !std::filesystem::is_directory(folder))
        return;
    if (!AskYes("Удалить выбранный шаблон слайд-шоу?"))
        return;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (EnsureAppDataManager().DeleteAppPath(folder, /*DeleteAll=*/true, /*StopIsFailed=*/false,
                                             /*DeleteRoot=*/true)) {
        // Lists the same category again, which also renews the info entries and selects the first
        // remaining template.
        ListTemplates(ListBoxFolders->currentRow());
    }
    UpdateComponents();
}

// The work of the current page must succeed before the page changes; a plain return leaves the
// user where they are. The last page accepts the dialog, so the index is never raised beyond it.
void TFormWizard::Next() {
    switch (PageControl->currentIndex()) {
    case pgTemplates:
        if (!StartLoadTempSlideShow())
            return;
        break;
    case pgImages:
        if (PhotoList.empty())
            return;
        // Repeated each time the photo page is left, so going back and adding photos brings the
        // estimate up to date.
        GetInfoForTemplate();
        break;
    default:
        accept();
        return;
    }
    PageControl->setCurrentIndex(PageControl->currentIndex() + 1);
    fitGrids();
    UpdateComponents();
}

// Only the page changes. Photos, music and the loaded template remain until the template page is
// left forward again, which loads the template anew.
void TFormWizard::Back() {
    if (PageControl->currentIndex() > 0)
        PageControl->setCurrentIndex(PageControl->currentIndex() - 1);
    fitGrids();
    UpdateComponents();
}

// Loads the chosen template behind a progress window and reports whether the wizard may go on.
// That needs a successful load and at least one photo counted in the template.
bool TFormWizard::StartLoadTempSlideShow() {
    if (ListBoxFolders->currentRow() < 0 || BrowserTemplates->SelectedIndex() < 0)
        return false;
    TFormProgress progress(this);
    progress.setWindowTitle("Загрузка...");
    progress.OnProgressEvent = [this](TFormProgress *sender) { LoadTempProjectEvent(sender); };
    const bool loaded = FDialogs.Ask(progress);
    if (loaded)
        RecommendedCount = CountTemplatePhotos(TempSlideShow.get(), TempSettings.get());
    return loaded && RecommendedCount > 0;
}

void TFormWizard::LoadTempProjectEvent(TFormProgress *Progress) {
    const std::string file = SelectedTemplateFolder() + "ShowTemplate.tmpfs";
    // Closes the progress window as failed. The message is left out when the user stopped the
    // loading, since that is no error.
    const auto fail = [&](bool tell) {
        if (tell)
            FDialogs.Message(
                "Не удалось загрузить файл шаблона, возможно он поврежден или перемещен.",
                TMsgFlags::IconInformation);
        // 2 differs from QDialog::Accepted, which is the 1 used on success.
        Progress->done(2);
    };
    if (!FileExists(file)) {
        fail(true); // gone since it was listed
        return;
    }
    std::atomic<bool> cancel{false};
    TLoadProgress progress;
    progress.Cancel = &cancel;
    // The reader reports a fraction: 0.25 with a maximum of 100 sets the bar to 25. Events are
    // handled before Stop is read, because the click on the stop button is only delivered there;
    // without this the window would also freeze during the load.
    progress.OnProgress = [&](double done) {
        Progress->ProgressBar->setValue(Round(done * Progress->ProgressBar->maximum()));
        QApplication::processEvents();
        cancel = Progress->Stop;
    };
    TShowReadOptions options;
    // Music, voice records and settings go straight into the wizard's temporary objects, replacing
    // nothing in the open project.
    options.MusicTracks = TempTrackList.get();
    options.VoiceTracks = TempRecordsList.get();
    options.Settings = TempSettings.get();
    options.Progress = &progress;
    options.ForceCropUpdate = true;
    options.PlaceholderMode = true;
    options.WithMedia = true;
    // The reader sets the settings' last path; the open project's own settings stay untouched.
    const TDocumentResult result = LoadSlideShowFromFile(file, TempSlideShow.get(), options);
    // The flag is tested besides the result, so a stop that came too late for the reader still
    // counts as cancelled.
    if (!result || cancel) {
        fail(!cancel);
        return;
    }
    // Synchronisation and estimates belonged to the template loaded before. They are reset before
    // UpdateTrackList(), which already shows the totals made from them.
    SyncMusic = false;
    CountSlides = 0;
    TotalSlideShowDuration = 0;
    UpdateTrackList(0);
    Progress->done(1);
}

void TFormWizard::GetInfoForTemplate() {
    std::vector<std::string> photos;
    GetSelectedPhotos(photos, nullptr);
    const TShowEstimate estimate =
        EstimateGeneratedShow(TempSlideShow.get(), TempSettings.get(), int(photos.size()));
    CountSlides = estimate.SlideCount;
    TotalSlideShowDuration = estimate.Duration;
    UpdateTracksDuration();
}

// Gives the photos whose files still exist. Names and crop strings are skipped together, so the
// two lists match each other, but their indexes can differ from PhotoList when a file is missing.
// CropDataStrings may be null.
void TFormWizard::GetSelectedPhotos(std::vector<std::string> &PhotosStrings,
                                    std::vector<std::string> *CropDataStrings) const {
    PhotosStrings.clear();
    if (CropDataStrings)
        CropDataStrings->clear();
    for (const TPhoto &photo : PhotoList) {
        if (!FileExistsWithPath(photo.FileName))
            continue;
        PhotosStrings.push_back(photo.FileName);
        if (CropDataStrings)
            CropDataStrings->push_back(photo.CropInfo);
    }
}

// Rebuilds the view from PhotoList and selects the given indexes; call it after any change to that
// list. Indexes out of range are skipped. The scroll position is read before Clear() and set again
// once the thumbnails exist, so the view does not jump to the top.
void TFormWizard::refillPhotos(const std::vector<int> &Selected) {
    const int top = BrowserPhotos->ViewTop();
    BrowserPhotos->Clear();
    for (const TPhoto &photo : PhotoList) {
        const QString caption = leftCut(ExtractFileName(photo.FileName));
        // A cropped or turned photo has its own picture, because the file on disk is unchanged and
        // would show the old state.
        if (!photo.Thumbnail.isNull())
            BrowserPhotos->AppendImage(photo.Thumbnail, caption);
        else
            BrowserPhotos->AppendFile(QString::fromStdString(photo.FileName), caption);
    }
    BrowserPhotos->SetViewTop(top);
    bool first = true;
    for (int index : Selected) {
        if (index < 0 || index >= int(PhotoList.size()))
            continue;
        // The first index replaces the selection and the others are added by toggling, so Selected
        // must not name a photo twice: the second toggle would take it out again.
        if (first)
            BrowserPhotos->SetSelectedIndex(index);
        else
            BrowserPhotos->ToggleSelected(index);
        first = false;
    }
    UpdateComponents();
}

std::vector<int> TFormWizard::selectedPhotos() const {
    return BrowserPhotos->MultiSelectedIndexes();
}

// Appends the files without looking for duplicates, so a photo may occur more than once in the
// show. They start without crop data.
void TFormWizard::AddPhotoFiles(const std::vector<std::string> &Files) {
    if (Files.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string &file : Files)
        PhotoList.push_back({file, "", {}});
    refillPhotos({});
    // refillPhotos() restored the old scroll position, so the new photos at the end have to be
    // brought into view.
    BrowserPhotos->EnsureVisible(int(PhotoList.size()) - 1);
    QApplication::restoreOverrideCursor();
}

void TFormWizard::AddPhotoFolder(const std::string &Folder) {
    std::vector<std::string> files;
    std::string folder = Folder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    ListFolder(folder, nullptr, &files, false, true);
    if (files.empty()) {
        FDialogs.Message("Не удалось найти файлы изображений в выбранной папке.",
                         TMsgFlags::IconInformation);
        return;
    }
    // The folder is put in front of the names found, which is why it was given its closing slash
    // above: "/a/b" and "1.jpg" make "/a/b/1.jpg".
    for (std::string &file : files)
        file = folder + file;
    AddPhotoFiles(files);
}

void TFormWizard::ReplacePhoto(int Index, const std::string &File) {
    if (Index < 0 || Index >= int(PhotoList.size()))
        return;
    // Crop data and thumbnail belong to the old picture, so they are dropped with it.
    PhotoList[Index] = {File, "", {}};
    refillPhotos({Index});
}

void TFormWizard::DeletePhotos() {
    std::vector<int> selected = selectedPhotos();
    // Sorted from the highest index down, because erasing shifts everything behind it. For 1, 3
    // and 4 the order is 4, 3, 1, and each index is still right when its turn comes.
    std::sort(selected.rbegin(), selected.rend());
    for (int index : selected)
        PhotoList.erase(PhotoList.begin() + index);
    refillPhotos({});
}

void TFormWizard::ClearPhotos() {
    if (PhotoList.empty() || !AskYes("Очистить весь список фотографий?"))
        return;
    PhotoList.clear();
    refillPhotos({});
}

// Takes the photo at each position out and puts it back at a random one. With A B C D, i = 0 and r
// = 2, erasing leaves B C D and inserting at 2 gives B C A D. The whole entry moves, so crop data
// and thumbnail stay with their file.
void TFormWizard::ShufflePhotos() {
    const int count = int(PhotoList.size());
    for (int i = 0; i < count; ++i) {
        // r has to lie between 0 and count - 1: after the erase count - 1 photos are left, and
        // that index is then just the end, where inserting is still allowed.
        const int r = Random(count);
        if (r == i)
            continue;
        TPhoto moved = std::move(PhotoList[i]);
        PhotoList.erase(PhotoList.begin() + i);
        PhotoList.insert(PhotoList.begin() + r, std::move(moved));
    }
    refillPhotos({});
}

// The indexes returned in selected are those after the move, so the same photos stay selected and
// the button can be pressed repeatedly.
void TFormWizard::MovePhotos(bool Back) {
    std::vector<int> selected = selectedPhotos();
    if (!MoveSelected(PhotoList, selected, Back))
        return;
    refillPhotos(selected);
    // Scrolls to the end of the selection that leads the movement.
    if (!selected.empty())
        BrowserPhotos->EnsureVisible(Back ? selected.front() : selected.back());
    QPushButton *self = Back ? ButtonMoveImage1 : ButtonMoveImage2;
    QPushButton *other = Back ? ButtonMoveImage2 : ButtonMoveImage1;
    // At the edge of the list the refill has just disabled the button pressed. The focus goes to
    // its opposite, so that the keyboard stays with the move buttons.
    if (!self->isEnabled() && other->isEnabled())
        other->setFocus();
}

// The request carries the present crop into the dialog and the new one back. If the dialog is
// cancelled, the photo is left untouched.
void TFormWizard::CropPhoto(int Index) {
    if (Index < 0 || Index >= int(PhotoList.size()))
        return;
    TPhoto &photo = PhotoList[Index];
    const TCropInfo crop = StringToCropInfo(photo.CropInfo);
    TCropRequest request;
    request.FileName = photo.FileName;
    request.Crop = crop.Rect;
    // A negative stored value is passed on as 0.
    request.Proportions = std::max(0, crop.SaveProportions);
    request.AutoCrop = crop.Proportions > 0;
    request.Angle = crop.Angle;
    request.OfferAutoCrop = false;
    request.PreviewSize = BrowserPhotos->ThumbnailWidth() + 40;
    if (!FDialogs.Crop(request))
        return;
    // Starts from the old data, so the fields that the dialog does not return, such as the angle,
    // are kept.
    TCropInfo result = crop;
    result.Rect = request.Crop;
    result.SaveProportions = request.Proportions;
    // The user has now set the frame by hand. -1 makes the test "greater than 0" above fail next
    // time, so AutoCrop is no longer requested.
    result.Proportions = -1;
    photo.CropInfo = CropInfoToString(result);
    // Without a preview the photo keeps the thumbnail it had.
    if (!request.Preview.Empty())
        photo.Thumbnail = request.Preview.ToQImage();
    refillPhotos({Index});
}

// Turns the crop data and the thumbnail together; the file itself is not changed.
void TFormWizard::TurnPhoto(int Index) {
    if (Index < 0 || Index >= int(PhotoList.size()))
        return;
    TPhoto &photo = PhotoList[Index];
    photo.CropInfo = TurnCropInfo(photo.CropInfo);
    // A stored thumbnail already shows earlier crops and turns, so it goes before the view's own
    // picture, and turns add up: two of them give 180 degrees.
    const QImage current =
        photo.Thumbnail.isNull() ? BrowserPhotos->Thumbnail(Index) : photo.Thumbnail;
    // Qt's positive angles run clockwise on the screen, so -90 is a quarter turn counterclockwise.
    if (!current.isNull())
        photo.Thumbnail = current.transformed(QTransform().rotate(-90));
    refillPhotos({Index});
}

// Adds the files whose length the player can determine. The others are collected and named in one
// message at the end, so one bad file does not hold up the rest.
void TFormWizard::AddMusicFiles(const std::vector<std::string> &Files) {
    if (Files.empty())
        return;
    std::vector<std::string> failed;
    int added = 0;
    for (const std::string &file : Files) {
        int64_t length = 0;
        if (player()) {
            FPlayer->ClearParams();
            FPlayer->FileName = file;
            if (FPlayer->Open() != 0)
                length = FPlayer->Length();
            FPlayer->Close();
        }
        // The length stays 0 when the file cannot be opened, so both cases end up in the failed
        // list.
        if (length <= 0) {
            failed.push_back(file);
            continue;
        }
        auto track = std::make_unique<TMusicTrack>(TempTrackList.get());
        track->FileName = file;
        track->Duration = length;
        // Cut marks at 0 and at the full length keep the whole track.
        track->CutBegin = 0;
        track->CutEnd = length;
        TempTrackList->AddTrack(std::move(track));
        ++added;
    }
    if (added > 0)
        UpdateTrackList(TempTrackList->Count() - 1);
    if (!failed.empty()) {
        std::string text = "Не удалось добавить файлы музыки.\n";
        for (const std::string &file : failed)
            text += "\n" + file;
        FDialogs.Message(text, TMsgFlags::IconInformation);
    }
    // UpdateTrackList() ran only if something was added; these calls refresh the page in the other
    // case too.
    UpdateTracksDuration();
    UpdateComponents();
}

int TFormWizard::selectedMusicRow() const { return ListBoxMusic->currentRow(); }

void TFormWizard::DeleteMusic() {
    const int row = selectedMusicRow();
    if (FPlayer)
        FPlayer->ClearParams();
    if (row < 0)
        return;
    TempTrackList->DelTrack(row);
    // The following track has moved into this row and becomes current. If the last of three was
    // deleted, row 2 is limited to row 1.
    UpdateTrackList(row);
}

// Exchanges nothing at the ends: the first row cannot go up nor the last one down. The moved track
// stays selected.
void TFormWizard::MoveMusic(bool Up) {
    const int row = selectedMusicRow();
    const int target = Up ? row - 1 : row + 1;
    if (FPlayer)
        FPlayer->ClearParams();
    if (row < 0 || target < 0 || target >= TempTrackList->Count())
        return;
    TempTrackList->MoveTrack(row, target);
    UpdateTrackList(target);
}

void TFormWizard::ClearMusic() {
    if (FPlayer)
        FPlayer->ClearParams();
    if (!AskYes("Очистить список музыки?"))
        return;
    TempTrackList->Clear(false, false);
    UpdateTrackList(-1);
}

void TFormWizard::AskMusicSync() {
    if (TempTrackList->Count() == 0)
        return;
    if (FPlayer)
        FPlayer->ClearParams();
    const std::string question =
        std::string(ZelLocalization::sMsg_DannayaFunktsiyaPozvolyaetSinkhronizirovat) + "\n\n" +
        std::string(ZelLocalization::sMsg_Prodolzhit);
    if (!AskYes(question))
        return;
    // Only a mark is set; the tracks and the estimate keep their values, and the total is worked
    // out from them each time it is shown. Loading a template clears the mark.
    SyncMusic = true;
    UpdateTracksDuration();
}

void TFormWizard::OpenFaders() {
    if (FPlayer)
        FPlayer->ClearParams();
    TFormFaders faders(this);
    faders.Load(*TempTrackList, *TempRecordsList);
    // The lists are written only after the dialog was confirmed.
    if (FDialogs.Ask(faders))
        faders.Store(*TempTrackList, *TempRecordsList);
}

// Rebuilds the rows so that row i is track i, which the row commands depend on. A negative
// SelectIndex selects the first row and one too large the last: with three tracks, 5 becomes 2. An
// empty list gets no current row.
void TFormWizard::UpdateTrackList(int SelectIndex) {
    ListBoxMusic->clear();
    for (int i = 0; i < TempTrackList->Count(); ++i) {
        const TMusicTrack *track = TempTrackList->GetItem(i);
        auto *row = new QListWidgetItem(QString::fromStdString(ExtractFileName(track->FileName)));
        row->setData(TWizardMusicRows::LengthRole,
                     QString::fromStdString(timeText(track->KeptLength())));
        ListBoxMusic->addItem(row);
    }
    const int count = ListBoxMusic->count();
    if (count > 0)
        ListBoxMusic->setCurrentRow(SelectIndex < 0 ? 0 : std::min(SelectIndex, count - 1));
    UpdateTracksDuration();
    UpdateComponents();
}

// Adds up the kept lengths, not the full ones, so cuts count. The show's own estimate is left
// alone; only the text shown takes the synchronisation into account.
void TFormWizard::UpdateTracksDuration() {
    int64_t music = 0;
    for (int i = 0; i < TempTrackList->Count(); ++i)
        music += TempTrackList->GetItem(i)->KeptLength();
    const int64_t show = WizardShowDurationMs(TotalSlideShowDuration, SyncMusic, music);
    LabelMusicTime1->setText(
        QString::fromStdString("Общая длительность музыки: " + timeText(music)));
    LabelMusicTime2->setText(
        QString::fromStdString("Общая длительность слайд-шоу: " + timeText(show)));
}

void TFormWizard::UpdateMoveButtons() {
    const TMoveButtons state = MoveButtonsState(selectedPhotos(), int(PhotoList.size()));
    ButtonMoveImage1->setEnabled(state.Back);
    ButtonMoveImage2->setEnabled(state.Forward);
}

// Has to run after anything that moves thumbnails or changes the selection or the page: scrolling,
// resizing or a refill. The index stored in the buttons is renewed together with their place.
void TFormWizard::UpdateCropButtonPos() {
    const int index = BrowserPhotos->SelectedIndex();
    QRect rect = index >= 0 ? BrowserPhotos->ThumbnailRect(index) : QRect();
    // From the coordinates of the whole list to those of the visible part: a photo at 500 with the
    // view scrolled to 450 lies at 50.
    rect.translate(0, -BrowserPhotos->ViewTop());
    // Hidden when nothing is selected, when the photo is scrolled out of sight or when another
    // page is open.
    const bool visible = index >= 0 && rect.isValid() &&
                         rect.intersects(BrowserPhotos->viewport()->rect()) &&
                         PageControl->currentIndex() == pgImages;
    ButtonCrop->setVisible(visible);
    ButtonRotate->setVisible(visible);
    if (!visible)
        return;
    ButtonCrop->setProperty("photo", index);
    ButtonRotate->setProperty("photo", index);
    ButtonCrop->adjustSize();
    ButtonRotate->adjustSize();
    // One above the other over the photo's middle: side by side they are wider than a thumbnail,
    // and the first photo's crop button was cut off at the view's left edge. Each stays whole
    // inside the view.
    const QRect view = BrowserPhotos->viewport()->rect();
    const int height = ButtonCrop->height() + 4 + ButtonRotate->height();
    int top = rect.center().y() - height / 2;
    // QRect::bottom() is the last row inside, hence the + 1. In a view 100 high, buttons of 52 in
    // total may start at 48 at most, so a photo centred at 90 gives 64 and is limited to 48.
    // std::max keeps the upper limit from falling below the lower one in a tiny view, which
    // std::clamp does not allow.
    top = std::clamp(top, view.top(), std::max(view.top(), view.bottom() + 1 - height));
    const auto place = [&](QPushButton *button, int y) {
        const int left = rect.center().x() - button->width() / 2;
        button->move(std::clamp(left, view.left(),
                                std::max(view.left(), view.right() + 1 - button->width())),
                     y);
    };
    place(ButtonCrop, top);
    place(ButtonRotate, top + ButtonCrop->height() + 4);
}

void TFormWizard::UpdateComponents() {
    const int page = PageControl->currentIndex();
    LabelPage->setText(kPageHeadings[page]);
    // The picture is repainted only when the page changes. The property holds page + 1 because an
    // unset one reads as 0, which would otherwise look like page 0 already drawn.
    if (ImagePage->property("page").toInt() != page + 1) {
        ImagePage->setPixmap(pagePicture(page));
        ImagePage->setProperty("page", page + 1);
    }
    const bool templateChosen =
        ListBoxFolders->currentRow() >= 0 && BrowserTemplates->SelectedIndex() >= 0;
    const bool photos = !PhotoList.empty();
    // The same conditions that Next() checks: a chosen template on the first page, at least one
    // photo on the second, nothing on the last.
    ButtonNext->setEnabled(page == pgTemplates ? templateChosen : page == pgImages ? photos : true);
    ButtonBack->setEnabled(page > 0);
    const bool last = page == pgMusic;
    SetNextButtonLook(ButtonNext, last ? "Готово" : "Далее", last);

    PanelDelTemplates->setVisible(FDeleteAllowed && ListBoxFolders->currentRow() >= 0 &&
                                  BrowserTemplates->Count() > 0);
    ButtonDelTemplates->setEnabled(templateChosen);
    LabelTemplatesEmpty->setVisible(BrowserTemplates->Count() == 0);
    const int selectedTemplate = BrowserTemplates->SelectedIndex();
    // The info list can be shorter than the view for a moment while a category is being listed, so
    // the index is checked against it as well.
    const bool hasInfo = selectedTemplate >= 0 && selectedTemplate < int(InfoFilesWithURL.size()) &&
                         !InfoFilesWithURL[selectedTemplate].empty();
    ButtonPlayTemplate->setVisible(hasInfo);
    if (hasInfo) {
        // Puts the button at the lower left corner of the selected thumbnail, in coordinates of
        // the visible part.
        const QRect rect = BrowserTemplates->ThumbnailRect(selectedTemplate)
                               .translated(0, -BrowserTemplates->ViewTop());
        ButtonPlayTemplate->adjustSize();
        ButtonPlayTemplate->move(rect.left(), rect.bottom() - ButtonPlayTemplate->height());
    }

    const bool selected = BrowserPhotos->SelectedIndex() >= 0;
    LabelPhotosHint->setVisible(!photos);
    ButtonDelPhotos->setEnabled(selected);
    ButtonClearPhotos->setEnabled(photos);
    ButtonRandom->setEnabled(PhotoList.size() >= 2);
    LabelRecommended->setText(RecommendedPhotosText(int(PhotoList.size()), RecommendedCount));
    UpdateMoveButtons();
    UpdateCropButtonPos();

    const int tracks = TempTrackList->Count();
    const int row = ListBoxMusic->currentRow();
    // An empty list shows its add button in the middle: 200 wide in a view of 600, it starts at
    // 200.
    ButtonAddMusic->setVisible(tracks == 0);
    if (tracks == 0)
        ButtonAddMusic->move((ListBoxMusic->viewport()->width() - ButtonAddMusic->width()) / 2,
                             (ListBoxMusic->viewport()->height() - ButtonAddMusic->height()) / 2);
    ButtonDeleteMusic->setEnabled(row >= 0);
    ButtonClearMusic->setEnabled(tracks > 0);
    ButtonMusicSync->setEnabled(tracks > 0);
    ButtonMusicFaders->setEnabled(tracks > 0);
    ButtonGoTop->setEnabled(row > 0);
    // The test of row >= 0 is needed besides the limit: without a current row, -1 would also be
    // less than tracks - 1 as soon as there is a track.
    ButtonGoBottom->setEnabled(row >= 0 && row < tracks - 1);
}
