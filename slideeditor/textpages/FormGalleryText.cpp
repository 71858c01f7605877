/*
 * Lets the user pick a ready-made text style from a picture gallery and either adds a new text, 3D
 * text or glowing text layer with it or restyles an existing layer. A tab decides which folder is
 * listed, and the chosen picture leads to a style file of the same base name beside it. That path
 * is kept in SelectPreset when the dialog is accepted, and the caller then uses the same gallery
 * object, still alive, to build or restyle the layer. A stored program setting can skip the
 * gallery when adding, and then the layer gets its default look. Undo records are made after the
 * user's consent and before the slide changes.
 */
#include "slideeditor/textpages/FormGalleryText.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideHistory.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/textpages/TextStyle.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const char *const kNewText = "ТЕКСТ";
// Relative to the resources folder. The closing slash matters, because file names are appended to
// it directly.
const char *const kGlowFolder = "Particles/Gallery/Светящийся текст/";

// Only the presence of the value counts, not what it holds, so a stored false would hide the
// gallery as well. If the settings key cannot be opened, the gallery is shown.
bool hideTextStylesSet() {
    platform::settings::TSettingsKey key;
    return OpenProgramSettingsKey(&key) && key.ValueExists("HideTextStyles");
}

TSlide *currentSlide() { return SlideContainer ? SlideContainer->getCurrentSlide() : nullptr; }

} // namespace

// Indexes follow the order in which the gallery's constructor adds its tabs. Any other index, such
// as -1 for no current tab, gives an empty string, which TabControlChange takes as nothing to
// list.
std::string TextStyleFolder(int TabIndex) {
    switch (TabIndex) {
    case 0:
        return "TextStyles/Base/";
    case 1:
        return "TextStyles/3D/";
    case 2:
        return kGlowFolder;
    default:
        return {};
    }
}

// Only the last extension is cut, so "Gold.v2.png" looks for "Gold.v2.ftf" and then
// "Gold.v2.txtst" in the same folder. If both exist the .ftf wins; if neither does, the result is
// empty.
std::string ChooseStylePreset(const std::string &ThumbnailPath) {
    const QFileInfo thumbnail(QString::fromStdString(ThumbnailPath));
    const QString base = thumbnail.dir().filePath(thumbnail.completeBaseName());
    for (const char *extension : {".ftf", ".txtst"}) {
        const QString candidate = base + extension;
        if (QFileInfo(candidate).isFile())
            return candidate.toStdString();
    }
    return {};
}

TFormGalleryText::TFormGalleryText(QWidget *Parent)
    : QDialog(Parent), ResourcesFolder(GetResourcesPath()) {
    setObjectName("FormGalleryText");
    setWindowTitle(QString::fromUtf8("Стили"));
    auto *layout = new QVBoxLayout(this);
    TabControl = new QTabBar(this);
    TabControl->setObjectName("TabControl");
    for (const char *tab : {"Надписи    ", " 3D-текст    ", "Светящийся текст    "})
        TabControl->addTab(QString::fromUtf8(tab));
    layout->addWidget(TabControl);
    PanelInfo = new QLabel(QString::fromUtf8("Для большей реалистичности, светящийся текст "
                                             "рекомендуется размещать на темном фоне."),
                           this);
    PanelInfo->setObjectName("PanelInfo");
    PanelInfo->setWordWrap(true);
    layout->addWidget(PanelInfo);
    BrowserGallery = new TThumbnailView(this);
    BrowserGallery->setObjectName("BrowserGallery");
    BrowserGallery->SetThumbnailSize(133, 133);
    BrowserGallery->SetShowCaptions(false);
    layout->addWidget(BrowserGallery, 1);
    LabelEmpty = new QLabel(QString::fromUtf8("(пусто)"), this);
    LabelEmpty->setObjectName("LabelEmpty");
    LabelEmpty->setAlignment(Qt::AlignCenter);
    layout->addWidget(LabelEmpty);
    auto *buttons = new QHBoxLayout;
    CheckBoxHide = new QCheckBox(QString::fromUtf8("Не показывать окно выбора стилей"), this);
    CheckBoxHide->setObjectName("CheckBoxHide");
    ButtonOK = new QPushButton(QString::fromUtf8("Добавить на слайд"), this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addWidget(CheckBoxHide);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    resize(640, 520);

    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });
    connect(BrowserGallery, &TThumbnailView::selectionChanged, this,
            [this] { BrowserGalleryImageSelect(); });
    connect(BrowserGallery, &TThumbnailView::thumbnailDoubleClicked, this, [this] {
        if (ButtonOK->isEnabled())
            ButtonOKClick();
    });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first addTab made tab 0 current before the signal was connected, so the first listing
    // has to be started by hand. A later setCurrentIndex(0) emits nothing and relies on this call.
    TabControlChange();
}

