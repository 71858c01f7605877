#pragma once
// The two pictures of the folder view that the program ships: the folder ("Folder.bmp", 188 x 156,
// with four light panes where the folder preview draws the first pictures) and the mark of a file
// that cannot be shown ("NoImageMini.png"). Drawn here so that the generator and a program
// shipped without them draw the same.

#include <QImage>

QImage DrawFolderPicture();
QImage DrawNoImageMini();
