#pragma once
// The user's dialogs answered from a script: queued answers are taken in order, and when a queue
// is empty the fallback answer is given. Every question asked is recorded.

#include "widgets/UserDialogs.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class TScriptedUserDialogs : public TUserDialogs {
public:
    // Answers queued by the test, taken front first.
    std::deque<int> Buttons;
    std::deque<std::vector<std::string>> OpenAnswers;
    std::deque<std::string> SaveAnswers, FolderAnswers;
    std::deque<std::optional<std::string>> MediaAnswers, GalleryAnswers;
    std::deque<std::optional<uint32_t>> ColorAnswers;
    // A crop or cut answer replaces the request (OK); none queued is Cancel.
    std::deque<TCropRequest> CropAnswers;
    std::deque<std::pair<int64_t, int64_t>> CutAnswers; // begin, end
    // The names the user types into each name prompt, tried in turn until one is accepted; none
    // accepted (or none queued) is Cancel.
    std::deque<std::vector<std::string>> NameAnswers;
    // The previews framed in the preview crop window; none queued is Cancel.
    std::deque<TBitmap32> PreviewAnswers;
    // Whether the desktop opened the address; true unless queued otherwise.
    std::deque<bool> AddressAnswers;
    // The answers once a queue is empty: the message box's first button (OK or Yes), cancel for
    // file dialogs.
    int DefaultButton = 1;
    // Runs a modal window in place of the user; by default the window is cancelled (0).
    // Hint and gallery windows are matched by type: dynamic_cast<TFormAfter3dText *>(&dialog).
    std::function<int(QDialog &)> OnExec;
    // Answers of the windows asked by kind, taken front first (AnswerDialog<TFormFaders>(true));
    // a window of a kind with none queued runs through OnExec.
    std::map<std::type_index, std::deque<std::any>> DialogAnswers;
    template <class TDialog> void AnswerDialog(TAnswerOf<TDialog> Answer) {
        DialogAnswers[typeid(TDialog)].push_back(std::move(Answer));
    }
    // Runs while a message is up, before it is answered: what the user sees behind it.
    std::function<void(const std::string &)> OnMessage;
    // Where the hint windows remember their answers; none by default (nothing remembered).
    THintSettings *Hints = nullptr;

    // What was asked, in order.
    std::vector<std::string> Messages, OpenCaptions, SaveCaptions, FolderCaptions;
    std::vector<std::string> OpenFilters;   // the filter of each open dialog
    std::vector<std::string> SaveProposals; // the file each save dialog proposed
    std::vector<std::string> SaveFilters;   // the filter of each save dialog
    std::vector<TMsgFlags> MessageFlags;
    std::vector<bool> OpenMultiple; // whether each open dialog took several files
    std::vector<TMediaKind> MediaKinds;
    std::vector<uint32_t> ColorsShown; // the colour each colour dialog started at
    std::vector<TGalleryRequest> Galleries;
    std::vector<TCropRequest> Crops;
    std::vector<TCutRequest> Cuts;
    std::vector<TNameRequest> Names;      // without their checks
    std::vector<std::string> NamesTried;  // every name typed, accepted or not
    std::vector<TBitmap32> PreviewFrames; // the frame each preview crop window showed
    std::vector<std::string> Addresses;
    std::vector<std::type_index> DialogKinds; // the kind of each window asked
    int ExecCount = 0;
    // How many windows of a kind were asked.
    template <class TDialog> int AskedCount() const {
        int count = 0;
        for (const std::type_index &kind : DialogKinds)
            count += kind == typeid(TDialog);
        return count;
    }

    int Message(const std::string &Text, TMsgFlags Flags) override {
        Messages.push_back(Text);
        MessageFlags.push_back(Flags);
        if (OnMessage)
            OnMessage(Text);
        return take(Buttons, DefaultButton);
    }
    std::vector<std::string> OpenFileNames(const std::string &Caption, const std::string &Filter,
                                           bool Multiple, const std::string &) override {
        OpenCaptions.push_back(Caption);
        OpenFilters.push_back(Filter);
        OpenMultiple.push_back(Multiple);
        return take(OpenAnswers, {});
    }
    std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                             const std::string &Proposed) override {
        SaveCaptions.push_back(Caption);
        SaveFilters.push_back(Filter);
        SaveProposals.push_back(Proposed);
        return take(SaveAnswers, {});
    }
    std::string FolderName(const std::string &Caption, const std::string &) override {
        FolderCaptions.push_back(Caption);
        return take(FolderAnswers, {});
    }
    std::optional<std::string> OpenMediaFile(TMediaKind Kind) override {
        MediaKinds.push_back(Kind);
        return take(MediaAnswers, {});
    }
    std::optional<uint32_t> PickColor(uint32_t Current) override {
        ColorsShown.push_back(Current);
        if (ColourPicker)
            return ColourPicker->PickColor(Current);
        return take(ColorAnswers, {});
    }
    // Set: colours are picked in these dialogs' colour window (a test that types into it), not
    // from the queued answers.
    TUserDialogs *ColourPicker = nullptr;
    std::optional<std::string> PickFromGallery(const TGalleryRequest &Request) override {
        Galleries.push_back(Request);
        return take(GalleryAnswers, {});
    }
    bool Crop(TCropRequest &Request) override {
        Crops.push_back(Request);
        if (CropAnswers.empty())
            return false;
        Request = take(CropAnswers, {});
        return true;
    }
    bool CutClip(TCutRequest &Request) override {
        Cuts.push_back(Request);
        if (CutAnswers.empty())
            return false;
        std::tie(Request.Begin, Request.End) = take(CutAnswers, {});
        return true;
    }
    std::optional<std::string> AskName(const TNameRequest &Request) override {
        Names.push_back(Request);
        Names.back().Check = nullptr; // it refers to the caller's locals
        for (const std::string &name : take(NameAnswers, {})) {
            NamesTried.push_back(name);
            if (!Request.Check || Request.Check(name))
                return name;
        }
        return std::nullopt;
    }
    std::optional<TBitmap32> PickPreview(const TBitmap32 &Frame) override {
        PreviewFrames.push_back(Frame);
        if (PreviewAnswers.empty())
            return std::nullopt;
        return take(PreviewAnswers, {});
    }
    bool OpenAddress(const std::string &Address) override {
        Addresses.push_back(Address);
        return take(AddressAnswers, true);
    }
    THintSettings *HintSettings() override { return Hints; }

protected:
    std::any RunDialog(QDialog &Dialog, std::type_index Kind, const TReadAnswer &Read) override {
        ++ExecCount;
        DialogKinds.push_back(Kind);
        const auto queued = DialogAnswers.find(Kind);
        if (queued != DialogAnswers.end() && !queued->second.empty())
            return take(queued->second, {});
        return Read(OnExec ? OnExec(Dialog) : 0);
    }

private:
    template <class T> static T take(std::deque<T> &queue, T fallback) {
        if (queue.empty())
            return fallback;
        T front = std::move(queue.front());
        queue.pop_front();
        return front;
    }
};
