// The video maker's window as the program builds it, every page made: each action and button
// has a receiver, and each member of the interfaces its parts call reaches the window. What is
// not wired yet is listed in one table; the test fails for an unlisted item that is not wired and
// for a listed item that is (its row then goes).

#include "QlvFormFixture.h"
#include "core/AppLog.h"
#include "core/ZelLocalization.h"
#include "videomaker/app/QlvCommands.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/ThumbnailView.h"
#include "widgets/WindowTitleWidth.h"

#include "dialogs/DlgSettingsWatermark.h"
#include "tests/support/WiringChecks.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using wiring::TNotWiredYet;

// What the running window does not reach yet (an action, a button or a host member), and the
// work that will wire it.
const std::vector<TNotWiredYet> kNotWiredYet = {};

// Check boxes nobody listens to because their state is read where it is used: wired, not
// missing.
const TNotWiredYet kReadWhenUsed[] = {
    {"Высокая плавность", "the quality page reads it into the chosen preset"},
    {"Показывать рамку", "the menu options dialog reads it on OK"},
};

std::set<std::string> Listed() {
    std::set<std::string> items;
    for (const TNotWiredYet &row : kNotWiredYet)
        items.insert(row.Name);
    return items;
}

// The "not built yet" entries the program logs while it lives.
class TNotBuiltLog {
public:
    TNotBuiltLog() {
        AppLog().SetEntryObserver([this](const std::string &Entry) {
            const std::string mark = "not built yet: ";
            if (const size_t at = Entry.find(mark); at != std::string::npos) {
                std::lock_guard lock(FLock);
                FEntries.push_back(Entry.substr(at + mark.size()));
            }
        });
    }
    ~TNotBuiltLog() { AppLog().SetEntryObserver({}); }
    // True when an entry since the last call names Member.
    bool Names(const std::string &Member) {
        std::lock_guard lock(FLock);
        const bool named = std::any_of(FEntries.begin(), FEntries.end(), [&](const std::string &e) {
            return e.find("::" + Member) != std::string::npos;
        });
        FEntries.clear();
        return named;
    }

private:
    std::mutex FLock;
    std::vector<std::string> FEntries;
};

class QlvFormWiringTest : public QlvFormFixture {
protected:
    // Two slides, a logo, and the choice page, as the program shows them.
    void SetUp() override {
        QlvFormFixture::SetUp();
        if (IsSkipped())
            return;
        for (const auto &[name, color] :
             {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}})
            AddPhotoSlide(WritePhoto(path(name), color));
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        show.WatermarkData = "<logo/>";
        form->SetShow("Show", show, 2);
        form->show();
        form->ApplyMode(TQlvMode::Choice);
    }

    // Every page the window makes on demand: presets, quality and the three DVD pages.
    void MakeEveryPage() {
        form->Commands.Require("ActionOtherFormats").trigger();
        ASSERT_NE(form->FramePresets, nullptr);
        form->ShowPageQuality();
        ASSERT_NE(form->FrameQuality, nullptr);
        OpenMenuEditor();
    }
};

// Items found unwired checked against the table: each unlisted one fails, and each listed one of
// the same kind that is wired now fails too.
void ExpectOnlyListed(const std::vector<std::string> &Unwired, const std::set<std::string> &Kind,
                      const char *What) {
    const std::set<std::string> listed = Listed();
    const auto readWhenUsed = [](const std::string &item) {
        return std::any_of(std::begin(kReadWhenUsed), std::end(kReadWhenUsed),
                           [&](const TNotWiredYet &row) { return item == row.Name; });
    };
    for (const std::string &item : Unwired)
        EXPECT_TRUE(listed.count(item) || readWhenUsed(item))
            << What << " \"" << item << "\" has no receiver";
    for (const std::string &item : Kind) {
        if (listed.count(item)) {
            EXPECT_TRUE(std::count(Unwired.begin(), Unwired.end(), item))
                << What << " \"" << item << "\" is wired now: remove its row";
        }
    }
}

