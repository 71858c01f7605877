#pragma once
// Writing template folders: a slide template (one slide, its preview and its media, saved anew
// or over an edited template), a show template (the whole show in template mode with its cover
// and media) and the export of a project with copies of all its media for another computer.
// Media copies never overwrite a file that is there already, except the numbered media of a
// slide template saved in place, which are replaced by renaming a fresh copy over them.
//
// Threads: user-interface thread; the writers take the show lock of the show they write.

#include <string>

#include "project/ProjectDocument.h"

class TBitmap32;
class TSlide;

// Writes "Template.tmpfs" (root "KalvarisProTemplate" with the slide, "MinAppVer" and
// "MinAppDate"), "Preview.jpg" when a preview is given, and the slide's media into Folder, made
// when missing. The user's photos stay photos (no placeholder groups). False, with the reason in
// Error, when the folder, the document or a media copy could not be written; a failed copy of a
// template saved in place keeps that template's old file.
TDocumentResult SaveSlideTemplate(int Gpu, TSlide *Slide, const std::string &Folder,
                                  const TBitmap32 *Preview, const std::string &MinAppVer,
                                  const std::string &MinAppDate);

// Writes the global show as "ShowTemplate.tmpfs" into Folder (which must exist) with
// "Preview.jpg" from Cover, in template mode when PhotosAsPlaceholders, and copies the media
// the show names from outside the program folder beside it. Options gives the track lists and
// settings; the rest of it is set here.
TDocumentResult SaveShowTemplate(const std::string &Folder, const TBitmap32 *Cover,
                                 bool PhotosAsPlaceholders, TShowWriteOptions Options);

// Parent + Name, or Parent + Name + " (n)" for the first n = 2, 3, ... that does not exist yet;
// with a trailing "/".
std::string FreeExportFolder(const std::string &Parent, const std::string &Name);
// Writes the global show as Name + ".qlvp" into a new FreeExportFolder of Parent with its media
// grouped by kind in sub-folders. ExportedFolder receives the folder; a folder that cannot be
// made gives an empty Error and nothing written.
TDocumentResult ExportProjectFolder(const std::string &Parent, const std::string &Name,
                                    TShowWriteOptions Options, std::string *ExportedFolder);
