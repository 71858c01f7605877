/*
 * Builds the page shared by photo and animated GIF layers and moves values between its controls
 * and the selected layer. Reflection and photo group changes go through Editing: its timer records
 * an undo step, runs ComponentsToPhoto and then reloads the page with PhotoToComponents. Cropping
 * and filters do not use the timer; their click handlers ask the user first, then record the undo
 * step, change the layer under the show lock and mark the slide modified. Both handlers finish
 * with afterDialog, whether the user accepted or cancelled.
 */
#include "slideeditor/pages/PagePhoto.h"

#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/FormEffects.h"
#include "slideeditor/pages/GlowOption.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/pages/PlacementButtons.h"
#include "slideeditor/pages/ReflectionControls.h"
#include "widgets/UserDialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPagePhoto::TPagePhoto(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PagePhotoControls");
    Editing = new TPageEditing(
        Editor, UpdateIntervalMs, [this] { ComponentsToPhoto(); }, [this] { PhotoToComponents(); });
    // Makes the page the owner, so the timer object is destroyed with it.
    Editing->setParent(this);
    auto *layout = new QVBoxLayout(this);
    LabelTitlePhoto = static_cast<QLabel *>(AddPageTitle(layout, "Фото:", "LabelTitlePhoto"));
    Image32Photo = new QLabel;
    Image32Photo->setObjectName("Image32Photo");
    Image32Photo->setFixedSize(160, 100);
    Image32Photo->setAlignment(Qt::AlignCenter);
    Image32Photo->setFrameShape(QFrame::StyledPanel);
    Image32Photo->installEventFilter(this);
    layout->addWidget(Image32Photo);
    AddPlacementButtons(
        layout, Editor, "Photo", true, [this] { TLayerCommands(mEditor).ReplacePicture(); }, this);

    PanelTitlePhotoEffects = new QWidget;
    PanelTitlePhotoEffects->setObjectName("PanelTitlePhotoEffects");
    auto *titleLayout = new QVBoxLayout(PanelTitlePhotoEffects);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    LabelTitlePhotoEffect = static_cast<QLabel *>(
        AddPageTitle(titleLayout, "Эффекты для фото:", "LabelTitlePhotoEffect"));
    layout->addWidget(PanelTitlePhotoEffects);
    PanelPhotoEffects = new QWidget;
    PanelPhotoEffects->setObjectName("PanelPhotoEffects");
    auto *effects = new QHBoxLayout(PanelPhotoEffects);
    effects->setContentsMargins(0, 0, 0, 0);
    ButtonImageCrop = new QPushButton(QString::fromUtf8("Кадрировать"));
    ButtonImageCrop->setObjectName("ButtonImageCrop");
    ButtonImageEffects = new QPushButton(QString::fromUtf8("Фото фильтры"));
    ButtonImageEffects->setObjectName("ButtonImageEffects");
    for (QPushButton *b : {ButtonImageCrop, ButtonImageEffects}) {
        b->setAutoDefault(false);
        effects->addWidget(b);
    }
    layout->addWidget(PanelPhotoEffects);
    connect(ButtonImageCrop, &QPushButton::clicked, this, [this] { ButtonImageCropClick(); });
    connect(ButtonImageEffects, &QPushButton::clicked, this, [this] { ButtonImageEffectsClick(); });

    Reflection = new TReflectionControls(
        layout, "Photo", [this] { Editing->Changed(); }, [this] { return Editing->Updating; },
        this);
    ComboBoxPhotoGroup = new QComboBox;
    ComboBoxPhotoGroup->setObjectName("ComboBoxPhotoGroup");
    for (int i = 0; i < kPhotoGroupCount; ++i)
        ComboBoxPhotoGroup->addItem(QString::fromStdString(PhotoGroupCaption(i)));
    layout->addWidget(ComboBoxPhotoGroup);
    // This also fires when PhotoToComponents sets the index; Changed ignores it then because the
    // updating flag is set, otherwise merely selecting a layer would start an edit.
    connect(ComboBoxPhotoGroup, &QComboBox::currentIndexChanged, this,
            [this] { Editing->Changed(); });
    layout->addWidget(TGlowOptions::Of(Editor).AddOption("CheckBoxRenderModePhoto"));
    Mask = new TLayerMaskControls(Editor, "Photo");
    layout->addWidget(Mask);
    layout->addStretch(1);
    DockPage(this, Editor.LayerPage("PagePhoto"));
}

// TLayerImage alone is not enough to load the page: the layer must also be a photo or a GIF, so
// other layers derived from TLayerImage are passed over.
void TPagePhoto::SelectionChanged(TLayer *Layer) {
    if (dynamic_cast<TLayerImage *>(Layer) &&
        (dynamic_cast<TZelLayerImage *>(Layer) || dynamic_cast<TZelLayerGIF *>(Layer)))
        Editing->Load();
}

