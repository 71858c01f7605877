#pragma once
// The browser's picture in the main window's preview, over the player's place: fitted into the
// preview, never enlarged, and fitted again whenever the preview changes size.
//
// User-interface thread only.

class QImage;
class QLabel;
class QWidget;

// Shows Picture in Preview placed over Player (Logo's picture when Picture is empty); the play
// button inside the preview ("ButtonPlayVideo") shows when VideoButton.
void ShowBrowserPreview(QLabel &Preview, const QWidget &Player, const QLabel &Logo,
                        const QImage &Picture, bool VideoButton);
