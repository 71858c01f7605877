/*
 * Lets the user choose a text animation and a style from picture galleries, edit a layer's
 * animation preset by hand, and save the result back into the gallery. A gallery entry is known by
 * its picture; the preset, style and moving preview are files beside it with the same base name,
 * found through sibling. The free functions run the wizard, add a history record once the user has
 * accepted, then change the layer. The preset editor works on its own copy and writes it to the
 * layer on Apply, using the small add-animation dialog for single entries. Layer presets are
 * replaced under LockShow, and the texture is updated after the lock is released.
 */
#include "slideeditor/animtext/AnimTextDialogs.h"

#include "core/ZelUtils.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/PictureRoutines.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "project/LayerRoutines.h"
#include "slideeditor/DialogButtons.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideHistory.h"
#include "slideeditor/VideoLessons.h"
#include "slideeditor/animtext/AnimTextRules.h"
#include "slideeditor/glow/GlowRules.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"
#include "widgets/WzSpinEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The wizard constructed last, or null. The constructor sets it and the destructor clears it only
// if it still points to that wizard, so closing an older one doesn't drop a newer one.
TFormAnimTextWizard *FormAnimTextWizard = nullptr;

namespace {

constexpr const char *kAnimTextLesson = "/lessons/animated-text.php";

// The file beside Picture with the same name and another extension.
std::string sibling(const std::string &Picture, const char *Extension) {
    // completeBaseName cuts just the last extension, so "Text/wave.2.png" with ".animtext" gives
    // "Text/wave.2.animtext". The preset, style and preview files have to keep the whole name of
    // their picture up to that last dot.
    const QFileInfo info(QString::fromStdString(Picture));
    return (info.path() + "/" + info.completeBaseName() + Extension).toStdString();
}

// Replaces the layer's preset with the one stored beside Picture, holding the show lock for the
// whole change. The texture is not touched here; the callers update it afterwards.
void loadPreset(TZelLayerAnimText *Layer, const std::string &Picture) {
    auto lock = LockShow(SlideContainer.get());
    Layer->Preset.LoadFromFile(sibling(Picture, ".animtext"));
    // Holds the gallery picture, not the .animtext file, because the wizard later looks for this
    // name among its thumbnails. It is set after the load so that the load can't overwrite it.
    Layer->Preset.FileNamePreset = Picture;
}

// Draws an entry row: the kind's name, the bounds right-aligned 50 pixels before the right edge,
// and the change and delete marks at 44 and 22 pixels from it; the add row centred.
class TEntryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole row itself without calling the base class, so the selection background and
    // text colour have to be chosen here. The two marks are plain drawn text, not buttons: a click
    // on them is worked out from its x position in RowClicked, so moving them here means checking
    // animtext::EntryRowZone too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const QRect row = option.rect;
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(row, option.palette.highlight());
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.highlightedText().color()
                            : option.palette.text().color());
        // PresetToComponents sets this role to 1 on the add row; entry rows leave it unset, which
        // reads as 0.
        if (index.data(Qt::UserRole).toInt() == 1) {
            painter->drawText(row, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        // 147 is the 3 pixels left free before the name plus the 144 kept after it for the bounds
        // and marks. In a row 460 pixels wide the name is elided to 313, exactly the width of the
        // rectangle it is drawn in below.
        const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, row.width() - 147);
        painter->drawText(row.adjusted(3, 0, -144, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->drawText(row.adjusted(0, 0, -50, 0), Qt::AlignRight | Qt::AlignVCenter,
                          index.data(Qt::UserRole + 1).toString());
        painter->drawText(QRect(row.right() - 44, row.top() + 9, 16, 16), Qt::AlignCenter, "✎");
        painter->drawText(QRect(row.right() - 22, row.top() + 9, 16, 16), Qt::AlignCenter, "✕");
        painter->restore();
    }
};

} // namespace

// Wizard.

std::string &TFormAnimTextWizard::ResourcesFolder() {
    // GetResourcesPath is asked once, on the first call. The string is returned by reference, so a
    // caller can point the galleries and SaveAsPreset at another folder. It has to end with a
    // slash, since subfolder names are appended directly.
    static std::string folder = GetResourcesPath();
    return folder;
}

std::string TFormAnimTextWizard::AnimationsFolder() const {
    return ResourcesFolder() + "Animations/Text/";
}

std::string TFormAnimTextWizard::StylesFolder() const {
    return ResourcesFolder() + "TextStyles/Anim/";
}

