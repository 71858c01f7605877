/*
 * Shows the selected clip layer and stores its start, sound, repeat, reflection and group.
 * VideoToComponents fills the controls under Editing->Updating; most edits go through changed() to
 * Editing, and ComponentsToVideo writes all the controls back at once. The start mode and the cut
 * skip that route: they add a history record, store directly and reload the page.
 */
#include "slideeditor/pages/PageVideo.h"

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/KeyFrameRules.h"
#include "slideeditor/pages/GlowOption.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/pages/PlacementButtons.h"
#include "slideeditor/pages/ReflectionControls.h"
#include "widgets/HintWindows.h"
#include "widgets/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Shown after the seconds by startText and removed again before ComponentsToVideo reads the
// number.
const char *const kStartSuffix = " сек.";
// Upper limit in seconds for a typed start; 1200 is stored as 999.
constexpr double kMaxStart = 999;

TZelLayerVideo *selectedVideo(TFormEditor &editor) {
    return dynamic_cast<TZelLayerVideo *>(TLayerCommands(editor).SelectedLayer());
}

// The 'g' format drops trailing zeros, so 2.5 shows as "2.5" and 3 as "3", each followed by the
// suffix.
QString startText(double seconds) {
    return QString::number(seconds, 'g', 6) + QString::fromUtf8(kStartSuffix);
}

} // namespace

