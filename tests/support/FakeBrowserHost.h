/*
 * Stands in for the window behind the browser, so a test can drive the browser and see what it
 * asked for. A test sets the callbacks and the plain answer fields first, lets the browser call
 * the overrides, then reads the counters and lists. Calls that go to a callback leave no record
 * here, so a test that wants one keeps it inside the callback. Nothing in the class resets the
 * counters or lists, so they add up over the object's life.
 */
#pragma once
// The browser's host for tests: each member runs its scripted behaviour when one is given and
// otherwise does what a window without that part would (nothing, no slides, the panel shown and
// the window enabled). Previews and status texts are recorded.

#include "editor/browser/ActionsBrowser.h"

#include <functional>
#include <string>
#include <vector>

class TFakeBrowserHost : public TBrowserHost {
public:
    std::function<void(const std::vector<std::string> &)> OnAddImages;
    std::function<void(int, const std::vector<std::string> &)> OnInsertImages;
    std::function<void()> OnNewProject;
    std::function<bool(const std::string &)> OnLoadProject, OnThisProjectIsOpen, OnOpenInShell,
        OnViewVideo;
    std::function<bool(const std::vector<std::string> &, bool)> OnAddMusic;
    std::function<void(bool)> OnShowMusicPage;
    std::function<bool(QPoint)> OnPointInVoiceList;
    std::function<bool()> OnMainPanelVisible;
    std::function<std::vector<std::string>()> OnUsedFiles;

    bool FirstEmpty = false, Enabled = true;
    // Slides is an answer the test sets; the other four count calls.
    int Slides = 0, AttachUpdates = 0, SelectionChanges = 0, PreviewHides = 0, PanelShows = 0;
    std::vector<std::string> Statuses;
    std::vector<bool> Previews; // each preview shown: whether its picture was not null

    void AddImages(const std::vector<std::string> &files) override {
        if (OnAddImages)
            OnAddImages(files);
    }
    void InsertImages(int index, const std::vector<std::string> &files) override {
        if (OnInsertImages)
            OnInsertImages(index, files);
    }
    bool FirstSlideEmpty() override { return FirstEmpty; }
    int SlideCount() override { return Slides; }
    void UpdateAttachSlides() override { ++AttachUpdates; }
    void NewProject() override {
        if (OnNewProject)
            OnNewProject();
    }
    bool LoadProject(const std::string &path) override {
        // The test for a callback comes first because calling an empty std::function throws
        // std::bad_function_call; with none set, && stops there and the answer is false.
        return OnLoadProject && OnLoadProject(path);
    }
    bool ThisProjectIsOpen(const std::string &path) override {
        return OnThisProjectIsOpen && OnThisProjectIsOpen(path);
    }
    bool AddMusic(const std::vector<std::string> &files, bool isMusic) override {
        return OnAddMusic && OnAddMusic(files, isMusic);
    }
    void ShowMusicPage(bool isMusic) override {
        if (OnShowMusicPage)
            OnShowMusicPage(isMusic);
    }
    bool PointInVoiceList(QPoint global) override {
        return OnPointInVoiceList && OnPointInVoiceList(global);
    }
    // Turned round from the other bool answers: with no callback the left side is already true, so
    // the panel counts as visible.
    bool MainPanelVisible() override { return !OnMainPanelVisible || OnMainPanelVisible(); }
    bool WindowEnabled() override { return Enabled; }
    std::vector<std::string> UsedFiles() override {
        // The empty vector is spelled out because a conditional expression can't take a bare {} as
        // an operand.
        return OnUsedFiles ? OnUsedFiles() : std::vector<std::string>();
    }
    void SelectionChanged() override { ++SelectionChanges; }
    void ShowStatus(const std::string &text) override { Statuses.push_back(text); }
    void ShowPreview(const QImage &picture, bool) override {
        // One entry a call, so the size is also the number of previews shown: a null picture and
        // then a real one leave {false, true}. HidePreview removes none of them.
        Previews.push_back(!picture.isNull());
    }
    void HidePreview() override { ++PreviewHides; }
    void ShowPreviewPanel() override { ++PanelShows; }
    bool ViewVideo(const std::string &file) override { return OnViewVideo && OnViewVideo(file); }
    bool OpenInShell(const std::string &path) override {
        return OnOpenInShell && OnOpenInShell(path);
    }
};
