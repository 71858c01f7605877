#pragma once
// A small show with a background layer first on every slide, the project settings, a real
// whole-show history and a host that records what the settings dialog asked of the editor.

#include <QApplication>

#include <memory>
#include <vector>

#include "editor/settings/FormSettings.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/HistorySlideShow.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/project/FakeHistoryWindow.h"
#include "tests/project/ShowFixture.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/FakeProjectSettingsHost.h"

using THostCalls = TProjectSettingsCalls;

class SettingsFixture : public WidgetAppFirst<Platform::XServer>, public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        savedQuality = TextureQuality.load();
        history = std::make_unique<THistorySlideShowManager>(
            THistoryDocument{show, &settings, &music, &voices}, &window);
        h.ShowTarget = show;
        h.FrameSize = QSize(160, 90);
        h.OnAddUndoRecord = [this] { history->AddRecord(thssrtStandard); };
        h.OnLockHistory = [this] { history->Lock(); };
        h.OnUnlockHistory = [this] { history->Unlock(); };
    }
    void TearDown() override {
        TextureQuality.store(savedQuality);
        history.reset();
        ShowFixture::TearDown();
    }

    // Slides whose first layer is a background: the project's default where ownBackground is
    // false, a red one of its own otherwise; a picture layer above with the given easing.
    void buildShow(const std::vector<bool> &ownBackground, TOrvEasingMode easing = em_Linear) {
        show->Clear();
        for (bool own : ownBackground) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 7;
            slide->mAnimationLength = 2;
            auto background = std::make_unique<TZelLayerBackground>();
            background->BackgroundData.Assign(&settings.DefaultBackgroundData);
            if (own)
                background->BackgroundData.SingleColor = 0x0000FF;
            background->mKeyFrames.animation.mMode = easing;
            auto picture = std::make_unique<TZelLayerImage>();
            picture->mKeyFrames.animation.mMode = easing;
            for (TAnimationValue &value : picture->mKeyFrames.KeyFrameValue)
                value.mMode = easing;
            slide->Add(std::move(background));
            slide->Add(std::move(picture));
            show->AddSlide(std::move(slide));
        }
    }

    TZelLayerBackground *backgroundOf(int slide) const {
        return dynamic_cast<TZelLayerBackground *>(show->GetItems(slide)->GetItems(0));
    }

    TempSettingsFile programSettings;
    TSlideShowSettings settings;
    TTrackList music, voices;
    FakeHistoryWindow window;
    std::unique_ptr<THistorySlideShowManager> history;
    THostCalls calls;
    TFakeProjectSettingsHost h{settings, calls}; // every picker cancelled
    int savedQuality = 1;
};
