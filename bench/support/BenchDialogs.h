#pragma once
// Dialogs for the benchmarks: every question is answered with one button, every file question with
// one list, and progress windows run; picks, crops and names are cancelled.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "widgets/CommonDialogs.h"
#include "widgets/UserDialogs.h"

class TBenchDialogs : public TUserDialogs {
public:
    // The button of every message (7: No).
    int Button = 7;
    // Progress windows run their job at once (true) or modally as in the program.
    bool ProgressAtOnce = true;
    // Other windows run modally as in the program, driven by the bench (false: rejected at once).
    bool RunWindows = false;
    // The files every open-files question is answered with.
    std::vector<std::string> OpenAnswer;

    int Message(const std::string &, TMsgFlags) override { return Button; }
    std::vector<std::string> OpenFileNames(const std::string &, const std::string &, bool,
                                           const std::string &) override {
        return OpenAnswer;
    }
    std::string SaveFileName(const std::string &, const std::string &,
                             const std::string &) override {
        return {};
    }
    std::string FolderName(const std::string &, const std::string &) override { return {}; }
    std::optional<std::string> OpenMediaFile(TMediaKind) override { return std::nullopt; }
    std::optional<uint32_t> PickColor(uint32_t) override { return std::nullopt; }
    std::optional<std::string> PickFromGallery(const TGalleryRequest &) override {
        return std::nullopt;
    }
    bool Crop(TCropRequest &) override { return false; }
    bool CutClip(TCutRequest &) override { return false; }
    std::optional<std::string> AskName(const TNameRequest &) override { return std::nullopt; }
    std::optional<TBitmap32> PickPreview(const TBitmap32 &) override { return std::nullopt; }
    bool OpenAddress(const std::string &) override { return false; }
    THintSettings *HintSettings() override { return nullptr; }

protected:
    std::any RunDialog(QDialog &Dialog, std::type_index, const TReadAnswer &Read) override {
        return Read(run(Dialog));
    }

private:
    int run(QDialog &Dialog) {
        auto *progress = dynamic_cast<TFormProgress *>(&Dialog);
        if (!progress)
            return RunWindows ? Dialog.exec() : QDialog::Rejected;
        if (!ProgressAtOnce)
            return progress->exec();
        progress->OnProgressEvent(progress);
        return progress->result();
    }
};
