/*
 * Shows the fill and the options of the selected shape layer and stores what the user changes.
 * ShapeToComponents copies the layer into the controls while Editing->Updating is set, which keeps
 * the change handlers from treating those values as edits. In the other direction a slider only
 * writes text into its edit box, the edit's handler calls Editing->Changed(), and
 * ComponentsToShape later reads the edit boxes, so the edits and not the sliders hold the value to
 * store. The layer is looked up afresh on each step, since the selection may have moved on.
 */
#include "slideeditor/pages/PageShape.h"

#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/FillControls.h"
#include "slideeditor/pages/GlowOption.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/pages/PlacementButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Writes fill only when the layer is of this kind, and the result tests fill itself, so the caller
// must start with nullptr for a chain of these calls to work.
template <class Kind> bool fillOf(TLayer *layer, TBackgroundData *&fill) {
    if (auto *shape = dynamic_cast<Kind *>(layer))
        fill = &shape->BackgroundData;
    return fill != nullptr;
}

// The result tells whether the layer is of this kind, not how the texture update went; it is what
// ends the chain in rebuildShape.
template <class Kind> bool rebuildIf(TLayer *layer) {
    auto *shape = dynamic_cast<Kind *>(layer);
    if (shape)
        shape->UpdateTexture(SlideContainer.get(), true);
    return shape != nullptr;
}

// The first matching kind ends the || chain, so a shape is rebuilt once. A null layer fails every
// cast and nothing happens.
void rebuildShape(TLayer *layer) {
    (void)(rebuildIf<TZelLayerRectangle>(layer) || rebuildIf<TZelLayerTriangle>(layer) ||
           rebuildIf<TZelLayerEllipse>(layer) || rebuildIf<TZelLayerStar>(layer) ||
           rebuildIf<TZelLayerShape>(layer));
}

int optionValue(const QLineEdit *edit, const TShapeOption &option) {
    return ShapeOptionValue(edit->text().toStdString(), option);
}

} // namespace

// The result points into the layer, so it is not the caller's to delete and must not outlive the
// layer. A null layer gives nullptr as well.
TBackgroundData *ShapeFill(TLayer *Layer) {
    TBackgroundData *fill = nullptr;
    (void)(fillOf<TZelLayerRectangle>(Layer, fill) || fillOf<TZelLayerTriangle>(Layer, fill) ||
           fillOf<TZelLayerEllipse>(Layer, fill) || fillOf<TZelLayerStar>(Layer, fill) ||
           fillOf<TZelLayerShape>(Layer, fill));
    return fill;
}

TPageShape::TPageShape(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PageShapeControls");
    Editing = new TPageEditing(
        Editor, UpdateIntervalMs, [this] { ComponentsToShape(); }, [this] { ShapeToComponents(); });
    Editing->setParent(this);
    auto *layout = new QVBoxLayout(this);
    AddPageTitle(layout, "Заливка фигуры:", "LabelTitleShape");
    TFillTarget target;
    target.Fill = [this] { return ShapeFill(TLayerCommands(mEditor).SelectedLayer()); };
    target.Rebuild = [this] { rebuildShape(TLayerCommands(mEditor).SelectedLayer()); };
    target.Reload = [this] { Editing->Load(); };
    target.ShapeRules = true;
    Fill = new TFillControls(Editor, kShapeFillNames, std::move(target));
    layout->addWidget(Fill);
    layout->addWidget(TGlowOptions::Of(Editor).AddOption("CheckBoxRenderModeShapes"));

    PanelTitleShapeParams = AddPageTitle(layout, "Параметры фигуры:", "PanelTitleShapeParams");
    // Builds one line of label, slider and edit, and hands the new widgets back through the
    // reference parameters.
    auto row = [&](QWidget *&panel, const char *name, QLabel *&label, QLineEdit *&edit,
                   const char *editName, QSlider *&bar, const char *barName) {
        panel = new QWidget;
        panel->setObjectName(name);
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        label = new QLabel;
        edit = new QLineEdit;
        edit->setObjectName(editName);
        edit->setMaximumWidth(56);
        bar = new QSlider(Qt::Horizontal);
        bar->setObjectName(barName);
        grid->addWidget(label, 0, 0);
        grid->addWidget(bar, 0, 1);
        grid->addWidget(edit, 0, 2);
        layout->addWidget(panel);
    };
    // Local because the star points label gets its text once here, while LabelShape1 is rewritten
    // for each kind of shape.
    QLabel *label2 = nullptr;
    row(PanelShapeParams1, "PanelShapeParams1", LabelShape1, EditShape1, "EditShape1",
        TrackBarShape1, "TrackBarShape1");
    row(PanelShapeParams2, "PanelShapeParams2", label2, EditShape2, "EditShape2", TrackBarShape2,
        "TrackBarShape2");
    label2->setText(QString::fromUtf8(kStarPoints.Label));
    // Set before the signals are connected: a new slider stands at 0, and the range 4..24 moves it
    // to 4, which would otherwise write "4" into the edit.
    TrackBarShape2->setRange(kStarPoints.MinValue, kStarPoints.MaxValue);
    EditShape2->setMaxLength(kStarPoints.MaxLength);
    layout->addStretch(1);

    // textChanged, unlike textEdited, also fires for setText, and that is how a slider move
    // reaches the edit's handler and gets stored.
    connect(EditShape1, &QLineEdit::textChanged, this, [this] { editShape1Changed(); });
    connect(EditShape2, &QLineEdit::textChanged, this, [this] {
        if (Editing->Updating)
            return;
        // The slider cannot go below 4. Without the blocker, typing the "1" of "12" would move it
        // to an allowed number, and its handler would overwrite the half-typed text.
        const QSignalBlocker quiet(TrackBarShape2);
        TrackBarShape2->setValue(optionValue(EditShape2, kStarPoints));
        Editing->Changed();
    });
    connect(TrackBarShape1, &QSlider::valueChanged, this, [this](int value) {
        if (!Editing->Updating)
            EditShape1->setText(QString::number(value) + "%");
    });
    connect(TrackBarShape2, &QSlider::valueChanged, this, [this](int value) {
        if (!Editing->Updating)
            EditShape2->setText(QString::number(value));
    });
    DockPage(this, Editor.LayerPage("PageShape"));
}

