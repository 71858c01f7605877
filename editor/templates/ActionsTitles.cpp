/*
 * Runs the collage, title and slide template pages: it builds their widgets, fills the thumbnail
 * views from template folders, and turns the selected thumbnail into a slide of the show. A
 * thumbnail's caption together with the page's current category is the key from which
 * GetTemplateName rebuilds the template's path, so filling a view and resolving a name must agree.
 * Buttons, double clicks and drags to the time line all end in pasteTemplateFile. Editing goes the
 * same way, but with a temporary last slide that is deleted once the slide editor returns.
 * UpdateButtons follows changes of list or selection.
 */
#include "editor/templates/ActionsTitles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "core/AppDataManager.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "editor/templates/TemplateRules.h"
#include "editor/templates/ThumbnailDrag.h"
#include "engine/show/SlideContainer.h"
#include "project/ShowTemplates.h"
#include "project/SlideXML.h"
#include "project/TemplateFolders.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Indexed by category minus 1, since title category 0 means all three folders together. The order
// must match the captions after the first one in titleCategories.
const char *const kTitleFolders[] = {"Templates/Titles/Category 1/", "Templates/Titles/Category 2/",
                                     "Templates/Titles/Category 3/"};
// Indexed by the category itself, with no "all" entry, in the order of the captions in
// slideCategories. Index 2 is the user's own folder, which ShowSlides and UpdateButtons treat
// specially and SaveAsTemplate writes to.
const char *const kSlideFolders[] = {"Templates/Slides/Static/", "Templates/Slides/Animation/",
                                     "Templates/Slides/User/", "Templates/Slides/Glow/"};
constexpr const char *kCollagesFolder = "Templates/Collages/";
// Under the program folder: the transition a new one of the user's starts from.
constexpr const char *kNewTransitionTemplate = "Templates/Transitions/Default/Template.tmpfs";

// Keeps the trailing slash: "a/b/Template.tmpfs" gives "a/b/". A name without a slash gives an
// empty string, because npos + 1 wraps to 0.
std::string folderOf(const std::string &File) { return File.substr(0, File.rfind('/') + 1); }

// Undoes the backslash that FillTemplateBrowser puts between folder and name, so "Category 1\Name"
// becomes the relative path "Category 1/Name".
std::string captionPath(const QString &Caption) {
    QString caption = Caption;
    caption.replace('\\', '/');
    return caption.toStdString();
}

TThumbnailView *makeView(QWidget *Parent, const char *Name) {
    auto *view = new TThumbnailView(Parent);
    view->setObjectName(Name);
    view->SetThumbnailSize(140, 110);
    return view;
}

QPushButton *pageButton(const QString &Caption, const char *Name, QWidget *Parent) {
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    return button;
}

// The page's command buttons at its right end.
QHBoxLayout *buttonRow(std::initializer_list<QAbstractButton *> Buttons) {
    // The row has no parent of its own; the page's layout takes it over when it is added there.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QAbstractButton *button : Buttons)
        row->addWidget(button);
    return row;
}

// A row of checkable category buttons, tags 0 to 3.
QWidget *categoryButtons(QWidget *Page, const char *const (&Captions)[4], const char *Name,
                         QAbstractButton *(&Buttons)[4]) {
    // Auto-exclusive buttons form a group with their siblings under one parent. A row widget of
    // its own therefore keeps the title categories and the slide categories from unchecking each
    // other's buttons.
    auto *row = new QWidget(Page);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int tag = 0; tag < 4; ++tag) {
        auto *button = new QToolButton(row);
        button->setObjectName(QString("%1%2").arg(Name).arg(tag));
        button->setText(QString::fromUtf8(Captions[tag]));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setProperty("category", tag);
        Buttons[tag] = button;
        layout->addWidget(button);
    }
    layout->addStretch();
    return row;
}

} // namespace