void TFormGalleryText::TabControlChange() {
    BrowserGallery->Clear();
    const int tab = TabControl->currentIndex();
    PanelInfo->setVisible(tab == 2);
    BrowserGallery->SetSoftShadow(tab == 2);
    const std::string folder = TextStyleFolder(tab);
    std::vector<std::string> files;
    if (!folder.empty() && ListFolder(ResourcesFolder + folder, nullptr, &files)) {
        for (const std::string &name : files) {
            // Compared in lower case, so "A.PNG" is listed too; the style files lying beside the
            // pictures are passed over.
            const QString lower = QString::fromStdString(name).toLower();
            if (lower.endsWith(".jpg") || lower.endsWith(".png"))
                BrowserGallery->AppendFile(QString::fromStdString(ResourcesFolder + folder + name));
        }
        // A folder may hold files but no pictures, hence the check of the gallery's own count
        // before selecting the first one.
        if (!files.empty() && BrowserGallery->Count() > 0)
            BrowserGallery->SetSelectedIndex(0);
    }
    // Called directly so that the button and the empty label are also right when nothing was
    // listed or selected.
    BrowserGalleryImageSelect();
}

void TFormGalleryText::BrowserGalleryImageSelect() {
    ButtonOK->setEnabled(BrowserGallery->SelectedIndex() >= 0);
    LabelEmpty->setVisible(BrowserGallery->Count() == 0);
}

// The old choice is cleared first, so an attempt that ends without a style file leaves
// SelectPreset empty and the dialog open.
void TFormGalleryText::ButtonOKClick() {
    SelectPreset.clear();
    const int selected = BrowserGallery->SelectedIndex();
    if (selected < 0)
        return;
    const std::string chosen = ChooseStylePreset(BrowserGallery->FileName(selected).toStdString());
    if (chosen.empty())
        return; // a picture without its style stays in the gallery
    SelectPreset = chosen;
    accept();
}

// Both accept and reject end here, so the check box is stored only on acceptance. It is written
// only when ticked, since hideTextStylesSet looks for the value's mere presence. isHidden tells
// whether the box was hidden explicitly, as ApplyTextStyleToLayer does, whatever the state of the
// dialog around it.
void TFormGalleryText::done(int Result) {
    if (Result == QDialog::Accepted && !CheckBoxHide->isHidden() && CheckBoxHide->isChecked()) {
        platform::settings::TSettingsKey key;
        if (OpenProgramSettingsKey(&key))
            key.WriteBool("HideTextStyles", true);
    }
    QDialog::done(Result);
}

void TFormGalleryText::resizeEvent(QResizeEvent *Event) {
    QDialog::resizeEvent(Event);
    FitThumbnailGrid(BrowserGallery);
}

void TFormGalleryText::showEvent(QShowEvent *Event) {
    QDialog::showEvent(Event);
    FitThumbnailGrid(BrowserGallery);
}

// Exceptions stop here, so a layer just added by GetLayerFromSelectedStyle is still returned to
// its caller.
void TFormGalleryText::ApplyFromSelectedStyle(TLayer *Layer) {
    if (!Layer)
        return;
    try {
        TTextStyle style;
        style.LoadFromFile(SelectPreset); // a partly read style still applies
        style.ApplyToLayer(Layer, SlideContainer.get());
    } catch (const std::exception &) {
    }
}

// The kind of layer follows the tab that was current when the dialog closed, not the one it was
// opened on. Returns null without a current slide.
TLayer *TFormGalleryText::GetLayerFromSelectedStyle(const TSlideShowSettings *Settings) {
    TSlide *slide = currentSlide();
    if (!slide)
        return nullptr;
    TLayer *layer = nullptr;
    // Held until the return, so adding the layer and styling it happen under one lock.
    auto lock = LockShow(SlideContainer.get());
    switch (TabControl->currentIndex()) {
    case 0:
        layer = AddTextLayer(GpuNum, slide, kNewText, Settings);
        ApplyFromSelectedStyle(layer);
        break;
    case 1:
        layer = Add3DTextLayer(GpuNum, slide, kNewText, Settings);
        ApplyFromSelectedStyle(layer);
        break;
    case 2:
        // The preset is itself the file the particles layer is made from, so no style is applied
        // afterwards.
        layer = AddParticlesLayer(GpuNum, slide, SelectPreset, Settings);
        break;
    default:
        break;
    }
    return layer;
}

