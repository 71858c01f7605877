/*
 * Builds the two dialogs that follow a template paste: one puts photos and videos into a collage's
 * groups of layers, the other replaces the texts of a title slide. Both work in the same order:
 * ReadFromSlide sorts the slide's layers into groups and fills the controls, the user edits, and
 * ApplyToSlide writes the choices to the remembered layers. The groups are held as plain layer
 * pointers, so the layers must stay alive from the reading to the applying. Writing happens inside
 * a TSlideChange, which keeps the show locked meanwhile. Each dialog also carries a "do not show
 * again" box tied to a flag of its caller.
 */
#include "editor/templates/AfterPasteDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>
#include <map>

#include "core/ZelUtils.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/media/GrabVideoFrame.h"
#include "project/LayerRoutines.h"
#include "widgets/ThumbnailView.h"
#include "widgets/UserDialogs.h"

namespace {

// Collage slots are made only from layers with group numbers 1 to 98; ReadFromSlide passes over 0
// and anything higher.
constexpr int kLastGroup = 98;

// Locks the show and hands the player's references back while the slide changes.
class TSlideChange {
public:
    // The show is fetched once and kept, so the destructor unlocks the same container that was
    // locked here, even if the host has switched shows since. A null show is tolerated: cursor and
    // references are handled all the same.
    explicit TSlideChange(TAfterPasteHost &Host) : FHost(Host), FShow(Host.Show()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (FShow)
            FShow->beginLock();
        FHost.RenderReferences(true);
    }
    ~TSlideChange() {
        // Undone in the reverse order of the constructor: the references come back while the show
        // is still locked, and only then is the lock released.
        FHost.RenderReferences(false);
        if (FShow)
            FShow->endLock();
        QApplication::restoreOverrideCursor();
    }
    // A copy would release the lock and the cursor a second time.
    TSlideChange(const TSlideChange &) = delete;
    TSlideChange &operator=(const TSlideChange &) = delete;

private:
    TAfterPasteHost &FHost;
    TSlideContainer *FShow;
};

// Creates the three controls as children of Dialog and hands them back through the reference
// parameters. The row itself has no parent until the caller adds it to a layout, which then owns
// it.
QHBoxLayout *okCancelRow(QCheckBox *&DontShow, QPushButton *&Ok, QPushButton *&Cancel,
                         QDialog *Dialog) {
    DontShow = new QCheckBox("Не показывать этот диалог", Dialog);
    DontShow->setObjectName("CheckBoxDontShow");
    Ok = MakeNamedButton("Применить", "ButtonOk", Dialog);
    Ok->setDefault(true);
    Cancel = MakeNamedButton("Отмена", "ButtonCancel", Dialog);
    QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(DontShow);
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}

} // namespace