// Creates the widgets and stores them in Views but connects nothing: TActionsTitles does that, and
// it copies Views, so this has to run before its constructor. Each page starts without a parent
// and is adopted by the tab widget in addTab. The preview picture, play button and hint panel are
// not made here.
QTabWidget *BuildTemplatePages(QWidget *Parent, TTemplateViews &Views) {
    auto *tabs = new QTabWidget(Parent);

    auto *collages = new QWidget;
    Views.PanelCollageCategories = new QWidget(collages);
    auto *categoryRow = new QHBoxLayout(Views.PanelCollageCategories);
    // Shares its parent with the three set buttons below, so checking one of the four unchecks the
    // others.
    auto *all = new QToolButton(Views.PanelCollageCategories);
    all->setText("Все коллажи");
    all->setCheckable(true);
    all->setAutoExclusive(true);
    Views.ButtonAllCollages = all;
    categoryRow->addWidget(all);
    // Caption, category and visibility are left open here; UpdateCollageCategoryButtons sets them
    // from the collage folders found.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton(Views.PanelCollageCategories);
        button->setObjectName(QString("ButtonCollage%1").arg(i + 1));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        Views.ButtonCollage[i] = button;
        categoryRow->addWidget(button);
    }
    categoryRow->addStretch();
    Views.PopupCollages = new QMenu(collages);
    Views.BrowserCollages = makeView(collages, "BrowserCollages");
    Views.ButtonCollageAdd = pageButton("Добавить в слайд-шоу", "ButtonCollageAdd", collages);
    Views.ButtonCollageEdit = pageButton("Изменить коллаж", "ButtonCollageEdit", collages);
    auto *collageLayout = new QVBoxLayout(collages);
    collageLayout->addWidget(Views.PanelCollageCategories);
    collageLayout->addWidget(Views.BrowserCollages, 1);
    collageLayout->addLayout(buttonRow({Views.ButtonCollageEdit, Views.ButtonCollageAdd}));
    tabs->addTab(collages, "Коллажи");

    auto *titles = new QWidget;
    Views.BrowserTitles = makeView(titles, "BrowserTitles");
    Views.ButtonTitleAdd = pageButton("Добавить в слайд-шоу", "ButtonTitleAdd", titles);
    Views.ButtonTitleEdit = pageButton("Изменить титры", "ButtonTitleEdit", titles);
    static const char *const titleCategories[4] = {"Все титры", "Универсальные", "Тематические",
                                                   "Простые"};
    auto *titleLayout = new QVBoxLayout(titles);
    titleLayout->addWidget(
        categoryButtons(titles, titleCategories, "ButtonTitleCategory", Views.ButtonTitleCategory));
    titleLayout->addWidget(Views.BrowserTitles, 1);
    titleLayout->addLayout(buttonRow({Views.ButtonTitleEdit, Views.ButtonTitleAdd}));
    tabs->addTab(titles, "Титры");

    auto *slides = new QWidget;
    Views.BrowserSlides = makeView(slides, "BrowserSlides");
    Views.ButtonSlideAdd = pageButton("Добавить", "ButtonSlideAdd", slides);
    Views.ButtonSlideEdit = pageButton("Изменить", "ButtonSlideEdit", slides);
    Views.ButtonSlideDelete = pageButton("Удалить", "ButtonSlideDelete", slides);
    Views.ButtonSlideCreate = pageButton("Создать", "ButtonSlideCreate", slides);
    auto *slideButtons = new QHBoxLayout;
    // The caption widths of the narrow page leave little room between the buttons.
    slideButtons->setSpacing(2);
    slideButtons->addWidget(Views.ButtonSlideCreate);
    slideButtons->addStretch();
    for (QAbstractButton *b :
         {Views.ButtonSlideEdit, Views.ButtonSlideDelete, Views.ButtonSlideAdd})
        slideButtons->addWidget(b);
    static const char *const slideCategories[4] = {"Статические", "Анимированные", "Мои заставки",
                                                   "Светящиеся"};
    auto *slideLayout = new QVBoxLayout(slides);
    slideLayout->addWidget(
        categoryButtons(slides, slideCategories, "ButtonSlideCategory", Views.ButtonSlideCategory));
    slideLayout->addWidget(Views.BrowserSlides, 1);
    slideLayout->addLayout(slideButtons);
    tabs->addTab(slides, "Заставки");
    return tabs;
}

// Connects the widgets that exist and skips null ones, so a window may offer only some of the
// pages. It ends with the collage category buttons ready, but no thumbnails are loaded:
// RestoreCategories, ShowTitles, ShowSlides and ShowCollages fill the views later.
TActionsTitles::TActionsTitles(TTemplateViews Views, TTitlesHost &Host, TAfterPasteHost &PasteHost,
                               TUserDialogs &Dialogs, QObject *parent)
    : QObject(parent), FViews(Views), FHost(Host), FPasteHost(PasteHost), FDialogs(Dialogs) {
    if (FViews.ButtonAllCollages)
        connect(FViews.ButtonAllCollages, &QAbstractButton::clicked, this,
                [this] { CollageCategoryClick(FViews.ButtonAllCollages); });
    for (int i = 0; i < 3; ++i)
        if (FViews.ButtonCollage[i])
            connect(FViews.ButtonCollage[i], &QAbstractButton::clicked, this,
                    [this, i] { CollageCategoryClick(FViews.ButtonCollage[i]); });
    for (TThumbnailView *view :
         {FViews.BrowserCollages, FViews.BrowserTitles, FViews.BrowserSlides})
        if (view) {
            // Besides the buttons, the host hears of each selection change so that it can bring up
            // the template's picture.
            connect(view, &TThumbnailView::selectionChanged, this, [this, view] {
                UpdateButtons();
                FHost.PreviewRequested(view);
            });
            connect(view, &TThumbnailView::thumbnailDoubleClicked, this, [this, view](int index) {
                if (index >= 0)
                    PasteTemplate(view, -1, false, false);
            });
            // Mouse events of a scrolling view arrive at its viewport, not at the view itself, so
            // the filter sits there and eventFilter compares with the viewport.
            view->viewport()->installEventFilter(this);
        }
    const auto connectClick = [this](QAbstractButton *button, std::function<void()> run) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, std::move(run));
    };
    connectClick(FViews.ButtonCollageAdd,
                 [this] { PasteTemplate(FViews.BrowserCollages, -1, false, false); });
    connectClick(FViews.ButtonTitleAdd,
                 [this] { PasteTemplate(FViews.BrowserTitles, -1, false, false); });
    connectClick(FViews.ButtonSlideAdd,
                 [this] { PasteTemplate(FViews.BrowserSlides, -1, false, false); });
    connectClick(FViews.ButtonSlideEdit, [this] { EditTemplate(FViews.BrowserSlides, false); });
    connectClick(FViews.ButtonCollageEdit, [this] { EditTemplate(FViews.BrowserCollages, false); });
    connectClick(FViews.ButtonTitleEdit, [this] { EditTemplate(FViews.BrowserTitles, false); });
    // Passing this object as the sender stands for the blank slide: GetTemplateName answers it
    // with the default template of the program folder.
    connectClick(FViews.ButtonSlideCreate, [this] { EditTemplate(this, false); });
    connectClick(FViews.ButtonSlideDelete, [this] { DeleteTemplate(FViews.BrowserSlides); });
    // The clicked signal comes from the user's press and not from setChecked, so ShowSlides can
    // check its own button without being called again.
    for (int tag = 0; tag < 4; ++tag) {
        connectClick(FViews.ButtonTitleCategory[tag], [this, tag] { ShowTitles(tag); });
        connectClick(FViews.ButtonSlideCategory[tag], [this, tag] { ShowSlides(tag); });
    }
    // The list must be loaded first, because the buttons and the menu hold indexes into it.
    LoadCollageCategories();
    UpdateCollageCategoryButtons();
}

