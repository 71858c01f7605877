#pragma once
// Fills the browser's thumbnail view with one folder: the "<..>" item, the sub-folders and the
// picture and video files in natural order, all without pictures, and sets the thumbnail worker
// going on them. Hidden entries (names beginning with ".") are left out.
//
// User-interface thread only.

#include <QImage>

#include <string>
#include <vector>

class TThreadPreview;
class TThumbnailView;

// Path may be one of the library names. Returns the folder with a trailing "/". When the worker
// already serves that folder, the view and its progress are kept as they are; a folder that does
// not exist leaves the view empty. FolderList receives the full paths of the sub-folders in view
// order.
std::string OpenFolderInView(const std::string &Path, TThumbnailView *View,
                             const QImage &FolderImage, std::vector<std::string> &FolderList,
                             TThreadPreview &Thread);
