// The browser's picture in the main window's preview.

#include "editor/browser/BrowserPreview.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

// The picture the browser gave the preview, and the key of the pixmap made from it: a picture
// another part of the window put there since is left alone.
constexpr char PreviewSource[] = "previewSource";
constexpr char PreviewKey[] = "previewKey";
constexpr char PreviewFitted[] = "previewFitted";

// The browser's picture within the preview's size, never enlarged.
void fitPreview(QLabel *preview) {
    const QImage source = preview->property(PreviewSource).value<QImage>();
    if (source.isNull())
        return;
    const QSize box = preview->size().boundedTo(source.size());
    preview->setPixmap(
        QPixmap::fromImage(source.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    preview->setProperty(PreviewKey, preview->pixmap().cacheKey());
}

// Fits the browser's picture again when the preview changes size (it is placed after it shows).
class TPreviewFitter : public QObject {
public:
    explicit TPreviewFitter(QLabel *preview) : QObject(preview) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Not a label any more while it is being taken down.
        auto *preview = qobject_cast<QLabel *>(watched);
        if (preview && event->type() == QEvent::Resize &&
            preview->property(PreviewKey).toLongLong() == preview->pixmap().cacheKey())
            fitPreview(preview);
        return false;
    }
};

} // namespace

void ShowBrowserPreview(QLabel &Preview, const QWidget &Player, const QLabel &Logo,
                        const QImage &Picture, bool VideoButton) {
    // The preview stands in for the player, over its place.
    Preview.setGeometry(Player.geometry());
    Preview.raise();
    // Nothing to preview: the window's logo instead of an empty box.
    Preview.setProperty(PreviewSource, Picture.isNull() ? Logo.pixmap().toImage() : Picture);
    if (!Preview.property(PreviewFitted).toBool()) {
        Preview.setProperty(PreviewFitted, true);
        Preview.installEventFilter(new TPreviewFitter(&Preview));
    }
    fitPreview(&Preview);
    if (auto *play = Preview.findChild<QToolButton *>("ButtonPlayVideo"))
        play->setVisible(VideoButton);
}