TEST_F(QlvFormWiringTest, EveryActionAndButtonOfEveryPageAndDialogHasAReceiver) {
    MakeEveryPage();
    std::vector<std::string> actions = wiring::UnconnectedActions(form.get());
    std::vector<std::string> buttons = wiring::UnconnectedButtons(form.get());
    std::set<std::string> names;
    for (QAction *action : form->findChildren<QAction *>())
        names.insert(wiring::NameOf(action));
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
        names.insert(wiring::NameOf(button));
    // The menu editor's dialogs are checked as the window runs them.
    std::vector<std::string> dialogTitles;
    dialogs.OnExec = [&](QDialog &Dialog) {
        dialogTitles.push_back(Dialog.windowTitle().toStdString());
        for (const std::string &name : wiring::UnconnectedActions(&Dialog))
            actions.push_back(name);
        for (const std::string &name : wiring::UnconnectedButtons(&Dialog))
            buttons.push_back(name);
        for (QAbstractButton *button : Dialog.findChildren<QAbstractButton *>())
            names.insert(wiring::NameOf(button));
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonPreview, Qt::LeftButton);
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonOptions, Qt::LeftButton);
    EXPECT_EQ(dialogTitles.size(), 2u) << "both dialogs run through the user's dialogs";

    ExpectOnlyListed(actions, names, "action");
    ExpectOnlyListed(buttons, names, "button");
}

// The menu editor's dialogs open at their own sizes and their title bars show their own captions,
// whole: the program's name is not added to them ("Настройки меню" was widened from 370 to 501
// pixels for "Настройки меню — Калварис PRO - Создание видео").
TEST_F(QlvFormWiringTest, MenuDialogsShowTheirOwnCaptionsWholeAtTheirOwnSizes) {
    MakeEveryPage();
    struct TSeen {
        std::string Shown;
        QSize Size;
        int TitleNeeds;
    };
    std::vector<TSeen> seen;
    dialogs.OnExec = [&](QDialog &Dialog) {
        Dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        const QString shown = windowManagerTitle(Dialog);
        seen.push_back(
            {shown.toStdString(), Dialog.size(), TitleBarWidth(shown, QApplication::font())});
        Dialog.hide();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonPreview, Qt::LeftButton);
    QTest::mouseClick(form->FrameDvdMenuEdit->ButtonOptions, Qt::LeftButton);
    const std::pair<std::string, QSize> expected[] = {{"Выбор картинки слайд-шоу", {592, 396}},
                                                      {"Настройки меню", {370, 251}}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(seen[i].Shown, expected[i].first);
        EXPECT_EQ(seen[i].Size.width(), expected[i].second.width());
        EXPECT_EQ(seen[i].Size.height(), expected[i].second.height());
        EXPECT_LE(seen[i].TitleNeeds, seen[i].Size.width()) << "title cut";
    }
    // The window itself keeps its caption, the program's title.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(windowManagerTitle(*form).toStdString(), "Калварис PRO - Создание видео");
}

