#pragma once
// The slide editor as the user meets it: opened by "Редактировать слайд" of the real main window,
// with the window's user dialogs and the style gallery answered by the test instead of a person.

#include "editor/MainForm.h"

#include "editor/EditorStartup.h"

#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorRules.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/textpages/FormGalleryText.h"
#include "testkit/TestClips.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/EditorPicture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/HintWindows.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ThumbnailView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class SlideEditorFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the slide editor's preview needs an X server";
        static const bool started = [] {
            RunUnitStartup(); // as the program starts: layer kinds, fonts, key providers
            return true;
        }();
        (void)started;
        // The style gallery takes its first preview, as a user who just clicks OK.
        styleGallery = [](TFormGalleryText &gallery) {
            gallery.TabControlChange();
            gallery.ButtonOKClick();
            return gallery.result();
        };
        dialogs.OnExec = [this](QDialog &window) {
            if (auto *gallery = dynamic_cast<TFormGalleryText *>(&window)) {
                ++stylesShown;
                return styleGallery(*gallery);
            }
            if (dynamic_cast<TFormAfter3dText *>(&window)) {
                ++after3dTextShown;
                return 0;
            }
            return window.exec();
        };
        // A dialog the test answers gets its answer; a question nobody expected is answered
        // "No" and noted, so it cannot block the test.
        dialogs.DefaultButton = 7;
        dialogs.OnMessage = [this](const std::string &text) { questions.push_back(text); };
        unexpected = new QTimer;
        QObject::connect(unexpected, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box || box == FormEditor)
                return;
            if (auto answer = dialogAnswers.find(box->metaObject()->className());
                answer != dialogAnswers.end()) {
                answer->second(box);
                return;
            }
            questions.push_back(box->windowTitle().toStdString());
            box->done(7);
        });
        unexpected->start(100);
        form = std::make_unique<TMainForm>(QStringList{}, TMainFormOptions{.Dialogs = &dialogs});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        // A new show holds only the placeholder, which has no editor: the user adds a slide.
        form->Action("ItemInsertEmpty1")->trigger();
        ASSERT_FALSE(form->FirstSlideEmpty());
    }
    void TearDown() override {
        delete unexpected;
        form.reset();
        ScratchFolderTest::TearDown();
    }

    // Runs Work inside the modal editor once it is shown; Work closes it.
    void editWith(std::function<void(TFormEditor &)> work) {
        bool opened = false;
        // Context: a shot left over when the editor never opened dies with this guard.
        QObject guard;
        QTimer::singleShot(0, &guard, [work, &opened] {
            ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
            // As a user sees it: the preview has drawn at its size, which places new layers.
            EXPECT_TRUE(QTest::qWaitFor([] {
                const TPoint size = ShowScreenSize(SlideContainer.get(), kSlideEditorContext);
                return size.X > 0 && size.Y > 0;
            }));
            opened = true;
            work(*FormEditor);
            if (FormEditor && FormEditor->isVisible())
                FormEditor->ButtonCancel->click(); // a failed check still closes the editor
        });
        form->Action("ItemEditSlide1")->trigger();
        EXPECT_TRUE(opened) << "the editor opened on the slide";
        EXPECT_EQ(FormEditor, nullptr) << "the editor is freed after it closed";
    }

    static TSlide *slide() { return SlideContainer->getCurrentSlide(); }
    static TLayer *selected() {
        TSlide *s = slide();
        return s ? s->GetItems(s->getSelected()) : nullptr;
    }
    // Waits until the editor's render tick has shown the selection's pages.
    static bool settled(TFormEditor &editor) {
        return QTest::qWaitFor([&] { return editor.mSelectedUpdate == 0; }, 3000);
    }
    // Waits for Ticks more turns of the editor's render tick, whatever the machine's load.
    static bool ticked(TFormEditor &editor, int Ticks) {
        int seen = 0;
        const QMetaObject::Connection counting =
            QObject::connect(editor.TimerOpenGL, &QTimer::timeout, [&] { ++seen; });
        const bool done = QTest::qWaitFor([&] { return seen >= Ticks; }, 10000);
        QObject::disconnect(counting);
        return done;
    }

    // A grey picture file of the scratch folder.
    std::string picture(const std::string &name, int grey = 128, int w = 64, int h = 48) {
        const std::string file = path(name);
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor(grey, grey / 2, 255 - grey));
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }

    // The whole editor as the user sees it, its preview's last frame drawn where the panel is.
    static void saveEditorPicture(TFormEditor &editor, const std::string &name) {
        (void)settled(editor); // the preview draws the selection
        const QImage picture = EditorPicture(editor);
        QDir().mkpath("gallery");
        const QString file = QString::fromStdString("gallery/slideeditor-gallery-" + name + ".png");
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }

    TempSettingsFile settings;
    // What the main window and the slide editor ask the user.
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    // How the user answers the style gallery.
    std::function<int(TFormGalleryText &)> styleGallery;
    int after3dTextShown = 0, stylesShown = 0;
    QTimer *unexpected = nullptr;
    std::vector<std::string> questions;
    // Answers by the dialog's class name, given each time the dialog is found showing.
    std::map<std::string, std::function<void(QDialog *)>> dialogAnswers;
};

// Picks the first animation, then the first style, as a user who only presses "Далее".
inline void answerAnimTextWizard(QDialog *dialog) {
    auto *wizard = qobject_cast<TFormAnimTextWizard *>(dialog);
    if (!wizard || !wizard->isVisible())
        return;
    TThumbnailView *thumbs = wizard->PageControl->currentWidget() == wizard->PageStyles
                                 ? wizard->ThumbStyles
                                 : wizard->ThumbAnimations;
    if (thumbs->Count() > 0 && thumbs->SelectedIndex() < 0)
        thumbs->SetSelectedIndex(0);
    wizard->ButtonNext->click();
}
