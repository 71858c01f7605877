// The slide editor's layer list and layer commands.

#include "slideeditor/FormEditor.h"

#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerSnow.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "slideeditor/EditorPictures.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/PreviewLayersThread.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideEditorRules.h"
#include "slideeditor/textpages/FormGalleryText.h"
#include "slideeditor/textpages/TextPages.h"
#include "widgets/HintWindows.h"
#include "widgets/MouseDownFilter.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The last copied layer, for the program's run; its textures are taken again at each paste.
struct TLayerClipboard {
    // The clipboard owns this copy, made with Allocate and Copy, so it outlives the layer it came
    // from; a cut relies on that.
    std::unique_ptr<TLayer> Layer;
    // Image path looked up at copy time; it stays empty for a layer that is no image or has no
    // texture id.
    std::string Source;
};
// The static makes one clipboard for the whole process, so a layer copied in one editor form is
// still there after that form is gone.
TLayerClipboard &LayerClipboard() {
    static TLayerClipboard clipboard;
    return clipboard;
}

// A row holds its layer as a bare address and owns nothing, so after a deletion the address may be
// stale until the list is rebuilt. Check it against the slide before reading through it, as
// refreshLayerCaptions does. A null item gives a null layer.
TLayer *layerOfItem(const QListWidgetItem *item) {
    return item ? reinterpret_cast<TLayer *>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The path is read from the editor's texture group by texture id, so it has to be asked for while
// that id is still set on the layer.
std::string sourceOf(const TLayer &layer) {
    auto *image = dynamic_cast<const TLayerImage *>(&layer);
    if (!image || image->mTextureId.empty())
        return {};
    return TextureContainerGroups[kSlideEditorContext].getPath(image->mTextureId);
}

// A null layer gives false, because dynamic_cast passes null through; UpdateButtons relies on this
// when nothing is selected.
template <class Kind> bool is(const TLayer *layer) {
    return dynamic_cast<const Kind *>(layer) != nullptr;
}

// The page of each layer kind, tested in order.
const char *pageOfLayer(const TLayer *layer) {
    struct Row {
        bool (*test)(const TLayer *);
        const char *page;
    };
    // The first match wins and dynamic_cast also accepts derived classes, so a derived kind must
    // stand above its base. A kind that matches no row falls through to PagePhoto.
    static const Row rows[] = {
        {is<TZelLayerClipart>, "PageClipart"},
        {is<TZelLayerText>, "PageText"},
        {is<TZelLayer3DText>, "Page3dText"},
        {is<TZelLayerAnimText>, "PageAnimText"},
        {is<TZelLayerSlide>, "PageLayerSlide"},
        {is<TZelLayerRectangle>, "PageShape"},
        {is<TZelLayerTriangle>, "PageShape"},
        {is<TZelLayerEllipse>, "PageShape"},
        {is<TZelLayerStar>, "PageShape"},
        {is<TZelLayerShape>, "PageShape"},
        {is<TLayerCamera>, "PageEmptyLayer"},
        {is<TLayerSnow>, "PageSnow"},
        {is<TZelLayerParticles>, "PageParticles"},
        {is<TZelLayerVideo>, "PageVideo"},
        {is<TZelLayerSunlight>, "PageLayerSunlight"},
    };
    for (const Row &row : rows)
        if (row.test(layer))
            return row.page;
    return "PagePhoto";
}

// Rows of the two views; the thumbnail's square sits beside the visibility box.
constexpr int kThumbnailRowHeight = 52, kPlainRowHeight = 30, kThumbnailSize = 48;
// Offsets 0 to 23 from a row's left edge count as the visibility box, both for the pointer's shape
// and for the double click that must not open the layer.
constexpr int kVisibilityColumnWidth = 24, kKindIconSize = 16;
// Where a row keeps its layer's kind picture index, and whether its layer may be renamed.
constexpr int kKindIconRole = Qt::UserRole + 1, kRenamableRole = Qt::UserRole + 2;
// The selected row's rename place: the pencil 24 pixels from the right edge, the last 28 pixels
// answering the pointer; the caption ends 30 pixels before the edge.
constexpr int kRenameIconFromRight = 24, kRenameZoneWidth = 28, kCaptionEndGap = 30;

// A row as the list draws it, with the pencil on the selected row of a renamable layer.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background is drawn over the full row first and the contents into a shortened one, so
    // the selection reaches the right edge while the caption stops before the pencil. With a row
    // ending at x = 299, the caption ends at 269, the pencil covers 275 to 290 and the pointer
    // zone begins at 272.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem whole(option);
        // Without this the option lacks the index's own data, such as its background brush, and
        // the panel would be drawn without it.
        initStyleOption(&whole, index);
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, view);
        QStyleOptionViewItem inner(option);
        inner.rect.setRight(option.rect.right() - kCaptionEndGap);
        QStyledItemDelegate::paint(painter, inner, index);
        if ((option.state & QStyle::State_Selected) && index.data(kRenamableRole).toBool()) {
            const QRect pencil(option.rect.right() - kRenameIconFromRight,
                               option.rect.center().y() - 8, 16, 16);
            EditorPictures::RenameLayer().paint(painter, pencil);
        }
    }
};

// What lies under the pointer in the list; everything that needs no special pointer or click is
// Elsewhere.
enum class TRowPlace { Elsewhere, Visibility, Rename };