// Returns null when the user cancels or no layer can be added. With the gallery shown, TabIndex is
// only the starting tab; with it hidden, TabIndex decides the kind of layer.
TLayer *AddTextLayerWithStyle(int GpuNum, THistoryManager *HistoryManager, int TabIndex,
                              TFormEditor &Editor, const TSlideShowSettings *Settings) {
    if (!hideTextStylesSet()) {
        TFormGalleryText gallery(&Editor);
        gallery.GpuNum = GpuNum;
        gallery.TabControl->setCurrentIndex(TabIndex);
        if (!Editor.UserDialogs.Ask(gallery))
            return nullptr;
        // Recorded after the dialog, so cancelling leaves no undo step, and before the layer is
        // added, so the record precedes the change.
        if (HistoryManager)
            HistoryManager->AddRecord();
        return gallery.GetLayerFromSelectedStyle(Settings);
    }
    TSlide *slide = currentSlide();
    // Checked before the history record, so a refused call adds no undo step.
    if (!slide || TabIndex < 0 || TabIndex > 2)
        return nullptr;
    if (HistoryManager)
        HistoryManager->AddRecord();
    auto lock = LockShow(SlideContainer.get());
    if (TabIndex == 0)
        return AddTextLayer(GpuNum, slide, kNewText, Settings);
    if (TabIndex == 1)
        return Add3DTextLayer(GpuNum, slide, kNewText, Settings);
    // A particles layer needs a file to be built from, so without the gallery a fixed preset is
    // used.
    return AddParticlesLayer(
        GpuNum, slide, GetResourcesPath() + kGlowFolder + "Переливающийся текст.ftf", Settings);
}

// Returns false, with no undo record made, for a null layer or a cancelled dialog.
bool ApplyTextStyleToLayer(THistoryManager *HistoryManager, TLayer *Layer, TFormEditor &Editor) {
    if (!Layer)
        return false;
    TFormGalleryText gallery(&Editor);
    gallery.TabControl->setCurrentIndex(dynamic_cast<TZelLayer3DText *>(Layer) ? 1 : 0);
    // The style is for this layer's kind: no tabs to switch (blank tabs looked broken).
    gallery.TabControl->hide();
    // Hiding the box also keeps done() from storing the setting, which concerns only the adding of
    // layers.
    gallery.CheckBoxHide->hide();
    gallery.ButtonOK->setText(QString::fromUtf8("Применить стиль"));
    if (!Editor.UserDialogs.Ask(gallery))
        return false;
    if (HistoryManager)
        HistoryManager->AddRecord();
    gallery.ApplyFromSelectedStyle(Layer);
    return true;
}

// Restyles the selected layer of the current slide and tells whether a style was applied.
// IsModified is only ever raised here, so cancelling keeps an earlier true, while the property
// pages are refreshed and the focus goes back to the player panel in either case.
bool ItemLoadTextStyleClick(TFormEditor &Editor) {
    Editor.ButtonStopClick();
    TSlide *slide = Editor.GetCurrentSlide();
    TLayer *layer = slide ? slide->GetItems(slide->getSelected()) : nullptr;
    if (!layer)
        return false;
    const bool flat =
        dynamic_cast<TZelLayerText *>(layer) || dynamic_cast<TZelLayer3DText *>(layer);
    // Other layers go to the animated text's style chooser, which refuses what is no such text.
    const bool applied =
        flat ? ApplyTextStyleToLayer(Editor.HistoryManager.get(), layer, Editor)
             : ChangeAnimTextStyle(&Editor, dynamic_cast<TZelLayerAnimText *>(layer),
                                   ApplyTextStyleFile);
    if (applied)
        Editor.IsModified = true;
    Editor.PropertyPagesChanged(layer);
    if (Editor.PanelPlayer)
        Editor.PanelPlayer->setFocus();
    return applied;
}
