#pragma once
// The main window's side of the file browser: the story board takes the picked files, the
// project opens dropped project files, the soundtrack takes sounds, and the window's preview
// shows the picked file over the player.
//
// User-interface thread only.

#include "editor/browser/ActionsBrowser.h"

class TMainForm;

class TMainBrowserHost : public TBrowserHost {
public:
    explicit TMainBrowserHost(TMainForm &Form) : FForm(Form) {}

    void AddImages(const std::vector<std::string> &files) override;
    void InsertImages(int index, const std::vector<std::string> &files) override;
    bool FirstSlideEmpty() override;
    int SlideCount() override;
    void UpdateAttachSlides() override;
    void NewProject() override;
    bool LoadProject(const std::string &path) override;
    bool ThisProjectIsOpen(const std::string &path) override;
    bool AddMusic(const std::vector<std::string> &files, bool isMusic) override;
    void ShowMusicPage(bool isMusic) override;
    bool PointInVoiceList(QPoint global) override;
    bool MainPanelVisible() override;
    bool WindowEnabled() override;
    std::vector<std::string> UsedFiles() override;
    void SelectionChanged() override;
    void ShowStatus(const std::string &text) override;
    void ShowPreview(const QImage &picture, bool videoButton) override;
    void HidePreview() override;
    void ShowPreviewPanel() override;
    bool ViewVideo(const std::string &file) override;
    bool OpenInShell(const std::string &path) override;

private:
    TMainForm &FForm;
};