// The point is in viewport coordinates, as itemAt and visualItemRect use them. Visibility is
// tested first and holds for each row, while Rename also needs the row to be selected and
// renamable, the same condition under which the delegate draws the pencil.
TRowPlace rowPlace(const QListWidget &list, QPoint at) {
    const QListWidgetItem *item = list.itemAt(at);
    if (!item)
        return TRowPlace::Elsewhere;
    const QRect row = list.visualItemRect(item);
    if (at.x() - row.left() < kVisibilityColumnWidth)
        return TRowPlace::Visibility;
    if (item->isSelected() && item->data(kRenamableRole).toBool() &&
        at.x() > row.right() - kRenameZoneWidth)
        return TRowPlace::Rename;
    return TRowPlace::Elsewhere;
}

} // namespace

// The thumbnail thread's view of the editor.
class TLayersThumbnailHost : public TPreviewLayersHost {
public:
    // Keeps a reference to the form, so the form must outlive this object; it does, since the form
    // holds it in mThumbnailHost.
    explicit TLayersThumbnailHost(TFormEditor &Form) : FForm(Form) {}
    TSlide *GetCurrentSlide() override { return FForm.GetCurrentSlide(); }
    void RepaintLayersList() override { FForm.refreshLayerThumbnails(); }

private:
    TFormEditor &FForm;
};

// The list's tag is the view being shown and the button's tag is the view a click switches to.
// From plain rows the button holds 1: the click copies 1 to the list, and ApplyLayersView then
// sets the button to 0 for the way back.
void TFormEditor::ButtonListLayersViewClick() {
    ListBoxLayers->setProperty("tag", ButtonListLayersView->property("tag"));
    ApplyLayersView();
}

// The timer is stopped as well, otherwise it would fire later with the thread object already gone.
// Stop comes before reset, so the thread is told to end before its object is destroyed. With no
// thread this just stops the timer.
void TFormEditor::stopLayerThumbnails() {
    TimerPreviewLayers->stop();
    if (PreviewLayersThread)
        PreviewLayersThread->Stop();
    PreviewLayersThread.reset();
}

// Brings everything in line with the list's tag: thread, button, icon size and row heights. The
// thread is dropped and made anew on each call, so calling this again in thumbnail view starts the
// thumbnails over.
void TFormEditor::ApplyLayersView() {
    stopLayerThumbnails();
    const bool thumbnails = ListBoxLayers->property("tag").toInt() == 1;
    if (thumbnails) {
        // The thread is given a plain pointer to the host, so the host is made once and kept by
        // the form instead of being rebuilt with each thread.
        if (!mThumbnailHost)
            mThumbnailHost = std::make_unique<TLayersThumbnailHost>(*this);
        PreviewLayersThread = std::make_unique<TPreviewLayersThread>(mThumbnailHost.get(),
                                                                     TPreviewSources::Defaults());
        // The thread starts once the preview has loaded every texture.
        TimerPreviewLayers->start();
    }
    ButtonListLayersView->setText(
        QString::fromUtf8(thumbnails ? "Скрыть эскизы" : "Показать эскизы"));
    // Holds the opposite of the current view, ready for the next click.
    ButtonListLayersView->setProperty("tag", thumbnails ? 0 : 1);
    ListBoxLayers->setIconSize(thumbnails ? QSize(kThumbnailSize, kThumbnailSize)
                                          : QSize(kKindIconSize, kKindIconSize));
    // Setting a size hint makes the list emit itemChanged, which the handler in buildAddMenu would
    // take for an edit by the user.
    UpdatingComponents = true;
    for (int row = 0; row < ListBoxLayers->count(); ++row)
        ListBoxLayers->item(row)->setSizeHint(
            QSize(0, thumbnails ? kThumbnailRowHeight : kPlainRowHeight));
    UpdatingComponents = false;
    // Rows get their icons at once; in thumbnail view those without a picture yet show the grey
    // placeholder.
    refreshLayerThumbnails();
}

// Redraws the icons of existing rows without adding or removing any. It is called on a view
// change, after a rebuild and whenever the thumbnail host asks for a repaint.
void TFormEditor::refreshLayerThumbnails() {
    // An icon change reports the row as changed: it must not read as the user's rename.
    const bool wasUpdating = UpdatingComponents;
    UpdatingComponents = true;
    const bool thumbnails = ListBoxLayers->property("tag").toInt() == 1;
    for (int row = 0; row < ListBoxLayers->count(); ++row) {
        QListWidgetItem *item = ListBoxLayers->item(row);
        // The picture index was stored in the row when it was built, so the layer itself need not
        // be read here.
        const QIcon kind = EditorPictures::LayerKind(item->data(kKindIconRole).toInt());
        if (!thumbnails) {
            item->setIcon(kind);
            continue;
        }
        QPixmap square(kThumbnailSize, kThumbnailSize);
        // A new pixmap starts with undefined contents, so it is cleared before a preview or the
        // placeholder is drawn on part of it.
        square.fill(Qt::transparent);
        QPainter painter(&square);
        const QRect whole(0, 0, kThumbnailSize, kThumbnailSize);
        if (!PreviewLayersThread ||
            !PreviewLayersThread->DrawPreview(painter, whole, layerOfItem(item))) {
            // No thumbnail yet: the grey box with the kind's picture in its middle.
            painter.fillRect(whole.adjusted(0, 6, 0, -6), QColor(234, 234, 234));
            // Both centres are rounded down by QRect: 23 for the 48-pixel square and 7 for the
            // 16-pixel icon. The shift is therefore 16, and the icon covers pixels 16 to 31 both
            // ways.
            const QRect middle(QPoint(0, 0), QSize(kKindIconSize, kKindIconSize));
            kind.paint(&painter, middle.translated(whole.center() - middle.center()));
        }
        // Painting has to end before the icon takes the pixmap, as a pixmap cannot be shared while
        // a painter is active on it.
        painter.end();
        item->setIcon(QIcon(square));
    }
    // The earlier value is put back instead of false, because rebuildLayerList calls this in the
    // middle of its own update and still needs the flag raised.
    UpdatingComponents = wasUpdating;
}

