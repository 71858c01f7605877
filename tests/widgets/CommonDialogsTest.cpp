/*
 * Drives the program's small windows with mouse and key events while they are open. A modal call
 * blocks its caller, so the answer is queued first with OnNextModal and runs inside the window's
 * own event loop. The hint window tests add FakeSettings, a map in memory, and a count of the
 * windows answered, to show when a question appears and what is remembered. The last test runs the
 * same path over the program's own settings adapter and a temporary file, to show that a ticked
 * box outlives the adapter that stored it.
 */
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

#include "tests/platform/settings/TempSettingsFile.h"
#include "widgets/CommonDialogs.h"
#include "widgets/HintWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

class CommonDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp();
        // Passes each window to its own exec(), so the result comes from what the test presses and
        // not from a prepared answer.
        Windows.OnExec = [](QDialog &Window) { return Window.exec(); };
    }
    // Dialogs that run each window as the program's do, for the test to answer on screen.
    TScriptedUserDialogs Windows;
};

// Runs script on the next modal window that opens.
template <typename Script> void OnNextModal(Script script) {
    // Has to be called before the window is opened: the zero timer fires once events are
    // processed, which is then inside exec(). The script is captured by copy because this function
    // has returned by that time. If the check fails, only the callback returns, and a window that
    // opens later waits without an answer.
    QTimer::singleShot(0, [script] {
        QWidget *window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        script(window);
    });
}

