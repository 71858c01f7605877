#pragma once
// The two programs' real windows for the sweeps, one at a time, each with the program's own Qt
// dialogs and Qt's Russian texts as the programs load them: the editor's main window, then the
// video maker's window over a two-slide show. Settings, data and files are the sweep's own.

#include "core/AppDataManager.h"
#include "core/QtTranslations.h"
#include "core/ZelFormUtils.h"
#include "dialogs/QtUserDialogs.h"
#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/QlvForm.h"

#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

enum class TProgram { Editor, VideoMaker };

class TSweepPrograms {
public:
    // Dialogs: what both programs ask the user through; nullptr: the programs' own Qt dialogs.
    explicit TSweepPrograms(TUserDialogs *Dialogs = nullptr) : FAsked(Dialogs) {
        WidgetTestApp(Platform::XServer);
        LoadQtTranslations();
        // Backups, the file association and the dialogs' folders stay in the sweep's folder.
        setenv("XDG_DATA_HOME", Folder("data").c_str(), 1);
        WritePhoto(Folder("photos") + "/photo.png", Qt::red);
        std::ofstream(Folder("videos") + "/Show.mp4") << "old";
        WriteWav(Folder("music") + "/song.wav", 3);
    }
    ~TSweepPrograms() {
        FEditor.reset();
        FQlv.reset();
        SlideContainer.reset();
    }

    // The program's window, started when it is not running yet; false when it cannot be.
    bool Start(TProgram Program) {
        if (Program == TProgram::Editor) {
            if (!FEditor) {
                FEditor = ShowMainForm(FAsked);
                if (!MainFormReady(*FEditor))
                    return Fail("the editor's start-up chain did not end");
            }
            return true;
        }
        if (FQlv)
            return true;
        FEditor.reset();
        return StartVideoMaker();
    }
    std::string Failure() const { return FFailure; }
    // What the video maker gave the desktop to open.
    const std::vector<std::string> &Opened() const { return FDesktop.Opened; }

    QWidget &Window() { return FQlv ? static_cast<QWidget &>(*FQlv) : *FEditor; }
    TQlvForm &Qlv() { return *FQlv; }
    TMainForm &Editor() { return *FEditor; }
    // Runs an editor command as its menu item does.
    void Trigger(const char *Command) { FEditor->Action(Command)->trigger(); }

    std::string Photo() const { return FFolder.filePath("photos/photo.png").toStdString(); }
    std::string Music() const { return FFolder.filePath("music/song.wav").toStdString(); }
    std::string ExistingVideo() const { return FFolder.filePath("videos/Show.mp4").toStdString(); }
    // Set the web link Name to Address in the programs' settings ("" removes it).
    static void SetWebLink(const std::string &Name, const std::string &Address) {
        platform::settings::TSettingsKey key;
        if (!OpenProgramSettingsKey(&key))
            return;
        key.WriteString("WebLinks_" + Name, Address);
    }

private:
    bool StartVideoMaker() {
        FDvdAppData = std::make_unique<TAppDataManager>("KalvarisTest", Folder("user") + "/");
        FQlv = std::make_unique<TQlvForm>(FAsked ? *FAsked : FDialogs, FDesktop);
        FQlv->AppDataFolder = Folder("appdata") + "/";
        FQlv->DvdAppData = FDvdAppData.get();
        try {
            FQlv->ActionsOpenGL.CreateOpenGL();
        } catch (const std::exception &e) {
            return Fail(e.what());
        }
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
        AddPhotoSlide(Photo());
        AddPhotoSlide(WritePhoto(Folder("photos") + "/blue.png", Qt::blue));
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        // The save dialog proposes the old video's folder.
        FQlv->SetShow("Show", show, 2, Folder("videos") + "/");
        FQlv->show();
        FQlv->ApplyMode(TQlvMode::Choice);
        return true;
    }
    bool Fail(const std::string &Why) {
        FFailure = Why;
        return false;
    }
    std::string Folder(const std::string &Name) const {
        QDir().mkpath(FFolder.filePath(QString::fromStdString(Name)));
        return FFolder.filePath(QString::fromStdString(Name)).toStdString();
    }

    TUserDialogs *FAsked;
    TempSettingsFile FSettings;
    QDir FFolder{FSettings.Folder.path()};
    std::unique_ptr<TMainForm> FEditor;
    TQtUserDialogs FDialogs;
    TFakeDesktopOpener FDesktop;
    std::unique_ptr<TAppDataManager> FDvdAppData;
    std::unique_ptr<TQlvForm> FQlv;
    std::string FFailure;
};