// Creates the menus and wires the list's signals. PopupMenuLayers stays empty until fillAddMenu,
// which needs this menu to exist and the pages' commands to be registered.
void TFormEditor::buildAddMenu() {
    setUpLayerRenaming();
    PopupMenuLayers = new QMenu(this);
    PopupMenuLayers->setObjectName("PopupMenuLayers");
    PopupMenuAlign = new QMenu(this);
    PopupMenuAlign->setObjectName("PopupMenuAlign");
    Commands.AddTo(*PopupMenuAlign,
                   {"ItemAlign0", "ItemAlign1", nullptr, "ItemAlign2", "ItemAlign3", nullptr,
                    "ItemAlign4", "ItemAlign5", "ItemAlign6"});

    connect(ListBoxLayers, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        TSlide *slide = GetCurrentSlide();
        // The index comes from the layer and not from the row number, since rows run in reverse
        // and skip unlisted layers. A layer no longer in the slide gives a negative index and the
        // click is dropped.
        const int index = slide ? slide->IndexOf(layerOfItem(item)) : -1;
        if (index <= 0)
            return; // the background is never selected through the list
        TLayer *layer = slide->GetItems(index);
        // A layer without a current key frame is not selected; the user is asked about adding a
        // key frame instead.
        if (!layer->mKeyFrames.GetCurrent()) {
            askAddKeyFrame(layer);
            return;
        }
        SlideContainer->setSelectedLayer(index);
        mSelectedUpdate = 1;
    });
    connect(ListBoxLayers, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // A double click on the visibility box only flips it.
        const QRect row = ListBoxLayers->visualItemRect(item);
        // The signal carries no position, so the pointer's present place is mapped into the
        // viewport to find out which part of the row was hit.
        const QPoint at = ListBoxLayers->viewport()->mapFromGlobal(QCursor::pos());
        if (row.contains(at) && at.x() - row.left() < kVisibilityColumnWidth)
            return;
        PanelPlayerDblClick();
    });
    // One signal serves both the box and the name. Changes made by the code itself are told apart
    // by UpdatingComponents, which has to be raised around each of them.
    connect(ListBoxLayers, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        TLayer *layer = layerOfItem(item);
        if (!layer || UpdatingComponents)
            return;
        const int row = ListBoxLayers->row(item);
        // A box that disagrees with the layer means the user flipped it; otherwise the text must
        // have changed. If neither changed, RenameLayer finds the same caption and returns without
        // an undo step.
        if ((item->checkState() == Qt::Checked) != layer->Visible)
            ToggleVisibility(row);
        else
            RenameLayer(row, item->text().toStdString());
    });
}

// Runs after buildAddMenu and after the pages have registered their commands, since the commands
// are looked up here by name.
void TFormEditor::fillAddMenu() {
    // Between the editor's own layers stand those of the pages, registered by the pages.
    Commands.AddTo(*PopupMenuLayers,
                   {"ItemAddImage", nullptr, "ItemAddVideo", "ItemAddGIF", nullptr, "ItemAddText",
                    "ItemAdd3DText", "ItemAddParticlesText", "ItemAnimText", nullptr, "ItemAddSnow",
                    "ItemAddOtherSnow", nullptr, "ItemAddParticles", nullptr, "ItemAddClipart",
                    "ItemAddSunlightLayer"});
    QAction *shapes = Commands.AddSubmenu("ItemAddShapes", QString::fromUtf8("Фигуры"));
    PopupMenuLayers->addAction(shapes);
    Commands.AddTo(*shapes->menu(), {"ItemAddShape4", "ItemAddShape3", "ItemAddShape2",
                                     "ItemAddShape1", nullptr, "ItemAddShape5"});
}

void TFormEditor::buildEditMenus() {
    PopupMenuEdit = new QMenu(this);
    PopupMenuEdit->setObjectName("PopupMenuEdit");
    Commands.AddTo(*PopupMenuEdit,
                   {"ItemCut", "ItemCopy", "ItemPaste", nullptr, "ItemDelete", nullptr,
                    "ItemMoveUp", "ItemMoveDown", nullptr, "ItemDoubleLayer"});
    // The separator goes and comes with the item under it.
    QAction *clipartSeparator = PopupMenuEdit->addSeparator();
    // The action is held by reference in the lambda below, so it must live as long as the
    // connection can fire.
    QAction &clipart = Commands.Require("ItemImageLayerAsClipart");
    PopupMenuEdit->addAction(&clipart);
    connect(&clipart, &QAction::visibleChanged, clipartSeparator,
            [clipartSeparator, &clipart] { clipartSeparator->setVisible(clipart.isVisible()); });
    // States are worked out at the moment the menu opens, so they reflect the present selection,
    // clipboard and history.
    connect(PopupMenuEdit, &QMenu::aboutToShow, this, [this] { UpdateButtons(); });
    auto popEdit = [this](QWidget *widget, QPoint at) {
        PopupMenuEdit->popup(widget->mapToGlobal(at));
    };
    PanelPlayer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PanelPlayer, &QWidget::customContextMenuRequested, this, [this, popEdit](QPoint at) {
        if (!OnlyPreviewMode)
            popEdit(PanelPlayer, at);
    });
    // A scroll area reports this position in its viewport's coordinates, so the viewport and not
    // the list is used to map it to the screen.
    connect(ListBoxLayers, &QWidget::customContextMenuRequested, this,
            [this, popEdit](QPoint at) { popEdit(ListBoxLayers->viewport(), at); });

    PopupMenuForm = new QMenu(this);
    PopupMenuForm->setObjectName("PopupMenuForm");
    Commands.AddTo(*PopupMenuForm,
                   {"ItemFormAddImage", "ItemFormAddText", nullptr, "ItemUndo", "ItemRedo"});
    connect(PopupMenuForm, &QMenu::aboutToShow, this, [this] { UpdateButtons(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (!OnlyPreviewMode)
            PopupMenuForm->popup(mapToGlobal(at));
    });
}

