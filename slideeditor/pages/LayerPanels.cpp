/*
 * Builds the property panels for nested-slide and sunlight layers, puts them on the editor's pages
 * when first needed, and adds new sunlight layers from the gallery. TLayerPanelsPage drives the
 * panels: a selection change first clears the sunlight pictures, then finds or creates the panel
 * that fits the layer's type and lets it load. The panels keep no layer pointer but ask the editor
 * for the selected layer each time. Zoom, turn, fit and mask buttons run TLayerCommands, while
 * replacing and adding a sunlight picture do their own undo record, locked change and refresh.
 */
#include "slideeditor/pages/LayerPanels.h"

#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/EditorPictures.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/pages/PlacementButtons.h"
#include "widgets/UserDialogs.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

QPushButton *button(QGridLayout *grid, const char *name, const char *caption, int row, int col) {
    auto *b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    b->setAutoDefault(false);
    grid->addWidget(b, row, col);
    return b;
}

QLabel *title(QVBoxLayout *layout, const char *caption) {
    auto *label = new QLabel(QString::fromUtf8(caption));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    return label;
}

// Zoom in, zoom out, turn left and turn right, named by Names, in the first two grid rows.
std::array<QPushButton *, 4> addTurnButtons(QGridLayout *grid, TFormEditor &editor, QWidget *owner,
                                            const std::array<const char *, 4> &names) {
    // captions, commands and the caller's names share one index, so their order must agree. Index
    // 2, for example, is turn left and lands in row 2 / 2 = 1, column 2 % 2 = 0.
    static const char *const captions[] = {"Увеличить", "Уменьшить", "Повернуть влево",
                                           "Повернуть вправо"};
    static void (*const commands[])(TLayerCommands) = {
        [](TLayerCommands c) { c.Zoom(true); }, [](TLayerCommands c) { c.Zoom(false); },
        [](TLayerCommands c) { c.QuarterTurn(-1); }, [](TLayerCommands c) { c.QuarterTurn(1); }};
    std::array<QPushButton *, 4> buttons{};
    for (int i = 0; i < 4; ++i) {
        buttons[size_t(i)] = button(grid, names[size_t(i)], captions[i], i / 2, i % 2);
        // commands is static, so the lambda uses it without a capture. With owner as the context,
        // the connection ends when the panel is destroyed.
        QObject::connect(buttons[size_t(i)], &QPushButton::clicked, owner,
                         [&editor, i] { commands[i](TLayerCommands(editor)); });
    }
    return buttons;
}

// An empty name matches any object name, so the search goes by type alone through the editor's
// whole object tree.
template <class Panel> Panel *findPanel(TFormEditor *Editor) {
    return Editor ? Editor->findChild<Panel *>(QString(), Qt::FindChildrenRecursively) : nullptr;
}

template <class Panel> Panel *ensurePanel(TFormEditor *Editor, const char *Page) {
    if (!Editor)
        return nullptr;
    if (Panel *found = findPanel<Panel>(Editor))
        return found;
    // The panel is built without a parent and must end up below the editor, where findPanel looks;
    // otherwise the next call would make a second one.
    auto *panel = new Panel(*Editor);
    DockPage(panel, Editor->LayerPage(Page));
    panel->show();
    return panel;
}

// Gives null both when nothing is selected and when the layer is of another kind, since
// dynamic_cast passes null through.
template <class Kind> Kind *selectedOf(TFormEditor &Editor) {
    return dynamic_cast<Kind *>(TLayerCommands(Editor).SelectedLayer());
}

} // namespace

TFormLayerSlide::TFormLayerSlide(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("FormLayerSlide");
    auto *layout = new QVBoxLayout(this);
    title(layout, "Слайд:")->setObjectName("LabelTitleLayerSlide");
    auto *grid = new QGridLayout;
    const auto turns = addTurnButtons(
        grid, Editor, this,
        {"ButtonSlideZoomIn", "ButtonSlideZoomOut", "ButtonRotateSlide1", "ButtonRotateSlide2"});
    ButtonSlideZoomIn = turns[0];
    ButtonSlideZoomOut = turns[1];
    ButtonRotateSlide1 = turns[2];
    ButtonRotateSlide2 = turns[3];
    layout->addLayout(grid);
    Image32LayerSlide = new QLabel;
    Image32LayerSlide->setObjectName("Image32LayerSlide");
    Image32LayerSlide->setFixedSize(160, 90);
    Image32LayerSlide->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image32LayerSlide, 0, Qt::AlignHCenter);
    LabelLayerSlideNum = new QLabel;
    LabelLayerSlideNum->setObjectName("LabelLayerSlideNum");
    LabelLayerSlideNum->setAlignment(Qt::AlignCenter);
    layout->addWidget(LabelLayerSlideNum);
    ButtonResetScale = new QPushButton(QString::fromUtf8("Задать позицию по умолчанию"));
    ButtonResetScale->setObjectName("ButtonResetScale");
    ButtonResetScale->setAutoDefault(false);
    layout->addWidget(ButtonResetScale);
    layout->addStretch(1);
    connect(ButtonResetScale, &QPushButton::clicked, this,
            [this] { TLayerCommands(mEditor).ResetPlacement(); });
}

