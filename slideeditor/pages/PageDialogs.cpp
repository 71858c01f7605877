/*
 * Supplies the default dialogs of the property pages as small wrappers collected in one table. A
 * wrapper builds its form on the stack or in a unique_ptr, fills it from the request, runs it
 * modally and turns the outcome into an optional value or a bool. PageDialogs hands out a single
 * table by reference, so assigning to it changes what later callers open.
 */
#include "slideeditor/pages/PageDialogs.h"

#include "layers/EffectsAndCropData.h"
#include "dialogs/DlgCutVideo.h"
#include "dialogs/FormCrop.h"
#include "dialogs/FormGallery.h"
#include "widgets/HintWindows.h"
#include "widgets/ColorGlyph.h"
#include "slideeditor/FormEffects.h"

#include <QCheckBox>
#include <QComboBox>

#include <QFileDialog>

#include <memory>

namespace {

// Returns nothing both on cancel and when the dialog is accepted without a file, so a returned
// name is never empty. The unique_ptr destroys the gallery before the parent does, which also
// removes it from the parent's children.
std::optional<std::string> runGallery(QWidget *parent, const TGalleryRequest &request) {
    std::unique_ptr<TFormGalleryBase> gallery;
    if (request.Categories)
        gallery = std::make_unique<TFormGalleryCategory>(parent);
    else
        gallery = std::make_unique<TFormGallery>(parent);
    gallery->GalleryFolderName = QString::fromStdString(request.Folder);
    gallery->GalleryFile = QString::fromStdString(request.Preset);
    gallery->ButtonOtherFile->setVisible(request.ShowOpenFile);
    if (gallery->exec() != QDialog::Accepted || gallery->GalleryFile.isEmpty())
        return std::nullopt;
    return gallery->GalleryFile.toStdString();
}

std::optional<std::string> runOpenFile(QWidget *parent, TFileKind kind) {
    // Indexed by the value of TFileKind, so the order must be Picture, Video, Gif; a new kind
    // needs its filter at the matching place.
    static const char *const filters[] = {
        "Изображения (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)",
        "Видео (*.mp4 *.avi *.mov *.mkv *.webm *.wmv *.mpg *.mpeg *.m4v)", "GIF (*.gif)"};
    const QString file = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QString::fromUtf8(filters[int(kind)]));
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

std::optional<uint32_t> runColor(QWidget *parent, uint32_t color) {
    TZelColorDialog dialog;
    dialog.Parent = parent;
    dialog.Color = color;
    if (!ExecuteWithCustomColors(dialog))
        return std::nullopt;
    return dialog.Color;
}

bool runCut(QWidget *parent, TCutRequest &request) {
    TFormCutVideo form(parent);
    return form.ShowModalEx(request.Title, request.FileName, request.Begin, request.End,
                            request.Max, request.Mute) == QDialog::Accepted;
}

bool runCrop(QWidget *parent, TCropRequest &request) {
    TFormCropPhoto form(parent);
    form.LoadBitmap(request.FileName, request.Crop, 0);
    form.ComboBoxProportions->setCurrentIndex(request.Proportions);
    form.CheckBoxAutoCrop->setChecked(request.AutoCrop);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The request is written only after OK, so a cancelled crop leaves the caller's values as they
    // were.
    request.Crop = form.ALayerLocation;
    request.Proportions = form.ComboBoxProportions->currentIndex();
    request.AutoCrop = form.CheckBoxAutoCrop->isChecked();
    return true;
}

// The data is only read; the caller has to store the returned string in the layer itself.
std::optional<std::string> runEffects(QWidget *parent, const TEffectsAndCropData &data) {
    TFormEffects form(parent);
    form.SetEffectsAndCropData(data);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.EffectsManager.SaveToString();
}

bool runHelpRenderMode(QWidget *parent) {
    TFormHelpRenderMode form(parent);
    return form.exec() == 1;
}

void runAfter3dText(QWidget *parent) {
    TFormAfter3dText form(parent);
    // The form is built first because its check box tells whether the warning is still wanted;
    // when it is ticked the form is destroyed without being shown.
    if (!form.CheckBox->isChecked())
        form.exec();
}

} // namespace

// Every entry must be filled: calling an empty std::function throws std::bad_function_call.
TPageDialogs DefaultPageDialogs() {
    TPageDialogs dialogs;
    dialogs.Gallery = runGallery;
    dialogs.OpenFile = runOpenFile;
    dialogs.Color = runColor;
    dialogs.CutVideo = runCut;
    dialogs.Crop = runCrop;
    dialogs.Effects = runEffects;
    dialogs.AfterCutVideo = [](QWidget *) { return ShowAfterCutVideoDialog(); };
    dialogs.HelpRenderMode = runHelpRenderMode;
    dialogs.After3dText = runAfter3dText;
    return dialogs;
}

TPageDialogs &PageDialogs() {
    // Built on the first call and kept until the program ends, so references to the table stay
    // valid.
    static TPageDialogs dialogs = DefaultPageDialogs();
    return dialogs;
}