// Flips the flag of the selected photo; a selection of another kind, or none, is ignored.
void TFormEditor::ItemImageLayerAsClipartClick() {
    auto *photo = dynamic_cast<TZelLayerImage *>(selectedLayer());
    if (!photo)
        return;
    {
        auto lock = LockShow(SlideContainer.get());
        photo->EffectsAndCropData.UseAsClipart = !photo->EffectsAndCropData.UseAsClipart;
    }
    // The tick is set from the layer's flag, so the two agree even if the action had already
    // toggled itself.
    Commands.Require("ItemImageLayerAsClipart").setChecked(photo->EffectsAndCropData.UseAsClipart);
    IsModified = true;
}

// Returns null when there is no slide or no layer at the selected index, so callers test the
// result before using it.
TLayer *TFormEditor::selectedLayer() const {
    TSlide *slide = GetCurrentSlide();
    return slide ? slide->GetItems(slide->getSelected()) : nullptr;
}

// Rows are made from scratch, from the slide's last layer to its first, so the topmost layer is
// the first row. With four listed layers, layer 3 becomes row 0 and layer 0 becomes row 3.
void TFormEditor::rebuildLayerList() {
    TSlide *slide = GetCurrentSlide();
    UpdatingComponents = true;
    ListBoxLayers->clear();
    if (slide) {
        auto lock = LockShow(SlideContainer.get());
        for (int i = slide->Count() - 1; i >= 0; --i) {
            TLayer *layer = slide->GetItems(i);
            // A skipped layer leaves no gap, so a row number cannot be turned into a layer index
            // by arithmetic; the stored address is used instead.
            if (!IsListedLayer(*layer))
                continue;
            const TLayerCaption caption = GetLayerCaption(*layer, sourceOf(*layer));
            auto *item = new QListWidgetItem(QString::fromStdString(caption.Caption));
            item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(layer)));
            item->setData(kKindIconRole, caption.Icon);
            // A nested slide's row gets no pencil, and its right end does not answer the pointer.
            item->setData(kRenamableRole, !is<TZelLayerSlide>(layer));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
            item->setCheckState(layer->Visible ? Qt::Checked : Qt::Unchecked);
            item->setSizeHint(QSize(0, ListBoxLayers->property("tag").toInt() == 1
                                           ? kThumbnailRowHeight
                                           : kPlainRowHeight));
            ListBoxLayers->addItem(item);
        }
    }
    // Called after the lock above is released, with UpdatingComponents still raised.
    refreshLayerThumbnails();
    UpdatingComponents = false;
    // Clearing the list lost the current row, so it is set again from the slide's own selection;
    // -1 leaves no row current.
    SelectListLayer(slide ? slide->getSelected() : -1);
}

// Updates texts in place, keeping rows, selection and scroll position, for captions that change
// while the set of layers does not.
void TFormEditor::refreshLayerCaptions() {
    TSlide *slide = GetCurrentSlide();
    // A row being renamed keeps what the user types: its editor has the focus inside the list.
    const QWidget *focus = QApplication::focusWidget();
    if (!slide || (focus && focus != ListBoxLayers && ListBoxLayers->isAncestorOf(focus)))
        return;
    const bool wasUpdating = UpdatingComponents;
    UpdatingComponents = true;
    {
        auto lock = LockShow(SlideContainer.get());
        for (int row = 0; row < ListBoxLayers->count(); ++row) {
            QListWidgetItem *item = ListBoxLayers->item(row);
            const TLayer *layer = layerOfItem(item);
            // Membership is checked before the caption is asked for, because the row's address may
            // belong to a layer already deleted.
            if (slide->IndexOf(layer) < 0)
                continue; // gone: the next rebuild drops the row
            const QString caption =
                QString::fromStdString(GetLayerCaption(*layer, sourceOf(*layer)).Caption);
            // An unchanged text is left alone, sparing the list a change signal and a repaint.
            if (item->text() != caption)
                item->setText(caption);
        }
    }
    UpdatingComponents = wasUpdating;
}

// Goes from index to layer to row, since the two numberings differ. A missing slide, a bad index
// or an unlisted layer ends with no current row.
void TFormEditor::SelectListLayer(int LayerIndex) {
    TSlide *slide = GetCurrentSlide();
    const TLayer *layer = slide ? slide->GetItems(LayerIndex) : nullptr;
    for (int row = 0; row < ListBoxLayers->count(); ++row)
        if (layer && layerOfItem(ListBoxLayers->item(row)) == layer) {
            ListBoxLayers->setCurrentRow(row);
            return;
        }
    // Selection and current row are separate things in Qt; UpdateButtons looks at the current row,
    // so clearing the selection alone would not do.
    ListBoxLayers->clearSelection();
    ListBoxLayers->setCurrentRow(-1);
}

