// Every window and dialog of both programs, Qt's file dialogs included, as a user meets them on a
// 1366 x 768 screen: each opened through its program's real window with the program's own
// dialogs, it fits the screen and opens inside it, its title and captions are whole, and every
// text is Russian.

#include "tests/sweeps/SweepPrograms.h"
#include "tests/sweeps/WindowChecks.h"

#include "dialogs/DlgSettingsWatermark.h"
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

#include <functional>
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

// One window or dialog and the way the user opens it. Windows: how many modal windows open at
// least (a progress window may come too).
struct TWindowRow {
    TProgram Program;
    const char *Name;
    std::function<void(TSweepPrograms &)> Open;
    int Windows = 1;
    std::function<bool(TSweepPrograms &, QWidget &)> Answer = {};
};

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
        // The program's own window as the row leaves it.
        faults.Check(programs.Window(), std::string(row.Name) + " (the program's window)");
    }
    EXPECT_EQ(faults.Lines, std::vector<std::string>{});
}

} // namespace