// With no drag window made yet, data() is null and the delete does nothing.
TActionsTitles::~TActionsTitles() { delete FDragDropForm.data(); }

void TActionsTitles::RestoreCategories(int Titles, int Slides) {
    // Only 1 to 3 select their own button; 0 and values outside the range, such as -1 or 7, check
    // button 0.
    const auto press = [](QAbstractButton *const(&Buttons)[4], int Stored) {
        if (QAbstractButton *button = Buttons[Stored >= 1 && Stored <= 3 ? Stored : 0])
            button->setChecked(true);
    };
    press(FViews.ButtonTitleCategory, Titles);
    press(FViews.ButtonSlideCategory, Slides);
    ShowTitles(Titles);
    ShowSlides(Slides);
}

// The slides view is the fallback and is returned without a visibility test, so the result may be
// hidden, or null if that page does not exist.
TThumbnailView *TActionsTitles::VisibleView() const {
    for (TThumbnailView *view : {FViews.BrowserCollages, FViews.BrowserTitles})
        if (view && view->isVisible())
            return view;
    return FViews.BrowserSlides;
}

// Runs the editor in preview mode on the sender's template and pastes that template for real only
// when the editor returns 10. The "uses" count starts from a missing property, which reads as 0;
// once it is above 0, OnSelectPreview stops showing the hint.
void TActionsTitles::PlayPreviewClick(QObject *Sender) {
    if (FViews.ButtonPlayPreview) // the hint goes once the button was used
        FViews.ButtonPlayPreview->setProperty(
            "uses", FViews.ButtonPlayPreview->property("uses").toInt() + 1);
    if (FViews.PanelHintAnimation)
        FViews.PanelHintAnimation->hide();
    if (EditTemplate(Sender, true) == 10)
        PasteTemplate(Sender, -1, false, false);
}

// Prepares a possible drag and selects the thumbnail itself, because eventFilter keeps this press
// from the view. A press beside the thumbnails leaves LastSelectIndex negative and starts no drag,
// and neither does a press while the host has no time line.
void TActionsTitles::BrowserImageMouseDown(TThumbnailView *View, QPoint Pos,
                                           Qt::KeyboardModifiers Keys) {
    DragDropProcess = false;
    if (!View)
        return;
    LastSelectIndex = View->ImageAt(Pos);
    if (LastSelectIndex >= 0) {
        if (!(Keys & (Qt::ShiftModifier | Qt::ControlModifier)))
            View->SetSelectedIndex(LastSelectIndex);
        // Where the thumbnail was gripped: a press at (150, 40) on one whose corner is at (140,
        // 10) gives (10, 30), which the drag window needs to stay under the pointer in the same
        // place.
        MouseDxDy = Pos - View->ThumbnailRect(LastSelectIndex).topLeft();
        DragDropProcess = FHost.TimeLine() != nullptr;
    }
    DragDropBegin = Pos;
    UpdateButtons();
}

// Does nothing unless BrowserImageMouseDown has started a drag. The drag window is made on the
// first move and then kept for later drags.
void TActionsTitles::BrowserImageMouseMove(TThumbnailView *View, QPoint GlobalPos) {
    TTimeLine *strip = FHost.TimeLine();
    if (!DragDropProcess || !strip)
        return;
    if (!FDragDropForm)
        FDragDropForm = new TDragDropForm(strip->window());
    FollowThumbnailDrag(
        {FDragDropForm, View, LastSelectIndex, DragDropBegin, MouseDxDy, strip, mmFrame},
        GlobalPos);
}

// Ends a drag and pastes if the pointer was released over the time line. A plain click comes
// through here too; the drag window's visibility tells the two apart, so a press without a shown
// drag window pastes nothing. AfterDrop is called in either case.
void TActionsTitles::BrowserImageMouseUp(TThumbnailView *View, QPoint GlobalPos) {
    TTimeLine *strip = FHost.TimeLine();
    if (DragDropProcess && strip) {
        DragDropProcess = false;
        const int index = strip->StopMoving();
        if (FDragDropForm && FDragDropForm->isVisible()) {
            // Hidden before the paste, which can open a dialog and would otherwise leave the
            // dragged picture on the screen.
            FDragDropForm->hide();
            if (strip->rect().contains(strip->mapFromGlobal(GlobalPos)))
                PasteTemplate(View, DropIndex(index, show()->Count(), FHost.FirstSlideEmpty()),
                              false, false);
        }
    }
    DragDropProcess = false;
    UpdateButtons();
    FHost.AfterDrop();
}