// Brings the list, the key frame controls and the property page in line with the given layer
// index. It only shows the selection and does not change the slide's own.
void TFormEditor::showSelectedLayer(int Index) {
    TSlide *slide = GetCurrentSlide();
    if (Index < 0) {
        ListBoxLayers->clearSelection();
        ListBoxKeyFrames->clear();
    }
    mSelectedLayer = Index;
    TLayer *layer = slide ? slide->GetItems(Index) : nullptr;
    // With no layer the panels are still refreshed, so nothing of the previous layer stays on
    // view; a slide in effects mode keeps its snow page.
    if (!layer) {
        PageControlLayers->setCurrentWidget(
            LayerPage(slide && slide->UseSnow ? "PageSnow" : "PageEmptyLayer"));
        KeyFrameToComponents();
        UpdateKeyFrameBrowser();
        PropertyPagesChanged(nullptr);
        return;
    }
    SelectListLayer(Index);
    {
        // Raised while the key frame controls are filled by code, marking those changes as not the
        // user's; it must come down again before the method goes on.
        UpdatingKeyFrame = true;
        // A mode without an item gives a negative number, and the box then keeps its present
        // choice. The camera has a separate box.
        const int item = EasingItemOfMode(layer->mKeyFrames.animation.mMode);
        if (item >= 0)
            (is<TLayerCamera>(layer) ? ComboBoxAnimation6 : ComboBoxAnimation1)
                ->setCurrentIndex(item);
        ListBoxKeyFrames->clear();
        // Key frames count from 0 in the layer and from 1 on screen, so index 0 is shown as №1.
        for (int i = 0; i < layer->mKeyFrames.Count(); ++i)
            ListBoxKeyFrames->addItem(QString::fromUtf8("Ключевой кадр №%1").arg(i + 1));
        ListBoxKeyFrames->setCurrentRow(layer->mKeyFrames.getSelection());
        UpdatingKeyFrame = false;
    }
    PageControlLayers->setCurrentWidget(LayerPage(pageOfLayer(layer)));
    UpdateKeyFrameBrowser();
    KeyFrameToComponents();
    PropertyPagesChanged(layer);
    // A stopped render thread is asked for a single frame, so the preview shows the new selection
    // without starting playback.
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
}

// The flags say what is about to be added on top of the videos and GIFs already in the slide. An
// empty message means it fits; otherwise the user is told here, so callers simply give up.
bool TFormEditor::CheckVideoLimit(bool AddVideo, bool AddGif) {
    int videos = 0, gifs = 0;
    CountVideoLayers(GetCurrentSlide(), videos, gifs);
    const std::string message = VideoLimitMessage(videos, gifs, AddVideo, AddGif);
    if (message.empty())
        return true;
    Host->Ask(message, TMsgFlags::IconInformation);
    return false;
}

// The shared ending of the add commands. A null layer, as after a failed addition, leaves
// playback, selection and page as they were. Call it after the show lock is released, as the
// callers here do.
void TFormEditor::commonEnding(TLayer *Layer) {
    TSlide *slide = GetCurrentSlide();
    if (!Layer || !slide)
        return;
    ButtonStopClick();
    SlideContainer->setSelectedLayer(slide->IndexOf(Layer));
    mSelectedUpdate = 1;
    mWasCreate = 1;
    // The timer's handler is called directly, after the selection and both flags are set, so the
    // new layer is handled now and not at the next tick; the layer page is shown after that.
    TimerOpenGLTimer();
    PageControl->setCurrentWidget(PageLayer);
}

// For a layer that is already in the slide. It records no undo step, so the caller has to do that
// before adding the layer.
void TFormEditor::SelectAddedLayer(TLayer *Layer) {
    commonEnding(Layer);
    IsModified = true;
}

void TFormEditor::AddPhotos(const std::vector<std::string> &Files) {
    TSlide *slide = GetCurrentSlide();
    if (Files.empty() || !slide)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One step is recorded for the whole batch, so a single undo takes back all the files
    // together.
    recordStep();
    TLayer *last = nullptr;
    for (const std::string &file : Files) {
        const bool animated = IsAnimatedFile(file);
        // The limit is checked again for each animated file, because GIFs added earlier in the
        // loop are already counted in the slide. The check may open a message, so it runs before
        // the lock is taken.
        if (animated && !CheckVideoLimit(false, true))
            continue; // one over the limit is refused; the other files go on
        auto lock = LockShow(SlideContainer.get());
        TLayer *added =
            animated ? AddGifLayer(kSlideEditorContext, slide, file, Host->ShowSettings(), 0.4)
                     : AddImageLayer(kSlideEditorContext, slide, file, fpmFit, Host->ShowSettings(),
                                     0.4);
        // A file that fails to load does not replace the last good layer, so the selection ends on
        // the last photo really added.
        if (added)
            last = added;
    }
    QApplication::restoreOverrideCursor();
    commonEnding(last);
    IsModified = true;
}

void TFormEditor::AddText() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    recordStep();
    TLayer *added = nullptr;
    {
        // The lock covers just the addition and is gone before commonEnding runs.
        auto lock = LockShow(SlideContainer.get());
        added = AddTextLayer(kSlideEditorContext, slide, "Текст", Host->ShowSettings());
    }
    commonEnding(added);
    IsModified = true;
}

void TFormEditor::AddShape(int Kind) {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    using TAdd = TLayer *(*)(int, TSlide *, const TSlideShowSettings *);
    // Kind is the index here and slot 0 is a filler, so Kind 2 calls AddStarLayer; new entries
    // also need the range check below widened.
    static const TAdd adders[] = {nullptr, AddEllipseLayer, AddStarLayer, AddTriangleLayer,
                                  AddRectangleLayer};
    // Tested before recordStep, so an unknown kind leaves no empty undo step.
    if (Kind < 1 || Kind > 4)
        return;
    recordStep();
    TLayer *added = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        added = adders[Kind](kSlideEditorContext, slide, Host->ShowSettings());
    }
    commonEnding(added);
    // Moves keyboard input from the menu or panel to the preview, where the new shape is.
    PanelPlayer->setFocus();
    IsModified = true;
}