TPageVideo::TPageVideo(TFormEditor &Editor) : mEditor(Editor) {
    setObjectName("PageVideoControls");
    Editing = new TPageEditing(
        Editor, UpdateIntervalMs, [this] { ComponentsToVideo(); }, [this] { VideoToComponents(); });
    Editing->setParent(this);
    auto *layout = new QVBoxLayout(this);
    AddPageTitle(layout, "Видео:", "LabelTitleVideo");
    Image32Video = new QLabel;
    Image32Video->setObjectName("Image32Video");
    Image32Video->setFixedSize(160, 100);
    Image32Video->setAlignment(Qt::AlignCenter);
    Image32Video->setFrameShape(QFrame::StyledPanel);
    // QLabel has no double-click signal, so eventFilter picks the click up.
    Image32Video->installEventFilter(this);
    layout->addWidget(Image32Video);
    auto *names = new QHBoxLayout;
    LabelVideoFilename = new QLabel;
    LabelVideoFilename->setObjectName("LabelVideoFilename");
    LabelVideoDuration = new QLabel;
    LabelVideoDuration->setObjectName("LabelVideoDuration");
    names->addWidget(LabelVideoFilename);
    names->addWidget(LabelVideoDuration);
    layout->addLayout(names);
    AddPlacementButtons(
        layout, Editor, "Video", true, [this] { TLayerCommands(mEditor).ReplacePicture(); }, this);
    ButtonCutVideo = new QPushButton(QString::fromUtf8("Обрезать видео"));
    ButtonCutVideo->setObjectName("ButtonCutVideo");
    ButtonCutVideo->setAutoDefault(false);
    layout->addWidget(ButtonCutVideo);

    ComboBoxVideoStart = new QComboBox;
    ComboBoxVideoStart->setObjectName("ComboBoxVideoStart");
    for (const char *item : {"Проиграть сразу", "После окончания перехода", "Проиграть через..."})
        ComboBoxVideoStart->addItem(QString::fromUtf8(item));
    layout->addWidget(ComboBoxVideoStart);
    PanelVideoStartTime = new QWidget;
    PanelVideoStartTime->setObjectName("PanelVideoStartTime");
    auto *start = new QHBoxLayout(PanelVideoStartTime);
    start->setContentsMargins(0, 0, 0, 0);
    EditVideoStart = new QLineEdit;
    EditVideoStart->setObjectName("EditVideoStart");
    EditVideoStart->installEventFilter(this);
    start->addWidget(EditVideoStart);
    layout->addWidget(PanelVideoStartTime);
    CheckBoxVideoRepeat = new QCheckBox(QString::fromUtf8("Повторять"));
    CheckBoxVideoRepeat->setObjectName("CheckBoxVideoRepeat");
    CheckBoxVideoMute = new QCheckBox(QString::fromUtf8("Без звука"));
    CheckBoxVideoMute->setObjectName("CheckBoxVideoMute");
    layout->addWidget(CheckBoxVideoRepeat);
    layout->addWidget(CheckBoxVideoMute);

    Reflection = new TReflectionControls(
        layout, "Video", [this] { changed(); }, [this] { return Editing->Updating; }, this);
    ComboBoxVideoGroup = new QComboBox;
    ComboBoxVideoGroup->setObjectName("ComboBoxVideoGroup");
    for (int i = 0; i < kPhotoGroupCount; ++i)
        ComboBoxVideoGroup->addItem(QString::fromStdString(PhotoGroupCaption(i)));
    layout->addWidget(ComboBoxVideoGroup);
    layout->addWidget(TGlowOptions::Of(Editor).AddOption("CheckBoxRenderModeVideo"));
    Mask = new TLayerMaskControls(Editor, "Video");
    layout->addWidget(Mask);
    layout->addStretch(1);

    connect(ButtonCutVideo, &QPushButton::clicked, this, [this] { ButtonCutVideoClick(); });
    // activated fires only for the user's choice, so setCurrentIndex during a load does not start
    // this handler.
    connect(ComboBoxVideoStart, &QComboBox::activated, this,
            [this] { ComboBoxVideoStartChange(); });
    // currentIndexChanged fires for setCurrentIndex too; the Updating check in changed() keeps a
    // load from counting as an edit.
    connect(ComboBoxVideoGroup, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(CheckBoxVideoRepeat, &QCheckBox::clicked, this, [this] { changed(); });
    connect(CheckBoxVideoMute, &QCheckBox::clicked, this, [this] { changed(); });
    connect(EditVideoStart, &QLineEdit::textEdited, this, [this] { changed(); });
    DockPage(this, Editor.LayerPage("PageVideo"));
}

void TPageVideo::SelectionChanged(TLayer *Layer) {
    if (dynamic_cast<TZelLayerVideo *>(Layer))
        Editing->Load();
}

void TPageVideo::changed() {
    if (Editing->Updating)
        return;
    mEditor.PausePlaying();
    Editing->Changed();
}

// Also serves as the reload after a store, so it must not disturb a start time that is being
// typed.
void TPageVideo::VideoToComponents() {
    TUpdatingScope updating(Editing->Updating);
    TZelLayerVideo *video = selectedVideo(mEditor);
    if (!video)
        return;
    TGlowOptions::Of(mEditor).Load();
    Reflection->Load(*video);
    // A group outside the list shows as its nearest end: 30 selects entry 21, the last of 22.
    ComboBoxVideoGroup->setCurrentIndex(std::clamp(video->GroupID, 0, kPhotoGroupCount - 1));
    const QString clip = QString::fromStdString(TLayerCommands::PicturePath(*video));
    Image32Video->setToolTip(clip);
    ShowPageClipFrame(Image32Video, clip.toStdString());
    LabelVideoDuration->setText(QString::fromStdString(ClipDurationText(video->mMaxLength)));
    // The name gets what the duration leaves of the picture's 160 pixels: a duration 50 wide
    // leaves 160 - 50 - 12 = 98. The duration text must therefore be set first, and max keeps the
    // width from going negative.
    const int nameWidth =
        std::max(0, Image32Video->width() - LabelVideoDuration->sizeHint().width() - 12);
    LabelVideoFilename->setFixedWidth(nameWidth);
    // A long name ends in an ellipsis rather than a cut letter; the whole name is its tip.
    const QString name = QFileInfo(clip).fileName();
    LabelVideoFilename->setText(
        LabelVideoFilename->fontMetrics().elidedText(name, Qt::ElideRight, nameWidth));
    LabelVideoFilename->setToolTip(name);
    CheckBoxVideoMute->setEnabled(video->mIsSound);
    // The box means "no sound", the reverse of mSound.
    CheckBoxVideoMute->setChecked(!video->mSound);
    CheckBoxVideoRepeat->setChecked(video->mPovtor);
    // While the user is in the edit its text is left alone; eventFilter reloads it once the focus
    // has gone.
    if (!EditVideoStart->hasFocus())
        EditVideoStart->setText(startText(video->mBegin));
    ComboBoxVideoStart->setCurrentIndex(std::clamp(video->BeginPositionMode, 0, 2));
    PanelVideoStartTime->setVisible(video->BeginPositionMode == 2);
    Mask->Load(video);
}

// Needs both a selected clip and a current slide, since the start can depend on the slide before
// it.
void TPageVideo::ComponentsToVideo() {
    TZelLayerVideo *video = selectedVideo(mEditor);
    TSlide *slide = mEditor.GetCurrentSlide();
    if (Editing->Updating || !video || !slide)
        return;
    const int index = SlideContainer->IndexOf(slide);
    // An index of 0 or less counts as the first slide, which has no incoming transition to wait
    // for.
    const TSlide *previous = index > 0 ? SlideContainer->GetItems(index - 1) : nullptr;
    // Reads the box without its suffix, with the current start as the default, and keeps the
    // result within 0..999.
    const double typed = std::clamp(
        GetDecimalBox(EditVideoStart->text().remove(QString::fromUtf8(kStartSuffix)).toStdString(),
                      video->mBegin),
        0.0, kMaxStart);
    auto lock = LockShow(SlideContainer.get());
    Reflection->Store(*video);
    video->GroupID = ComboBoxVideoGroup->currentIndex();
    // A clip without sound has this box disabled, and its mSound is left as it was.
    if (CheckBoxVideoMute->isEnabled())
        video->mSound = !CheckBoxVideoMute->isChecked();
    video->mPovtor = CheckBoxVideoRepeat->isChecked();
    video->BeginPositionMode = ComboBoxVideoStart->currentIndex();
    // Uses the mode stored just above. With a previous transition of 2 s and 2.5 typed, mode 0
    // gives 0, mode 1 gives 2 and mode 2 gives 2.5.
    video->mBegin =
        float(VideoBeginOfMode(video->BeginPositionMode, previous ? previous->mAnimationLength : 0,
                               previous == nullptr, typed));
    video->createGeometry(false);
}

// Picking the mode the layer already has changes nothing and adds no history record.
void TPageVideo::ComboBoxVideoStartChange() {
    if (Editing->Updating)
        return;
    mEditor.PausePlaying();
    TZelLayerVideo *video = selectedVideo(mEditor);
    if (!video || video->BeginPositionMode == ComboBoxVideoStart->currentIndex())
        return;
    // Comes before the store, so that the record is made while the layer still has its old mode
    // and start.
    mEditor.HistoryManager->AddRecord();
    ComponentsToVideo();
    Editing->Load();
    // Load has just shown the panel for mode 2, so the focus can go to the edit only after it.
    if (ComboBoxVideoStart->currentIndex() == 2 && PanelVideoStartTime->isVisible())
        EditVideoStart->setFocus();
    mEditor.IsModified = true;
}

// Returns false, with the layer unchanged, when there is no clip, its file does not exist or the
// dialog is not accepted.
bool TPageVideo::ButtonCutVideoClick() {
    if (Editing->Updating)
        return false;
    mEditor.PausePlaying();
    TZelLayerVideo *video = selectedVideo(mEditor);
    if (!video)
        return false;
    const std::string clip = TLayerCommands::PicturePath(*video);
    if (clip.empty() || !std::filesystem::exists(clip))
        return false;
    TCutRequest cut;
    cut.Title = ButtonCutVideo->text().toStdString();
    cut.FileName = clip;
    cut.Mute = !video->mSound;
    // The layer keeps start and length, the dialog begin and end: a start of 1.5 s and a length of
    // 4 s become 1500000 and 5500000, and the length is taken back as End - Begin.
    cut.Begin = SecondsToMicroseconds(video->mStartPosition);
    cut.End = cut.Begin + SecondsToMicroseconds(video->mLength);
    cut.Max = SecondsToMicroseconds(video->mMaxLength);
    if (!mEditor.UserDialogs.CutClip(cut))
        return false;
    mEditor.HistoryManager->AddRecord();
    {
        // The inner block releases this lock before ComponentsToVideo takes its own.
        auto lock = LockShow(SlideContainer.get());
        video->mStartPosition = float(MicrosecondsToSeconds(cut.Begin));
        video->mLength = float(MicrosecondsToSeconds(cut.End - cut.Begin));
    }
    // Rebuilds the layer's geometry after the cut, and stores the page's other controls along with
    // it.
    ComponentsToVideo();
    Editing->Load();
    mEditor.IsModified = true;
    TSlide *slide = mEditor.GetCurrentSlide();
    // The question is asked only when the lengths qualify: a 6 s part of a 10 s slide does, a 4 s
    // part does not. The new length is not written to the slide here but put into the editor's
    // duration box, and TimerHelper is started.
    if (slide && OffersSlideLengthAfterCut(video->mLength, slide->mTimeLength) &&
        ShowAfterCutVideoDialog(mEditor.UserDialogs.HintSettings(), mEditor.UserDialogs) == 1) {
        mEditor.EditDurationSlide->setText(QString::number(double(video->mLength)));
        mEditor.TimerHelper->setProperty("tag", 1);
        mEditor.TimerHelper->start();
    }
    return true;
}

// The double click is consumed, while the loss of focus is passed on to normal handling.
bool TPageVideo::eventFilter(QObject *Watched, QEvent *Event) {
    if (Watched == Image32Video && Event->type() == QEvent::MouseButtonDblClick) {
        TLayerCommands(mEditor).ReplacePicture();
        return true;
    }
    // The reload waits for the event loop, when the edit has lost the focus and VideoToComponents
    // may rewrite its text with the stored value and suffix. With the page as context, the call is
    // dropped if the page is gone by then.
    if (Watched == EditVideoStart && Event->type() == QEvent::FocusOut && !Editing->Updating)
        QTimer::singleShot(0, this, [this] { Editing->Load(); });
    return QWidget::eventFilter(Watched, Event);
}
