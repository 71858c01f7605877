#include "project/HistorySlideShow.h"

#include <gtest/gtest.h>

#include "engine/base/MyTimer.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "core/ProjectFile.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "project/TrackList.h"
#include "core/SimploXML.h"
#include "tests/project/FakeHistoryWindow.h"
#include "tests/project/ShowFixture.h"

#include <fstream>
#include <functional>

namespace {

using FakeWindow = FakeHistoryWindow;

// Joins the show of the base fixture with the manager and the fake window. The manager works on
// pointers to the members here, so a test can change the show, settings or tracks directly and see
// what undo does to them.
class HistorySlideShowTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the show is used.
        if (IsSkipped() || HasFailure())
            return;
        history = std::make_unique<THistorySlideShowManager>(
            THistoryDocument{show, &settings, &music, &voices}, &window);
    }
    void TearDown() override {
        // The manager was given the show, so it goes before the base fixture tears down.
        history.reset();
        ShowFixture::TearDown();
    }

    TZelLayerImage *addPhoto(TSlide *slide) {
        auto image = std::make_unique<TZelLayerImage>();
        image->EffectsAndCropData.FileName = picture;
        image->UpdateTexture(show, true, false);
        // The pointer is taken before the move, after which the slide owns the image and the local
        // unique_ptr is empty.
        TZelLayerImage *raw = image.get();
        slide->Add(std::move(image));
        return raw;
    }
    // Three slides with a photo each.
    void buildShow() {
        show->Clear();
        for (int i = 0; i < 3; ++i) {
            show->AddSlide(std::make_unique<TSlide>());
            // The key frame gives later tests something at index 0 to move and compare.
            addPhoto(show->GetItems(i))->mKeyFrames.Add(std::make_unique<TKeyFrame>());
        }
    }
    void addTrack(const std::string &name) {
        const std::string file = path(name);
        // The file exists but holds no audio, so the duration is set by hand below.
        std::ofstream(file) << "sound";
        auto track = std::make_unique<TMusicTrack>(&music);
        track->FileName = file;
        track->Duration = 1000;
        music.AddTrack(std::move(track));
    }
    void change() {
        // Recording comes first: the record must hold the show without the new slide, or undo
        // would have nothing to take back.
        history->AddRecord(thssrtStandard);
        show->AddSlide(std::make_unique<TSlide>());
    }

    FakeWindow window;
    TSlideShowSettings settings;
    TTrackList music, voices;
    std::unique_ptr<THistorySlideShowManager> history;
};

TEST_F(HistorySlideShowTest, WorkedSequenceMovesThroughTheSnapshots) {
    // One slide; two changes each add one.
    change();
    change();
    ASSERT_EQ(history->Count(), 2);
    ASSERT_EQ(history->Index(), 2);
    // The expected values are those after the step has run.
    struct Step {
        const char *what;
        int slides, count, index;
        bool undo, redo;
    };
    // The records hold 1 and 2 slides while the show has 3. The first undo stores the 3-slide
    // state as a third record and moves to index 1, which is why count rises from 2 to 3 and then
    // stays. The second redo in a row reaches the last record, so the one after it changes
    // nothing.
    const Step steps[] = {
        {"undo", 2, 3, 1, true, true},  {"undo", 1, 3, 0, false, true},
        {"redo", 2, 3, 1, true, true},  {"redo", 3, 3, 2, true, false},
        {"redo", 3, 3, 2, true, false}, {"undo", 2, 3, 1, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.what) + " to " + std::to_string(step.slides));
        std::string(step.what) == "undo" ? history->Undo() : history->Redo();
        EXPECT_EQ(show->Count(), step.slides);
        EXPECT_EQ(history->Count(), step.count);
        EXPECT_EQ(history->Index(), step.index);
        EXPECT_EQ(history->UndoActive(), step.undo);
        EXPECT_EQ(history->RedoActive(), step.redo);
    }
    // A change after an undo drops the redo part.
    change();
    // The new step is recorded at index 1: the records from there on go, the 2-slide state takes
    // their place, and the index stands one past the last record again.
    EXPECT_EQ(history->Count(), 2);
    EXPECT_EQ(history->Index(), 2);
    EXPECT_FALSE(history->RedoActive());
    history->Undo();
    EXPECT_EQ(show->Count(), 2);
}