void TFormEditor::AddVideo() { addClip(true); }

void TFormEditor::AddGif() { addClip(false); }

// False means a GIF. The limit is checked before the file dialog opens, so the user does not pick
// a file only to have it refused, and a cancelled dialog leaves no undo step.
void TFormEditor::addClip(bool Video) {
    TSlide *slide = GetCurrentSlide();
    if (!slide || !CheckVideoLimit(Video, !Video))
        return;
    const auto file = UserDialogs.OpenMediaFile(Video ? TMediaKind::Video : TMediaKind::Gif);
    if (!file)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    recordStep();
    TLayer *added = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        const TSlideShowSettings *settings = Host->ShowSettings();
        const int gpu = kSlideEditorContext;
        if (Video)
            added = AddVideoLayer(gpu, slide, *file, fpmFit, settings, 0.4);
        else if (IsAnimatedFile(*file))
            added = AddGifLayer(gpu, slide, *file, settings, 0.4);
        else // a still GIF is a photo
            added = AddImageLayer(gpu, slide, *file, fpmFit, settings, 0.4);
    }
    QApplication::restoreOverrideCursor();
    commonEnding(added);
    IsModified = true;
}

void TFormEditor::AddTextWithStyle(int Tag) {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // The hint is skipped once its box is ticked in the stored hint settings. Its answer is not
    // looked at: the text is added either way.
    if (Tag == 1 && SlideHas3DText(slide)) {
        TFormAfter3dText hint(this, UserDialogs.HintSettings());
        if (!hint.CheckBox->isChecked())
            UserDialogs.Ask(hint);
    }
    // There is no recordStep here as in the other add commands; the history manager is handed to
    // the helper instead.
    TLayer *added = AddTextLayerWithStyle(kSlideEditorContext, HistoryManager.get(), Tag, *this,
                                          Host->ShowSettings());
    if (!added)
        return;
    // The pages make their panels (the glow text's is made on demand) before the page shows, so
    // it is laid out whole when it appears.
    PropertyPagesChanged(added);
    commonEnding(added);
    IsModified = true;
}

void TFormEditor::AddClipart() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    const auto file = UserDialogs.PickFromGallery({"Clipart", {}, true, false});
    if (!file)
        return;
    recordStep();
    TLayer *added = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        added = AddClipartLayer(kSlideEditorContext, slide, *file, Host->ShowSettings(), 0.4);
    }
    commonEnding(added);
    // commonEnding raised this before running TimerOpenGLTimer; setting it again leaves it raised
    // after that run.
    mSelectedUpdate = 1;
    IsModified = true;
}

void TFormEditor::AddOtherShape() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    const auto file = UserDialogs.PickFromGallery({"Resources\\Shapes", {}, false, false});
    // An empty choice counts as a cancel, as there would be no shape file to load.
    if (!file || file->empty())
        return;
    recordStep();
    TLayer *added = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        added = AddShapeLayer(kSlideEditorContext, *file, slide, Host->ShowSettings());
    }
    commonEnding(added);
    PanelPlayer->setFocus();
    IsModified = true;
}

void TFormEditor::ButtonCopyClick() {
    PauseAudioPreview();
    auto lock = LockShow(SlideContainer.get());
    TLayerClipboard &clipboard = LayerClipboard();
    // The old content goes first, so copying with nothing selected leaves the clipboard empty and
    // Paste disabled.
    clipboard.Layer.reset();
    clipboard.Source.clear();
    if (TLayer *layer = selectedLayer()) {
        // Allocate gives an object of the layer's own kind, which the paste depends on when it
        // tests for GIF and video.
        clipboard.Layer = layer->Allocate();
        clipboard.Layer->Copy(*layer, true);
        clipboard.Source = sourceOf(*layer);
    }
}

void TFormEditor::ButtonPasteClick() {
    PauseAudioPreview();
    TLayerClipboard &clipboard = LayerClipboard();
    TSlide *slide = GetCurrentSlide();
    if (!clipboard.Layer || !slide)
        return;
    // Only GIFs and videos count towards the limit; a copied video, for example, asks for
    // CheckVideoLimit(true, false). The slide may have changed since the copy, so the check
    // belongs here.
    const bool gif = is<TZelLayerGIF>(clipboard.Layer.get());
    const bool video = is<TZelLayerVideo>(clipboard.Layer.get());
    if ((gif || video) && !CheckVideoLimit(video, gif))
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        // The clipboard's layer is passed by reference and stays where it is, so the same layer
        // can be pasted again.
        PasteLayer(*slide, *clipboard.Layer, clipboard.Source);
    }
    mSelectedUpdate = 1;
    update();
    IsModified = true;
}

