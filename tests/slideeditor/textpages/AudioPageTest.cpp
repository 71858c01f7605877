/*
 * Drives the editor's audio page through its widgets and checks the slide's audio settings, the
 * labels and the number of undo steps that result. The fixture opens an editor, finds the page
 * among the property pages and loads the slide into it. Tests that write to the settings directly
 * must call AudioToComponents afterwards, because the widgets do not follow by themselves. Dialogs
 * and questions are answered from values queued beforehand or by a callback, so these must be set
 * before the action that asks.
 */
#include "tests/slideeditor/EditorWindowFixture.h"

#include "engine/show/SlideAudio.h"
#include "slideeditor/textpages/AudioPage.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "tests/platform/media/MediaProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <fstream>

namespace {

// Tests call openPage first: until then page is null. The editor owns the page, and the pointer
// here is only borrowed.
class AudioPageTest : public EditorWindowFixture {
protected:
    TAudioPage *audioPage() {
        for (auto &p : editor->PropertyPages)
            if (auto *found = dynamic_cast<TAudioPage *>(p.get()))
                return found;
        return nullptr;
    }
    // A silent sound 5 s long.
    std::string soundFile(const char *name) {
        // At 8000 samples a second on one channel, 5 * 8000 samples last the 5000 ms that the
        // tests expect as the cut end and the shown length.
        const std::string file = path(name);
        media_test::writeWav(file, 8000, 1, 16, std::vector<int>(5 * 8000, 0));
        return file;
    }
    // A file named as a sound that the sound library cannot open.
    std::string brokenFile(const char *name) {
        const std::string file = path(name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the name is returned.
        std::ofstream(file) << "sound";
        return file;
    }
    void openPage() {
        open();
        page = audioPage();
        ASSERT_NE(page, nullptr);
        page->AudioToComponents();
    }
    // Asks for the slide on each call, so the settings read are those of whatever slide the editor
    // holds at that moment.
    TSlideAudio &audio() { return slide()->AudioParams; }

    TAudioPage *page = nullptr;
};

TEST_F(AudioPageTest, VolumeBarsAndMutes) {
    openPage();
    audio().MusicVolume = 80;
    page->AudioToComponents();
    // The bar runs from loud at the top to silent at the bottom, so its value is 100 minus the
    // volume: 80 shows as 20, and a muted track shows as 100.
    EXPECT_EQ(page->TrackBarAudioVolume1->value(), 20);
    const int steps = editor->HistoryManager->Count();

    // A mute acts at once with one step; the bar goes to the bottom, the volume stays.
    page->ButtonAudioMute1->click();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_TRUE(audio().MusicMute);
    EXPECT_EQ(audio().MusicVolume, 80);
    EXPECT_EQ(page->TrackBarAudioVolume1->value(), 100);
    EXPECT_EQ(page->ButtonAudioMute1->toolTip(), QString::fromUtf8("Включить звук"));
    page->ButtonAudioMute1->click();
    EXPECT_EQ(page->TrackBarAudioVolume1->value(), 20) << "unmuting shows the stored volume";

    // A burst on the slide-sounds bar: one step, both tracks, and their mute released.
    audio().SlideTrack.Mute = audio().TransitionTrack.Mute = true;
    page->AudioToComponents();
    const int before = editor->HistoryManager->Count();
    page->TrackBarAudioVolume3->setValue(50);
    page->TrackBarAudioVolume3->setValue(30);
    // Moves of the bar are gathered while this timer runs. The step count is final only once it
    // has stopped, and the last position, 30, gives the volume 70.
    ASSERT_TRUE(waitFor([&] { return !page->TimerUpdateAudio->isActive(); }));
    EXPECT_EQ(editor->HistoryManager->Count(), before + 1);
    EXPECT_EQ(audio().SlideTrack.VolumeTrack, 70);
    EXPECT_EQ(audio().TransitionTrack.VolumeTrack, 70);
    EXPECT_FALSE(audio().SlideTrack.Mute);
    EXPECT_FALSE(audio().TransitionTrack.Mute);

    // Undo brings back the state from before the burst, when the mutes were set, so the bar
    // returns to the bottom.
    editor->ButtonUndoClick();
    EXPECT_TRUE(slide()->AudioParams.SlideTrack.Mute);
    EXPECT_EQ(page->TrackBarAudioVolume3->value(), 100) << "the page reloads after undo";
}

TEST_F(AudioPageTest, StartTypeAndSeconds) {
    openPage();
    dialogs.MediaAnswers = {soundFile("slide.wav")};
    page->ChooseFile(1);
    EXPECT_EQ(dialogs.MediaKinds, std::vector<TMediaKind>{TMediaKind::Sound});
    // A newly chosen sound is cut at its full length, which also proves that the file was opened.
    ASSERT_EQ(audio().SlideTrack.CutEnd, 5000);
    EXPECT_EQ(page->LabelAudioName1->text(), "slide.wav");
    // Visibility and focus are checked below, and a widget on a tab that is not current counts as
    // hidden.
    editor->PageControl->setCurrentWidget(editor->PageAudio);

    page->ComboBoxAudioStart->setCurrentIndex(2);
    EXPECT_EQ(audio().SlideTrackStartType, 2);
    EXPECT_TRUE(page->PanelAudioStart->isVisible());
    EXPECT_EQ(editor->focusWidget(), page->EditAudioStart);
    // Every change of the text that reads as a number is one step: "2.5" gives "2", "2.", "2.5".
    struct Row {
        const char *typed;
        int32_t stored;
    };
    // The rows depend on their order: "abc" is no number, so it must leave the 2500 of the row
    // before it. Point and comma both work as the decimal sign.
    const Row rows[] = {{"2.5", 2500}, {"2,5", 2500}, {"abc", 2500}, {"4", 4000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        page->EditAudioStart->clear();
        // Read after the field is cleared, so only the typed keys are counted.
        const int before = editor->HistoryManager->Count();
        QTest::keyClicks(page->EditAudioStart, row.typed);
        // Counts how many prefixes of the typed text read as a number, which is the number of
        // steps expected: none for "abc" and one for "4".
        int numbers = 0;
        for (size_t n = 1; n <= std::strlen(row.typed); ++n)
            numbers += StartSecondsToMs(std::string(row.typed, n)).has_value();
        EXPECT_EQ(audio().SlideTrackStartTime, row.stored);
        EXPECT_EQ(editor->HistoryManager->Count(), before + numbers);
    }
    const int afterTyping = editor->HistoryManager->Count();
    page->EditAudioStart->setText("x");
    QTest::keyClick(page->EditAudioStart, Qt::Key_A);
    EXPECT_EQ(editor->HistoryManager->Count(), afterTyping) << "no number records nothing";
}

TEST_F(AudioPageTest, ChoosingAndClearingSounds) {
    openPage();
    EXPECT_EQ(page->LabelAudioName2->text(), QString::fromUtf8("<Звук не выбран>"));
    EXPECT_EQ(page->LabelAudioTime2->text(), "00:00");
    EXPECT_FALSE(page->ButtonCutAudio2->isEnabled());
    const int steps = editor->HistoryManager->Count();

    dialogs.MediaAnswers = {brokenFile("broken.wav")};
    page->ChooseFile(2);
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "a file that does not open is ignored";
    EXPECT_TRUE(audio().TransitionTrack.FileName.empty());

    // The user picks a sound in the collection window.
    const std::string whoosh = soundFile("whoosh.wav");
    dialogs.OnExec = [&](QDialog &window) {
        auto *collection = dynamic_cast<TFormAudioCollection *>(&window);
        // Any other dialog is turned down, so only the collection window can supply the sound.
        if (!collection)
            return int(QDialog::Rejected);
        collection->SelectFileName = whoosh;
        return int(QDialog::Accepted);
    };
    page->ChooseFromCollection(2);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_EQ(audio().TransitionTrack.FileName, path("whoosh.wav"));
    EXPECT_TRUE(page->ButtonCutAudio2->isEnabled());
    EXPECT_EQ(page->LabelAudioTime2->text().toStdString(), SoundLengthText(5000, false));

    // Each click on the clear button asks once and takes one queued answer. After No the sound
    // stays and no step is recorded, which is why the total at the end is two: the choice and the
    // confirmed removal.
    host.answers = {7}; // No
    page->ButtonAudioClear2->click();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Убрать текущий звук для перехода?");
    EXPECT_FALSE(audio().TransitionTrack.FileName.empty());
    host.answers = {6}; // Yes
    page->ButtonAudioClear2->click();
    EXPECT_TRUE(audio().TransitionTrack.FileName.empty());
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 2);
}

// A click as the window system delivers it; a double click is a click, then a press that comes
// with its double-click event, then the release.
void userClick(QWidget *part, bool twice) {
    QTest::mouseClick(part, Qt::LeftButton);
    if (!twice)
        return;
    QTest::mousePress(part, Qt::LeftButton);
    QTest::mouseDClick(part, Qt::LeftButton);
    QTest::mouseRelease(part, Qt::LeftButton);
}

TEST_F(AudioPageTest, ClicksOnTheSoundLines) {
    openPage();
    editor->PageControl->setCurrentWidget(editor->PageAudio);
    // The answers are used in order: the first call gets slide.wav, the second whoosh.wav.
    dialogs.MediaAnswers = {soundFile("slide.wav"), soundFile("whoosh.wav")};
    page->ChooseFile(1);
    page->ChooseFile(2);
    ASSERT_FALSE(audio().TransitionTrack.IsEmpty());
    // What a cutter window showed, copied while it was open, because the checks run after it has
    // been dismissed.
    struct Shown {
        std::string file;
        bool visible;
    };
    std::vector<Shown> cutters;
    dialogs.OnExec = [&](QDialog &window) {
        if (auto *cutter = dynamic_cast<TFormCutMusic *>(&window))
            cutters.push_back({cutter->EditTrack().FileName, cutter->isVisible()});
        // Rejecting leaves the tracks as they were, so the later rows still find the same sounds.
        return int(QDialog::Rejected);
    };
    // A sound's name or time opens the cutter on that sound, once however it was clicked.
    struct Row {
        QLabel *part;
        bool twice;
        const char *file;
    };
    const Row rows[] = {{page->LabelAudioName1, true, "slide.wav"},
                        {page->LabelAudioTime1, true, "slide.wav"},
                        {page->LabelAudioName2, true, "whoosh.wav"},
                        {page->LabelAudioTime2, false, "whoosh.wav"},
                        {page->LabelAudioName1, false, "slide.wav"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.part->objectName().toStdString() + (row.twice ? " twice" : " once"));
        // Emptied for each row, so a window left over from the row before cannot satisfy the wait.
        cutters.clear();
        userClick(row.part, row.twice);
        ASSERT_TRUE(waitFor([&] { return !cutters.empty(); }));
        // A single click may be acted on only after the double-click interval, so a repeated
        // opening would show up within this wait.
        QTest::qWait(QApplication::doubleClickInterval() + 100); // no second cutter comes
        ASSERT_EQ(cutters.size(), 1u);
        EXPECT_EQ(cutters[0].file, path(row.file));
        EXPECT_TRUE(cutters[0].visible);
    }

    // A line without a sound offers one: the slide's its sound menu, the transition's the
    // collection.
    audio().SlideTrack.Clear();
    audio().TransitionTrack.Clear();
    // The sounds were removed from the settings directly, so the page has to be reloaded before
    // its lines are clicked.
    page->AudioToComponents();
    cutters.clear();
    // The counter covers the whole test, so the check looks for exactly one more than this
    // starting value.
    const int collections = dialogs.AskedCount<TFormAudioCollection>();
    userClick(page->LabelAudioName2, true);
    EXPECT_TRUE(
        waitFor([&] { return dialogs.AskedCount<TFormAudioCollection>() == collections + 1; }));
    userClick(page->LabelAudioName1, false);
    // The menu is not a dialog and does not pass through the callback, so it is found by its
    // visibility and closed by hand.
    EXPECT_TRUE(waitFor([&] { return page->PopupMenuAudioSlide->isVisible(); }));
    page->PopupMenuAudioSlide->close();
    EXPECT_TRUE(cutters.empty());
}

} // namespace
