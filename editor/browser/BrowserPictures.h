#pragma once
// The two pictures of the folder view that the program ships: the folder ("Folder.bmp", 188 x 156,
// with four light panes where the folder preview draws the first pictures) and the mark of a file
// that cannot be shown ("NoImageMini.png"). Drawn here so that the generator and a program
// shipped without them draw the same.

#include <QImage>

// The four boxes of a folder preview, in the folder picture's own pixels.
inline constexpr int FolderPreviewBoxes[4][4] = {
    {12, 21, 91, 79}, {96, 21, 175, 79}, {12, 85, 91, 143}, {96, 85, 175, 143}};

QImage DrawFolderPicture();
QImage DrawNoImageMini();