// Builds both pages whatever the flags say and hides the unwanted one, so the other methods can
// use both views without null checks. The folders are not read until the dialog is shown.
TFormAnimTextWizard::TFormAnimTextWizard(TUserDialogs &Dialogs, bool WithAnimations,
                                         bool WithStyles, QWidget *Parent)
    : QDialog(Parent), mWithAnimations(WithAnimations), mWithStyles(WithStyles), mDialogs(Dialogs) {
    setObjectName("FormAnimTextWizard");
    setWindowTitle(QString::fromUtf8("Анимированный текст"));
    resize(720, 520);
    FormAnimTextWizard = this;
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);
    PageAnimations = new QWidget(PageControl);
    PageAnimations->setObjectName("PageAnimations");
    PageStyles = new QWidget(PageControl);
    PageStyles->setObjectName("PageStyles");
    ThumbAnimations = new TThumbnailView(PageAnimations);
    ThumbAnimations->setObjectName("ThumbAnimations");
    ThumbAnimations->SetThumbnailSize(200, 150);
    ThumbAnimations->SetShowCaptions(false);
    ThumbAnimations->SetSoftShadow(true);
    ThumbAnimations->SetEmptyText(QString::fromUtf8("(пусто)"));
    ThumbAnimations->NoDrag = true;
    // Without tracking, the viewport would get mouse moves only while a button is held, and
    // previews would not follow the pointer.
    ThumbAnimations->viewport()->setMouseTracking(true);
    ThumbAnimations->viewport()->installEventFilter(this);
    (new QVBoxLayout(PageAnimations))->addWidget(ThumbAnimations);
    ThumbStyles = new TThumbnailView(PageStyles);
    ThumbStyles->setObjectName("ThumbStyles");
    ThumbStyles->SetThumbnailSize(133, 133);
    ThumbStyles->SetShowCaptions(false);
    ThumbStyles->SetVerticalBorder(12);
    ThumbStyles->SetEmptyText(QString::fromUtf8("(пусто)"));
    ThumbStyles->NoDrag = true;
    (new QVBoxLayout(PageStyles))->addWidget(ThumbStyles);
    // The viewport filter above serves the mouse; these filters on the views themselves catch
    // resizes.
    ThumbAnimations->installEventFilter(this);
    ThumbStyles->installEventFilter(this);
    PageControl->addTab(PageAnimations, QString::fromUtf8("Анимация"));
    PageControl->addTab(PageStyles, QString::fromUtf8("Стили"));
    PageControl->setTabVisible(0, mWithAnimations);
    PageControl->setTabVisible(1, mWithStyles);
    if (!(mWithAnimations && mWithStyles))
        PageControl->tabBar()->hide();
    PageControl->setCurrentWidget(mWithAnimations ? PageAnimations : PageStyles);
    // A child of the viewport, so its geometry is in viewport coordinates. While visible it covers
    // the hovered thumbnail and receives the clicks meant for it; eventFilter passes them on.
    HoverPanel = new QLabel(ThumbAnimations->viewport());
    HoverPanel->setObjectName("HoverPanel");
    HoverPanel->setStyleSheet("background: black");
    HoverPanel->setAlignment(Qt::AlignCenter);
    HoverPanel->hide();
    HoverPanel->installEventFilter(this);

    ButtonLesson = NamedButton(this, "Посмотреть видеоурок", "ButtonLesson");
    const TDialogButtons buttons =
        AddDialogButtons(this, layout, "Далее", "ButtonNext", {ButtonLesson});
    ShowWhenLessonsLink(*ButtonLesson);
    ButtonNext = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    TimerLoop = new QTimer(this);
    // Every 2800 ms the visible preview is stopped and started again, which makes QMovie play from
    // its first frame. A preview that doesn't loop by itself is repeated this way, and a longer
    // one is cut off at that point.
    TimerLoop->setInterval(2800);
    connect(TimerLoop, &QTimer::timeout, this, [this] {
        if (HoverPanel->isVisible() && mHoverMovie) {
            mHoverMovie->stop();
            mHoverMovie->start();
        }
    });
    connect(ButtonNext, &QPushButton::clicked, this, [this] { ButtonNextClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonLesson, &QPushButton::clicked, this,
            [this] { OpenVideoLesson(mDialogs, kAnimTextLesson); });
    // Connected after the tabs are added and the first page is chosen. Those steps change the
    // current page, and RefreshButtons would run before ButtonNext had been assigned.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { RefreshButtons(); });
    for (TThumbnailView *view : {ThumbAnimations, ThumbStyles}) {
        connect(view, &TThumbnailView::selectionChanged, this, [this] { RefreshButtons(); });
        connect(view, &TThumbnailView::thumbnailDoubleClicked, this, [this] { ButtonNextClick(); });
    }
}

TFormAnimTextWizard::~TFormAnimTextWizard() {
    if (FormAnimTextWizard == this)
        FormAnimTextWizard = nullptr;
}

// Fills the galleries on show rather than in the constructor, which gives the caller time to set
// GalleryFile. Once either view has pictures, showing the dialog again keeps its contents and
// selection.
void TFormAnimTextWizard::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    if (ThumbAnimations->Count() == 0 && ThumbStyles->Count() == 0) {
        for (auto [view, folder] :
             {std::pair{ThumbAnimations, AnimationsFolder()}, {ThumbStyles, StylesFolder()}}) {
            view->FillFromFolder(QString::fromStdString(folder));
            // The first picture is chosen by default, so Next works at once in a gallery that
            // isn't empty.
            if (view->Count() > 0)
                view->SetSelectedIndex(0);
            FitThumbnailGrid(view);
        }
        // Replaces the default choice with the layer's present animation when its picture is in
        // the gallery. With no match the first picture stays selected.
        for (int i = 0; i < ThumbAnimations->Count(); ++i)
            if (ThumbAnimations->FileName(i).compare(QString::fromStdString(GalleryFile),
                                                     Qt::CaseInsensitive) == 0) {
                ThumbAnimations->SetSelectedIndex(i);
                ThumbAnimations->EnsureVisible(i);
            }
    }
    RefreshButtons();
}

