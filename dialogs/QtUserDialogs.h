#pragma once
// The user's dialogs as the program shows them: the message box, Qt's file dialogs with the
// program's columns and filters, the colour dialog, the galleries, the crop windows, the name
// prompt and the clip cutter. User-interface thread only.

#include "widgets/UserDialogs.h"

#include <QString>

#include <memory>

class QWidget;

// A file's size as the file dialogs show it: "512 байт", "4,9 КБ", "1,2 МБ".
QString FileSizeText(int64_t Bytes);

// The real dialogs. Each opens over the modal window in front (the slide editor over the main
// window), else over Owner's window (nullptr: no owner).
class TQtUserDialogs : public TUserDialogs {
public:
    explicit TQtUserDialogs(QWidget *Owner = nullptr) : Owner(Owner) {}

    int Message(const std::string &Text, TMsgFlags Flags) override;
    std::vector<std::string> OpenFileNames(const std::string &Caption, const std::string &Filter,
                                           bool Multiple, const std::string &Folder) override;
    std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                             const std::string &Proposed) override;
    std::string FolderName(const std::string &Caption, const std::string &Start) override;
    std::optional<std::string> OpenMediaFile(TMediaKind Kind) override;
    std::optional<uint32_t> PickColor(uint32_t Current) override;
    std::optional<std::string> PickFromGallery(const TGalleryRequest &Request) override;
    bool Crop(TCropRequest &Request) override;
    bool CutClip(TCutRequest &Request) override;
    std::optional<std::string> AskName(const TNameRequest &Request) override;
    std::optional<TBitmap32> PickPreview(const TBitmap32 &Frame) override;
    bool OpenAddress(const std::string &Address) override;
    // The program settings key.
    THintSettings *HintSettings() override;

protected:
    std::any RunDialog(QDialog &Dialog, std::type_index Kind, const TReadAnswer &Read) override;

private:
    QWidget *parent() const;

    QWidget *Owner;
    std::shared_ptr<THintSettings> FHintSettings;
};
