#pragma once
// What the DVD page and dialog tests share: a host that renders each slide in a colour of its
// own and answers file dialogs from a list, and small files (a menu template, pictures, a sound).

#include "platform/bitmap32/Bitmap32.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class TTestDvdHost : public TDvdMakerHost {
public:
    bool ChainStopped() const override { return false; }
    void StopChain() override {}
    void ShowMessage(TDvdMessage, const std::string &text) override { Messages.push_back(text); }
    bool AskRetry(const std::string &) override { return false; }
    bool AskYes(const std::string &text) override {
        Questions.push_back(text);
        return Yes;
    }
    int SlideCount() const override { return Slides; }
    bool RenderSlideFrame(int Index, TBitmap32 &Frame) override {
        Rendered.push_back(Index);
        Frame = TBitmap32(64, 36, SlideColor(Index));
        return true;
    }
    std::string ChooseFile(TDvdFileChoice Kind, QWidget *) override { return Files[Kind]; }
    void ShowDvdPage(TDvdPage Page) override { Pages.push_back(Page); }
    void EnableNext(bool Value) override { NextEnabled = Value; }
    void OpenFolder(const std::string &Path) override { Opened.push_back(Path); }

    static TColor32 SlideColor(int index) { return Color32(20 + 30 * index, 200, 90); }

    int Slides = 3;
    bool Yes = true;
    bool NextEnabled = true;
    std::map<TDvdFileChoice, std::string> Files;
    std::vector<std::string> Messages, Questions, Opened;
    std::vector<int> Rendered;
    std::vector<TDvdPage> Pages;
};

// A menu template: a two-colour background, the picture placeholder (showing PictureFile when
// given), the title and caption texts and the menu options.
void WriteMenuTemplate(const std::filesystem::path &folder, const std::string &PictureFile = {});
// A picture of one colour.
void WritePicture(const std::filesystem::path &file, int width, int height, TColor32 color);
// Half a second of a 440 Hz tone as 16-bit mono PCM.
void WriteToneWav(const std::filesystem::path &file);
