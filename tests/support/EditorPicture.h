#pragma once
// The slide editor as the user sees it, for gallery pictures: a grab leaves its GL preview black,
// so the render thread's last frame is drawn where the panel is, centred with its proportions.

#include <QImage>
#include <QPainter>

#include "engine/RenderThread.h"
#include "slideeditor/FormEditor.h"
#include "widgets/PanelEngine3D.h"

inline QImage EditorPicture(TFormEditor &editor) {
    QImage picture = editor.grab().toImage();
    TBitmap32 frame;
    if (editor.RenderThread)
        editor.RenderThread->saveFrame(frame);
    if (frame.Width() > 0) {
        const QImage image(reinterpret_cast<const uchar *>(frame.Bits()), frame.Width(),
                           frame.Height(), QImage::Format_RGB32);
        const QRect panel(editor.PanelPlayer->mapTo(&editor, QPoint(0, 0)),
                          editor.PanelPlayer->size());
        QRect target(QPoint(0, 0), image.size().scaled(panel.size(), Qt::KeepAspectRatio));
        target.moveCenter(panel.center());
        QPainter(&picture).drawImage(target, image);
    }
    return picture;
}
