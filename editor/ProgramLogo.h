#pragma once
// The program's logo, drawn here at any size: the picture the main window shows in place of a
// preview when there is nothing to preview, and the start page's pictures.
// User-interface thread only (it draws text).

#include <QImage>
#include <QSize>

// A picture of the given size (drawn for 16:9): a deep blue field, three stacked photo frames and
// the program's name under them.
QImage DrawProgramLogo(QSize size);

// A band of the start page: the logo's field with a soft highlight; with named, the frames and
// the name as well.
QImage DrawStartBand(QSize size, bool named);
