/*
 * Shows pictures and clip frames in page labels and builds the shared mask controls. Load turns a
 * layer into a mask path and lets ShowPagePicture fill the label, with the no-mask label shown
 * whenever that fails. Buttons, arrows and clicks on the picture each make a short-lived
 * TLayerCommands, which finds the selected layer itself, so the layer given to Load is not kept.
 */
#include "slideeditor/pages/LayerMaskControls.h"

#include "platform/media/GrabVideoFrame.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/pages/LayerCommands.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPictureSize = 64;
} // namespace

bool ShowPagePicture(QLabel *Label, const std::string &File) {
    if (File.empty()) {
        Label->setPixmap(QPixmap());
        Label->setToolTip(QString());
        return false;
    }
    QImageReader reader(QString::fromStdString(File));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Lets the reader decode straight to the target size: 4000 x 3000 in a 64 x 64 label becomes
    // 64 x 48. If the reader cannot tell the size up front, the picture is decoded at full size.
    if (size.isValid())
        reader.setScaledSize(size.scaled(Label->width(), Label->height(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    Label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    Label->setToolTip(image.isNull() ? QString() : QString::fromStdString(File));
    return !image.isNull();
}

bool ShowPageClipFrame(QLabel *Label, const std::string &File) {
    const QString clip = QString::fromStdString(File);
    // The label remembers its clip in a dynamic property. The pixmap is checked as well, so a clip
    // that failed before is tried again on the next call.
    if (Label->property("clip").toString() == clip && !Label->pixmap().isNull())
        return true;
    Label->setProperty("clip", clip);
    QImage frame;
    int64_t duration = 0;
    // The longer side is the size handed to the grab, for instance 160 for a 160 x 90 label; the
    // frame is scaled again below to fit both sides.
    const int box = std::max(Label->width(), Label->height());
    if (File.empty() || !GrabVideoFrame(true, File, box, &frame, duration) || frame.isNull()) {
        Label->setPixmap(QPixmap());
        return false;
    }
    Label->setPixmap(QPixmap::fromImage(
        frame.scaled(Label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

TLayerMaskControls::TLayerMaskControls(TFormEditor &Editor, const QString &Suffix, QWidget *Parent)
    : QWidget(Parent), mEditor(Editor) {
    setObjectName("PanelMask" + Suffix);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromUtf8("Маска слоя - изменение формы:")));
    auto *row = new QHBoxLayout;
    ImageMask = new QLabel;
    ImageMask->setObjectName("Image32Mask" + Suffix);
    ImageMask->setFixedSize(kPictureSize, kPictureSize);
    ImageMask->setAlignment(Qt::AlignCenter);
    ImageMask->setFrameShape(QFrame::StyledPanel);
    // A child of the picture label and just as large, so it covers the picture while visible. The
    // event filter goes on both because clicks then land on this label.
    LabelNoMask = new QLabel(QString::fromUtf8("(маска не выбрана)"), ImageMask);
    LabelNoMask->setObjectName("LabelNoMask" + Suffix);
    LabelNoMask->setWordWrap(true);
    LabelNoMask->setAlignment(Qt::AlignCenter);
    LabelNoMask->setGeometry(ImageMask->rect());
    ImageMask->installEventFilter(this);
    LabelNoMask->installEventFilter(this);
    row->addWidget(ImageMask);

    auto button = [](const char *caption, const QString &name) {
        auto *b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    auto *buttons = new QGridLayout;
    ButtonSelect = button("Выбрать...", "ButtonMaskPhoto" + Suffix);
    ButtonClear = button("Очистить", "ButtonMaskClear" + Suffix);
    ButtonLarger = button("Увеличить маску", "ButtonMaskZoomIn" + Suffix);
    ButtonSmaller = button("Уменьшить маску", "ButtonMaskZoomOut" + Suffix);
    buttons->addWidget(ButtonSelect, 0, 0);
    buttons->addWidget(ButtonClear, 0, 1);
    buttons->addWidget(ButtonLarger, 1, 0);
    buttons->addWidget(ButtonSmaller, 1, 1);

    auto *arrows = new QGridLayout;
    // target refers to the member that is filled here. The click handler copies tag, since the
    // parameter is gone by the time of a click; the tags must match those that MoveMask expects.
    auto arrow = [&](QToolButton *&target, Qt::ArrowType type, int tag, int r, int c) {
        target = new QToolButton;
        target->setArrowType(type);
        target->setObjectName("ButtonMask" + QString::number(tag) + Suffix);
        arrows->addWidget(target, r, c);
        connect(target, &QToolButton::clicked, this,
                [this, tag] { TLayerCommands(mEditor).MoveMask(tag); });
    };
    arrow(ButtonUp, Qt::UpArrow, 1, 0, 1);
    arrow(ButtonDown, Qt::DownArrow, 2, 2, 1);
    arrow(ButtonRight, Qt::RightArrow, 3, 1, 2);
    arrow(ButtonLeft, Qt::LeftArrow, 4, 1, 0);
    row->addLayout(arrows);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(ButtonSelect, &QPushButton::clicked, this,
            [this] { TLayerCommands(mEditor).ChooseMask(); });
    connect(ButtonClear, &QPushButton::clicked, this,
            [this] { TLayerCommands(mEditor).ClearMask(); });
    connect(ButtonLarger, &QPushButton::clicked, this,
            [this] { TLayerCommands(mEditor).ZoomMask(true); });
    connect(ButtonSmaller, &QPushButton::clicked, this,
            [this] { TLayerCommands(mEditor).ZoomMask(false); });
}

void TLayerMaskControls::Load(const TLayer *Layer) {
    const std::string mask = Layer ? TLayerCommands::MaskPath(*Layer) : std::string();
    const bool shown = ShowPagePicture(ImageMask, mask);
    LabelNoMask->setVisible(!shown);
    // Depends on the path, not on the picture: a mask whose file cannot be read shows the no-mask
    // label but can still be cleared.
    ButtonClear->setEnabled(!mask.empty());
}

bool TLayerMaskControls::eventFilter(QObject *Watched, QEvent *Event) {
    if ((Watched == ImageMask || Watched == LabelNoMask) &&
        Event->type() == QEvent::MouseButtonRelease) {
        TLayerCommands(mEditor).ChooseMask();
        // Ends the event here, so a click on the inner label does not travel on to the picture
        // label and open the gallery twice.
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