TFormAfterCollage::TFormAfterCollage(TAfterPasteHost &Host, TUserDialogs &Dialogs,
                                     bool *ShowDialogFlag, QWidget *parent)
    : QDialog(parent), FHost(Host), FDialogs(Dialogs), FShowDialogFlag(ShowDialogFlag) {
    setObjectName("FormAfterCollage");
    setWindowTitle("Добавление коллажа");
    LabelTitle = new QLabel(this);
    LabelSubTitle = new QLabel(this);
    PanelPhotos = new QWidget(this);
    PanelPhotos->setObjectName("PanelPhotos");
    BrowserImages = new TThumbnailView(PanelPhotos);
    BrowserImages->setObjectName("BrowserImages");
    BrowserImages->SetThumbnailSize(140, 110);
    BrowserImages->SetShowCaptions(false);
    BrowserImages->SetSoftShadow(true);
    BrowserImages->NoDrag = true;
    BrowserImages->setMinimumSize(480, 280);
    ButtonAddPhoto = MakeNamedButton("Добавить фото", "ButtonAddPhoto", PanelPhotos);
    ButtonAddVideo = MakeNamedButton("Добавить видео", "ButtonAddVideo", PanelPhotos);
    ButtonRemove = MakeNamedButton("Убрать из списка", "ButtonRemove", PanelPhotos);
    auto *side = new QVBoxLayout;
    side->addWidget(ButtonAddPhoto);
    side->addWidget(ButtonAddVideo);
    side->addWidget(ButtonRemove);
    side->addStretch();
    auto *photos = new QHBoxLayout(PanelPhotos);
    photos->addWidget(BrowserImages, 1);
    photos->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(PanelPhotos, 1);
    layout->addWidget(LabelSubTitle);
    layout->addLayout(okCancelRow(CheckBoxDontShow, ButtonOk, ButtonCancel, this));
    // The box says "do not show" while the flag says "show", hence the negation here and again in
    // the destructor. The flag may be null, and then the box has no effect.
    if (FShowDialogFlag)
        CheckBoxDontShow->setChecked(!*FShowDialogFlag);

    connect(ButtonAddPhoto, &QPushButton::clicked, this,
            [this] { AddFiles(AskPhotos(), skPhoto); });
    connect(ButtonAddVideo, &QPushButton::clicked, this,
            [this] { AddFiles(AskVideos(), skVideo); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    // A double click acts as a press of the add button for the slot's kind. The index is checked
    // because the view reports it and it is used to index Slots directly.
    connect(BrowserImages, &TThumbnailView::thumbnailDoubleClicked, this, [this](int index) {
        if (index < 0 || index >= int(Slots.size()))
            return;
        if (Slots[index].Tag == skVideo)
            ButtonAddVideo->click();
        else
            ButtonAddPhoto->click();
    });
    FitThumbnailGrid(BrowserImages);
    // No groups have been read yet, so this shows the video wording until ReadFromSlide lays the
    // dialog out again.
    layOutByKinds();
}

// The flag is written when the dialog is destroyed, whether it was accepted or cancelled, so the
// flag must outlive the dialog.
TFormAfterCollage::~TFormAfterCollage() {
    if (FShowDialogFlag)
        *FShowDialogFlag = !CheckBoxDontShow->isChecked();
}

std::vector<std::string> TFormAfterCollage::AskPhotos() {
    return FDialogs.OpenFileNames({}, "Изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff",
                                  true, {});
}

std::vector<std::string> TFormAfterCollage::AskVideos() {
    return FDialogs.OpenFileNames({}, "Видео|*.mp4;*.avi;*.mov;*.mkv;*.wmv;*.mpg;*.webm", true, {});
}

// The path has two uses: it is the picture shown in an empty slot and, through IsPlaceholder, the
// mark that the slot is empty.
std::string TFormAfterCollage::PlaceholderFile(TSlotKind Kind) {
    return GetResourcesPath() + (Kind == skVideo ? "CollageAddVideo.png" : "CollageAdd.png");
}

// Slot must be a valid index, it is not checked here. Either placeholder counts, whatever the
// slot's kind.
bool TFormAfterCollage::IsPlaceholder(int Slot) const {
    const std::string &file = Slots[Slot].FileName;
    return SameText(file, PlaceholderFile(skPhoto)) || SameText(file, PlaceholderFile(skVideo));
}

// Layers sharing a group number form one slot and later receive the same file. The maps order
// groups by number: image layers with groups 5, 2, 5 give slot 0 for group 2 and slot 1 for both
// layers of group 5. A null Slide leaves the dialog without slots.
void TFormAfterCollage::ReadFromSlide(TSlide *Slide) {
    std::map<int, std::vector<TZelLayerImage *>> photos;
    std::map<int, std::vector<TZelLayerVideo *>> videos;
    for (int i = 0; Slide && i < Slide->Count(); ++i) {
        TLayer *layer = Slide->GetItems(i);
        if (IsImageLayer(layer)) {
            auto *image = static_cast<TZelLayerImage *>(layer);
            if (image->GroupID >= 1 && image->GroupID <= kLastGroup)
                photos[image->GroupID].push_back(image);
        } else if (auto *video = dynamic_cast<TZelLayerVideo *>(layer)) {
            if (video->GroupID >= 1 && video->GroupID <= kLastGroup)
                videos[video->GroupID].push_back(video);
        }
    }
    SlideGroupLayers.clear();
    SlideGroupVideoLayers.clear();
    for (auto &[group, layers] : photos)
        SlideGroupLayers.push_back(layers);
    for (auto &[group, layers] : videos)
        SlideGroupVideoLayers.push_back(layers);
    SetCountLayers(int(SlideGroupLayers.size()), int(SlideGroupVideoLayers.size()));
    layOutByKinds();
}

// Photo slots come first, then video slots; ApplyToSlide relies on this order to get from a slot
// back to its group. Files chosen earlier are discarded.
void TFormAfterCollage::SetCountLayers(int CountImages, int CountVideos) {
    Slots.clear();
    for (int i = 0; i < CountImages; ++i)
        Slots.push_back({PlaceholderFile(skPhoto), skPhoto});
    for (int i = 0; i < CountVideos; ++i)
        Slots.push_back({PlaceholderFile(skVideo), skVideo});
    refillView(Slots.empty() ? -1 : 0);
}

// Rebuilds the whole view from Slots. Callers pass the selection in, since it has to be set again
// after the items are replaced; -1 stands for none.
void TFormAfterCollage::refillView(int Selected) {
    BrowserImages->Clear();
    for (const TSlot &slot : Slots) {
        QImage frame;
        int64_t duration = 0;
        const bool placeholder = SameText(slot.FileName, PlaceholderFile(skVideo));
        // A chosen video is shown by a frame grabbed from it. If grabbing fails, the file itself
        // is appended instead, so the view keeps one item per slot and its indexes stay equal to
        // those of Slots.
        if (slot.Tag == skVideo && !placeholder &&
            GrabVideoFrame(true, slot.FileName, 140, &frame, duration))
            BrowserImages->AppendImage(frame, {}, slot.Tag);
        else
            BrowserImages->AppendFile(QString::fromStdString(slot.FileName), {}, slot.Tag);
    }
    BrowserImages->SetSelectedIndex(Selected);
}

void TFormAfterCollage::layOutByKinds() {
    const bool photos = !SlideGroupLayers.empty();
    const bool videos = !SlideGroupVideoLayers.empty();
    ButtonAddPhoto->setVisible(photos);
    // Also shown when there are no groups at all, matching the last branch below.
    ButtonAddVideo->setVisible(videos || !photos);
    if (photos && videos) {
        LabelTitle->setText("Выберите фото и видео для коллажа:");
        LabelSubTitle->setText("Также вы можете добавить или заменить фото и видео позже.");
        ButtonRemove->setText("Убрать из списка");
    } else if (photos) {
        LabelTitle->setText("Выберите фотографии для коллажа:");
        LabelSubTitle->setText("Также вы можете добавить или заменить фотографии позже.");
        ButtonRemove->setText("Убрать фото");
    } else {
        LabelTitle->setText("Выберите видео для коллажа:");
        LabelSubTitle->setText("Также вы можете добавить или заменить видео позже.");
        ButtonRemove->setText("Убрать видео");
    }
}

void TFormAfterCollage::setSlotFile(int Slot, const std::string &FileName) {
    Slots[Slot].FileName = FileName;
}

// The first file replaces the selected slot if its kind fits, even a filled one; the others go
// into empty slots of that kind from the front. With photo slots 0 to 2, slot 1 selected and
// filled and the others empty, files a, b, c land in slots 1, 0 and 2, and a fourth would be
// dropped.
void TFormAfterCollage::AddFiles(const std::vector<std::string> &Files, TSlotKind Kind) {
    if (Files.empty())
        return;
    int selected = BrowserImages->SelectedIndex();
    bool first = true;
    for (const std::string &file : Files) {
        int slot = -1;
        if (first && selected >= 0 && selected < int(Slots.size()) && Slots[selected].Tag == Kind)
            slot = selected;
        first = false;
        for (int i = 0; slot < 0 && i < int(Slots.size()); ++i)
            if (Slots[i].Tag == Kind && IsPlaceholder(i))
                slot = i;
        if (slot < 0)
            break;
        setSlotFile(slot, file);
    }
    refillView(selected);
}

// Each line names a picture, so "3" means Previews/3.jpg in the resources. Blank lines and absent
// files are skipped without using up a slot. Unlike AddFiles, this ignores the selection and fills
// only empty photo slots.
void TFormAfterCollage::AddPhotosFromStandardPreview(const std::vector<std::string> &IndexsList) {
    for (const std::string &line : IndexsList) {
        const QString n = QString::fromStdString(line).trimmed();
        if (n.isEmpty())
            continue;
        const std::string file = GetResourcesPath() + "Previews/" + n.toStdString() + ".jpg";
        if (!FileExists(file))
            continue;
        int slot = -1;
        for (int i = 0; slot < 0 && i < int(Slots.size()); ++i)
            if (Slots[i].Tag == skPhoto && IsPlaceholder(i))
                slot = i;
        if (slot < 0)
            break;
        setSlotFile(slot, file);
    }
    refillView(BrowserImages->SelectedIndex());
}

void TFormAfterCollage::RemoveSelected() {
    const int selected = BrowserImages->SelectedIndex();
    if (selected < 0 || selected >= int(Slots.size()))
        return;
    // The slot is emptied, not erased: slot positions stand for layer groups, and removing one
    // would shift the following files onto the wrong groups.
    setSlotFile(selected, PlaceholderFile(TSlotKind(Slots[selected].Tag)));
    refillView(selected);
}

// Changes the layers remembered by ReadFromSlide; Slide itself is only marked as modified, so it
// must be the slide that was read. Slots still holding a placeholder leave their layers as the
// template made them.
void TFormAfterCollage::ApplyToSlide(TSlide *Slide) {
    if (!Slide)
        return;
    {
        // The surrounding block ends the lock and the wait cursor as soon as the layers are done.
        TSlideChange change(FHost);
        const int photoGroups = int(SlideGroupLayers.size());
        for (int i = 0; i < photoGroups && i < int(Slots.size()); ++i) {
            if (IsPlaceholder(i) || Slots[i].Tag != skPhoto)
                continue;
            for (TZelLayerImage *layer : SlideGroupLayers[i]) {
                if (layer->GroupID <= 0)
                    continue;
                ReplacePlaceholderPicture(FHost.Show(), *layer, Slots[i].FileName, "", true);
            }
        }
        for (int i = 0; i < int(SlideGroupVideoLayers.size()); ++i) {
            // Video slots follow the photo slots: with two photo groups, the first video group is
            // slot 2.
            const int slot = photoGroups + i;
            if (slot >= int(Slots.size()) || IsPlaceholder(slot) || Slots[slot].Tag != skVideo)
                continue;
            for (TZelLayerVideo *layer : SlideGroupVideoLayers[i])
                layer->ReplaceVideo(Slots[slot].FileName, true, true);
        }
    }
    Slide->Modified = true;
}

TFormAfterTitles::TFormAfterTitles(TAfterPasteHost &Host, bool *ShowDialogFlag, QWidget *parent)
    : QDialog(parent), FHost(Host), FShowDialogFlag(ShowDialogFlag) {
    setObjectName("FormAfterTitles");
    setWindowTitle("Титры");
    LabelTitle = new QLabel("Замените текст на свой:", this);
    LabelSubTitle = new QLabel("Также вы можете добавить или заменить текстовые слои позже.", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitle);
    layout->addWidget(LabelSubTitle);
    MemoEdit = new QPlainTextEdit(this);
    MemoEdit->setObjectName("MemoEdit");
    MemoEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit has no length limit of its own, so longer text is cut to 600 characters here.
    // Setting the text fires this signal again, but the second pass finds exactly 600 and stops.
    connect(MemoEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MemoEdit->toPlainText();
        if (text.size() > 600)
            MemoEdit->setPlainText(text.left(600));
    });
    MemoEdit->hide();
    layout->addWidget(MemoEdit);
    // All eight editors start hidden; layOutEditors shows as many as there are text groups.
    // ApplyToSlide uses the same limit of eight, so further groups keep their text.
    for (int i = 0; i < 8; ++i) {
        EditText[i] = new QLineEdit(this);
        EditText[i]->setObjectName(QString("EditText%1").arg(i + 1));
        EditText[i]->setMaxLength(200);
        EditText[i]->hide();
        layout->addWidget(EditText[i]);
    }
    layout->addStretch();
    layout->addLayout(okCancelRow(CheckBoxDontShow, ButtonOk, ButtonCancel, this));
    if (FShowDialogFlag)
        CheckBoxDontShow->setChecked(!*FShowDialogFlag);
    resize(460, 200);
}

TFormAfterTitles::~TFormAfterTitles() {
    if (FShowDialogFlag)
        *FShowDialogFlag = !CheckBoxDontShow->isChecked();
}

// Collects text layers into one bucket per group number, and each bucket becomes one editor, in
// ascending order of number. Returns false if no text layer was collected.
bool TFormAfterTitles::ReadFromSlide(TSlide *Slide) {
    constexpr int kGroups = 999;
    std::vector<std::vector<TLayer *>> buckets(kGroups);
    std::vector<std::string> texts(kGroups);
    int nextFree = 100;
    for (int i = 0; Slide && i < Slide->Count(); ++i) {
        TLayer *layer = Slide->GetItems(i);
        if (!IsTextLayer(layer))
            continue;
        const std::string text = GetLayerText(layer);
        // Every text layer kind is a picture layer underneath, with its group number.
        int group = static_cast<TLayerImage *>(layer)->GroupID;
        // An ungrouped layer joins the first bucket whose text matches its own, otherwise it opens
        // a new one, numbered from 100. Ungrouped texts A, B, A thus give bucket 100 with two
        // layers and bucket 101 with one, so a repeated text, such as a shadow copy, is edited
        // once.
        if (group == 0) {
            for (int g = 1; g < kGroups && group == 0; ++g)
                if (!buckets[g].empty() && SameText(texts[g], text))
                    group = g;
            if (group == 0)
                group = nextFree++;
        }
        // Keeps the index inside the vectors; bucket 0 is never filled.
        if (group < 1 || group >= kGroups)
            continue;
        // The first layer's text represents the bucket in later comparisons.
        if (buckets[group].empty())
            texts[group] = text;
        buckets[group].push_back(layer);
    }
    Layers.clear();
    for (auto &bucket : buckets)
        if (!bucket.empty())
            Layers.push_back(bucket);
    layOutEditors();
    return !Layers.empty();
}

void TFormAfterTitles::layOutEditors() {
    // The multi-line editor is used only for a single group whose text has an inner line break.
    // Trimming comes first, so "A" with a trailing break still gets a line edit. Indexing [0][0]
    // is valid because empty buckets were not kept.
    const bool memo = Layers.size() == 1 &&
                      QString::fromStdString(GetLayerText(Layers[0][0])).trimmed().contains('\n');
    MemoEdit->setVisible(memo);
    if (memo) {
        const QString text = QString::fromStdString(GetLayerText(Layers[0][0]));
        MemoEdit->setPlainText(text);
        const int lines = int(text.count('\n')) + 1;
        // Three lines give 3 * 20 + 16 = 76 pixels plus the height of the scroll bar; long texts
        // stop at 340 and scroll.
        MemoEdit->setFixedHeight(
            std::min(340, lines * 20 + 16 + MemoEdit->horizontalScrollBar()->sizeHint().height()));
    }
    for (int i = 0; i < 8; ++i) {
        const bool shown = !memo && int(Layers.size()) > i;
        EditText[i]->setVisible(shown);
        if (shown)
            EditText[i]->setText(QString::fromStdString(GetLayerText(Layers[i][0])));
    }
    adjustSize();
}

// Writes each editor's text to all layers of its group and returns whether a layer's text really
// changed.
bool TFormAfterTitles::ApplyToSlide(TSlide *Slide) {
    bool changed = false;
    {
        TSlideChange change(FHost);
        const int groups = std::min<int>(8, int(Layers.size()));
        for (int i = 0; i < groups; ++i) {
            // isVisibleTo asks whether the memo would show if the dialog did. Plain isVisible
            // would be false once the dialog has closed, and the text would then be taken from the
            // hidden line edit.
            const QString text = i == 0 && MemoEdit->isVisibleTo(this) ? MemoEdit->toPlainText()
                                                                       : EditText[i]->text();
            for (TLayer *layer : Layers[i]) {
                // Compared layer by layer, so layers that already carry the text are not set again
                // and do not count as a change.
                if (GetLayerText(layer) == text.toStdString())
                    continue;
                SetLayerText(0, layer, text.toStdString(), FHost.Show());
                changed = true;
            }
        }
    }
    if (Slide)
        Slide->Modified = true;
    return changed;
}