// Sets the Next button from the current page and the two flags. With both pages, the animations
// page leads on to the styles and the styles page finishes; with one page, that page finishes at
// once. The button is enabled when the current page has a selection.
void TFormAnimTextWizard::RefreshButtons() {
    const bool onAnimations = PageControl->currentWidget() == PageAnimations;
    if (onAnimations) {
        ButtonNext->setEnabled(ThumbAnimations->SelectedIndex() >= 0);
        ButtonNext->setText(
            QString::fromUtf8(mWithStyles ? "Выбрать стиль" : "Применить анимацию"));
    } else {
        ButtonNext->setEnabled(ThumbStyles->SelectedIndex() >= 0);
        ButtonNext->setText(
            QString::fromUtf8(mWithAnimations ? "Добавить на слайд" : "Применить стиль"));
        // The preview belongs to the animations page and is put away when the styles page is
        // current.
        HoverPanel->hide();
    }
    // Only the step that leads on to the styles carries a forward arrow, after its caption.
    const bool leadsOn = onAnimations && mWithStyles;
    ButtonNext->setIcon(leadsOn ? style()->standardIcon(QStyle::SP_ArrowForward) : QIcon());
    // A button draws its icon before its text; the right-to-left direction swaps them and puts the
    // arrow after the caption.
    ButtonNext->setLayoutDirection(leadsOn ? Qt::RightToLeft : Qt::LeftToRight);
}

// Shared by the Next button, double clicks on thumbnails and double clicks on the preview panel.
// It moves to the styles when the animations page is current and styles were asked for; otherwise
// it accepts the dialog.
void TFormAnimTextWizard::ButtonNextClick() {
    if (PageControl->currentWidget() == PageAnimations && mWithStyles) {
        PageControl->setCurrentWidget(PageStyles);
        RefreshButtons();
        return;
    }
    accept();
}

// Gives the picture's file name, or an empty string when nothing is selected or the animations
// page wasn't asked for. The flag has to be tested because showEvent fills and selects in both
// views: without it a styles-only wizard would report the first animation as chosen.
std::string TFormAnimTextWizard::SelectedPreset() const {
    const int index = mWithAnimations ? ThumbAnimations->SelectedIndex() : -1;
    return index >= 0 ? ThumbAnimations->FileName(index).toStdString() : std::string();
}

// The same rule as SelectedPreset: an animations-only wizard gives no style, although its hidden
// view has one selected.
std::string TFormAnimTextWizard::SelectedStyle() const {
    const int index = mWithStyles ? ThumbStyles->SelectedIndex() : -1;
    return index >= 0 ? ThumbStyles->FileName(index).toStdString() : std::string();
}

// No value means the dialog was not accepted. An accepted wizard gives a choice whose Preset or
// Style may still be empty, so callers test both levels.
TFormAnimTextWizard::Answer TFormAnimTextWizard::TakeAnswer(int Result) const {
    if (Result != Accepted)
        return std::nullopt;
    return TChoice{SelectedPreset(), SelectedStyle()};
}

// Moves the preview to the thumbnail at Index, or removes it when Index is negative. The old movie
// is taken down first, then the .preview file beside the picture is played, if there is one.
void TFormAnimTextWizard::HoverThumbnail(int Index) {
    // Moves within one thumbnail end here, otherwise each of them would restart the movie. The
    // index is stored before the file is looked for, so a picture without a preview isn't looked
    // up again on each move.
    if (Index == mHoverIndex)
        return;
    mHoverIndex = Index;
    TimerLoop->stop();
    // The label lets go of the movie before mHoverMovie destroys it.
    HoverPanel->clear();
    HoverPanel->hide();
    mHoverMovie.reset();
    if (Index < 0)
        return;
    const std::string gif = sibling(ThumbAnimations->FileName(Index).toStdString(), ".preview");
    if (!QFileInfo::exists(QString::fromStdString(gif)))
        return;
    // The format is named because the file is a GIF under the extension .preview, which doesn't
    // tell its type.
    mHoverMovie = std::make_unique<QMovie>(QString::fromStdString(gif), "gif");
    if (!mHoverMovie->isValid()) {
        mHoverMovie.reset();
        return;
    }
    // The panel is inset by 9 pixels on each side, then shifted from the scrolled contents to the
    // viewport. A thumbnail whose top is at 500 in a view scrolled to 320 gets its panel at 500 +
    // 9 - 320 = 189.
    const QRect cell = ThumbAnimations->ThumbnailRect(Index).adjusted(9, 9, -9, -9);
    HoverPanel->setGeometry(cell.translated(0, -ThumbAnimations->ViewTop()));
    HoverPanel->setMovie(mHoverMovie.get());
    mHoverMovie->setScaledSize(cell.size());
    HoverPanel->show();
    mHoverMovie->start();
    TimerLoop->start();
}