void TFormLayerSlide::LayerSlideToComponents() {
    TUpdatingScope updating(UpdatingComponents);
    if (auto *layer = selectedOf<TZelLayerSlide>(mEditor)) {
        LabelLayerSlideNum->setText(
            QString::fromStdString(LayerSlideCaption(layer->mCurrentSlide)));
        // The picture number follows the same flag as the caption: 1 when mCurrentSlide is set,
        // otherwise 2.
        Image32LayerSlide->setPixmap(
            QPixmap::fromImage(EditorPictures::NestedSlide(layer->mCurrentSlide ? 1 : 2)));
    }
}

TFormLayerSunlight::TFormLayerSunlight(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("FormLayerSunlight");
    auto *layout = new QVBoxLayout(this);
    title(layout, "Засветки и текстуры:")->setObjectName("LabelTitleSunlight");
    auto *top = new QGridLayout;
    const auto turns = addTurnButtons(
        top, Editor, this, {"ButtonZoomIn", "ButtonZoomOut", "ButtonRotate1", "ButtonRotate2"});
    ButtonZoomIn = turns[0];
    ButtonZoomOut = turns[1];
    ButtonRotate1 = turns[2];
    ButtonRotate2 = turns[3];
    layout->addLayout(top);
    Image32Texture = new QLabel;
    Image32Texture->setObjectName("Image32Texture");
    Image32Texture->setFixedSize(160, 90);
    Image32Texture->setAlignment(Qt::AlignCenter);
    Image32Texture->setFrameShape(QFrame::StyledPanel);
    Image32Texture->installEventFilter(this);
    layout->addWidget(Image32Texture);
    auto *grid = new QGridLayout;
    ButtonFill = button(grid, "ButtonFill", "Растянуть", 0, 0);
    ButtonFit = button(grid, "ButtonFit", "Уместить", 0, 1);
    ButtonReplace = button(grid, "ButtonReplace", "Заменить", 1, 0);
    ButtonDelete = button(grid, "ButtonDelete", "Удалить", 1, 1);
    layout->addLayout(grid);
    Mask = new TLayerMaskControls(Editor, "Sunlight");
    layout->addWidget(Mask);
    layout->addStretch(1);

    // run is copied into the click handler because the parameter is gone once the constructor
    // moves on. Clicks are dropped while the panel is being filled.
    auto command = [this](QPushButton *b, auto run) {
        connect(b, &QPushButton::clicked, this, [this, run] {
            if (!UpdatingComponents)
                run(TLayerCommands(mEditor));
        });
    };
    command(ButtonFill, [](TLayerCommands c) { c.FillToScreen(); });
    command(ButtonFit, [](TLayerCommands c) { c.FitToScreen(); });
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { ButtonReplaceClick(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { mEditor.ButtonDeleteClick(); });
}

void TFormLayerSunlight::LayerSunlightToComponents() {
    TUpdatingScope updating(UpdatingComponents);
    auto *layer = selectedOf<TZelLayerSunlight>(mEditor);
    if (!layer)
        return;
    ShowPagePicture(Image32Texture, TLayerCommands::PicturePath(*layer));
    Mask->Load(layer);
    // The mask section is shared with other pages and its Load leaves this button's text alone, so
    // the caption is renewed here on each refresh.
    Mask->ButtonSelect->setText(QString::fromUtf8(
        TLayerCommands::MaskPath(*layer).empty() ? "Выбрать маску..." : "Заменить маску..."));
}

// Uses the usual setters with nothing to show: the empty path empties the picture label, and the
// null layer brings back the no-mask label and disables the clear button.
void TFormLayerSunlight::ClearPictures() {
    ShowPagePicture(Image32Texture, {});
    Mask->Load(nullptr);
}

// Returns true only after the layer has been given a new file. Cancelling or picking the current
// file again ends before the undo record, so the history gains no empty step.
bool TFormLayerSunlight::ButtonReplaceClick() {
    auto *layer = selectedOf<TZelLayerSunlight>(mEditor);
    if (UpdatingComponents || !layer)
        return false;
    const std::string old = TLayerCommands::PicturePath(*layer);
    const auto chosen = mEditor.UserDialogs.PickFromGallery({"Images\\Sunlight", old, true, false});
    if (!chosen || *chosen == old)
        return false;
    mEditor.HistoryManager->AddRecord();
    {
        auto lock = LockShow(SlideContainer.get());
        layer->ReplaceFileName(*chosen, SlideContainer.get(), true);
    }
    // The lock's block has ended here, and the panel reloads itself at once instead of waiting for
    // the editor's refresh.
    LayerSunlightToComponents();
    mEditor.IsModified = true;
    mEditor.mSelectedUpdate = 1;
    return true;
}

bool TFormLayerSunlight::eventFilter(QObject *Watched, QEvent *Event) {
    // Only a double click replaces the picture; single clicks pass on to the base class.
    if (Watched == Image32Texture && Event->type() == QEvent::MouseButtonDblClick) {
        ButtonReplaceClick();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

TFormLayerSlide *EnsureLayerSlidePanel(TFormEditor *Editor) {
    return ensurePanel<TFormLayerSlide>(Editor, "PageLayerSlide");
}

TFormLayerSunlight *EnsureLayerSunlightPanel(TFormEditor *Editor) {
    return ensurePanel<TFormLayerSunlight>(Editor, "PageLayerSunlight");
}

TFormLayerSunlight *FindLayerSunlightPanel(TFormEditor *Editor) {
    return findPanel<TFormLayerSunlight>(Editor);
}

// Looks the panel up without creating it, so clearing before the panel exists does nothing.
void ClearLayerSunlightPictures(TFormEditor *Editor) {
    if (TFormLayerSunlight *panel = FindLayerSunlightPanel(Editor))
        panel->ClearPictures();
}

TLayer *AddSunlightLayerFromGallery(TFormEditor *Editor) {
    // Works only for the editor that the global FormEditor points to; the null test comes first,
    // so a null Editor is turned away even while FormEditor is null.
    if (!Editor || Editor != FormEditor)
        return nullptr;
    TSlide *slide = Editor->GetCurrentSlide();
    if (!slide)
        return nullptr;
    const auto chosen = Editor->UserDialogs.PickFromGallery({"Images\\Sunlight", {}, true, false});
    if (!chosen)
        return nullptr;
    Editor->HistoryManager->AddRecord();
    TLayer *layer = nullptr;
    {
        auto lock = LockShow(SlideContainer.get());
        layer = AddSunlightLayer(kSlideEditorContext, slide, *chosen, Editor->Host->ShowSettings());
        // The selection is an index, so the new layer's position is looked up. It is set under the
        // same lock as the insertion, so no other holder of the lock sees the layer added but not
        // yet selected.
        if (layer)
            slide->setSelected(slide->IndexOf(layer));
    }
    if (layer) {
        EnsureLayerSunlightPanel(Editor);
        Editor->ButtonStopClick();
        // Set before the timer routine is called by hand, so that this very pass can already see
        // it.
        Editor->mSelectedUpdate = 1;
        Editor->TimerOpenGLTimer();
        Editor->PageControl->setCurrentWidget(Editor->PageLayer);
    }
    Editor->IsModified = true;
    return layer;
}

namespace {

class TLayerPanelsPage : public TPropertyPage {
public:
    TLayerPanelsPage(TFormEditor &Editor, TCommandSink &Commands) : mEditor(Editor) {
        // The command keeps a reference to the editor, so it must not be run after the editor is
        // gone.
        Commands.Add("ItemAddSunlightLayer", QString::fromUtf8("Засветки и текстуры"),
                     [&Editor] { AddSunlightLayerFromGallery(&Editor); });
    }
    // Layer only decides which panel to use; the panel then reads the editor's own selection, so
    // the two must already agree. A null layer or one of another kind fails both casts and just
    // leaves the sunlight pictures cleared.
    void SelectionChanged(TLayer *Layer) override {
        ClearLayerSunlightPictures(&mEditor);
        if (dynamic_cast<TZelLayerSlide *>(Layer))
            EnsureLayerSlidePanel(&mEditor)->LayerSlideToComponents();
        else if (dynamic_cast<TZelLayerSunlight *>(Layer))
            EnsureLayerSunlightPanel(&mEditor)->LayerSunlightToComponents();
    }

private:
    TFormEditor &mEditor;
};

} // namespace

std::unique_ptr<TPropertyPage> MakeLayerPanelsPage(TFormEditor &Editor, TCommandSink &Commands) {
    return std::make_unique<TLayerPanelsPage>(Editor, Commands);
}