void TFormEditor::ButtonDeleteClick(bool Ask) {
    PauseAudioPreview();
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // In effects mode the snow layer is the one deleted, whatever is selected. The mode is read
    // once, before the deletion, and decides the question, the target and the clean-up.
    const bool snow = slide->UseSnow;
    // Any answer other than 6 leaves the slide as it was, and since the step is recorded
    // afterwards, a refusal adds nothing to the history.
    if (Ask &&
        Host->Ask(snow ? "Удалить текущий эффект для слайда?" : "Удалить текущий выделенный слой?",
                  TMsgFlags::YesNoQuestion) != 6)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        if (snow) {
            slide->DeleteLayer(slide->FoundSnowLayer());
        } else if (TLayer *layer = selectedLayer()) {
            // The layer's resources are released in the player's and the editor's contexts while
            // the pointer is still good; the next call removes the layer.
            layer->Release(kPlayerContext);
            layer->Release(kSlideEditorContext);
            SlideContainer->DeleteSelectedLayer();
        }
    }
    if (snow) { // without its effect the slide leaves the effects mode and its tabs return
        PausePlaying();
        SetSnowMode(false);
    }
    mSelectedUpdate = 1;
    TimerOpenGLTimer();
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
    IsModified = true;
}

void TFormEditor::ButtonCutClick() {
    PauseAudioPreview();
    // The copy must come first, as the deletion takes away the selected layer and the textures its
    // path is looked up by. No question is asked, because the layer can be pasted back.
    ButtonCopyClick();
    ButtonDeleteClick(false);
    IsModified = true;
}

void TFormEditor::ItemDoubleLayerClick() {
    TLayer *layer = selectedLayer();
    TSlide *slide = GetCurrentSlide();
    if (!layer || !slide)
        return;
    const bool gif = is<TZelLayerGIF>(layer), video = is<TZelLayerVideo>(layer);
    if ((gif || video) && !CheckVideoLimit(false, true))
        return;
    recordStep();
    PausePlaying();
    {
        auto lock = LockShow(SlideContainer.get());
        // The double is made straight from the slide's layer, so the clipboard keeps what it held.
        DuplicateLayer(*slide, *layer);
    }
    mSelectedUpdate = 1;
    update();
    IsModified = true;
}

void TFormEditor::ButtonMoveTopClick() {
    PauseAudioPreview();
    TSlide *slide = GetCurrentSlide();
    // In effects mode the snow layer moves whatever the selection; UpdateButtons picks its index
    // the same way, so the menu item's state speaks of the layer that will move.
    TLayer *layer =
        slide && slide->UseSnow ? slide->GetItems(slide->FoundSnowLayer()) : selectedLayer();
    // This also covers a missing slide, since selectedLayer is then null, so the slide is valid
    // below.
    if (!layer)
        return;
    recordStep();
    MoveLayerUp(layer, slide);
    IsModified = true;
}

void TFormEditor::ButtonMoveBottomClick() {
    PauseAudioPreview();
    TSlide *slide = GetCurrentSlide();
    // The same choice of layer as in ButtonMoveTopClick; the two must stay alike, or up and down
    // would move different layers.
    TLayer *layer =
        slide && slide->UseSnow ? slide->GetItems(slide->FoundSnowLayer()) : selectedLayer();
    if (!layer)
        return;
    recordStep();
    MoveLayerDown(layer, slide);
    IsModified = true;
}

void TFormEditor::AlignSelected(int Tag) {
    TLayer *layer = selectedLayer();
    // Alignment needs a current key frame; without one nothing is recorded or moved.
    if (!layer || !layer->mKeyFrames.GetCurrent())
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        AlignLayer(*layer, Tag, ShowScreenBox(SlideContainer.get(), kSlideEditorContext));
    }
    if (RenderThread)
        RenderThread->renderOneFrameAndStop();
    IsModified = true;
}

// Flips the layer and then sets the box from it, so it works both when the user's click has
// already changed the box and when it has not.
void TFormEditor::ToggleVisibility(int Row) {
    TLayer *layer = layerOfItem(ListBoxLayers->item(Row));
    if (!layer)
        return;
    recordStep();
    {
        auto lock = LockShow(SlideContainer.get());
        layer->Visible = !layer->Visible;
    }
    // Without the flag, setCheckState could emit itemChanged and send the handler into a second
    // pass for the same change.
    UpdatingComponents = true;
    ListBoxLayers->item(Row)->setCheckState(layer->Visible ? Qt::Checked : Qt::Unchecked);
    UpdatingComponents = false;
    IsModified = true;
}

void TFormEditor::setUpLayerRenaming() {
    ListBoxLayers->setItemDelegate(new TLayerRowDelegate(ListBoxLayers));
    // F2 or the pencil start a rename; a double click opens the layer as in the preview.
    ListBoxLayers->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Without tracking, Qt sends move events only while a button is held, and the pointer's shape
    // would not change on hovering.
    ListBoxLayers->viewport()->setMouseTracking(true);
    // Mouse events of a list go to its viewport, so the filter is set there and not on the list;
    // layerListEvent handles them.
    ListBoxLayers->viewport()->installEventFilter(this);
    // A scroll moves the row away from its box: what was typed is kept.
    connect(ListBoxLayers->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { CommitLayerName(); });
    // A press anywhere else in the program keeps what was typed, even on a control that takes
    // no focus from the box.
    auto *watch = new TMouseDownFilter([this] { return LayerNameBox(); },
                                       [this] { CommitLayerName(); }, this);
    qApp->installEventFilter(watch);
}

// Returns true only for the release that opens a rename; everything else is left to the list's
// normal handling.
bool TFormEditor::layerListEvent(QEvent *Event) {
    QWidget *port = ListBoxLayers->viewport();
    if (Event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent *>(Event)->position().toPoint();
        // While a name is being edited no place is special, so the hand and the tooltip go away.
        const TRowPlace place =
            LayerNameBox() ? TRowPlace::Elsewhere : rowPlace(*ListBoxLayers, at);
        if (place == TRowPlace::Elsewhere)
            port->unsetCursor();
        else
            port->setCursor(Qt::PointingHandCursor);
        port->setToolTip(place == TRowPlace::Rename ? QString::fromUtf8("Переименовать слой")
                                                    : QString());
        return false;
    }
    if (Event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(Event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && !LayerNameBox() &&
            rowPlace(*ListBoxLayers, at) == TRowPlace::Rename) {
            // editItem opens the box regardless of the edit triggers, which allow only the
            // keyboard. Returning true marks the release as used up.
            ListBoxLayers->editItem(ListBoxLayers->itemAt(at));
            return true;
        }
    }
    return false;
}