bool TFormAnimTextWizard::eventFilter(QObject *Watched, QEvent *Event) {
    // A page laid out while hidden had no width yet: its grid is spread again at its real size.
    if ((Watched == ThumbAnimations || Watched == ThumbStyles) && Event->type() == QEvent::Resize)
        FitThumbnailGrid(static_cast<TThumbnailView *>(Watched));
    if (Watched == ThumbAnimations->viewport() && Event->type() == QEvent::MouseMove)
        HoverThumbnail(ThumbAnimations->ImageAt(static_cast<QMouseEvent *>(Event)->pos()));
    // A press on the panel selects the thumbnail beneath it and hands the keyboard to the view. A
    // double click starts with such a press, so the hovered picture is already selected when
    // ButtonNextClick runs.
    if (Watched == HoverPanel && mHoverIndex >= 0) {
        if (Event->type() == QEvent::MouseButtonPress) {
            ThumbAnimations->SetSelectedIndex(mHoverIndex);
            ThumbAnimations->setFocus();
            return true;
        }
        if (Event->type() == QEvent::MouseButtonDblClick) {
            ButtonNextClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

namespace {

// False when there is no reader, no layer, or the reader itself refuses the file.
// AddAnimTextFromWizard uses that to fall back to a plain texture update.
bool applyStyle(const TAnimTextStyleReader &Reader, TZelLayerAnimText *Layer,
                const std::string &StyleFile) {
    return Reader && Layer && Reader(Layer, StyleFile);
}

} // namespace

// Returns the new layer, or null when there is no current slide, the wizard is cancelled or the
// layer can't be made. A missing style reader is allowed here: the layer is then added without the
// chosen style.
TLayer *AddAnimTextFromWizard(TFormEditor *Editor, const TAnimTextStyleReader &StyleReader) {
    TSlide *slide = Editor ? Editor->GetCurrentSlide() : nullptr;
    if (!slide)
        return nullptr;
    TFormAnimTextWizard wizard(Editor->UserDialogs, true, true, Editor);
    const TFormAnimTextWizard::Answer chosen = Editor->UserDialogs.Ask(wizard);
    if (!chosen)
        return nullptr;
    // Placed after the answer, so a cancelled wizard adds no record, and before the layer is
    // added, so the record precedes the change.
    Editor->HistoryManager->AddRecord();
    TZelLayerAnimText *layer = nullptr;
    {
        // The lock covers just the adding of the layer. The block ends before loadPreset, which
        // takes the same lock itself.
        auto lock = LockShow(SlideContainer.get());
        layer = dynamic_cast<TZelLayerAnimText *>(
            AddAnimTextLayer(kSlideEditorContext, slide, "ТЕКСТ", Editor->Host->ShowSettings()));
    }
    if (!layer)
        return nullptr;
    if (!chosen->Preset.empty())
        loadPreset(layer, chosen->Preset);
    const std::string &style = chosen->Style;
    // The texture is updated here when no style was chosen or the reader didn't apply it. After a
    // successful reader no update follows, so the reader is relied on to leave the layer up to
    // date.
    if (style.empty() || !applyStyle(StyleReader, layer, sibling(style, ".txtst")))
        layer->UpdateTexture(SlideContainer.get(), true);
    return layer;
}

// Returns true when a new preset was loaded. Cancelling, or accepting with nothing selected,
// returns false before any history record is made.
bool ChangeAnimTextAnimation(TFormEditor *Editor, TZelLayerAnimText *Layer) {
    if (!Editor || !Layer)
        return false;
    TFormAnimTextWizard wizard(Editor->UserDialogs, true, false, Editor);
    // Has to be set before Ask shows the wizard, since showEvent reads it to select the layer's
    // present animation.
    wizard.GalleryFile = Layer->Preset.FileNamePreset;
    const TFormAnimTextWizard::Answer chosen = Editor->UserDialogs.Ask(wizard);
    if (!chosen || chosen->Preset.empty())
        return false;
    Editor->HistoryManager->AddRecord();
    loadPreset(Layer, chosen->Preset);
    Layer->UpdateTexture(SlideContainer.get(), true);
    return true;
}

bool ChangeAnimTextStyle(TFormEditor *Editor, TZelLayerAnimText *Layer,
                         const TAnimTextStyleReader &StyleReader) {
    // Unlike adding a layer, changing a style is pointless without a reader, so the wizard isn't
    // opened at all. After the choice, the result is the reader's own.
    if (!Editor || !Layer || !StyleReader)
        return false;
    TFormAnimTextWizard wizard(Editor->UserDialogs, false, true, Editor);
    const TFormAnimTextWizard::Answer chosen = Editor->UserDialogs.Ask(wizard);
    if (!chosen || chosen->Style.empty())
        return false;
    Editor->HistoryManager->AddRecord();
    return applyStyle(StyleReader, Layer, sibling(chosen->Style, ".txtst"));
}

// Add-animation dialog.

TFormAnimTextAddAnim::TFormAnimTextAddAnim(QWidget *Parent) : QDialog(Parent) {
    setObjectName("FormAnimTextAddAnim");
    setWindowTitle(QString::fromUtf8("Добавить анимацию"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Тип анимации:"), this), 0, 0);
    ComboBoxKind = new QComboBox(this);
    ComboBoxKind->setObjectName("ComboBoxKind");
    layout->addWidget(ComboBoxKind, 0, 1, 1, 3);
    LabelMin = new QLabel(QString::fromUtf8("Мин. значение"), this);
    LabelMax = new QLabel(QString::fromUtf8("Макс. значение"), this);
    EditMin = new QLineEdit(this);
    EditMin->setObjectName("EditMin");
    EditMax = new QLineEdit(this);
    EditMax->setObjectName("EditMax");
    for (QLineEdit *edit : {EditMin, EditMax})
        edit->installEventFilter(this);
    layout->addWidget(LabelMin, 1, 0);
    layout->addWidget(EditMin, 1, 1);
    layout->addWidget(LabelMax, 1, 2);
    layout->addWidget(EditMax, 1, 3);
    ButtonAdd = NamedButton(this, "Добавить", "ButtonAdd");
    ButtonAdd->setDefault(true);
    ButtonCancel = NamedButton(this, "Отмена", "ButtonCancel");
    layout->addWidget(ButtonAdd, 2, 2);
    layout->addWidget(ButtonCancel, 2, 3);
    connect(ButtonAdd, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fires for changes made by code as well: clearing a filled box and adding the first item to
    // an empty one both change the current index.
    connect(ComboBoxKind, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });
}

// Kinds must hold numbers known to animtext::FindKind, as its result is used unchecked. The box
// stores names alone, and the other methods get the kind back from the current text, so two kinds
// must not share a name.
void TFormAnimTextAddAnim::fillKinds(const std::vector<int> &Kinds) {
    ComboBoxKind->clear();
    for (int kind : Kinds)
        ComboBoxKind->addItem(QString::fromUtf8(animtext::FindKind(kind)->Name));
}

// Prepares the dialog for adding an entry to KeyFrame. Returns false when no kind is offered for
// it, and AddEntry then doesn't open the dialog.
bool TFormAnimTextAddAnim::SetAnimTextKeyFrame(const TAnimTextKeyFrame &KeyFrame) {
    const std::vector<int> kinds = animtext::KindsOffered(KeyFrame);
    fillKinds(kinds);
    if (kinds.empty())
        return false;
    ComboBoxKind->setCurrentIndex(0);
    // The first added item is already current, so setCurrentIndex(0) sends no signal; the explicit
    // call makes sure the fields match the kind.
    kindChosen();
    return true;
}

// Prepares the dialog for changing an existing entry. An unknown kind leaves the dialog as it was.
void TFormAnimTextAddAnim::SetAnimTextMinMax(const TAnimTextMinMax &Entry) {
    const std::vector<int> kinds = animtext::KindsForChange(Entry.Idx);
    if (!animtext::FindKind(Entry.Idx))
        return;
    fillKinds(kinds);
    // fillKinds keeps the order of the vector, so a position in kinds is also a position in the
    // box: with kinds {3, 7}, an entry of kind 7 selects row 1.
    ComboBoxKind->setCurrentIndex(
        int(std::find(kinds.begin(), kinds.end(), Entry.Idx) - kinds.begin()));
    ComboBoxKind->setEnabled(kinds.size() > 1);
    // Must come before the bounds are written, because it resets both edits to the kind's initial
    // text.
    kindChosen();
    const animtext::TAnimKind *kind = animtext::FindKind(Entry.Idx);
    EditMin->setText(QString::number(Entry.Min) + QString::fromUtf8(kind->Suffix));
    EditMax->setText(QString::number(Entry.Max) + QString::fromUtf8(kind->Suffix));
    ButtonAdd->setText(QString::fromUtf8("Применить"));
}

// Adapts the fields to the kind in the box: bounds are shown only for kinds that have them, and
// both edits return to the initial text. Picking another kind therefore discards what was typed. A
// text that matches no kind hides the bounds and leaves their contents alone.
void TFormAnimTextAddAnim::kindChosen() {
    const animtext::TAnimKind *kind =
        animtext::FindKind(animtext::KindFromName(ComboBoxKind->currentText().toStdString()));
    const bool bounds = kind && animtext::HasBounds(kind->Kind);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelMin, LabelMax, EditMin, EditMax})
        w->setVisible(bounds);
    if (!kind)
        return;
    for (QLineEdit *edit : {EditMin, EditMax}) {
        // The limit covers the suffix too: 3 characters and a one-character suffix allow 4.
        // Converting first counts characters rather than UTF-8 bytes. The limit is set before the
        // text, which would otherwise be cut to the previous kind's length.
        edit->setMaxLength(kind->MaxLength + int(QString::fromUtf8(kind->Suffix).size()));
        edit->setText(QString::fromUtf8(kind->InitialText));
    }
}

// Reads a bound by keeping digits and minus signs, which drops the suffix: "-45%" gives -45. Text
// that makes no number, such as an empty edit or a lone "-", gives 0. For a limited kind the value
// is then clamped, so 250 with limits 0 and 100 becomes 100.
int TFormAnimTextAddAnim::boundOf(const QLineEdit *Edit) const {
    const animtext::TAnimKind *kind =
        animtext::FindKind(animtext::KindFromName(ComboBoxKind->currentText().toStdString()));
    QString digits;
    for (QChar c : Edit->text())
        if (c.isDigit() || c == '-')
            digits += c;
    const int value = digits.toInt();
    return kind && kind->Limited ? std::clamp(value, kind->Low, kind->High) : value;
}

TAnimTextMinMax TFormAnimTextAddAnim::GetAnimValue() const {
    return animtext::GetAnimValue(animtext::KindFromName(ComboBoxKind->currentText().toStdString()),
                                  boundOf(EditMin), boundOf(EditMax));
}

// Filters typing in the two bound edits. Returning true swallows the key; everything else goes on
// to the edit.
bool TFormAnimTextAddAnim::eventFilter(QObject *Watched, QEvent *Event) {
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    if (edit && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Backspace)
            return true; // a bound is typed over, never shortened
        const QString text = key->text();
        // Keys without text, such as the arrows, pass by this test. A single ASCII character is
        // judged together with the text already in the edit, and the limit of 128 keeps the
        // conversion to char exact.
        if (text.size() == 1 && text[0].unicode() < 128 &&
            !animtext::AcceptBoundKey(edit->text().toStdString(), char(text[0].unicode())))
            return true;
        if (text.size() == 1 && text[0].unicode() >= 128 && text[0].isPrint())
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Preset editor.

TFormPresetAnimText::TFormPresetAnimText(TUserDialogs &Dialogs, QWidget *Parent)
    : QDialog(Parent), mDialogs(Dialogs) {
    setObjectName("FormPresetAnimText");
    setWindowTitle(QString::fromUtf8("Параметры"));
    resize(480, 460);
    // Null when the parent is not a slide editor. The dialog still edits presets then, but
    // DeleteEntry asks nothing and SaveAsPreset does nothing.
    Editor = qobject_cast<TFormEditor *>(Parent);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    auto list = [this](const std::vector<std::string> &items, const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        for (const std::string &item : items)
            box->addItem(QString::fromStdString(item));
        // Connected after the items are added. The first item changes the current index, and
        // controlsChanged would then reach for controls that don't exist yet.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { controlsChanged(); });
        return box;
    };
    grid->addWidget(new QLabel(QString::fromUtf8("Тип анимации:"), this), 0, 0);
    ComboBoxType = list(animtext::SymbolUpdateNames(), "ComboBoxType");
    grid->addWidget(ComboBoxType, 0, 1);
    LabelSymbols = new QLabel(QString::fromUtf8("Кол-во символов:"), this);
    ComboBoxSymbols = list(animtext::SymbolCountNames(), "ComboBoxSymbols");
    grid->addWidget(LabelSymbols, 1, 0);
    grid->addWidget(ComboBoxSymbols, 1, 1);
    LabelIntersection = new QLabel(QString::fromUtf8("Пересечение:"), this);
    ComboBoxIntersection = list(animtext::IntersectionNames(), "ComboBoxIntersection");
    grid->addWidget(LabelIntersection, 2, 0);
    grid->addWidget(ComboBoxIntersection, 2, 1);

    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);
    const char *const pages[] = {"Появление текста", "Скрытие текста"};
    const char *const durations[] = {"Длительность появления:", "Длительность скрытия:"};
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(PageControl);
        auto *pageLayout = new QVBoxLayout(page);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(durations[i]), page));
        auto *edit = new TsWzSpinEdit(page);
        edit->SetMinValue(1);
        edit->SetMaxValue(99);
        edit->SetAddChar("%");
        edit->SetValue(5);
        // As with the boxes, connected after the starting value is set, so that building the page
        // doesn't write to Preset.
        connect(edit, &QLineEdit::textChanged, this, [this] { controlsChanged(); });
        row->addWidget(edit);
        row->addStretch();
        pageLayout->addLayout(row);
        EditDurations[size_t(i)] = edit;
        auto *entries = new QListWidget(page);
        entries->setObjectName(i == 0 ? "ListBoxAnimBegin" : "ListBoxAnimEnd");
        entries->setItemDelegate(new TEntryRowDelegate(entries));
        entries->viewport()->installEventFilter(this);
        entries->viewport()->setMouseTracking(true);
        pageLayout->addWidget(entries, 1);
        ListBoxAnim[size_t(i)] = entries;
        auto *add = new QPushButton(QString::fromUtf8("Добавить анимацию"), page);
        connect(add, &QPushButton::clicked, this, [this, i] { AddEntry(i); });
        pageLayout->addWidget(add);
        ButtonsAdd[size_t(i)] = add;
        PageControl->addTab(page, QString::fromUtf8(pages[i]));
    }
    ButtonSavePreset = NamedButton(this, "Сохранить как пресет", "ButtonSavePreset");
    ButtonSavePreset->hide();
    const TDialogButtons buttons =
        AddDialogButtons(this, layout, "Применить", "ButtonApply", {ButtonSavePreset});
    ButtonApply = buttons.Accept;
    ButtonCancel = buttons.Cancel;
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonSavePreset, &QPushButton::clicked, this, [this] { SaveAsPreset(); });
    PresetToComponents();
}