// The window's own buttons run its commands through the registry's actions, one per command:
// a button's click reaches its action alone, never a handler of its own.
TEST_F(QlvFormWiringTest, TheWindowsButtonsTriggerItsCommands) {
    MakeEveryPage();
    EXPECT_EQ(wiring::ButtonsOffTheirCommand(*form, form->Commands), std::vector<std::string>{});
    for (const QAbstractButton *button : form->findChildren<QAbstractButton *>())
        if (!button->property("command").toString().isEmpty()) {
            EXPECT_EQ(wiring::SignalPeek::Receivers(button, SIGNAL(clicked(bool))), 1)
                << wiring::NameOf(button);
        }
    for (const TQlvCommandRow &row : QlvCommands())
        EXPECT_EQ(form->Commands.Require(row.Name).text().toStdString(), row.Caption);
    const std::pair<QAbstractButton *, const char *> buttons[] = {
        {form->HdButton, "ActionHd"},
        {form->TvButton, "ActionTv"},
        {form->DevicesButton, "ActionDevices"},
        {form->AviButton, "ActionAvi"},
        {form->OtherButton, "ActionOtherFormats"},
        {form->WebSitesButton, "ActionWebSites"},
        {form->WebPageButton, "ActionWebPage"},
        {form->SitesPresetsButton, "ActionSitesPresets"},
        {form->BackButton, "ActionBack"},
        {form->NextButton, "ActionNext"},
        {form->CloseButton, "ActionClose"},
        {form->FolderButton, "ActionBrowseFolder"},
        {form->OpenFileButton, "ActionOpenFile"},
        {form->OpenFolderButton, "ActionOpenFolder"}};
    std::set<std::string> commands;
    for (const auto &[button, command] : buttons) {
        EXPECT_EQ(button->property("command").toString().toStdString(), command);
        commands.insert(command);
    }
    for (const QAction *action : form->Commands.Actions())
        EXPECT_TRUE(commands.count(action->objectName().toStdString()))
            << wiring::NameOf(action) << " has no button";
}

// One member of an interface the window implements, called through the window's own adapter;
// true when the window shows its effect.
struct TMemberProbe {
    const char *Member;
    std::function<bool()> Reaches;
};

