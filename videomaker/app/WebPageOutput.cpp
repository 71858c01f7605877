/*
 * Gives a web export its own folder and file names, then fills that folder with the page and the
 * poster. PrepareWebPageTarget must succeed first, since WriteWebPage only joins names to the
 * target it is given and makes no folder.
 */
#include "videomaker/app/WebPageOutput.h"

#include "platform/imaging/Imaging.h"
#include "layers/PictureRoutines.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>

std::string WebPageTemplateFile() { return GetResourcesPath() + "Site/code.html"; }

TWebPageTarget PrepareWebPageTarget(const std::string &ChosenFolder,
                                    const std::string &ProjectName) {
    const std::string name = TranslitFileName(ProjectName);
    TWebPageTarget target;
    const std::string folder = MakeUniqueFolderName(ChosenFolder, name);
    // The still empty Folder is what tells the caller of the failure.
    if (!ForceFolders(folder))
        return target;
    target.Folder = folder;
    target.VideoFile = MakeUniqueFileName(folder, name, ".mp4");
    target.PageFile = folder + "Код для вставки.html";
    return target;
}

bool WriteWebPage(const TWebPageTarget &Target, const std::string &TemplateText,
                  const TWebPageValues &Values, const TBitmap32 &Preview, int AspectType,
                  std::string &Error) {
    QSaveFile page(QString::fromStdString(Target.PageFile));
    const std::string text = ReplaceWebPageTokens(TemplateText, Values);
    // QSaveFile replaces the target only at commit, so a short write leaves no half-written page.
    if (!page.open(QIODevice::WriteOnly) ||
        page.write(text.data(), qint64(text.size())) != qint64(text.size()) || !page.commit()) {
        Error = "Не удалось записать веб-страницу: " + Target.PageFile;
        return false;
    }
    // Without a picture the page alone is a success.
    if (Preview.Width() <= 0)
        return true;
    bool ok = false;
    try {
        TBitmap32 poster = Preview;
        // Text that is no number parses as 0 and is raised to 1; "480" gives 480.
        const int width = std::max(1, QString::fromStdString(Values.Width).toInt());
        const TFrameSizePoint size = PreviewSize(width, AspectType);
        ok = ResizeBitmap32(&poster, size.X, std::max(1, size.Y), false) &&
             SaveBitmap32ToFile(&poster, Target.Folder + PosterFileName(Values.VideoFileName), -1);
    } catch (const std::exception &) {
        ok = false;
    }
    // The page is already committed here and stays on disk although the result is false.
    if (!ok)
        Error = "Не удалось записать картинку для веб-страницы: " + Target.Folder +
                PosterFileName(Values.VideoFileName);
    return ok;
}