// Takes a copy of the layer's preset. Edits stay in the copy until ButtonApplyClick, so cancelling
// leaves the layer unchanged.
void TFormPresetAnimText::SetLayer(TZelLayerAnimText *aLayer) {
    Layer = aLayer;
    Preset.Assign(aLayer ? &aLayer->Preset : nullptr);
    PresetToComponents();
}

// Index 0 is the appearing text, any other the hiding text. The same index is used for the tabs,
// duration edits, lists and add buttons.
TAnimTextKeyFrame &TFormPresetAnimText::Phase(int Index) {
    return Index == 0 ? Preset.AnimTextKeyFrameBegin : Preset.AnimTextKeyFrameEnd;
}

// Shows Preset in all the controls and rebuilds both lists from scratch. List row n always stands
// for Values[n], and the add row, when present, follows the last entry; RowClicked depends on this
// order.
void TFormPresetAnimText::PresetToComponents() {
    // Setting a control fires controlsChanged. Without this flag the first one set would write the
    // old values of the remaining controls back into Preset.
    UpdatingComponents = true;
    const animtext::TPresetControls controls = animtext::PresetToControls(Preset);
    ComboBoxType->setCurrentIndex(controls.SymbolUpdate);
    ComboBoxSymbols->setCurrentIndex(controls.Symbols);
    ComboBoxIntersection->setCurrentIndex(controls.Intersection);
    EditDurations[0]->SetValue(controls.BeginDuration);
    EditDurations[1]->SetValue(controls.EndDuration);
    // Called directly because setting a box to the index it already has sends no signal.
    refreshVisibility();
    for (int i = 0; i < 2; ++i) {
        const TAnimTextKeyFrame &phase = Phase(i);
        QListWidget *entries = ListBoxAnim[size_t(i)];
        entries->clear();
        for (const TAnimTextMinMax &entry : phase.Values) {
            const animtext::TAnimKind *kind = animtext::FindKind(entry.Idx);
            auto *item = new QListWidgetItem(QString::fromUtf8(kind ? kind->Name : "?"), entries);
            item->setData(Qt::UserRole + 1,
                          QString::fromStdString(animtext::EntryBoundsText(entry)));
            item->setSizeHint(QSize(0, 30));
        }
        if (animtext::HasAddRow(phase)) {
            auto *add = new QListWidgetItem(QString::fromUtf8("+ Добавить анимацию"), entries);
            add->setTextAlignment(Qt::AlignCenter);
            // Marks the row for the delegate, which centres it and draws no marks, and for the
            // hand cursor in eventFilter.
            add->setData(Qt::UserRole, 1);
        }
        // The button below the list is for an empty phase; once there are entries, adding is done
        // from the list's own row.
        ButtonsAdd[size_t(i)]->setVisible(phase.Values.empty());
        entries->setCurrentRow(entries->count() - 1);
    }
    UpdatingComponents = false;
}