// There is no separate flag for a rename in progress: a null result is how the other methods know
// that none is open.
QWidget *TFormEditor::LayerNameBox() const {
    // The list sets no widgets of its own on rows: a row's widget is its open name box.
    for (int row = 0; row < ListBoxLayers->count(); ++row)
        if (QWidget *box = ListBoxLayers->indexWidget(ListBoxLayers->model()->index(row, 0)))
            return box;
    return nullptr;
}

// Does nothing without an open box, so the scroll and mouse hooks may call it freely. Committing
// writes the text to the row, whose itemChanged then leads to RenameLayer. It has to precede the
// closing, which drops the box. The slots are protected in the view, hence the calls by name, and
// direct so that both are done on return.
void TFormEditor::CommitLayerName() {
    QWidget *box = LayerNameBox();
    if (!box)
        return;
    // The list's own ending of an edit, as leaving the box would run it.
    QMetaObject::invokeMethod(ListBoxLayers, "commitData", Qt::DirectConnection,
                              Q_ARG(QWidget *, box));
    QMetaObject::invokeMethod(
        ListBoxLayers, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, box),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TFormEditor::RenameLayer(int Row, const std::string &Name) {
    TLayer *layer = layerOfItem(ListBoxLayers->item(Row));
    // An unchanged name ends here, so opening the box and leaving it neither records a step nor
    // turns an automatic caption into a fixed one.
    if (!layer || Name == GetLayerCaption(*layer, sourceOf(*layer)).Caption)
        return;
    recordStep();
    const QString trimmed = QString::fromStdString(Name).trimmed();
    // A name of spaces alone clears UserName, so the caption is no longer the user's; any other
    // name is kept as typed, including its outer spaces.
    layer->UserName = trimmed.isEmpty() ? std::string() : Name;
    UpdatingComponents = true;
    // The row shows what GetLayerCaption now returns, which can differ from the typed text, as
    // after a blank name.
    ListBoxLayers->item(Row)->setText(
        QString::fromStdString(GetLayerCaption(*layer, sourceOf(*layer)).Caption));
    UpdatingComponents = false;
    IsModified = true;
}

// Gathers the state of slide, list, clipboard and history, lets CommandStates and
// OrderButtonStates decide, and applies the results in one go. Without a slide the commands keep
// their last states.
void TFormEditor::UpdateButtons() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    TLayer *layer = selectedLayer();
    TCommandInputs in;
    in.CameraMode = slide->UseCamera;
    in.SnowMode = slide->UseSnow;
    // Both are needed: a layer can be selected in the slide without having a row in the list.
    in.RowSelected = ListBoxLayers->currentRow() >= 0 && layer;
    in.LayerIsNestedSlide = is<TZelLayerSlide>(layer);
    in.LayerHasSelectedKeyFrame = layer && layer->mKeyFrames.GetCurrent();
    in.ClipboardHoldsLayer = LayerClipboard().Layer != nullptr;
    in.ListHasRows = ListBoxLayers->count() > 0;
    in.UndoActive = HistoryManager->GetUndoActive();
    in.RedoActive = HistoryManager->GetRedoActive();
    const TCommandStates s = CommandStates(in);
    const int count = slide->Count();
    // The last layer is the topmost one; a frame there is recognised by its name, and the order
    // rules are told of it.
    const bool topIsFrame = count > 0 && slide->GetItems(count - 1)->name == "ramka";
    const bool hasCamera = slide->FoundCameraLayer() >= 0;
    const int index = slide->UseSnow ? slide->FoundSnowLayer() : slide->IndexOf(layer);
    // The camera flag is passed only outside effects mode, matching the index above, which then
    // belongs to the snow layer.
    const TOrderStates order =
        OrderButtonStates(index, count, topIsFrame, hasCamera, slide->UseCamera && !slide->UseSnow);
    // For anything but a photo this is null: the clipart item is hidden, and its tick is off
    // without the null pointer being read. Hiding it also hides the separator tied to it in
    // buildEditMenus.
    const auto *photo = dynamic_cast<const TZelLayerImage *>(layer);
    const bool plainPhoto = photo != nullptr;
    auto enabled = [](bool on) { return TCommandState{.Enabled = on}; };
    Commands.ApplyStates({
        {"ActionAddLayer", enabled(s.AddLayer)},
        {"ActionCameraMode", enabled(s.CameraMode)},
        {"ActionSnowMode", enabled(s.SnowMode)},
        {"ActionAlign", enabled(s.Align)},
        {"ItemUndo", enabled(s.Undo)},
        {"ItemRedo", enabled(s.Redo)},
        {"ItemDelete", enabled(s.Delete)},
        {"ItemPaste", enabled(s.Paste)},
        {"ItemCopy", enabled(s.Copy)},
        {"ItemCut", enabled(s.Cut)},
        {"ItemDoubleLayer", enabled(s.Copy)},
        {"ItemMoveUp", enabled(order.Up)},
        {"ItemMoveDown", enabled(order.Down)},
        {"ItemImageLayerAsClipart",
         {.Visible = plainPhoto, .Checked = plainPhoto && photo->EffectsAndCropData.UseAsClipart}},
    });
}
