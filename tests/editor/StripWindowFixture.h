#pragma once
// The real main window with the shipped show and collage templates in a private application-data
// folder, six photos of distinct colours and a short tone for music. The user's dialogs are
// scripted: progress windows run as in the program, other windows go to `execDialog`.

#include "KalvarisPaths.h"
#include "editor/MainForm.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/PlayerFrame.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/AppDataManager.h"
#include "editor/EditorStartup.h"
#include "editor/FrameStart.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/templates/FormWizard.h"
#include "engine/RenderThread.h"
#include "engine/show/SlideContainer.h"
#include "platform/bitmap32/Bitmap32.h"
#include "slideeditor/FormEditor.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"

// Counts the events of one type that the watched object gets.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type Counted) : FCounted(Counted) {}
    int Count = 0;
    bool eventFilter(QObject *Watched, QEvent *Event) override {
        if (Event->type() == FCounted)
            ++Count;
        return QObject::eventFilter(Watched, Event);
    }

private:
    QEvent::Type FCounted;
};

// The photos' colours: far from grey and from each other, so a frame tells which one it shows.
inline const QColor PhotoColours[] = {QColor(220, 30, 30),  QColor(30, 200, 40),
                                      QColor(30, 60, 220),  QColor(230, 210, 20),
                                      QColor(200, 30, 200), QColor(20, 200, 210)};

class StripWindowTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // What the program's start runs before its window: fonts, layer kinds, picture keys.
        static const bool unitsStarted = (RunUnitStartup(), true);
        (void)unitsStarted;
        root = std::filesystem::path(settings.Folder.path().toStdString());
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        AppDataManager =
            std::make_unique<TAppDataManager>("KalvarisPRO", (root / "app").string() + "/");
        for (const char *kind : {"Shows", "Collages", "Titles"}) {
            const std::string target = AppDataManager->AppDirectory + "Templates/" + kind;
            std::filesystem::create_directories(target);
            std::filesystem::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/" + kind,
                                  target, std::filesystem::copy_options::recursive);
        }
        for (int i = 0; i < 6; ++i) {
            photos.push_back((root / ("photo" + std::to_string(i) + ".jpg")).string());
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(PhotoColours[i]);
            EXPECT_TRUE(image.save(QString::fromStdString(photos.back()), nullptr, 95));
        }
        music = makeTone(12);
        dialogs.OnExec = [this](QDialog &dialog) {
            if (execDialog) {
                const int answer = execDialog(dialog);
                if (answer >= 0)
                    return answer;
            }
            // Progress windows, the slide editor and its template name run as in the program, for
            // the tests to drive.
            if (dynamic_cast<TFormProgress *>(&dialog) || dynamic_cast<TFormEditor *>(&dialog) ||
                dynamic_cast<TFormSaveTemplateSlide *>(&dialog))
                return dialog.exec();
            return 0;
        };
    }
    void TearDown() override {
        if (form) {
            form->ActionsProject->SetModified(false);
            form->ActionsProject->DeleteBackupProject();
        }
        form.reset();
        AppDataManager.reset();
    }

    // Paused, its one-frame request done with every picture in place, and the tick ended: the
    // window waits for the user.
    bool waitIdle(TMainForm &window) {
        TActionsOpenGL &gl = *window.ActionsOpenGL;
        return QTest::qWaitFor(
            [&] {
                return !gl.IsPlaying() && gl.RenderThread->isStopped() &&
                       gl.RenderThread->wasAllLoaded() && !window.TimerOpenGL->isActive();
            },
            10000);
    }

    // The window through its start-up chain, the start page put away.
    TMainForm &started() {
        form = std::make_unique<TMainForm>(
            QStringList{},
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        form->FrameStart->HideFrame();
        QCoreApplication::processEvents();
        form->ActionsOpenGL->FormOnResize();
        return *form;
    }

    // The slideshow wizard driven as a user does: a template of Category (the first universal one
    // unless named), the photos and the music, then "Готово".
    void makeWizardShow(const QString &Category = "Универсальные", const QString &Template = {}) {
        execDialog = [this, Category, Template](QDialog &dialog) {
            auto *wizard = dynamic_cast<TFormWizard *>(&dialog);
            if (!wizard)
                return -1;
            // The wizard lists its categories once it shows.
            QTimer::singleShot(0, wizard, [this, wizard, Category, Template] {
                EXPECT_TRUE(QTest::qWaitFor(
                    [wizard] { return wizard->ListBoxFolders->count() > 0; }, 5000));
                for (int row = 0; row < wizard->ListBoxFolders->count(); ++row)
                    if (wizard->ListBoxFolders->item(row)->text() == Category)
                        wizard->ListBoxFolders->setCurrentRow(row);
                TThumbnailView &templates = *wizard->BrowserTemplates;
                for (int i = 0; i < templates.Count() && !Template.isEmpty(); ++i)
                    if (templates.Caption(i) == Template)
                        templates.SetSelectedIndex(i);
                wizard->Next();
                wizard->AddPhotoFiles(photos);
                wizard->Next();
                wizard->AddMusicFiles({music});
                wizard->Next();
            });
            return wizard->exec();
        };
        form->Action("ItemWizard")->trigger();
        execDialog = nullptr;
    }

    std::string makeTone(double seconds) {
        const std::string file = (root / "tone.wav").string();
        const int rate = 22050;
        const auto frames = static_cast<uint32_t>(seconds * rate);
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + frames * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(frames * 2);
        for (uint32_t i = 0; i < frames; ++i)
            u16(static_cast<uint16_t>(
                static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440.0 * i / rate))));
        return file;
    }

    // A thumbnail's centre in its view's viewport, scrolled into sight.
    static QPoint thumbnailCentre(TThumbnailView &View, int Index) {
        View.EnsureVisible(Index);
        return View.ThumbnailRect(Index).center() - QPoint(0, View.ViewTop());
    }
    // A press on the picture, then a double click on it, as a user's double click comes.
    static void doubleClickThumbnail(TThumbnailView &View, int Index) {
        const QPoint centre = thumbnailCentre(View, Index);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, centre);
    }
    // The "Переходы" page with its first sheet of transitions.
    TThumbnailView &shownTransitions() {
        form->PageControl->setCurrentIndex(2);
        TActionsTransitions &transitions = *form->ActionsTransitions;
        transitions.ShowPage(1, -1, nullptr);
        QCoreApplication::processEvents();
        for (TThumbnailView *view : transitions.BrowserTransitions)
            if (view && view->isVisible())
                return *view;
        ADD_FAILURE() << "no transition sheet shows";
        return *transitions.BrowserTransitions[0];
    }
    // A main window command as its menu item gives it, the undo items refreshed first.
    void trigger(const char *Name) {
        QAction *action = form->Action(Name);
        ASSERT_NE(action, nullptr) << Name;
        form->ActionsProject->UpdateHistoryItems();
        action->trigger();
    }

    // The collage's question after a paste is answered with the first four photos.
    void answerCollageWithFourPhotos() {
        execDialog = [this](QDialog &dialog) {
            auto *after = dynamic_cast<TFormAfterCollage *>(&dialog);
            if (!after)
                return -1;
            after->AddFiles({photos.begin(), photos.begin() + 4}, TFormAfterCollage::skPhoto);
            return int(QDialog::Accepted);
        };
    }

    TempSettingsFile settings;
    std::filesystem::path root;
    std::vector<std::string> photos;
    std::string music;
    TScriptedUserDialogs dialogs;
    // Modal windows other than progress windows; a negative answer leaves them to the default.
    std::function<int(QDialog &)> execDialog;
    std::unique_ptr<TMainForm> form;
};