// The first animation type uses neither the symbol count nor the intersection, so their controls
// are hidden while it is selected.
void TFormPresetAnimText::refreshVisibility() {
    const bool grouped = ComboBoxType->currentIndex() > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{LabelSymbols, ComboBoxSymbols,
                                                       LabelIntersection, ComboBoxIntersection})
        w->setVisible(grouped);
}

// Carries a change by the user from the controls into Preset, all five values together. Visibility
// is refreshed even while PresetToComponents is filling the controls, but Preset isn't written
// then.
void TFormPresetAnimText::controlsChanged() {
    refreshVisibility();
    if (UpdatingComponents)
        return;
    animtext::TPresetControls controls;
    controls.SymbolUpdate = ComboBoxType->currentIndex();
    controls.Symbols = ComboBoxSymbols->currentIndex();
    controls.Intersection = ComboBoxIntersection->currentIndex();
    controls.BeginDuration = EditDurations[0]->Value();
    controls.EndDuration = EditDurations[1]->Value();
    animtext::ControlsToPreset(controls, Preset);
}

// Appends an entry to the phase if there is a kind left to offer and the user accepts, then
// rebuilds the lists.
void TFormPresetAnimText::AddEntry(int PhaseIndex) {
    TFormAnimTextAddAnim dialog(this);
    if (!dialog.SetAnimTextKeyFrame(Phase(PhaseIndex)))
        return;
    const std::optional<TAnimTextMinMax> entry = mDialogs.Ask(dialog);
    if (!entry)
        return;
    Phase(PhaseIndex).Values.push_back(*entry);
    PresetToComponents();
}

