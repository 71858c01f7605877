/*
 * Keeps one glow mode and its switch in step between a set of check boxes and the selected layer.
 * Load copies the layer's values into Mode, Enabled and the boxes. A click goes the other way
 * through Clicked, which updates Mode and Enabled and then signals mEditing, whose store callback
 * is Store. The updating flag in mEditing makes Clicked and Store return early while Load is
 * filling the boxes.
 */
#include "slideeditor/pages/GlowOption.h"

#include "engine/show/Layer.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerPanels.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "widgets/HintWindows.h"
#include "widgets/UserDialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kGlowInterval = 400;
const char *const kTagProperty = "tag";
} // namespace

TGlowOptions::TGlowOptions(TFormEditor &Editor) : QObject(&Editor), mEditor(Editor) {
    setObjectName("GlowOptions");
    mEditing = new TPageEditing(
        Editor, kGlowInterval, [this] { Store(); }, [this] { Load(); });
    mEditing->setParent(this);
}

// The lookup goes by object name among the editor's direct children, so it depends on the
// constructor naming the object GlowOptions and passing the editor as its parent.
TGlowOptions &TGlowOptions::Of(TFormEditor &Editor) {
    if (auto *found = Editor.findChild<TGlowOptions *>("GlowOptions", Qt::FindDirectChildrenOnly))
        return *found;
    return *new TGlowOptions(Editor);
}

QWidget *TGlowOptions::AddOption(const QString &CheckBoxName) {
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(QString::fromUtf8("Режим свечения"));
    box->setObjectName(CheckBoxName);
    box->setProperty(kTagProperty, 0);
    auto *help = new QPushButton(QString::fromUtf8("Как работает режим свечения?"));
    // mBoxes does not hold the new box yet, so the first row's button becomes
    // ButtonHelpRenderMode1.
    help->setObjectName("ButtonHelpRenderMode" + QString::number(mBoxes.size() + 1));
    help->setAutoDefault(false);
    help->setFlat(true);
    help->setStyleSheet("text-align: left; text-decoration: underline;");
    layout->addWidget(box);
    layout->addWidget(help, 0, Qt::AlignLeft);
    connect(box, &QCheckBox::clicked, this, [this, box] { Clicked(box); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    // When destroyed fires, only the QObject part of the box is left, so the pointer is compared
    // and not dereferenced. Without this removal, Load and Box would walk over a dangling pointer.
    connect(box, &QObject::destroyed, this,
            [this, box] { std::erase(mBoxes, static_cast<QCheckBox *>(box)); });
    mBoxes.push_back(box);
    return row;
}

QCheckBox *TGlowOptions::Box(const QString &CheckBoxName) const {
    for (QCheckBox *box : mBoxes)
        if (box->objectName() == CheckBoxName)
            return box;
    return nullptr;
}

bool TGlowOptions::Updating() const { return mEditing->Updating; }

void TGlowOptions::Load() {
    TUpdatingScope updating(mEditing->Updating);
    TLayer *layer = TLayerCommands(mEditor).SelectedLayer();
    if (!layer)
        return;
    Mode = layer->mRenderMode;
    Enabled = layer->mRenderModeEnabled;
    for (QCheckBox *box : mBoxes) {
        box->setProperty(kTagProperty, Mode);
        box->setChecked(Enabled);
    }
}

void TGlowOptions::Store() {
    TLayer *layer = TLayerCommands(mEditor).SelectedLayer();
    if (!layer || mEditing->Updating)
        return;
    auto lock = LockShow(SlideContainer.get());
    layer->mRenderMode = Mode;
    layer->mRenderModeEnabled = Enabled;
}

void TGlowOptions::Clicked(QCheckBox *Box) {
    if (mEditing->Updating)
        return;
    // Qt has already flipped the check state, while the tag property still holds the mode from
    // before the click; both go into the new tag.
    const int tag = GlowTagAfterClick(Box->property(kTagProperty).toInt(), Box->isChecked());
    Box->setProperty(kTagProperty, tag);
    Mode = tag;
    Enabled = Box->isChecked();
    // Mode and Enabled must be set before this, as Store reads them and not the box.
    mEditing->Changed();
    mEditor.IsModified = true;
}

void TGlowOptions::ShowHelp() {
    TFormHelpRenderMode help(&mEditor);
    if (mEditor.UserDialogs.Ask(help) == 1)
        AddSunlightLayerFromGallery(&mEditor);
}