void TPagePhoto::PhotoToComponents() {
    TUpdatingScope updating(Editing->Updating);
    auto *layer = dynamic_cast<TLayerImage *>(TLayerCommands(mEditor).SelectedLayer());
    if (!layer)
        return;
    TGlowOptions::Of(mEditor).Load();
    Reflection->Load(*layer);
    // A group outside the list shows as the nearest item: -1 selects item 0, and a number past the
    // end selects the last one. For a photo, the next store writes the shown item back to the
    // layer.
    ComboBoxPhotoGroup->setCurrentIndex(std::clamp(layer->GroupID, 0, kPhotoGroupCount - 1));
    // One page serves both kinds: a GIF hides the group, crop and filter controls, and the titles
    // change with it.
    const bool photo = dynamic_cast<TZelLayerImage *>(layer) != nullptr;
    ComboBoxPhotoGroup->setVisible(photo);
    PanelTitlePhotoEffects->setVisible(photo);
    PanelPhotoEffects->setVisible(photo);
    LabelTitlePhoto->setText(QString::fromUtf8(photo ? "Фото:" : "Анимация:"));
    LabelTitlePhotoEffect->setText(
        QString::fromUtf8(photo ? "Эффекты для фото:" : "Эффекты для анимации:"));
    ShowPagePicture(Image32Photo, TLayerCommands::PicturePath(*layer));
    Mask->Load(layer);
}

void TPagePhoto::ComponentsToPhoto() {
    if (Editing->Updating)
        return;
    auto *layer = dynamic_cast<TLayerImage *>(TLayerCommands(mEditor).SelectedLayer());
    if (!layer)
        return;
    // Taken after the early returns and held to the end, so reflection, group and geometry change
    // together under the lock.
    auto lock = LockShow(SlideContainer.get());
    Reflection->Store(*layer);
    // The group box is hidden for a GIF, so its index must not overwrite the GroupID of such a
    // layer.
    if (dynamic_cast<TZelLayerImage *>(layer))
        layer->GroupID = ComboBoxPhotoGroup->currentIndex();
    layer->createGeometry(false);
}

// Brings the key frame controls up to date and requests a refresh of the selection through
// mSelectedUpdate. It runs after the locked block of the caller has ended.
void TPagePhoto::afterDialog() {
    mEditor.KeyFrameToComponents();
    mEditor.mSelectedUpdate = 1;
}

// Copies the crop into a request, lets the dialog edit the copy and writes it back only on OK, so
// a cancel changes nothing in the layer. The show lock is taken after the dialog closes and is
// therefore not held while the user works.
bool TPagePhoto::ButtonImageCropClick() {
    auto *photo = dynamic_cast<TZelLayerImage *>(TLayerCommands(mEditor).SelectedLayer());
    if (!photo)
        return false;
    TEffectsAndCropData &data = photo->EffectsAndCropData;
    TCropRequest request;
    request.FileName = data.FileName;
    request.Crop = data.ImageCrop;
    request.Proportions = data.ImageCropSaveProportions;
    // The automatic crop has no flag of its own: a positive ratio means on, and CropProportions
    // gives -1 for off.
    request.AutoCrop = data.ImageProportions > 0;
    const bool ok = mEditor.UserDialogs.Crop(request);
    if (ok) {
        // Recorded before the first assignment, so that the undo step precedes the change.
        mEditor.HistoryManager->AddRecord();
        auto lock = LockShow(SlideContainer.get());
        data.ImageCropSaveProportions = request.Proportions;
        data.ImageCrop = request.Crop;
        // Must follow the new ImageCrop and come before UpdateTexture, so the texture is updated
        // with the crop file name already renewed.
        data.UpdateCropFileName();
        photo->UpdateTexture(SlideContainer.get(), true, true);
        // An unreadable picture gives an invalid size of -1 by -1; the fallback in CropProportions
        // then yields -1 instead of a ratio.
        const QSize picture = QImageReader(QString::fromStdString(data.FileName)).size();
        // Uses the texture size as it stands after UpdateTexture. With automatic crop on, a 1600
        // by 900 texture stores about 1.78; with it off, -1 is stored.
        data.ImageProportions =
            float(CropProportions(request.AutoCrop, photo->mWidth, photo->mHeight, request.Crop,
                                  picture.width(), picture.height()));
        mEditor.IsModified = true;
    }
    afterDialog();
    return ok;
}

// Follows the same order as the crop: the form works on the data handed to it, and only an
// accepted filter string reaches the layer. An accepted empty string still counts as a change,
// because the test is on the optional and not on its text.
bool TPagePhoto::ButtonImageEffectsClick() {
    auto *photo = dynamic_cast<TZelLayerImage *>(TLayerCommands(mEditor).SelectedLayer());
    if (!photo)
        return false;
    TFormEffects form(mEditor.UserDialogs, &mEditor);
    form.SetEffectsAndCropData(photo->EffectsAndCropData);
    const std::optional<std::string> filters = mEditor.UserDialogs.Ask(form);
    if (filters) {
        mEditor.HistoryManager->AddRecord();
        auto lock = LockShow(SlideContainer.get());
        photo->EffectsAndCropData.EffectsData = *filters;
        photo->EffectsAndCropData.UpdateCropFileName();
        photo->UpdateTexture(SlideContainer.get(), true, true);
        mEditor.IsModified = true;
    }
    afterDialog();
    return filters.has_value();
}

// Replacing needs a double click here, and returning true keeps that event from the label; other
// events take the normal path.
bool TPagePhoto::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == Image32Photo && Event->type() == QEvent::MouseButtonDblClick) {
        TLayerCommands(mEditor).ReplacePicture();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
