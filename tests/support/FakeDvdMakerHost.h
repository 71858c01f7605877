#pragma once
// A DVD making host for tests: records what the DVD parts tell the window, answers questions and
// file choices from its fields, and renders each slide in a colour of its own.

#include "platform/bitmap32/Bitmap32.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class TFakeDvdMakerHost : public TDvdMakerHost {
public:
    void ProcessMessages() override {}
    bool ChainStopped() const override { return Stopped; }
    void StopChain() override { Stopped = true; }
    void ShowMessage(TDvdMessage Kind, const std::string &Text) override {
        Kinds.push_back(Kind);
        Messages.push_back(Text);
    }
    // Retry is answered once at most: the same disc would be asked about for ever.
    bool AskRetry(const std::string &) override { return ++RetryAsked < 2 && Retry; }
    bool AskYes(const std::string &Text) override {
        Questions.push_back(Text);
        return Yes;
    }
    void SetGauge(int, int) override {}
    void LineRunning(int) override {}
    void LineDone(int) override {}
    int SlideCount() const override { return Slides; }
    bool RenderSlideFrame(int Index, TBitmap32 &Frame) override {
        Rendered.push_back(Index);
        Frame = TBitmap32(64, 36, SlideColor(Index));
        return true;
    }
    std::string ChooseFile(TDvdFileChoice Kind) override { return Files[Kind]; }
    TUserDialogs &Dialogs() override { return UserDialogs; }
    void ShowDvdPage(TDvdPage Page) override { Pages.push_back(Page); }
    void EnableNext(bool Value) override { NextEnabled = Value; }
    void OpenFolder(const std::string &Path) override { Opened.push_back(Path); }

    static TColor32 SlideColor(int Index) { return Color32(20 + 30 * Index, 200, 90); }
    // Every message, one a line.
    std::string Text() const {
        std::string all;
        for (const std::string &message : Messages)
            all += message + "\n";
        return all;
    }

    int Slides = 0;
    bool Stopped = false;
    bool Retry = false;
    int RetryAsked = 0;
    bool Yes = true;
    bool NextEnabled = true;
    std::map<TDvdFileChoice, std::string> Files;
    std::vector<TDvdMessage> Kinds;
    std::vector<std::string> Messages, Questions, Opened;
    std::vector<int> Rendered;
    std::vector<TDvdPage> Pages;
    // The menu editor's windows run as the user would see them; the test closes them.
    TScriptedUserDialogs UserDialogs = [] {
        TScriptedUserDialogs dialogs;
        dialogs.OnExec = [](QDialog &Dialog) { return Dialog.exec(); };
        return dialogs;
    }();
};