TEST_F(CommonDialogsTest, ProgressRunsTheJobOnceShownAndCancelAsksItToStop) {
    TFormProgress form;
    EXPECT_FALSE(form.Data.has_value());
    EXPECT_EQ(form.DataInt, -1);
    int calls = 0;
    bool sawStop = false;
    form.OnProgressEvent = [&](TFormProgress *sender) {
        ++calls;
        // The job itself has to process events and look at Stop. The click comes after the value
        // is set to 10, and the loop ends before step 11, so the bar stays at 10.
        for (int step = 0; step <= 100 && !sender->Stop; ++step) {
            sender->ProgressBar->setValue(step);
            if (step == 10)
                QTest::mouseClick(sender->ButtonCancel, Qt::LeftButton);
            QApplication::processEvents();
        }
        sawStop = sender->Stop;
        // One request to stop is enough, so the button is disabled after it.
        EXPECT_FALSE(sender->ButtonCancel->isEnabled());
        // The job closes the window with its own result, 2 when stopped and 1 when finished, and
        // exec() returns that number.
        sender->done(sender->Stop ? 2 : 1);
    };
    EXPECT_EQ(form.exec(), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(form.ProgressBar->value(), 10);

    // The same form is used again after a cancelled run. Unless showing it cleared Stop, this job
    // would report 2.
    form.OnProgressEvent = [](TFormProgress *sender) {
        sender->ProgressBar->setValue(100);
        sender->done(sender->Stop ? 2 : 1);
    };
    EXPECT_EQ(form.exec(), 1); // a second show starts afresh
    EXPECT_FALSE(form.Stop);
}

TEST_F(CommonDialogsTest, ClosingTheProgressWindowAsksToStop) {
    TFormProgress form;
    form.OnProgressEvent = [](TFormProgress *sender) {
        // Closing during the job counts as pressing Cancel. The result still comes from done(), so
        // the job can finish its current step.
        sender->close();
        EXPECT_TRUE(sender->Stop);
        EXPECT_FALSE(sender->ButtonCancel->isEnabled());
        sender->done(sender->Stop ? 2 : 1);
    };
    EXPECT_EQ(form.exec(), 2);
}

TEST_F(CommonDialogsTest, PromptEnablesOkOnlyForTextAndKeepsOpenWhenRejected) {
    TFormInput form;
    std::vector<QString> offered;
    // Queued before Prepare, which is fine because the script waits for the event loop that Ask
    // starts. The form is captured by reference and outlives the call.
    OnNextModal([&](QWidget *) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый шаблон"));
        EXPECT_EQ(form.GroupBox->title(), QStringLiteral("Имя:"));
        EXPECT_EQ(form.ButtonOk->text(), QStringLiteral("Сохранить"));
        EXPECT_FALSE(form.ButtonOk->isEnabled());
        QTest::keyClicks(form.Edit, QStringLiteral("   "));
        EXPECT_FALSE(form.ButtonOk->isEnabled());
        // The field now holds three blanks, "bad" and two more blanks. The text is trimmed before
        // the callback sees it, and the trimmed form stays in the field after the refusal.
        QTest::keyClicks(form.Edit, QStringLiteral("bad  "));
        EXPECT_TRUE(form.ButtonOk->isEnabled());
        QTest::keyClick(form.Edit, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()); // rejected by the callback
        EXPECT_EQ(form.Edit->text(), QStringLiteral("bad"));
        form.Edit->setText(QStringLiteral(" good "));
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    // Returning false keeps the window open for another try, so one opening can offer several
    // texts. Both are recorded in order, without their outer blanks.
    form.Prepare(
        QStringLiteral("Новый шаблон"), QStringLiteral("Имя:"),
        [&offered](TFormInput *, const QString &text) {
            offered.push_back(text);
            return text != QStringLiteral("bad");
        },
        QStringLiteral("Сохранить"), QString());
    EXPECT_TRUE(Windows.Ask(form));
    EXPECT_EQ(offered, (std::vector<QString>{QStringLiteral("bad"), QStringLiteral("good")}));

    OnNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    // The callback is empty and the field starts with a usable text, yet Escape still counts as no
    // answer.
    form.Prepare({}, {}, {}, QStringLiteral("OK"), QStringLiteral("x"));
    EXPECT_FALSE(Windows.Ask(form));
}

TEST_F(CommonDialogsTest, ErrorReportListsTheFactsAndTheActiveWindow) {
    TExceptionFacts facts = FactsOf(std::out_of_range("index 7"));
    facts.SlidesCount = 12;
    facts.Playing = true;
    TFormException report;
    EXPECT_EQ(report.windowTitle(), QApplication::applicationDisplayName());
    OnNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(report.exec(), 2);
    report.LoadFromException(facts);
    // No other window is active here, so the report has no lines for the form and the control.
    EXPECT_EQ(report.Memo->toPlainText(), QStringLiteral("App: Калварис PRO\nVersion: 11.0\n"
                                                         "Class: std::out_of_range\n"
                                                         "Message: index 7\nSlidesCount: 12\n"
                                                         "Playing: True"));

    QDialog active;
    auto *edit = new QLineEdit(&active);
    edit->setObjectName(QStringLiteral("EditName"));
    active.show();
    active.activateWindow();
    // The window system activates a window some time after the request. The report reads the
    // active window and its focused control, so loading it earlier could miss both.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    edit->setFocus();
    facts.Playing = false;
    facts.GpuDescription = "GPU: test renderer";
    report.LoadFromException(facts);
    const QStringList lines = report.Memo->toPlainText().split(QLatin1Char('\n'));
    // The six lines from before, then one each for the form, the control and the graphics
    // description.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[5], QStringLiteral("Playing: False"));
    EXPECT_EQ(lines[6], QStringLiteral("Form: QDialog"));
    EXPECT_EQ(lines[7], QStringLiteral("Control: EditName | QLineEdit"));
    EXPECT_EQ(lines[8], QStringLiteral("GPU: test renderer"));
}

// The settings key as a map; "open" false plays a key that cannot be opened.
class FakeSettings : public THintSettings {
public:
    bool open = true;
    std::map<std::string, int> values;
    bool Open() override { return open; }
    std::optional<bool> ReadBool(std::string_view name) override {
        const auto it = values.find(std::string(name));
        // A missing name gives nullopt and a stored 0 gives false, so callers can tell "never
        // answered" from "no".
        return it == values.end() ? std::nullopt : std::optional<bool>(it->second != 0);
    }
    void WriteBool(std::string_view name, bool value) override {
        // Booleans share the integer map as 0 and 1, which is why the tests read them back through
        // values.at().
        values[std::string(name)] = value;
    }
    std::optional<int> ReadInteger(std::string_view name) override {
        const auto it = values.find(std::string(name));
        return it == values.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void WriteInteger(std::string_view name, int value) override {
        values[std::string(name)] = value;
    }
};

class HintWindowsTest : public CommonDialogsTest {
protected:
    // One settings object for the whole test, so what one window stores is there for the next.
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    int shown = 0;
    // Answers the next hint window: ticks its check box when asked, then presses a key.
    void Answer(bool tick, Qt::Key key) {
        // Counts only windows that had an answer queued. A window that opens without one is not
        // counted but blocks the test in exec().
        OnNextModal([this, tick, key](QWidget *window) {
            ++shown;
            auto *form = qobject_cast<THintForm *>(window);
            ASSERT_NE(form, nullptr);
            if (tick)
                form->CheckBox->setChecked(true);
            QTest::keyClick(form, key);
        });
    }
};

TEST_F(HintWindowsTest, SlideTimeQuestionRemembersOnlyAChoice) {
    const struct {
        bool open;
        std::optional<int> stored;
        bool tick;
        Qt::Key key;
        int result;
        bool shows;
        std::optional<int> storedAfter;
    } cases[] = {
        {true, 6, false, Qt::Key_Escape, 6, false, 6},    // remembered: not shown
        {false, {}, false, Qt::Key_Escape, 7, false, {}}, // key cannot be opened
        {true, {}, true, Qt::Key_Escape, 2, true, {}},    // closed: nothing stored
        {true, {}, false, Qt::Key_Return, 6, true, {}},   // not ticked
        {true, {}, true, Qt::Key_Return, 6, true, 6},     // ticked: stored
    };
    for (const auto &c : cases) {
        settings->open = c.open;
        settings->values.clear();
        if (c.stored)
            settings->values["ShowAfterSlideTime"] = *c.stored;
        shown = 0;
        // An answer is queued only when a window is expected. Otherwise its timer would stay
        // behind and fire in a later case.
        if (c.shows)
            Answer(c.tick, c.key);
        EXPECT_EQ(ShowAfterSlideTimeDialog(settings.get(), Windows), c.result) << c.result;
        EXPECT_EQ(shown, c.shows ? 1 : 0);
        // Reads the map directly. The fake ignores the open flag here, so the case with the closed
        // key can also be checked for having stored nothing.
        EXPECT_EQ(settings->ReadInteger("ShowAfterSlideTime"), c.storedAfter);
    }
    TFormAfterSlideTime form;
    QTest::mouseClick(form.Button(7), Qt::LeftButton);
    EXPECT_EQ(form.result(), 7);
}

TEST_F(HintWindowsTest, CutVideoQuestionIsSkippedOnceTicked) {
    Answer(false, Qt::Key_Return);
    EXPECT_EQ(ShowAfterCutVideoDialog(settings.get(), Windows), 1);
    EXPECT_EQ(settings->values.at("NoShowCutVideo"), 0);
    // Here the tick is stored even when the window is closed with Escape, unlike in the slide time
    // question, which stores only a choice that was made.
    Answer(true, Qt::Key_Escape);
    EXPECT_EQ(ShowAfterCutVideoDialog(settings.get(), Windows), 2);
    EXPECT_EQ(settings->values.at("NoShowCutVideo"), 1);
    EXPECT_EQ(ShowAfterCutVideoDialog(settings.get(), Windows),
              2); // not shown: no answer waits for it
    EXPECT_EQ(shown, 2);

    // No key: shown, nothing remembered.
    Answer(true, Qt::Key_Return);
    // Null settings are accepted: the window appears although an earlier tick is stored in the
    // map, and the call has nowhere to write the new one.
    EXPECT_EQ(ShowAfterCutVideoDialog(nullptr, Windows), 1);
}

TEST_F(HintWindowsTest, MusicHintShowsOnceAndThreeDTextKeepsItsBox) {
    int pageShown = 0;
    Answer(false, Qt::Key_Return);
    ShowAfterAddMusicDialog(
        settings.get(), [&pageShown] { ++pageShown; }, Windows);
    // No answer is queued for this second call. The first one stored 1 without the box being
    // ticked, so neither the window nor the page callback runs again.
    ShowAfterAddMusicDialog(
        settings.get(), [&pageShown] { ++pageShown; }, Windows);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pageShown, 1);
    EXPECT_EQ(settings->values.at("ShowFirstAddMusic"), 1);

    {
        // The inner block destroys the first form before the second is built, so the tick can only
        // come back through the settings.
        TFormAfter3dText form(nullptr, settings.get());
        EXPECT_FALSE(form.CheckBox->isChecked());
        form.CheckBox->setChecked(true);
    }
    TFormAfter3dText again(nullptr, settings.get());
    EXPECT_TRUE(again.CheckBox->isChecked());

    TFormHelpRenderMode glow;
    QTest::mouseClick(glow.Link, Qt::LeftButton);
    EXPECT_EQ(glow.result(), 1);
    EXPECT_TRUE(glow.Button(2)->isDefault());
}

TEST_F(CommonDialogsTest, DragPictureEndsTheDragWhenClicked) {
    QWidget mainWindow;
    TDragDropForm drag(&mainWindow);
    EXPECT_EQ(drag.size(), QSize(121, 121));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 0));
    drag.SetPictures(picture, picture);
    int ends = 0;
    drag.OnDragEnd = [&ends] { ++ends; };
    drag.show();
    EXPECT_TRUE(drag.Image1->isVisible());
    EXPECT_FALSE(drag.Image2->isVisible());
    QTest::mouseClick(drag.Image1, Qt::LeftButton);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(drag.isVisible());
    drag.show();
    // Sent to the window itself and not to the picture, so both places have to end the drag. Each
    // click gives exactly one call.
    QTest::mouseClick(&drag, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(ends, 2);
}

TEST_F(CommonDialogsTest, AboutWindowClosesWithEscape) {
    TFormAbout about;
    EXPECT_EQ(about.LabelAppName->text(), QStringLiteral("Калварис PRO"));
    OnNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(about.exec(), 2);
    // The close button gives the same result as Escape, so a caller cannot tell the two apart.
    OnNextModal([&about](QWidget *) { QTest::mouseClick(about.CloseButton, Qt::LeftButton); });
    EXPECT_EQ(about.exec(), 2);
}

} // namespace

TEST_F(CommonDialogsTest, ProgramSettingsRememberATickedHintInTheSettingsFile) {
    TempSettingsFile file;
    OnNextModal([](QWidget *window) {
        auto *form = qobject_cast<THintForm *>(window);
        ASSERT_NE(form, nullptr);
        form->CheckBox->setChecked(true);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // The temporary adapter lives until the end of the whole statement, so the pointer from get()
    // stays valid for the call.
    EXPECT_EQ(ShowAfterCutVideoDialog(MakeProgramHintSettings().get(), Windows), 2);
    // A fresh adapter reads the file again: the window stays away.
    EXPECT_EQ(ShowAfterCutVideoDialog(MakeProgramHintSettings().get(), Windows), 2);
    // Reads the value through the settings key and not through the hint adapter, which shows under
    // which name it was saved.
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", false));
    EXPECT_EQ(key.ReadBool("NoShowCutVideo"), true);
}
