// Every window and dialog of both programs, Qt's file dialogs included, as a user meets them on a
// 1366 x 768 screen: each opened through its program's real window with the program's own
// dialogs, it fits the screen and opens inside it, its title and captions are whole, and every
// text is Russian.

#include "tests/sweeps/SweepPrograms.h"
#include "tests/sweeps/WindowChecks.h"

#include "dialogs/DlgSettingsWatermark.h"
#include "editor/EditorStartup.h"
#include "editor/wiring/MainMusicHost.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/textpages/FormGalleryText.h"
#include "sounddialogs/DlgCutMusic.h"
#include "testkit/NumberedClips.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ThumbnailView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sweep::TWindowFaults;

// Checks each modal window that opens while Open runs, once it is shown and laid out, and
// closes it as the user's Escape does, unless Answer answers it (true). How many were checked.
int VisitWindows(TWindowFaults &Faults, const std::function<void()> &Open,
                 const std::function<bool(QWidget &)> &Answer) {
    int checked = 0;
    QPointer<QWidget> shown;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal->property("sweepChecked").toBool()) {
            // An answer that left its window open (a name the dialog refused): closed after a
            // while, so that the sweep goes on to the next row.
            const int turns = modal->property("sweepTurns").toInt() + 1;
            modal->setProperty("sweepTurns", turns);
            if (turns == 500) {
                Faults.Lines.push_back(modal->windowTitle().toStdString() + ": stayed open");
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
            return;
        }
        if (shown != modal) { // once more round the loop: the title guard widens after showing
            shown = modal;
            return;
        }
        modal->setProperty("sweepChecked", true);
        ++checked;
        Faults.Check(*modal);
        // Answered outside this handler, so that a window the answer opens is visited too.
        QTimer::singleShot(0, modal, [modal, Answer] {
            if (Answer && Answer(*modal))
                return;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    });
    timer.start();
    Open();
    QCoreApplication::processEvents();
    return checked;
}

using TAnswer = std::function<bool(TSweepPrograms &, QWidget &)>;

// One window or dialog and the way the user opens it. Windows: how many modal windows open at
// least (a progress window may come too). Popup: a window the row leaves shown outside any modal
// loop (the music cut pop-up), checked and then closed.
struct TWindowRow {
    TProgram Program;
    const char *Name;
    std::function<void(TSweepPrograms &)> Open;
    int Windows = 1;
    TAnswer Answer = {};
    std::function<QWidget *(TSweepPrograms &)> Popup = {};
};

// Clicks the visible, enabled button of Window named Button (its object name or its caption) as
// the user clicks it; a window it opens is visited before this returns.
// The button may show only once the window's tick has laid out the selected layer's page.
void Press(QWidget &Window, const QString &Button) {
    QAbstractButton *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QAbstractButton *b : Window.findChildren<QAbstractButton *>())
                if (b->isVisible() && b->isEnabled() &&
                    (b->objectName() == Button || b->text().remove('&') == Button))
                    found = b;
            return found != nullptr;
        },
        5000);
    if (found) {
        found->click();
        return;
    }
    ADD_FAILURE() << "no button \"" << Button.toStdString() << "\" in "
                  << Window.windowTitle().toStdString();
}

// Answers the file dialog with File, as the user types a whole path and presses Open.
bool OpenFile(QWidget &Window, const std::string &File) {
    auto *files = qobject_cast<QFileDialog *>(&Window);
    if (!files)
        return false;
    files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString(File));
    static_cast<QDialog *>(files)->accept(); // as its Open button does
    return true;
}

// A short clip for the video layer, made once.
std::string Clip(TSweepPrograms &Programs) {
    const std::string file =
        (std::filesystem::path(Programs.ExistingVideo()).parent_path() / "clip.mp4").string();
    if (!std::filesystem::exists(file))
        numbered_clips::makeNumberedClip(file, {.frames = 50, .fps = 25});
    return file;
}