void TFormPresetAnimText::ChangeEntry(int PhaseIndex, int Row) {
    auto &values = Phase(PhaseIndex).Values;
    // The add row's index equals the number of entries, so a double click on it is turned away
    // here.
    if (Row < 0 || Row >= int(values.size()))
        return;
    TFormAnimTextAddAnim dialog(this);
    dialog.SetAnimTextMinMax(values[size_t(Row)]);
    const std::optional<TAnimTextMinMax> entry = mDialogs.Ask(dialog);
    if (!entry)
        return;
    values[size_t(Row)] = *entry;
    PresetToComponents();
}

void TFormPresetAnimText::DeleteEntry(int PhaseIndex, int Row) {
    auto &values = Phase(PhaseIndex).Values;
    if (Row < 0 || Row >= int(values.size()))
        return;
    // With an Editor the entry is removed only when the answer is 6; without one there is no
    // question and it is removed at once.
    if (Editor && Editor->Host->Ask("Удалить этот пункт анимации?", TMsgFlags::YesNoQuestion) != 6)
        return;
    values.erase(values.begin() + Row);
    PresetToComponents();
}

// Handles a released click on a row; X is in viewport coordinates. With 3 entries, rows 0 to 2 are
// entries and row 3 is the add row, which reacts over its whole width. On an entry, X decides
// between the change mark, the delete mark and the text, where a single click does nothing.
void TFormPresetAnimText::RowClicked(int PhaseIndex, int Row, int X) {
    const int count = int(Phase(PhaseIndex).Values.size());
    if (Row == count) {
        AddEntry(PhaseIndex);
        return;
    }
    switch (animtext::EntryRowZone(X, ListBoxAnim[size_t(PhaseIndex)]->viewport()->width())) {
    case animtext::TRowZone::Change:
        ChangeEntry(PhaseIndex, Row);
        break;
    case animtext::TRowZone::Delete:
        DeleteEntry(PhaseIndex, Row);
        break;
    case animtext::TRowZone::Text:
        break;
    }
}

