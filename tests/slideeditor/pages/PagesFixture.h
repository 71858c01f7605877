#pragma once
// The slide editor on the X server with its property pages, the page dialogs answered from a
// queue, and helpers that wait out a page's debounce timer.

#include "tests/slideeditor/EditorWindowFixture.h"

#include "slideeditor/pages/PageDialogs.h"
#include "slideeditor/pages/PageEditing.h"
#include "testkit/TestClips.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <optional>
#include <string>

class PagesFixture : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        TPageDialogs answers;
        answers.Gallery = [this](QWidget *, const TGalleryRequest &request) {
            galleries.push_back(request);
            return next(galleryAnswers);
        };
        answers.OpenFile = [this](QWidget *, TFileKind) { return next(fileAnswers); };
        answers.Color = [this](QWidget *, uint32_t) { return next(colorAnswers); };
        answers.CutVideo = [this](QWidget *, TCutRequest &request) {
            cuts.push_back(request);
            if (cutAnswers.empty())
                return false;
            request.Begin = cutAnswers.front().first;
            request.End = cutAnswers.front().second;
            cutAnswers.pop_front();
            return true;
        };
        answers.Crop = [this](QWidget *, TCropRequest &request) {
            crops.push_back(request);
            if (!cropAnswer)
                return false;
            request = *cropAnswer;
            return true;
        };
        answers.Effects = [this](QWidget *, const TEffectsAndCropData &) {
            ++effectsShown;
            return effectsAnswer;
        };
        answers.AfterCutVideo = [this](QWidget *) {
            ++afterCutShown;
            return afterCutAnswer;
        };
        answers.HelpRenderMode = [this](QWidget *) { return helpAnswer; };
        answers.After3dText = [this](QWidget *) { ++after3dTextShown; };
        dialogs.emplace(std::move(answers));
    }
    void TearDown() override {
        editor.reset();
        dialogs.reset();
        EditorWindowFixture::TearDown();
    }

    template <class T> static std::optional<T> next(std::deque<std::optional<T>> &queue) {
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }

    // A grey picture file of the scratch folder.
    std::string picture(const std::string &name, int grey = 128, int w = 32, int h = 24) {
        const std::string file = path(name);
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor(grey, grey, grey));
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }
    // Waits until the history holds Count records (a page's timer fired).
    bool waitForSteps(int Count) {
        return QTest::qWaitFor([&] { return editor->HistoryManager->Count() == Count; }, 3000);
    }
    // Waits until no page holds an edit for its timer: whatever a burst of changes records has
    // been recorded.
    void settle() {
        (void)QTest::qWaitFor(
            [&] {
                if (editor->TimerUpdateKeyFrame->isActive())
                    return false;
                for (const TPageEditing *editing : editor->findChildren<TPageEditing *>())
                    if (editing->Timer.isActive())
                        return false;
                return true;
            },
            10000);
    }
    template <class W> W *find(const char *name) const {
        W *widget = editor->findChild<W *>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::optional<TPageDialogsOverride> dialogs;
    std::deque<std::optional<std::string>> galleryAnswers, fileAnswers;
    std::deque<std::optional<uint32_t>> colorAnswers;
    std::deque<std::pair<int64_t, int64_t>> cutAnswers;
    std::vector<TGalleryRequest> galleries;
    std::vector<TCutRequest> cuts;
    std::optional<TCropRequest> cropAnswer;
    std::vector<TCropRequest> crops;
    std::optional<std::string> effectsAnswer;
    int effectsShown = 0;
    int afterCutShown = 0;
    int after3dTextShown = 0;
    int afterCutAnswer = 2;
    bool helpAnswer = false;
};