// Selects the editor's layers in turn until the page with Button shows.
void SelectLayerWith(TFormEditor &Editor, const QString &Button) {
    QListWidget &list = *Editor.ListBoxLayers;
    for (int row = 0; row < list.count(); ++row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row)).center());
        Editor.PageControl->setCurrentWidget(Editor.PageLayer);
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QAbstractButton *b : Editor.findChildren<QAbstractButton *>())
                    if (b->isVisible() && (b->objectName() == Button || b->text() == Button))
                        return true;
                return false;
            },
            2000);
        if (shown)
            return;
    }
    ADD_FAILURE() << "no layer of the slide shows \"" << Button.toStdString() << "\"";
}

// The slide editor over the first slide: Steps run in it as the user's clicks, each window they
// open is checked and answered by Answer (else closed); then the editor closes keeping nothing.
// Windows: the windows the steps open.
TWindowRow SlideEditorRow(const char *Name, int Windows,
                          std::function<void(TSweepPrograms &, TFormEditor &)> Steps,
                          TAnswer Answer = {}) {
    return {TProgram::Editor, Name, [](TSweepPrograms &p) { p.Trigger("ItemEditSlide1"); },
            Windows + 1,
            [Steps, Answer](TSweepPrograms &p, QWidget &w) {
                auto *editor = dynamic_cast<TFormEditor *>(&w);
                if (!editor)
                    return Answer && Answer(p, w);
                (void)QTest::qWaitFor([&] { return editor->mSelectedUpdate == 0; }, 3000);
                Steps(p, *editor);
                editor->done(TFormEditor::mrCancel);
                return true;
            }};
}

// Runs the editor's command as its menu item does.
void Command(TFormEditor &Editor, const char *Name) { Editor.Commands.Require(Name).trigger(); }

// The video maker's presets page on the device of MPEG files, the one of six MPEG codecs.
void ChooseMpegDevice(TQlvForm &Form) {
    Form.Commands.Require("ActionOtherFormats").trigger();
    if (!Form.FramePresets) {
        ADD_FAILURE() << "no presets page";
        return;
    }
    TFramePagePresets &page = *Form.FramePresets;
    for (int g = 1; g < page.GroupsList->count(); ++g) {
        page.SelectGroup(g);
        const TGroupDevices *group = page.Database().GetGroup(page.Category, g);
        for (int i = 0; group && i < group->CountDevices(); ++i) {
            const TDevicePresets *device = group->GetDevice(i);
            if (device->CountPresets() > 0 &&
                device->GetPreset(0)->OO.VideoCodec.starts_with("mpeg2")) {
                page.SelectDevice(i);
                QTest::mouseClick(Form.NextButton, Qt::LeftButton);
                EXPECT_EQ(Form.Page(), TQlvPage::PageQuality);
                return;
            }
        }
    }
    ADD_FAILURE() << "no device writes MPEG files";
}

// The save dialog answered with a file that is there: the overwrite question comes up, is
// answered No by the sweep, and the dialog is then cancelled.
bool ReplaceExistingFile(TSweepPrograms &Programs, QWidget &Window) {
    auto *files = qobject_cast<QFileDialog *>(&Window);
    if (!files)
        return false;
    files->selectFile(QString::fromStdString(Programs.ExistingVideo()));
    static_cast<QDialog *>(files)->accept(); // as its Open button does
    files->reject();
    return true;
}

// The DVD menu page of the first template with a menu.
void OpenDvdMenuPage(TQlvForm &Form) {
    Form.DvdCommand();
    Form.FrameDvdTemplates->Browser->SetSelectedIndex(1);
    QTest::mouseClick(Form.NextButton, Qt::LeftButton);
}

