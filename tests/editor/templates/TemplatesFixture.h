#pragma once
// A show with texture caches (ShowFixture), a widget application, a private application-data
// folder with show templates made from small generated photos, and a short tone for music.

#include "tests/project/ShowFixture.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <functional>

#include "core/AppDataManager.h"
#include "editor/templates/ActionsShowTemplates.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "tests/support/FakeAfterPasteHost.h"
#include "tests/support/FakeShowTemplatesHost.h"
#include "tests/support/ScriptedUserDialogs.h"

class TemplatesFixture : public ShowFixture {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WidgetTestApp();
        ShowFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", path("data") + "/");
        appDir = AppDataManager->AppDirectory;
        // Windows the actions run modally show for real, for whenModal to drive.
        dialogs.OnExec = [](QDialog &Dialog) { return Dialog.exec(); };
    }
    void TearDown() override {
        AppDataManager.reset();
        ShowFixture::TearDown();
    }

    // Photos photo0.jpg ... in the scratch folder, each a different colour.
    std::vector<std::string> makePhotos(int count) {
        std::vector<std::string> photos;
        for (int i = 0; i < count; ++i) {
            photos.push_back(path("photo" + std::to_string(i) + ".jpg"));
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
            EXPECT_TRUE(image.save(QString::fromStdString(photos.back())));
        }
        return photos;
    }

    // A 16-bit stereo WAV of a sine tone.
    std::string makeTone(double seconds) {
        const std::string file = path("tone.wav");
        const int rate = 22050;
        const uint32_t frames = static_cast<uint32_t>(seconds * rate);
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + frames * 4);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(2);
        u32(rate);
        u32(rate * 4);
        u16(4);
        u16(16);
        out.write("data", 4);
        u32(frames * 4);
        for (uint32_t i = 0; i < frames; ++i) {
            const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
            u16(static_cast<uint16_t>(v));
            u16(static_cast<uint16_t>(v));
        }
        return file;
    }

    // Builds a show of slides with the given placeholder groups in the global show and saves it
    // as the template Category/Name; the global show is emptied again afterwards.
    void makeShowTemplate(const std::string &Category, const std::string &Name,
                          const std::vector<std::vector<int>> &Slides, bool First, bool Last) {
        show->Clear();
        for (const auto &groups : Slides) {
            show->AddSlide(std::make_unique<TSlide>());
            TSlide *slide = show->GetItems(show->Count() - 1);
            slide->mTimeLength = 4;
            slide->mAnimationLength = 1;
            for (int group : groups) {
                auto *layer = static_cast<TZelLayerImage *>(
                    AddImageLayer(0, slide, picture, fpmFit, nullptr, 1));
                ASSERT_NE(layer, nullptr);
                layer->GroupID = group;
            }
        }
        TSlideShowSettings settings;
        settings.SaveFirstSlide = First;
        settings.SaveLastSlide = Last;
        TTrackList music, voices;
        TFakeShowTemplatesHost host;
        host.ProjectSettings = &settings;
        host.Music = &music;
        host.Voices = &voices;
        TActionsShowTemplates actions(host, dialogs);
        TBitmap32 cover;
        cover.SetSize(64, 36);
        cover.Clear(0xFF3060A0);
        ASSERT_TRUE(actions.SaveToTemplate(Category, Name, &cover, false));
        show->Clear();
        show->AddSlide(std::make_unique<TSlide>());
    }

    // The user's dialogs of the windows and actions under test, and the paste dialogs' host.
    TScriptedUserDialogs dialogs;
    TFakeAfterPasteHost pasteHost;

    std::string templateFolder(const std::string &Category, const std::string &Name) const {
        return appDir + "Templates/Shows/" + Category + "/" + Name + "/";
    }

public:
    // Runs Job once the modal window of type T is up, then lets the call that showed it return.
    template <class T> static void whenModal(std::function<void(T *)> Job) {
        QTimer::singleShot(0, [Job] {
            T *window = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                window = qobject_cast<T *>(QApplication::activeModalWidget());
                return window != nullptr;
            }));
            Job(window);
        });
    }

    // Whether Button draws a picture beside its caption: its pixels differ from those of the
    // same button without one.
    static bool DrawsAGlyph(QPushButton *Button) {
        QPushButton plain(Button->text());
        plain.setFont(Button->font());
        plain.setStyleSheet(Button->styleSheet());
        plain.setFlat(Button->isFlat());
        plain.setLayoutDirection(Button->layoutDirection());
        plain.setFixedSize(Button->size());
        plain.setEnabled(Button->isEnabled());
        return !Button->icon().isNull() && Button->grab().toImage() != plain.grab().toImage();
    }

protected:
    std::string appDir;
};