// The window's undo and redo buttons follow the steps from what the manager tells it: every
// change of the steps is told, and a command recorded while locked changes none.
TEST_F(HistorySlideShowTest, EveryChangeOfTheStepsIsToldToTheWindow) {
    struct Case {
        const char *what;
        std::function<void()> act;
        bool told;
    };
    // The cases run in this order on one history: undo needs the steps before it, and redo needs
    // the undo.
    const Case cases[] = {
        {"a step", [this] { change(); }, true},
        {"a second step", [this] { change(); }, true},
        {"undo", [this] { history->Undo(); }, true},
        {"redo", [this] { history->Redo(); }, true},
        {"a step made by its command",
         [this] { EXPECT_EQ(history->AddRecord(history->CreateRecord(thssrtStandard)), nullptr); },
         true},
        {"a command while locked",
         [this] {
             history->Lock();
             // The slide is still added to the show; just the record is left out.
             change();
             history->Unlock();
         },
         false},
        {"clear", [this] { history->Clear(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is compared with its value before the act, so a case passes however many
        // times the window is told.
        const int before = window.historyChanges;
        c.act();
        EXPECT_EQ(window.historyChanges > before, c.told);
    }
}

TEST_F(HistorySlideShowTest, ElevenChangesKeepTen) {
    // The records would hold 1 to 11 slides; the limit drops the first, leaving 2 to 11 with the
    // show at 12.
    for (int i = 0; i < 11; ++i)
        change();
    EXPECT_EQ(history->Count(), THistorySlideShowManager::kMaxRecords);
    EXPECT_EQ(history->Index(), 10);
    // The first undo stores the 12-slide state and pushes out the 2-slide record. Twelve calls are
    // more than there are records, so the last ones must stop quietly at the oldest.
    for (int i = 0; i < 12; ++i)
        history->Undo();
    // The state undo stores to come back to counts among the ten too, so the oldest record
    // left is the show after the second change.
    EXPECT_EQ(show->Count(), 3);
    EXPECT_EQ(history->Count(), THistorySlideShowManager::kMaxRecords);
    EXPECT_FALSE(history->UndoActive());
}

TEST_F(HistorySlideShowTest, LockedCommandsRecordNothing) {
    // Locks nest: after two calls, one Unlock still leaves the manager locked, so the tracks
    // record below is refused as well.
    history->Lock();
    history->Lock();
    history->AddRecord(thssrtStandard);
    EXPECT_EQ(history->CreateRecord(thssrtStandard), nullptr);
    history->Unlock();
    history->AddRecord(hssrtOnlyTracks);
    EXPECT_EQ(history->Count(), 0);
    history->Unlock();
    history->Unlock(); // more often than Lock
    history->Unlock();
    EXPECT_FALSE(history->IsLocked());
    // One Lock must be enough here, which shows that the surplus unlocks did not push the count
    // below zero.
    history->Lock();
    EXPECT_TRUE(history->IsLocked());
    history->Unlock();

    // CreateRecord takes the snapshot without adding it to the history. AddRecord then returns
    // null when it has taken the record over, or hands it back when locked so that the caller can
    // try again.
    auto made = history->CreateRecord(thssrtStandard);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->XMLData.isEmpty());
    history->Lock();
    made = history->AddRecord(std::move(made));
    EXPECT_NE(made, nullptr) << "a locked manager leaves the record with the caller";
    history->Unlock();
    EXPECT_EQ(history->AddRecord(std::move(made)), nullptr);
    EXPECT_EQ(history->Count(), 1);
}

TEST_F(HistorySlideShowTest, ElementComparison) {
    struct Case {
        const char *name;
        const char *a, *b;
        bool equal;
    };
    // Names, texts and child order all count, with case. The exception is an element whose sole
    // child is BeginPos: it stands for a stream and equals whatever is on the other side, even a
    // plain value such as 7. With a second child beside BeginPos it is compared as usual.
    const Case cases[] = {
        {"same", "<S><A>1</A><B>x</B></S>", "<S><A>1</A><B>x</B></S>", true},
        {"text case", "<S><B>x</B></S>", "<S><B>X</B></S>", false},
        {"name case", "<S><B>x</B></S>", "<S><b>x</b></S>", false},
        {"order", "<S><A>1</A><B>x</B></S>", "<S><B>x</B><A>1</A></S>", false},
        {"extra child", "<S><A>1</A></S>", "<S><A>1</A><B/></S>", false},
        {"embedded streams never compare", "<S><P><BeginPos>10</BeginPos></P></S>",
         "<S><P><BeginPos>99</BeginPos></P></S>", true},
        {"a stream against a value", "<S><P><BeginPos>10</BeginPos></P></S>", "<S><P>7</P></S>",
         true},
        {"BeginPos among others compares", "<S><P><BeginPos>1</BeginPos><L>2</L></P></S>",
         "<S><P><BeginPos>1</BeginPos><L>3</L></P></S>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSimploXML a, b;
        a.LoadFromString(c.a);
        b.LoadFromString(c.b);
        EXPECT_EQ(EqualElementsXML(a.Root(), b.Root()), c.equal);
    }
    TSimploXML one;
    one.LoadFromString("<S/>");
    // Two missing elements are equal; a missing one never equals an existing one, whichever side
    // it is on.
    EXPECT_TRUE(EqualElementsXML(nullptr, nullptr));
    EXPECT_FALSE(EqualElementsXML(one.Root(), nullptr));
    EXPECT_FALSE(EqualElementsXML(nullptr, one.Root()));
}

TEST(HistoryScaling, ScrollAndPositionBar) {
    struct Scroll {
        int pos, storedMax, currentMax, expected;
    };
    // The position keeps its share of the range: 30 of 100 becomes 60 of 200, and 1 of 3 becomes
    // 0.67 of 2, rounded to 1. A stored or current maximum of zero gives 0 rather than a division
    // by zero.
    for (const Scroll &c : {Scroll{30, 100, 100, 30}, Scroll{30, 100, 200, 60}, Scroll{1, 3, 2, 1},
                            Scroll{50, 0, 80, 0}, Scroll{25, 50, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.pos) + "/" + std::to_string(c.storedMax));
        EXPECT_EQ(ScaledScrollPosition(c.pos, c.storedMax, c.currentMax), c.expected);
    }
    // The arguments are the bar's minimum and maximum, then the time and the total length: 0 +
    // 1000 * 2.5 / 10 = 250. In the last case the length is zero and the minimum comes back.
    EXPECT_EQ(PositionBarValue(0, 1000, 2.5, 10), 250);
    EXPECT_EQ(PositionBarValue(100, 1100, 9.999, 10), 1099); // the fraction is cut off
    EXPECT_EQ(PositionBarValue(5, 10, 1, 0), 5);
}

TEST_F(HistorySlideShowTest, UndoAndRedoGiveBackTheTimeLineState) {
    buildShow();
    window.cells = {true, false, true};
    window.frame = 2;
    window.track = 1;
    window.scrollPos = 40;
    MyTimers[kPlayerContext].Pause(); // a still play clock, as while editing
    MyTimers[kPlayerContext].SetTime(3.25);
    history->AddRecord(thssrtStandard);
    show->DeleteSlide(2);
    window.cells = {false, true};
    window.frame = 0;
    window.scrollPos = 10;
    // The stored 40 of 100 must therefore come back as 80 of 200, while redo finds the maximum
    // unchanged and gives 10 again.
    window.scrollMax = 200; // the time line got longer meanwhile
    MyTimers[kPlayerContext].SetTime(1);

    // This undo also stores the present selection, frame, scroll and play position, which the redo
    // below is checked against.
    history->Undo();
    EXPECT_EQ(show->Count(), 3);
    EXPECT_EQ(window.cells, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(window.frame, 2);
    EXPECT_EQ(window.track, 1);
    EXPECT_EQ(window.scrollPos, 80);
    EXPECT_EQ(window.blockMs, 3250);
    EXPECT_GE(window.syncs, 1);

    history->Redo();
    EXPECT_EQ(show->Count(), 2);
    EXPECT_EQ(window.cells, (std::vector<bool>{false, true}));
    EXPECT_EQ(window.frame, 0);
    EXPECT_EQ(window.scrollPos, 10);
    EXPECT_EQ(window.blockMs, 1000);
}

TEST_F(HistorySlideShowTest, UndoingADeletionBringsTheSlideBackInItsPlace) {
    buildShow();
    TSlide *first = show->GetItems(0);
    TSlide *last = show->GetItems(2);
    TLayer *firstPhoto = first->GetItems(0);
    // The ID is copied now because the slide is about to be deleted; the restored slide is a new
    // object that must carry the same ID.
    const int deletedId = show->GetItems(1)->ID;
    history->AddRecord(thssrtStandard);
    show->DeleteSlide(1);
    history->Undo();
    ASSERT_EQ(show->Count(), 3);
    // The neighbours must be the very same objects, not equal copies, and so must the layer inside
    // the first one.
    EXPECT_EQ(show->GetItems(0), first);
    EXPECT_EQ(show->GetItems(2), last);
    EXPECT_EQ(first->GetItems(0), firstPhoto);
    EXPECT_EQ(show->GetItems(1)->ID, deletedId);
    ASSERT_EQ(show->GetItems(1)->Count(), 1);
    auto *photo = dynamic_cast<TZelLayerImage *>(show->GetItems(1)->GetItems(0));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->EffectsAndCropData.FileName, picture);
}

TEST_F(HistorySlideShowTest, UndoingAMoveReloadsNoPicture) {
    buildShow();
    TSlide *slide = show->GetItems(1);
    auto *photo = dynamic_cast<TZelLayerImage *>(slide->GetItems(0));
    ASSERT_NE(photo, nullptr);
    // This is a copy, so the comparison after undo is against the old texture and not against the
    // layer's own field.
    const TID texture = photo->mTextureId;
    auto &cache = TextureContainerGroups[kPlayerContext];
    // A reload would request the texture from the cache again, and the reference count would show
    // it.
    const int32_t references = cache.refCount(texture);
    const int layerId = photo->ID;
    history->AddRecord(thssrtStandard);
    photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = 0.75;
    photo->z = 3;

    history->Undo();
    ASSERT_EQ(slide->Count(), 1);
    EXPECT_EQ(slide->GetItems(0), photo) << "the layer is reused";
    EXPECT_EQ(photo->ID, layerId);
    EXPECT_NE(photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX], 0.75);
    EXPECT_NE(photo->z, 3);
    EXPECT_EQ(photo->mTextureId.ID, texture.ID);
    EXPECT_EQ(photo->mTextureId.Path, texture.Path);
    EXPECT_EQ(cache.refCount(texture), references) << "no picture was requested again";

    history->Redo();
    EXPECT_EQ(slide->GetItems(0), photo);
    EXPECT_DOUBLE_EQ(photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX], 0.75);
    EXPECT_EQ(cache.refCount(texture), references);
}

TEST_F(HistorySlideShowTest, RestoreDropsLayersAddedSinceAndKeepsTheTransition) {
    buildShow();
    TSlide *slide = show->GetItems(0);
    history->AddRecord(thssrtStandard);
    auto text = std::make_unique<TZelLayerText>();
    text->TextData.SetText("Later");
    slide->Add(std::move(text));
    // Unlike the direct restore in the last test, undo through the manager brings the transition
    // back too.
    slide->mAnimation = saCircle;
    slide->mTimeLength = 9;
    history->Undo();
    EXPECT_EQ(slide->Count(), 1);
    EXPECT_NE(dynamic_cast<TZelLayerImage *>(slide->GetItems(0)), nullptr);
    EXPECT_EQ(slide->mTimeLength, 5);
    EXPECT_NE(slide->mAnimation, saCircle) << "the show's undo restores the transition";
}

TEST_F(HistorySlideShowTest, TracksOnlyStepsKeepSlidesAndRedoReturns) {
    buildShow();
    addTrack("a.mp3");
    // A slide change, then a track change.
    history->AddRecord(thssrtStandard);
    show->DeleteSlide(0);
    // This second record covers the tracks alone, taken while the show has two slides and one
    // track.
    history->AddRecord(hssrtOnlyTracks);
    addTrack("b.mp3");
    settings.DefaultTimeLength = 11;

    history->Undo(); // the track change
    EXPECT_EQ(music.Count(), 1);
    EXPECT_EQ(show->Count(), 2);
    history->Undo(); // the slide change
    EXPECT_EQ(show->Count(), 3);
    EXPECT_EQ(music.Count(), 1);
    // The redo lands on the tracks record, yet two slides must come back. The whole-show state
    // stored by the first undo has them.
    history->Redo(); // the state after the slide change
    EXPECT_EQ(show->Count(), 2);
    EXPECT_EQ(music.Count(), 1);
    history->Redo();
    EXPECT_EQ(show->Count(), 2);
    EXPECT_EQ(music.Count(), 2);
}

TEST_F(HistorySlideShowTest, TracksOnlyUndoLeavesSettingsAndSlides) {
    buildShow();
    history->AddRecord(hssrtOnlyTracks);
    addTrack("a.mp3");
    TSlide *first = show->GetItems(0);
    // Changed after the record was taken, so a restore that reached the settings would lose the
    // 11.
    settings.DefaultTimeLength = 11;
    // Without a later whole-show record the slides are not touched; undo adds one itself.
    history->Undo();
    EXPECT_EQ(music.Count(), 0);
    EXPECT_EQ(show->GetItems(0), first);
    EXPECT_FLOAT_EQ(settings.DefaultTimeLength, 11);
}

TEST_F(HistorySlideShowTest, NothingWithoutAWindowAndClearEmpties) {
    // Without a window a step is still recorded, but its snapshot stays empty.
    history->SetWindow(nullptr);
    history->AddRecord(thssrtStandard);
    EXPECT_TRUE(history->Record(0)->XMLData.isEmpty());
    history->Clear();
    EXPECT_EQ(history->Count(), 0);
    // An emptied history has index -1, not 0.
    EXPECT_EQ(history->Index(), -1);
    EXPECT_FALSE(history->UndoActive());
    EXPECT_FALSE(history->RedoActive());
}

} // namespace