const TWindowRow kWindows[] = {
    // The editor.
    {TProgram::Editor, "editor's main window", [](TSweepPrograms &) {}, 0},
    {TProgram::Editor, "open project", [](TSweepPrograms &p) { p.Trigger("ItemOpenProject"); }},
    {TProgram::Editor, "add photos",
     [](TSweepPrograms &p) {
         p.Trigger("ItemAddPhotos1");
         // The photo becomes the slide of the rows below (the slide editor).
         EXPECT_TRUE(QTest::qWaitFor([&] { return !p.Editor().ActionsStoryBoard->FirstSlideEmpty; },
                                     10000));
     },
     1,
     [](TSweepPrograms &p, QWidget &w) {
         auto *files = qobject_cast<QFileDialog *>(&w);
         if (!files)
             return false;
         // Typed as the user types it: the dialog takes a whole path in its name field.
         files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
             ->setText(QString::fromStdString(p.Photo()));
         static_cast<QDialog *>(files)->accept(); // as its Open button does
         return true;
     }},
    {TProgram::Editor, "add music", [](TSweepPrograms &p) { p.Trigger("ItemAddMusic"); }},
    {TProgram::Editor, "save project as",
     [](TSweepPrograms &p) { p.Trigger("ItemSaveProjectAs"); }},
    {TProgram::Editor, "settings", [](TSweepPrograms &p) { p.Trigger("ItemSettings2"); }},
    {TProgram::Editor, "wizard", [](TSweepPrograms &p) { p.Trigger("ItemWizard"); }},
    {TProgram::Editor, "favourite folders",
     [](TSweepPrograms &p) { p.Trigger("ItemEditFavorites"); }},
    {TProgram::Editor, "proportions", [](TSweepPrograms &p) { p.Trigger("ActionProportions"); }},
    {TProgram::Editor, "photo placement",
     [](TSweepPrograms &p) { p.Trigger("ItemPhotoPlacementSettings"); }},
    {TProgram::Editor, "music collection",
     [](TSweepPrograms &p) { p.Trigger("ActionAddMusicCollection"); }},
    {TProgram::Editor, "about", [](TSweepPrograms &p) { p.Trigger("ItemAbout"); }},
    {TProgram::Editor, "save a frame", [](TSweepPrograms &p) { p.Trigger("ActionSaveFrame"); }},
    {TProgram::Editor, "save as show template",
     [](TSweepPrograms &p) { p.Trigger("ItemSaveAsShowTemplate"); }},
    {TProgram::Editor, "slide editor", [](TSweepPrograms &p) { p.Trigger("ItemEditSlide1"); }},
    SlideEditorRow("slide editor's photo, video and GIF file dialogs", 3,
                   [](TSweepPrograms &, TFormEditor &e) {
                       for (const char *item : {"ItemAddImage", "ItemAddVideo", "ItemAddGIF"})
                           Command(e, item);
                   }),
    SlideEditorRow("slide editor's clipart, shape, light and text-style galleries", 4,
                   [](TSweepPrograms &, TFormEditor &e) {
                       for (const char *item : {"ItemAddClipart", "ItemAddShape5",
                                                "ItemAddSunlightLayer", "ItemAddText"})
                           Command(e, item);
                   }),
    SlideEditorRow("slide editor's photo crop and photo filters", 2,
                   [](TSweepPrograms &, TFormEditor &e) {
                       SelectLayerWith(e, "ButtonImageCrop");
                       Press(e, "ButtonImageCrop");
                       Press(e, "Фото фильтры");
                   }),
    SlideEditorRow(
        "slide editor's video file and video cut", 2,
        [](TSweepPrograms &, TFormEditor &e) {
            Command(e, "ItemAddVideo");
            EXPECT_TRUE(QTest::qWaitFor([&] { return e.mSelectedUpdate == 0; }, 5000));
            Press(e, "ButtonCutVideo");
        },
        [](TSweepPrograms &p, QWidget &w) { return OpenFile(w, Clip(p)); }),
    SlideEditorRow(
        "slide editor's sound file, sound collection and recorder", 3,
        [](TSweepPrograms &, TFormEditor &e) {
            Command(e, "ActionSetVolume");
            Command(e, "ItemSelectAudio"); // the item of the menu "Выбрать звук" drops
            for (const char *button : {"ButtonAudioCollection", "ButtonRecAudio"})
                Press(e, button);
        },
        [](TSweepPrograms &p, QWidget &w) { return OpenFile(w, p.Music()); }),
    SlideEditorRow("slide editor's snow gallery, snow settings and preset name", 3,
                   [](TSweepPrograms &, TFormEditor &e) {
                       Command(e, "ItemAddOtherSnow");
                       Command(e, "ItemAddSnow");
                       EXPECT_TRUE(QTest::qWaitFor([&] { return e.mSelectedUpdate == 0; }));
                       Press(e, "ButtonParams");
                       Press(e, "ButtonSavePreset"); // the preset's name prompt
                   }),
    SlideEditorRow(
        "slide editor's glow gallery, shapes, text, colours and settings", 5,
        [](TSweepPrograms &, TFormEditor &e) {
            Command(e, "ItemAddParticles");
            EXPECT_TRUE(QTest::qWaitFor([&] { return e.mSelectedUpdate == 0; }));
            TFormParticles *glow = nullptr;
            (void)QTest::qWaitFor(
                [&] { return (glow = e.findChild<TFormParticles *>()) != nullptr; });
            ASSERT_NE(glow, nullptr) << "the glow layer's panel";
            for (QPushButton *button :
                 {glow->ButtonMask, glow->ButtonText, glow->ButtonOtherColors, glow->ButtonFurther})
                button->click();
        },
        [](TSweepPrograms &, QWidget &w) {
            auto *gallery = qobject_cast<TFormGalleryFire *>(&w);
            if (!gallery)
                return false;
            if (gallery->Thumbnails->Count() > 0)
                gallery->Thumbnails->SetSelectedIndex(0);
            gallery->ButtonAdd->click();
            return true;
        }),
    SlideEditorRow(
        "slide editor's animated text: its wizard, animation settings and added animation", 4,
        [](TSweepPrograms &, TFormEditor &e) {
            e.setProperty("sweepAdding", true);
            Command(e, "ItemAnimText");
            e.setProperty("sweepAdding", false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return e.mSelectedUpdate == 0; }));
            Press(e, "Параметры анимации");
            Press(e, "Выбрать анимацию для текста");
        },
        [](TSweepPrograms &, QWidget &w) {
            if (auto *wizard = qobject_cast<TFormAnimTextWizard *>(&w);
                wizard && w.parentWidget() && w.parentWidget()->property("sweepAdding").toBool()) {
                wizard->accept(); // the layer comes with the default animation
                return true;
            }
            if (auto *preset = qobject_cast<TFormPresetAnimText *>(&w))
                preset->ButtonsAdd[0]->click();
            return false;
        }),
    SlideEditorRow("slide editor's colour dialog", 1,
                   [](TSweepPrograms &, TFormEditor &e) {
                       Command(e, "ItemAddShape4");
                       EXPECT_TRUE(QTest::qWaitFor([&] { return e.mSelectedUpdate == 0; }));
                       Press(e, "RadioButtonShapeBg1"); // the single colour
                       Press(e, "ShapeShapeBgSingleColor");
                   }),
    // The main window's other dialogs.
    {TProgram::Editor, "volume and effects",
     [](TSweepPrograms &p) { p.Trigger("ActionMusicFaders"); }},
    {TProgram::Editor, "sound recorder", [](TSweepPrograms &p) { p.Trigger("ActionRecordVoice"); }},
    {TProgram::Editor, "voice file", [](TSweepPrograms &p) { p.Trigger("ActionAddVoiceFile"); }},
    {TProgram::Editor, "video file", [](TSweepPrograms &p) { p.Trigger("ItemAddVideo1"); }},
    {TProgram::Editor, "folder for the project's transfer",
     [](TSweepPrograms &p) { p.Trigger("ItemExportProject"); }},
    {TProgram::Editor, "save as project template",
     [](TSweepPrograms &p) { p.Trigger("ItemSaveAsTemplate"); }},
    {TProgram::Editor,
     "music cut pop-up",
     [](TSweepPrograms &p) {
         TMainForm &form = p.Editor();
         ASSERT_TRUE(form.ActionsStoryBoard->AddTracks({p.Music()}, true));
         form.ActionsMusic->SelectMusic(0, true);
         form.ActionsMusic->ShowCutForm(true);
     },
     0,
     {},
     [](TSweepPrograms &p) -> QWidget * { return p.Editor().MusicHost->CutForm(); }},
    {TProgram::Editor, "error report",
     [](TSweepPrograms &p) {
         // As the program reports a command that failed.
         TFormException report(&p.Editor());
         report.LoadFromException(EditorExceptionFacts(std::runtime_error("нет места на диске")));
         report.exec();
     }},
    {TProgram::Editor, "save project, its first-save hint",
     [](TSweepPrograms &p) { p.Trigger("ItemSaveProject"); }},
    {TProgram::Editor, "new project's question",
     [](TSweepPrograms &p) { p.Trigger("ItemNewProject"); }},
    // The video maker.
    {TProgram::VideoMaker, "video maker's window",
     [](TSweepPrograms &p) { p.Qlv().ApplyMode(TQlvMode::Choice); }, 0},
    {TProgram::VideoMaker, "MPEG codecs", [](TSweepPrograms &p) { ChooseMpegDevice(p.Qlv()); }, 0},
    {TProgram::VideoMaker, "save video and its overwrite question",
     [](TSweepPrograms &p) {
         p.Qlv().ApplyMode(TQlvMode::Choice);
         p.Qlv().Commands.Require("ActionHd").trigger();
         QTest::mouseClick(p.Qlv().NextButton, Qt::LeftButton);
     },
     2, ReplaceExistingFile},
    {TProgram::VideoMaker, "codec help", [](TSweepPrograms &p) { p.Qlv().ShowInfoCodecs(false); }},
    {TProgram::VideoMaker, "logo designer",
     [](TSweepPrograms &p) {
         p.Qlv().VideoMakerHost().EditWatermark({1280, 720});
     }},
    {TProgram::VideoMaker, "DVD menu page", [](TSweepPrograms &p) { OpenDvdMenuPage(p.Qlv()); }, 0},
    {TProgram::VideoMaker, "DVD slide-show picture and its photo dialog",
     [](TSweepPrograms &p) {
         QTest::mouseClick(p.Qlv().FrameDvdMenuEdit->ButtonPreview, Qt::LeftButton);
     },
     2,
     [](TSweepPrograms &, QWidget &w) {
         auto *preview = dynamic_cast<TFormSelectDvdPreview *>(&w);
         if (!preview)
             return false;
         preview->ButtonOpen->click();
         preview->reject();
         return true;
     }},
    {TProgram::VideoMaker, "DVD menu options",
     [](TSweepPrograms &p) {
         QTest::mouseClick(p.Qlv().FrameDvdMenuEdit->ButtonOptions, Qt::LeftButton);
     }},
    {TProgram::VideoMaker, "DVD menu music",
     [](TSweepPrograms &p) {
         QTest::mouseClick(p.Qlv().FrameDvdMenuEdit->ButtonMusic, Qt::LeftButton);
     }},
    {TProgram::VideoMaker, "DVD menu background",
     [](TSweepPrograms &p) {
         QTest::mouseClick(p.Qlv().FrameDvdMenuEdit->ButtonBackground, Qt::LeftButton);
     }},
    {TProgram::VideoMaker, "DVD disc page",
     [](TSweepPrograms &p) {
         p.Qlv().DvdCommand();
         p.Qlv().DvdMakerHost().ShowDvdPage(TDvdPage::SelectDVD);
     },
     0},
};

TEST(SmallScreenSweep, EveryWindowAndDialogFitsIsWholeAndSpeaksRussian) {
    TSweepPrograms programs;
    TWindowFaults faults;
    for (const TWindowRow &row : kWindows) {
        SCOPED_TRACE(row.Name);
        if (!programs.Start(row.Program))
            GTEST_SKIP() << programs.Failure();
        const auto answer = [&](QWidget &w) { return row.Answer && row.Answer(programs, w); };
        const int opened = VisitWindows(
            faults, [&] { row.Open(programs); }, answer);
        EXPECT_GE(opened, row.Windows);
        if (row.Popup) {
            QWidget *popup = row.Popup(programs);
            ASSERT_TRUE(popup && QTest::qWaitForWindowExposed(popup));
            faults.Check(*popup, row.Name);
            popup->close();
        }
        // The program's own window as the row leaves it.
        faults.Check(programs.Window(), std::string(row.Name) + " (the program's window)");
    }
    EXPECT_EQ(faults.Lines, std::vector<std::string>{});
}

} // namespace
