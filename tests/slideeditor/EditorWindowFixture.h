#pragma once
// The slide editor window on the X server (Xvfb with llvmpipe in the test runs), opened from a
// host of plain values that plays the main window: it keeps the slide's XML before the editor
// opens and puts it back when asked to restore, answers message boxes from a queue and records
// what it was asked. The editor asks its other questions through scripted user dialogs.

#include "tests/support/WidgetTestApp.h"

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/FontContainer.h"
#include "layers/LayerImage.h"
#include "platform/settings/SettingsKey.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/tools/vectorfonts/TestFont.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class TestEditorHost : public TSlideEditorHost {
public:
    void StartRender(bool Restore) override {
        ++startRenders;
        lastRestore = Restore;
        if (!Restore || saved.empty())
            return;
        TProjectFile file;
        ASSERT_TRUE(file.SimploXML().LoadFromString(saved));
        TSlide *slide = SlideContainer->getCurrentSlide();
        SlideContainer->beginLock();
        RestoreSlideFromXML(SlideContainer.get(), slide, file.GetRoot(), &file, {}, true);
        SlideContainer->endLock();
    }
    void StartSaveFrame(TRenderThread *, const std::string &TimeText) override {
        savedFrameAt = TimeText;
    }
    bool SaveAsTemplate(const TTemplateSave &Save) override {
        templateSaves.push_back(Save.Name);
        return templateWrites;
    }
    bool IsFoundTemplate(const std::string &Name, bool) override {
        return Name == existingTemplate;
    }
    void ShowUserTemplates() override { ++userTemplatePages; }
    int Ask(const std::string &Text, TMsgFlags) override {
        questions.push_back(Text);
        if (answers.empty())
            return 2;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> ChoosePictures() override { return pictures; }
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &Check) override {
        for (const std::string &name : templateNames)
            if (Check(name))
                return TTemplateName{name, "1", "2"};
        return std::nullopt;
    }
    const TSlideShowSettings *ShowSettings() override { return &settings; }
    void PlayMusic(int64_t) override {}
    void PauseMusic() override {}

    // What the main renderer host does before the editor opens.
    void KeepSlide() {
        TProjectFile file;
        TElementDocXML *root = file.SimploXML().CreateRoot("Slide");
        SaveSlideToXML(SlideContainer->getCurrentSlide(), &file, root, {});
        saved = file.SimploXML().AsString();
    }

    std::string saved;
    int startRenders = 0;
    bool lastRestore = false;
    std::string savedFrameAt;
    std::vector<std::string> templateSaves;
    bool templateWrites = true;
    std::string existingTemplate;
    int userTemplatePages = 0;
    std::vector<std::string> questions;
    std::deque<int> answers;
    std::vector<std::string> pictures;
    std::vector<std::string> templateNames;
    TSlideShowSettings settings;
};

class EditorWindowFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        previousSettings = platform::settings::SetSettingsFileName(path("settings.ini"));
        WidgetTestApp(Platform::XServer);
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "the preview needs an X server";
        for (auto &cache : TextureContainerGroups)
            cache.Init(false);
        VectorFonts.Fonts = {testFamily()};
        RegisterEngineLayerKinds();
        SlideContainer = std::make_unique<TSlideContainer>();
        loader = std::make_unique<TLoadThread>();
        loader->Start();
        photo = path("photo.png");
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40));
        ASSERT_TRUE(image.save(QString::fromStdString(photo)));
        host.pictures = {photo};
        host.settings.DefaultSecondKeyFrame = 80;
        // Windows a test does not answer itself run as the user meets them.
        dialogs.OnExec = [](QDialog &window) { return window.exec(); };
    }
    void TearDown() override {
        editor.reset();
        if (loader)
            loader->Close();
        loader.reset();
        SlideContainer.reset();
        VectorFonts.Clear();
        platform::settings::SetSettingsFileName(previousSettings);
        ScratchFolderTest::TearDown();
    }

    void open() {
        host.KeepSlide();
        editor = std::make_unique<TFormEditor>(&host, dialogs);
        editor->resize(1000, 760);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_NE(editor->RenderThread, nullptr);
        ASSERT_TRUE(editor->RenderThread->renderOneFrameAndWait());
    }
    TSlide *slide() const { return SlideContainer->getCurrentSlide(); }
    TLayer *selected() const { return slide()->GetItems(slide()->getSelected()); }
    // Ticks the window until Done holds (the render thread works meanwhile).
    template <class Done> bool waitFor(Done done) { return QTest::qWaitFor(done, 5000); }

    std::string previousSettings;
    std::unique_ptr<TLoadThread> loader;
    TestEditorHost host;
    // What the editor and its pages ask the user.
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TFormEditor> editor;
    std::string photo;
};