namespace {

TEST_F(HistorySlideShowTest, RestoringASlideWithoutItsTransition) {
    buildShow();
    TSlide *slide = show->GetItems(0);
    slide->mAnimation = saCircle;
    TProjectFile file;
    // The slide is saved by hand and its XML edited before the restore, to reach cases that a
    // normal save does not give.
    TElementDocXML *element = file.SimploXML().CreateRoot("Slide0");
    SaveSlideToXML(slide, &file, element, TSlideWriteOptions{});
    // A layer of a class nobody knows, and a key frame stored in seconds only.
    TElementDocXML *foreign = file.AddElementXML("Layer1", element);
    file.WriteString(foreign, "Class", "TSomethingElse");
    // The count is raised so that reading reaches the foreign layer; it must be skipped without
    // losing the photo before it.
    file.WriteInteger(element, "LayerCount", 2);
    TElementDocXML *frame = file.GetElementXML("KeyFrame0", file.GetElementXML("Layer0", element));
    ASSERT_NE(frame, nullptr);
    file.WriteDouble(frame, "timesec", 4);
    const double storedTime = slide->GetItems(0)->mKeyFrames.GetItems(0)->time;

    // From here the live slide is moved away from the stored one: the stored length 5 and alpha 1
    // must return, and the added rectangle must go.
    slide->mAnimation = saAlphaNew;
    slide->mTimeLength = 8;
    TLayer *photo = slide->GetItems(0);
    photo->mGlobalAlpha = 0.25;
    slide->Add(std::make_unique<TZelLayerRectangle>());
    TSlideReadOptions options;
    options.Index = 0;
    // The final false leaves the transition out, so saAlphaNew stays although the XML holds
    // saCircle.
    RestoreSlideFromXML(show, slide, element, &file, options, false);

    EXPECT_EQ(slide->mAnimation, saAlphaNew) << "the transition is left alone";
    EXPECT_EQ(slide->mTimeLength, 5);
    ASSERT_EQ(slide->Count(), 1);
    EXPECT_EQ(slide->GetItems(0), photo);
    EXPECT_EQ(photo->mGlobalAlpha, 1);
    EXPECT_EQ(photo->mKeyFrames.GetItems(0)->time, storedTime) << "\"timesec\" is not read";
}

} // namespace
