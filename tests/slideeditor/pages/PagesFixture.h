#pragma once
// The slide editor on the X server with its property pages, its dialogs answered by the scripted
// user dialogs and the fixture, and helpers that wait out a page's debounce timer.

#include "tests/slideeditor/EditorWindowFixture.h"

#include "slideeditor/FormEffects.h"
#include "slideeditor/pages/PageEditing.h"
#include "testkit/TestClips.h"
#include "widgets/HintWindows.h"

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
        // The hint windows and the photo filters answer from the fixture; no window opens.
        dialogs.OnExec = [this](QDialog &window) {
            if (auto *filters = dynamic_cast<TFormEffects *>(&window)) {
                ++effectsShown;
                if (!effectsAnswer)
                    return int(QDialog::Rejected);
                filters->EffectsManager.LoadFromString(*effectsAnswer);
                return int(QDialog::Accepted);
            }
            if (dynamic_cast<TFormAfterCutVideo *>(&window)) {
                ++afterCutShown;
                return afterCutAnswer;
            }
            if (dynamic_cast<TFormHelpRenderMode *>(&window))
                return helpAnswer ? 1 : 2;
            if (dynamic_cast<TFormAfter3dText *>(&window))
                ++after3dTextShown;
            return 0;
        };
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

    // The photo filters the filter window gives on OK; nothing: cancelled.
    std::optional<std::string> effectsAnswer;
    int effectsShown = 0;
    int afterCutShown = 0;
    int after3dTextShown = 0;
    int afterCutAnswer = 2;
    bool helpAnswer = false;
};