bool TFormPresetAnimText::eventFilter(QObject *Watched, QEvent *Event) {
    for (int i = 0; i < 2; ++i) {
        QListWidget *entries = ListBoxAnim[size_t(i)];
        // The null test covers events that arrive while the constructor is still building the
        // pages.
        if (!entries || Watched != entries->viewport())
            continue;
        if (Event->type() == QEvent::MouseButtonRelease ||
            Event->type() == QEvent::MouseButtonDblClick) {
            const QPoint pos = static_cast<QMouseEvent *>(Event)->pos();
            const int row = entries->row(entries->itemAt(pos));
            // itemAt gives null on empty space and row turns that into -1; the event then takes
            // its normal course.
            if (row < 0)
                break;
            // A double click opens the entry for changing wherever it lands in the row.
            if (Event->type() == QEvent::MouseButtonDblClick)
                ChangeEntry(i, row);
            else
                RowClicked(i, row, pos.x());
            // The event ends here, since the handler may have rebuilt the list and deleted the
            // clicked item.
            return true;
        }
        if (Event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(Event)->pos();
            QListWidgetItem *item = entries->itemAt(pos);
            // The hand appears where a click does something: anywhere on the add row, or over an
            // entry's change and delete marks.
            const bool hand =
                item && (item->data(Qt::UserRole).toInt() == 1 ||
                         animtext::EntryRowZone(pos.x(), entries->viewport()->width()) !=
                             animtext::TRowZone::Text);
            entries->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Writes the edited copy to the layer and closes the dialog. The history record comes first so
// that it precedes the change. Without a layer the dialog is simply accepted.
void TFormPresetAnimText::ButtonApplyClick() {
    if (Layer) {
        if (HistoryManager)
            HistoryManager->AddRecord();
        {
            auto lock = LockShow(SlideContainer.get());
            Layer->Preset.Assign(&Preset);
            // An edited preset no longer stands for a gallery picture, so the name is cleared; the
            // animation wizard then has no earlier choice to select.
            Layer->Preset.FileNamePreset.clear();
        }
        // Runs after the block has released the show lock.
        Layer->UpdateTexture(SlideContainer.get(), true);
    }
    accept();
}

// Writes a gallery entry: the preset, a picture and a preview, all with the same base name so that
// sibling can find them. The returned string is the preset's path when Written is true and an
// error message when it is false, so read Written first. Folder has to end with a slash.
std::string SaveAnimTextPreset(const std::string &Folder, const std::string &Name,
                               const TAnimTextPreset &Preset, const TBitmap32 &Frame,
                               bool &Written) {
    Written = false;
    if (std::string error = glow::TemplateSaveError(Folder, Name, ".animtext"); !error.empty())
        return error;
    const std::string file = Folder + Name + ".animtext";
    if (!Preset.SaveToFile(file))
        return "Не удалось записать файл:\n" + file;
    // The imaging calls report failure by throwing; it is turned into the returned message here.
    // The preview is a GIF with a single frame, so it shows a still image in the wizard.
    try {
        platform::imaging::saveFile(Frame, Folder + Name + ".png");
        platform::imaging::writeFileAtomically(Folder + Name + ".preview",
                                               platform::imaging::encodeGif({Frame}, 100));
    } catch (const std::exception &error) {
        return error.what();
    }
    Written = true;
    return file;
}

void TFormPresetAnimText::SaveAsPreset() {
    if (!Editor)
        return;
    SlideContainer->setSelectedLayer(-1);
    TBitmap32 frame;
    if (Editor->RenderThread)
        Editor->RenderThread->saveFrame(frame);
    // Still empty when there is no render thread or it gave no frame; without a picture there
    // would be nothing to show in the gallery.
    if (frame.Empty())
        return;
    // 320 by 240 has the same 4:3 shape as the wizard's 200 by 150 animation thumbnails.
    ResizeBitmap32(&frame, 320, 240, true);
    // The prompt saves each name typed; a refused one keeps it open.
    std::string written;
    const auto save = [&](const std::string &name) {
        bool ok = false;
        written = SaveAnimTextPreset(TFormAnimTextWizard::ResourcesFolder() + "Animations/Text/",
                                     name, Preset, frame, ok);
        if (!ok)
            Editor->Host->Ask(written, TMsgFlags::IconError);
        return ok;
    };
    mDialogs.AskName(
        {"Создание шаблона", "Введите имя шаблона:", "Сохранить", "Новый шаблон", save});
    // After a refused name and a cancelled prompt, written still holds the error text. The file
    // test tells it from a path, so success is announced only for a file that exists.
    if (!written.empty() && FileExistsWithPath(written))
        Editor->Host->Ask("Шаблон сохранен:\r\n" + written, TMsgFlags::IconInformation);
}