bool TActionsTitles::eventFilter(QObject *Watched, QEvent *Event) {
    auto *mouse = dynamic_cast<QMouseEvent *>(Event); // the view may be mid-destruction otherwise
    TThumbnailView *view = nullptr;
    // Finds which of the three views the event belongs to. Events that are not mouse events match
    // none and go on to the base class.
    for (TThumbnailView *v : {FViews.BrowserCollages, FViews.BrowserTitles, FViews.BrowserSlides})
        if (mouse && v && Watched == v->viewport())
            view = v;
    if (!view)
        return QObject::eventFilter(Watched, Event);
    // Only a plain left press on a thumbnail is consumed. Presses with Shift or Ctrl and presses
    // on empty space go on to the view, as do the moves and releases below after they have been
    // looked at here.
    if (Event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        view->ImageAt(mouse->position().toPoint()) >= 0 &&
        !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        BrowserImageMouseDown(view, mouse->position().toPoint(), mouse->modifiers());
        return true;
    }
    if (Event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
        BrowserImageMouseMove(view, mouse->globalPosition().toPoint());
    if (Event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        BrowserImageMouseUp(view, mouse->globalPosition().toPoint());
    return QObject::eventFilter(Watched, Event);
}

std::string TActionsTitles::AppDirectory() const { return FHost.AppDirectory(); }

TSlideContainer *TActionsTitles::show() const { return FHost.Show(); }

std::string TActionsTitles::programFolder() const { return FHost.ProgramFolder(); }

// Adds one thumbnail for each template folder whose name contains Filter, ignoring case; an empty
// Filter takes all of them. Captions are stored even while they are not shown, since
// GetTemplateName reads the folder name back from them. With Clear false the thumbnails are added
// to those already there. The view ends with nothing selected, so no template is named until the
// user picks one.
void TActionsTitles::FillTemplateBrowser(const std::string &Folder, TThumbnailView *View,
                                         bool ShowFolder, const std::string &Filter, bool Clear) {
    if (!View)
        return;
    const std::string base = AppDirectory() + Folder;
    const QString filter = QString::fromStdString(Filter).toLower();
    View->SetShowCaptions(false);
    if (Clear)
        View->Clear();
    std::string lastFolder = Folder;
    // The slash goes first so that the last part of the path is the folder's name:
    // "Templates/Titles/Category 1/" gives "Category 1", and with ShowFolder a template gets the
    // caption "Category 1\Name".
    if (!lastFolder.empty() && lastFolder.back() == '/')
        lastFolder.pop_back();
    lastFolder = ExtractFileName(lastFolder);
    for (const std::string &name : ListTemplateFolders(base, "Template.tmpfs")) {
        if (!filter.isEmpty() && !QString::fromStdString(name).toLower().contains(filter))
            continue;
        const std::string caption = ShowFolder ? lastFolder + "\\" + name : name;
        View->AppendFile(QString::fromStdString(base + name + "/Preview.jpg"),
                         QString::fromStdString(caption));
    }
    View->DeselectAll();
}

// Category 0 shows all three folders, 1 to 3 a single one; other values leave the thumbnails as
// they are. The category is remembered because the captions differ: with 0 they carry the folder
// name, otherwise only the template's name, and GetTemplateName has to know which.
void TActionsTitles::ShowTitles(int Category) {
    FTitlesCategory = Category;
    if (FViews.BrowserTitles)
        FViews.BrowserTitles->setProperty("category", Category);
    if (Category >= 1 && Category <= 3) {
        FillTemplateBrowser(kTitleFolders[Category - 1], FViews.BrowserTitles, false, "", true);
    } else if (Category == 0) {
        // Cleared once here and then filled with Clear false, or each folder would replace the one
        // before it.
        FViews.BrowserTitles->Clear();
        for (const char *folder : kTitleFolders)
            FillTemplateBrowser(folder, FViews.BrowserTitles, true, "", false);
    }
    UpdateButtons();
}

// Other values than 0 to 3 leave the thumbnails in place, but GetTemplateName then names no slide
// template.
void TActionsTitles::ShowSlides(int Category) {
    FSlidesCategory = Category;
    if (Category >= 0 && Category <= 3) {
        // The shown category's button is the pressed one, whoever asked for it.
        if (QAbstractButton *button = FViews.ButtonSlideCategory[Category])
            button->setChecked(true);
        FillTemplateBrowser(kSlideFolders[Category], FViews.BrowserSlides, false, "", true);
        // Must follow the fill, which switches captions off. Only the user's own templates show
        // their names.
        FViews.BrowserSlides->SetShowCaptions(Category == 2);
    }
    UpdateButtons();
}

// Replaces the list of sets, so UpdateCollageCategoryButtons has to follow before a button or menu
// item is used again.
void TActionsTitles::LoadCollageCategories() {
    CategoryCollages =
        CollageCategories(ListTemplateFolders(AppDirectory() + kCollagesFolder, "Template.tmpfs"));
}

// CollageButtons decides from the number of sets which buttons show and which sets go to the menu.
// A button's "category" is an index into CategoryCollages; a negative one means no set, and its
// caption is then left alone.
void TActionsTitles::UpdateCollageCategoryButtons() {
    const int n = int(CategoryCollages.size());
    const TCollageButtons layout = CollageButtons(n);
    if (FViews.PanelCollageCategories)
        FViews.PanelCollageCategories->setVisible(layout.PanelVisible);
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *button = FViews.ButtonCollage[i];
        if (!button)
            continue;
        button->setVisible(layout.Visible[i]);
        button->setProperty("category", layout.Category[i]);
        if (layout.Category[i] >= 0)
            SetShortCaption(button, QString::fromStdString(CategoryCollages[layout.Category[i]]));
    }
    // With more than three sets the third button opens the menu instead of choosing a set. It
    // leaves the exclusive group for that, so opening the menu does not uncheck the set now shown;
    // CollageCategoryClick puts it back once an item is picked.
    if (QAbstractButton *third = FViews.ButtonCollage[2]; third && n > 3) {
        third->setText("Другие наборы");
        third->setToolTip({});
        third->setAutoExclusive(false);
    }
    if (FViews.PopupCollages) {
        // Built anew each time, because the items carry indexes into the list that has just been
        // loaded.
        FViews.PopupCollages->clear();
        for (int category : layout.MenuCategories) {
            if (!FViews.PopupCollages->isEmpty())
                FViews.PopupCollages->addSeparator();
            QAction *item =
                FViews.PopupCollages->addAction(QString::fromStdString(CategoryCollages[category]));
            item->setData(category);
            connect(item, &QAction::triggered, this, [this, item] { CollageCategoryClick(item); });
        }
    }
}

// Reads the folders again first, so sets added or removed since the last time are taken into
// account. A null Sender shows all collages.
void TActionsTitles::ShowCollages(QObject *Sender) {
    LoadCollageCategories();
    UpdateCollageCategoryButtons();
    CollageCategoryClick(Sender);
}

// Works out the set from the sender: a menu item carries it as data, a set button as a property,
// and the "all" button or null gives -1. The third button with more than three sets only opens the
// menu and leaves the thumbnails unchanged.
void TActionsTitles::CollageCategoryClick(QObject *Sender) {
    const int n = int(CategoryCollages.size());
    int category = -1;
    if (auto *item = qobject_cast<QAction *>(Sender)) {
        category = item->data().toInt();
        if (QAbstractButton *third = FViews.ButtonCollage[2]) {
            third->setAutoExclusive(true);
            third->setChecked(true);
        }
    } else if (Sender && Sender == FViews.ButtonCollage[2] && n > 3) {
        if (FViews.PopupCollages)
            FViews.PopupCollages->popup(
                FViews.ButtonCollage[2]->mapToGlobal(QPoint(0, FViews.ButtonCollage[2]->height())));
        return;
    } else if (Sender && Sender != FViews.ButtonAllCollages &&
               Sender->property("category").isValid()) {
        category = Sender->property("category").toInt();
    }
    // An index outside the list means no filter: with 3 sets, -1 and 3 both show every collage.
    // Otherwise the set's name is the text that the collage folder names must contain.
    const bool filtered = category >= 0 && category < n;
    FillTemplateBrowser(kCollagesFolder, FViews.BrowserCollages, false,
                        filtered ? CategoryCollages[category] : "", true);
    UpdateButtons();
}

// Rebuilds the template path from the sender: this object means the blank slide, a view means its
// selected thumbnail, and anything else gives an empty string, as does a view without a selection.
// The file is not checked here; callers test for it.
std::string TActionsTitles::GetTemplateName(QObject *Sender) const {
    if (Sender == this)
        return programFolder() + "Templates/Slides/Default/Template.tmpfs";
    auto *view = qobject_cast<TThumbnailView *>(Sender);
    if (!view)
        return {};
    const int index = view->SelectedIndex();
    if (index < 0 || index >= view->Count())
        return {};
    const std::string caption = captionPath(view->Caption(index));
    if (view == FViews.BrowserSlides) {
        if (FSlidesCategory < 0 || FSlidesCategory > 3)
            return {};
        return AppDirectory() + kSlideFolders[FSlidesCategory] + caption + "/Template.tmpfs";
    }
    if (view == FViews.BrowserCollages)
        return AppDirectory() + kCollagesFolder + caption + "/Template.tmpfs";
    if (view == FViews.BrowserTitles) {
        // When all titles are shown the caption already holds the folder: "Category 2\Name" gives
        // "Templates/Titles/Category 2/Name/Template.tmpfs". With category 2 chosen the caption is
        // just "Name" and the folder comes from the table, which leads to the same file.
        const std::string folder = FTitlesCategory >= 1 && FTitlesCategory <= 3
                                       ? kTitleFolders[FTitlesCategory - 1]
                                       : "Templates/Titles/";
        return AppDirectory() + folder + caption + "/Template.tmpfs";
    }
    return {};
}

bool TActionsTitles::PasteTemplate(QObject *Sender, int Index, bool ForEdit, bool ForPreviewOnly) {
    return pasteTemplateFile(Sender, GetTemplateName(Sender), Index, ForEdit, ForPreviewOnly);
}

// Makes a slide from a template file and returns whether it worked. ForEdit makes a bare temporary
// slide for the editor: no undo step, no notice to the host and no modified mark. ForPreviewOnly
// alone also skips the undo step, but the slide still counts as pasted. The slide is created,
// emptied of its layers and then read from the file.
bool TActionsTitles::pasteTemplateFile(QObject *Sender, const std::string &name, int Index,
                                       bool ForEdit, bool ForPreviewOnly) {
    if (name.empty() || !FileExists(name))
        return false;
    // Checked before the undo step is recorded, so a template refused for its version leaves the
    // history as it was.
    if (!CheckTemplateVersion(name, [this] { FHost.ShowUpdateNotice(); }))
        return false;
    const bool realPaste = !ForEdit && !ForPreviewOnly;
    if (realPaste)
        FHost.RecordUndoStep();
    FHost.LockHistory(true);
    // Unlocks the history on each way out, including the early returns. As it belongs to the whole
    // method, the history also stays locked while the dialogs after the paste are open.
    struct HistoryUnlock {
        TTitlesHost &host;
        ~HistoryUnlock() { host.LockHistory(false); }
    } unlock{FHost};

    TSlideContainer *slides = show();
    // Compared with the count after the paste in afterPasteDialogs, to tell whether the slide got
    // a cell of its own.
    const int cellsBefore = FHost.CellCount();
    std::vector<std::string> previewNums;
    if (ForPreviewOnly) {
        // One entry per line, handed to the collage preview. A missing file just leaves the list
        // empty.
        std::ifstream in(folderOf(name) + "PreviewNums.dat");
        for (std::string line; std::getline(in, line);)
            previewNums.push_back(line);
    }
    TSlide *slide = nullptr;
    try {
        TProjectFile file;
        // Kept open: the slide's stored picture follows the document in the file.
        TElementDocXML *root = OpenDocumentRoot(file, name, {}, /*AutoClose=*/false);
        if (root->Name != kTemplateRootName)
            return false;
        // Held from the slide's creation until its layers are read, so code that takes the same
        // lock does not meet a slide that is only partly built.
        std::lock_guard lock(*slides);
        FHost.RenderReferences(true);
        if (!ForEdit) {
            slide = FHost.NewSlide(Index);
        } else { // a slide for the editor is always a temporary last one
            auto made = std::make_unique<TSlide>();
            // The plain pointer is taken before the move, because the container owns the slide
            // afterwards and made is then null.
            slide = made.get();
            if (Index < 0 || Index >= slides->Count())
                slides->AddSlide(std::move(made));
            else
                slides->InsertSlide(Index, std::move(made));
        }
        if (!slide)
            return false;
        // A new slide may come with layers of its own, and the template's would be added to them.
        // Deleting from the end keeps the remaining indexes valid.
        while (slide->Count() > 0)
            slide->DeleteLayer(slide->Count() - 1);
        TSlideReadOptions options;
        // Asked from the show, since Index may be -1 and the slide's real place is known only
        // after it was added.
        options.Index = slides->IndexOf(slide);
        options.BaseFolder = folderOf(name);
        options.ReadPreview = !ForEdit;
        LoadSlideFromXML(slides, slide, root, &file, options);
        // Templates of engine versions below 3 get the default animation; version 3 and later keep
        // what the file gave them.
        if (slide->EngineVersion < 3)
            FHost.ApplyDefaultAnimation(slide);
        FHost.RenderReferences(false);
    } catch (const std::exception &e) {
        if (slide) { // a half-read slide never stays in the show
            // The lock of the try block was released when the exception left it, so it has to be
            // taken again for the delete.
            std::lock_guard lock(*slides);
            slides->DeleteSlide(slides->IndexOf(slide));
        }
        FHost.RenderReferences(false);
        FDialogs.Message(std::string("Не удалось загрузить слайд из шаблона.\n") +
                             typeid(e).name() + " - " + e.what(),
                         TMsgFlags::IconInformation);
        return false;
    }
    if (!ForEdit) {
        slide->Modified = true;
        FHost.SlidePasted(slide);
        FHost.SetModified(true);
    }
    // Runs after the show lock is released, because a dialog may stay open for as long as the user
    // likes.
    afterPasteDialogs(Sender, slide, previewNums, ForEdit, ForPreviewOnly, cellsBefore);
    return true;
}

// Handles what follows a paste. A collage opened for preview gets its standard photos without a
// question. A slide for the editor, or one that added no cell, gets nothing more: with 5 cells
// before and 5 after, no dialog opens.
void TActionsTitles::afterPasteDialogs(QObject *Sender, TSlide *Slide,
                                       const std::vector<std::string> &Nums, bool ForEdit,
                                       bool ForPreviewOnly, int CellsBefore) {
    const int cellsNow = FHost.CellCount();
    if (Sender == FViews.BrowserCollages && ForEdit && ForPreviewOnly) {
        TFormAfterCollage collage(FPasteHost, FDialogs, nullptr);
        collage.ReadFromSlide(Slide);
        collage.AddPhotosFromStandardPreview(Nums);
        collage.ApplyToSlide(Slide);
        return;
    }
    if (ForEdit || cellsNow == CellsBefore)
        return;
    if (Sender == FViews.BrowserCollages && FHost.ShowDlgAfterCollage()) {
        // The dialog receives the address of the host's flag, so a change it makes there decides
        // whether the next paste asks again.
        TFormAfterCollage collage(FPasteHost, FDialogs, &FHost.ShowDlgAfterCollage(),
                                  QApplication::activeWindow());
        collage.ReadFromSlide(Slide);
        // A collage without slots has nothing to fill, so the question is skipped.
        if (!collage.Slots.empty() && FDialogs.Ask(collage))
            collage.ApplyToSlide(Slide);
    } else if (Sender == FViews.BrowserTitles && FHost.ShowDlgAfterTitles()) {
        TFormAfterTitles titles(FPasteHost, &FHost.ShowDlgAfterTitles(),
                                QApplication::activeWindow());
        if (titles.ReadFromSlide(Slide) && FDialogs.Ask(titles))
            titles.ApplyToSlide(Slide);
    }
    // The new cell gets the slide's own picture whatever the dialog's answer: the template's
    // stored picture is not the slide as the player draws it. A template that stores no picture
    // gets it drawn too, or its cell stays empty.
    if (Sender == FViews.BrowserCollages || Sender == FViews.BrowserTitles ||
        Slide->PreviewBitmap32.Empty())
        FHost.RerenderPreviews();
}

// Returns the editor's result, or 2 when no editor ran. With OnlyPreview the editor is told to
// play the template rather than change it.
int TActionsTitles::EditTemplate(QObject *Sender, bool OnlyPreview) {
    const std::string name = GetTemplateName(Sender);
    // "Создать" starts from the blank slide and names the new template when it is saved.
    return editTemplateFile(Sender, name, Sender == this ? std::string() : name, false,
                            OnlyPreview);
}

int TActionsTitles::EditTransitionTemplate(const std::string &TemplateFile) {
    // A new transition starts from the shipped one of the two slides and is named when saved.
    const std::string start =
        TemplateFile.empty() ? programFolder() + kNewTransitionTemplate : TemplateFile;
    return editTemplateFile(nullptr, start, TemplateFile, true, false);
}

// Pastes the template as a temporary last slide, runs the editor on it and removes it again.
// PastedName is the file the slide is read from, EditorName the one the editor is told of; they
// differ for a new template, which has no name yet.
int TActionsTitles::editTemplateFile(QObject *Sender, const std::string &PastedName,
                                     const std::string &EditorName, bool Transition,
                                     bool OnlyPreview) {
    const bool modified = FHost.GetModified();
    TSlideContainer *slides = show();
    const int before = slides->Count();
    int result = 2;
    pasteTemplateFile(Sender, PastedName, -1, true, OnlyPreview);
    // The slide count shows whether the paste succeeded: 12 before and 13 after means that the
    // last slide is the temporary one. If it is unchanged, the editor is not run and nothing may
    // be deleted.
    if (slides->Count() != before) {
        try {
            if (FHost.HasSlideEditor())
                result = FHost.RunSlideEditor(EditorName, Transition, OnlyPreview);
            if (FSlidesCategory >= 0 && FViews.BrowserSlides) {
                // Refilled quietly: a selection it reports would bring a template's picture (or
                // an empty one) over the player; only a template view that opened the editor
                // asks for its picture back, below.
                const QSignalBlocker quiet(FViews.BrowserSlides);
                // Refilling the view drops its selection, so the index is kept and set again
                // afterwards.
                const int selected = FViews.BrowserSlides->SelectedIndex();
                ShowSlides(FSlidesCategory); // a user template may have been saved
                FViews.BrowserSlides->SetSelectedIndex(selected);
            }
            // The temporary slide never stays in the show.
            FHost.DeleteSlide(slides->Count() - 1);
            // The template's picture comes back over the player, as when it was picked.
            if (Sender == FViews.BrowserCollages || Sender == FViews.BrowserTitles ||
                Sender == FViews.BrowserSlides)
                FHost.PreviewRequested(Sender);
        } catch (const std::exception &) {
        }
    }
    // The temporary slide is no change to the project, so the flag goes back to what it was
    // before, whatever the steps above did to it.
    FHost.SetModified(modified);
    UpdateButtons();
    return result;
}

void TActionsTitles::DeleteTemplate(QObject *Sender) {
    const std::string name = GetTemplateName(Sender);
    auto *view = qobject_cast<TThumbnailView *>(Sender);
    // A shipped template goes from the user's copy too; the copy made at start does not bring
    // it back.
    if (name.empty() || !FileExists(name) || !view || view != FViews.BrowserSlides)
        return;
    const std::string question = "Вы действительно хотите удалить данную заставку из коллекции?\n"
                                 "После удаления заставка будет некорректно отображаться в ранее "
                                 "сохраненных проектах.";
    if (FDialogs.Message(question, TMsgFlags::YesNoQuestion) != idYes)
        return;
    // Only a direct child of the category folder it was listed from.
    std::string folder = folderOf(name);
    // The trailing slash has to go, because parent_path of "a/b/" is "a/b" itself, while that of
    // "a/b" is "a".
    folder.pop_back();
    std::error_code ec;
    const auto category = AppDirectory() + kSlideFolders[FSlidesCategory];
    // Compares the folders on disk rather than their spelling, so slashes or letter case cannot
    // make the same folder look different. An error, such as a missing folder, reads as not equal
    // and nothing is deleted.
    if (!std::filesystem::equivalent(std::filesystem::path(folder).parent_path(), category, ec))
        return;
    const int index = view->SelectedIndex();
    if (EnsureAppDataManager().DeleteAppPath(folder, /*DeleteAll=*/true, /*StopIsFailed=*/false,
                                             /*DeleteRoot=*/true)) {
        ShowSlides(FSlidesCategory);
        // Keeps the selection near the deleted template: removing the last of four, index 3,
        // leaves three and selects index 2. After the only one is removed the index is -1, meaning
        // no selection.
        view->SetSelectedIndex(std::min(index, view->Count() - 1));
    }
    UpdateButtons();
}

// An empty Name counts as found, as there is nothing to look for. A file system error counts as
// not found.
bool TActionsTitles::IsFoundTemplate(const std::string &Name, const std::string &Folder) const {
    if (Name.empty())
        return true;
    std::error_code ec;
    return std::filesystem::exists(AppDirectory() + Folder + Name, ec);
}

// Name is either the path of an existing template file or the bare name of a new template. A bare
// name becomes a folder in the user's area, so "Summer" for a slide is saved in
// "Templates/Slides/User/Summer/" under the application-data folder.
bool TActionsTitles::SaveAsTemplate(int GpuNum, TSlide *Slide, const std::string &Name,
                                    bool IsTransitionTemplate, const TBitmap32 *Preview,
                                    const std::string &MinAppVer, const std::string &MinAppDate) {
    if (!Slide || Name.empty())
        return false;
    std::string folder;
    if (FileExists(Name)) {
        folder = folderOf(Name); // an edited template is saved in place
    } else {
        // Only a new name is tested, since it turns into a folder name; the path of an existing
        // template contains slashes and is not a name.
        if (!TemplateNameError(Name).empty())
            return false;
        folder = AppDirectory() +
                 (IsTransitionTemplate ? "Templates/Transitions/User/" : "Templates/Slides/User/") +
                 Name + "/";
    }
    return SaveSlideTemplate(GpuNum, Slide, folder, Preview, MinAppVer, MinAppDate).Ok;
}

// Brings the empty-list texts and the command buttons in line with the current selections. To be
// called after a change of category or selection. Add, edit and delete need a selected thumbnail,
// while "Создать" does not.
void TActionsTitles::UpdateButtons() {
    if (FViews.BrowserSlides)
        FViews.BrowserSlides->SetEmptyText(
            FSlidesCategory == 2 ? "Для создания своих заставок нажмите кнопку \"Создать\" внизу "
                                   "этого окна..."
                                 : "(пусто)");
    for (TThumbnailView *view : {FViews.BrowserCollages, FViews.BrowserTitles})
        if (view)
            view->SetEmptyText("(пусто)");
    const auto selected = [](TThumbnailView *view) { return view && view->SelectedIndex() >= 0; };
    const auto enable = [](QAbstractButton *button, bool on) {
        if (button)
            button->setEnabled(on);
    };
    enable(FViews.ButtonSlideAdd, selected(FViews.BrowserSlides));
    enable(FViews.ButtonSlideEdit, selected(FViews.BrowserSlides));
    enable(FViews.ButtonSlideDelete, selected(FViews.BrowserSlides));
    enable(FViews.ButtonCollageAdd, selected(FViews.BrowserCollages));
    enable(FViews.ButtonCollageEdit, selected(FViews.BrowserCollages));
    enable(FViews.ButtonTitleAdd, selected(FViews.BrowserTitles));
    enable(FViews.ButtonTitleEdit, selected(FViews.BrowserTitles));
    // Editing needs the slide editor.
    for (QAbstractButton *b :
         {FViews.ButtonSlideEdit, FViews.ButtonSlideCreate, FViews.ButtonCollageEdit,
          FViews.ButtonTitleEdit, FViews.ButtonPlayPreview})
        if (b && !FHost.HasSlideEditor())
            b->hide();
}

// Shows the "Preview.jpg" that lies beside the sender's template file. If there is no selection,
// or either file is missing, the play button and hint are hidden and the host clears the picture.
void TActionsTitles::OnSelectPreview(QObject *Sender) {
    if (!FViews.PreviewImage)
        return;
    const std::string name = GetTemplateName(Sender);
    const std::string preview = name.empty() ? "" : folderOf(name) + "Preview.jpg";
    if (name.empty() || !FileExists(name) || !FileExists(preview)) {
        // The logo, not an empty box over the player.
        if (FViews.ButtonPlayPreview)
            FViews.ButtonPlayPreview->hide();
        if (FViews.PanelHintAnimation)
            FViews.PanelHintAnimation->hide();
        FHost.ClearImagePreview();
        return;
    }
    // Playing a preview needs the slide editor, and only animated templates have something to
    // play.
    const bool playShown = FHost.HasSlideEditor() && IsAnimationTemplate(Sender);
    if (FViews.ButtonPlayPreview)
        FViews.ButtonPlayPreview->setVisible(playShown);
    // The hint appears together with the play button and only until that button has been used
    // once; PlayPreviewClick keeps the count.
    if (FViews.PanelHintAnimation)
        FViews.PanelHintAnimation->setVisible(playShown && FViews.ButtonPlayPreview &&
                                              FViews.ButtonPlayPreview->property("uses").toInt() <=
                                                  0);
    // Fitted into the label without distortion: a picture of 800 by 600 in a label of 400 by 400
    // is shown as 400 by 300.
    const QImage picture(QString::fromStdString(preview));
    FViews.PreviewImage->setPixmap(QPixmap::fromImage(picture.scaled(
        FViews.PreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TActionsTitles::IsAnimationTemplate(QObject *Sender) const {
    return IsAnimatedTemplate(GetTemplateName(Sender));
}

// Turns the strip's drop position into the index for PasteTemplate, where -1 is what the add
// buttons pass as well. With 5 slides, 2 stays 2, while 5 and -1 give -1. An empty first slide
// gives -1 for every position.
int TActionsTitles::DropIndex(int TimeLineIndex, int SlideCount, bool FirstSlideEmpty) {
    if (TimeLineIndex < 0 || TimeLineIndex >= SlideCount || FirstSlideEmpty)
        return -1;
    return TimeLineIndex;
}