TEST_F(QlvFormWiringTest, EveryHostMemberReachesTheWindow) {
    MakeEveryPage();
    TConvertHost &chain = form->ConvertHost();
    TVideoMakerHost &pages = form->VideoMakerHost();
    TDvdMakerHost &dvd = form->DvdMakerHost();
    TQlvForm &w = *form;
    const auto asked = [this](const std::string &Text) {
        return !dialogs.Messages.empty() && dialogs.Messages.back().find(Text) != std::string::npos;
    };
    const TPoint canvas = SlideContainer->GetCanvasSize();
    const TMemberProbe probes[] = {
        // The presets and quality pages.
        {"ShowFrameSize",
         [&] {
             return pages.ShowFrameSize().X == canvas.X && pages.ShowFrameSize().Y == canvas.Y;
         }},
        {"ShowDurationMs", [&] { return pages.ShowDurationMs() == 2000; }},
        {"SetDrawWatermark",
         [&] {
             pages.SetDrawWatermark(false);
             const bool off = !w.DrawWatermark();
             pages.SetDrawWatermark(true);
             return off && w.DrawWatermark();
         }},
        {"DrawWatermark", [&] { return pages.DrawWatermark() == w.DrawWatermark(); }},
        {"HasWatermarkData", [&] { return pages.HasWatermarkData(); }},
        {"EditWatermark",
         [&] {
             dialogs.OnExec = [](QDialog &d) {
                 return dynamic_cast<TFormWatermarkSettings *>(&d) ? int(QDialog::Accepted) : 0;
             };
             const bool saved = pages.EditWatermark({1280, 720});
             dialogs.OnExec = {};
             return saved;
         }},
        {"QualityPageHeight",
         [&] {
             w.SetPage(TQlvPage::PageQuality);
             pages.QualityPageHeight(100);
             return w.height() == w.minimumHeight() + 100;
         }},
        {"DeviceConfirmed",
         [&] {
             w.VideoType = 5; // the presets route
             w.SetPage(TQlvPage::PagePresets);
             pages.DeviceConfirmed(); // the window's Next
             return w.Page() == TQlvPage::PageQuality;
         }},
        // The conversion chain.
        {"ContinueWithMissingFiles",
         [&] {
             dialogs.Buttons.push_back(idNo);
             return !chain.ContinueWithMissingFiles("gone.png") && asked("gone.png");
         }},
        {"LineChanged",
         [&] {
             chain.LineChanged(2, TLineState::Running);
             const bool bold = w.LineLabels[1]->font().bold();
             chain.LineChanged(2, TLineState::Done);
             return bold && !w.LineLabels[1]->font().bold();
         }},
        {"ConvertFinished",
         [&] {
             w.ConvertType = TConvertType::ctVideo;
             TConvertResult stopped;
             stopped.Outcome = TConvertOutcome::Stopped;
             chain.ConvertFinished(stopped);
             return w.Page() == TQlvPage::PageFinish &&
                    w.TitleLabel->text() == "Создание видео было остановлено";
         }},
        // The DVD making.
        {"ProcessMessages",
         [&] {
             bool ran = false;
             QTimer::singleShot(0, &w, [&] { ran = true; });
             dvd.ProcessMessages();
             return ran;
         }},
        {"StopChain", [&] { return (dvd.StopChain(), w.DvdStopped()); }},
        {"ChainStopped", [&] { return dvd.ChainStopped() == w.DvdStopped(); }},
        {"ShowMessage",
         [&] { return (dvd.ShowMessage(TDvdMessage::Warning, "disc full"), asked("disc full")); }},
        {"AskRetry",
         [&] {
             dialogs.Buttons.push_back(idRetry);
             return dvd.AskRetry("insert a disc") && asked("insert a disc");
         }},
        {"AskYes",
         [&] {
             dialogs.Buttons.push_back(idNo);
             return !dvd.AskYes("delete it?") && asked("delete it?");
         }},
        {"SetGauge", [&] { return (dvd.SetGauge(4, 40), w.Gauges[3]->value() == 40); }},
        {"LineRunning", [&] { return (dvd.LineRunning(4), w.LineLabels[3]->font().bold()); }},
        {"LineDone",
         [&] { return (dvd.LineDone(4), w.Gauges[3]->value() == w.Gauges[3]->maximum()); }},
        {"SlideCount", [&] { return dvd.SlideCount() == 2; }},
        {"RenderSlideFrame",
         [&] {
             TBitmap32 frame;
             return dvd.RenderSlideFrame(1, frame) && !frame.Empty();
         }},
        {"ChooseFile",
         [&] {
             dialogs.OpenAnswers.push_back({path("music.wav")});
             // The same types as every music dialog of the editor.
             return dvd.ChooseFile(TDvdFileChoice::MenuMusic) == path("music.wav") &&
                    dialogs.OpenCaptions.back() == "Выбор музыки" &&
                    dialogs.OpenFilters.back() == ZelLocalization::MusicOpenFilter();
         }},
        {"Dialogs",
         [&] {
             QDialog dialog;
             dialogs.OnExec = [](QDialog &) { return int(QDialog::Accepted); };
             const int before = dialogs.ExecCount;
             return dvd.Dialogs().Ask(dialog) && dialogs.ExecCount == before + 1;
         }},
        {"ShowDvdPage",
         [&] {
             return (dvd.ShowDvdPage(TDvdPage::SelectDVD), w.Page() == TQlvPage::PageSelectDVD);
         }},
        {"EnableNext",
         [&] {
             dvd.EnableNext(false);
             const bool off = !w.NextButton->isEnabled();
             dvd.EnableNext(true);
             return off && w.NextButton->isEnabled();
         }},
        {"OpenFolder",
         [&] {
             dvd.OpenFolder(path("DVD"));
             return !desktop.Opened.empty() && desktop.Opened.back() == path("DVD");
         }},
    };

    const std::set<std::string> listed = Listed();
    TNotBuiltLog log;
    for (const TMemberProbe &probe : probes) {
        SCOPED_TRACE(probe.Member);
        const bool reaches = probe.Reaches();
        const bool notBuilt = log.Names(probe.Member);
        if (listed.count(probe.Member)) {
            EXPECT_TRUE(notBuilt) << "built now: remove its row";
        } else {
            EXPECT_FALSE(notBuilt) << "says \"not built yet\" but has no row";
            EXPECT_TRUE(reaches) << "does not reach the window";
        }
    }
}

} // namespace