void TPageShape::SelectionChanged(TLayer *Layer) {
    if (ShapeFill(Layer))
        Editing->Load();
}

// Ranges and lengths are set before the values they limit. Kinds without options, such as
// triangles, get their fill and glow loaded and the option panels hidden.
void TPageShape::ShapeToComponents() {
    TUpdatingScope updating(Editing->Updating);
    TLayer *layer = TLayerCommands(mEditor).SelectedLayer();
    TBackgroundData *fill = ShapeFill(layer);
    if (!fill)
        return;
    Fill->Load(*fill);
    TGlowOptions::Of(mEditor).Load();
    const bool rectangle = dynamic_cast<TZelLayerRectangle *>(layer) != nullptr;
    const bool star = dynamic_cast<TZelLayerStar *>(layer) != nullptr;
    PanelTitleShapeParams->setVisible(rectangle || star);
    PanelShapeParams1->setVisible(rectangle || star);
    PanelShapeParams2->setVisible(star);
    if (!rectangle && !star)
        return;
    const TShapeOption &option = rectangle ? kRectangleRounding : kStarThickness;
    const int value = rectangle ? RoundingToBox(layer->radius3) : ThicknessToBox(layer->radius2);
    LabelShape1->setText(QString::fromUtf8(option.Label));
    // QSlider cuts a value to its current range: after a star (10..98) a rounding of 100 would
    // stop at 98 if the value came first. The edit is alike, as a star's limit of 3 characters
    // would cut "100%" to "100".
    TrackBarShape1->setRange(option.MinValue, option.MaxValue);
    EditShape1->setMaxLength(option.MaxLength);
    EditShape1->setText(QString::number(value) + "%");
    TrackBarShape1->setValue(value);
    if (star) {
        EditShape2->setText(QString::number(layer->numPoints));
        TrackBarShape2->setValue(layer->numPoints);
    }
}

// Does nothing while the controls are being loaded, as they may then hold a mix of old and new
// values.
void TPageShape::ComponentsToShape() {
    TLayer *layer = TLayerCommands(mEditor).SelectedLayer();
    if (Editing->Updating || !ShapeFill(layer))
        return;
    // Held to the end of the method, so the option fields and the geometry built from them change
    // under one lock.
    auto lock = LockShow(SlideContainer.get());
    if (dynamic_cast<TZelLayerRectangle *>(layer)) {
        layer->radius3 = BoxToRounding(optionValue(EditShape1, kRectangleRounding));
    } else if (dynamic_cast<TZelLayerStar *>(layer)) {
        layer->radius2 = BoxToThickness(optionValue(EditShape1, kStarThickness));
        layer->numPoints = optionValue(EditShape2, kStarPoints);
    }
    layer->createGeometry(false);
}

// Runs for typing and for slider moves alike. An emptied box returns early, so the layer keeps its
// value while the user clears the text to type another.
void TPageShape::editShape1Changed() {
    if (Editing->Updating)
        return;
    const std::string text = NormalisedPercentText(EditShape1->text().toStdString());
    if (text.empty())
        return;
    if (EditShape1->text().toStdString() != text) {
        // setText would otherwise fire textChanged and enter this method again. Typed "45" becomes
        // "45%", with the cursor placed at the end.
        const QSignalBlocker quiet(EditShape1);
        EditShape1->setText(QString::fromStdString(text));
        EditShape1->setCursorPosition(int(EditShape1->text().size()));
    }
    TLayer *layer = TLayerCommands(mEditor).SelectedLayer();
    const TShapeOption &option =
        dynamic_cast<TZelLayerStar *>(layer) ? kStarThickness : kRectangleRounding;
    {
        // Keeps the slider from answering with a setText of its own, which would replace the text
        // just typed.
        const QSignalBlocker quiet(TrackBarShape1);
        TrackBarShape1->setValue(optionValue(EditShape1, option));
    }
    Editing->Changed();
}
