/*
 * Checks how a slide's audio settings are turned into one line of text and back, and when a single
 * track counts as empty. The text is a fixed sequence of twenty values, each followed by three
 * stars, and position alone tells what a value means. Loading starts from the cleared settings, so
 * whatever is absent or unreadable ends up as its default. File names are the one free text in it,
 * so they are checked both when set and when saved.
 */
#include "engine/show/SlideAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Twenty values. The text starts with a separator and has six stars in the middle because both
// file names are empty.
const std::string clearedText = "***0***0***0***0***100******0***0***0***0***100***0***0***100***"
                                "100***0***0***0***0***";

// The separator also follows the last value, as SaveToString writes it, so the results can be
// compared directly.
std::string join(const std::vector<std::string> &values) {
    std::string text;
    for (const std::string &v : values)
        text += v + "***";
    return text;
}

TEST(SlideAudio, ClearedSettingsWriteTheKnownText) {
    TSlideAudio audio;
    EXPECT_EQ(audio.SaveToString(), clearedText);
    // Two settings are disturbed first, so that loading has to restore them instead of finding
    // them already cleared.
    audio.MusicVolume = 5;
    audio.SlideTrack.Mute = true;
    audio.LoadFromString(clearedText);
    EXPECT_EQ(audio.SaveToString(), clearedText);
    EXPECT_EQ(audio.MusicVolume, 100);
    EXPECT_FALSE(audio.SlideTrack.Mute);
}

// Counting from 0, values 0 to 5 belong to the slide track, 6 to 11 to the transition track, 12
// and 13 to the start, 14 and 15 to the volumes and 16 to 19 to the mutes. A set mute is written
// as -1.
TEST(SlideAudio, TwentyValuesRoundTrip) {
    const std::vector<std::string> values = {"/music/slide one.mp3",
                                             "1500",
                                             "9000",
                                             "250",
                                             "750",
                                             "80",
                                             "/music/whoosh.wav",
                                             "10",
                                             "2010",
                                             "0",
                                             "300",
                                             "60",
                                             "2",
                                             "1200",
                                             "35",
                                             "45",
                                             "-1",
                                             "0",
                                             "-1",
                                             "-1"};
    const std::string text = join(values);
    TSlideAudio audio;
    audio.LoadFromString(text);
    EXPECT_EQ(audio.SlideTrack.FileName, "/music/slide one.mp3");
    EXPECT_EQ(audio.SlideTrack.CutEnd, 9000);
    EXPECT_EQ(audio.TransitionTrack.VolumeTrack, 60);
    EXPECT_EQ(audio.SlideTrackStartType, 2);
    EXPECT_EQ(audio.MusicVolume, 35);
    EXPECT_EQ(audio.RecordsVolume, 45);
    EXPECT_TRUE(audio.MusicMute);
    EXPECT_FALSE(audio.RecordsMute);
    EXPECT_TRUE(audio.TransitionTrack.Mute);
    EXPECT_EQ(audio.SaveToString(), text);

    TSlideAudio copy;
    copy.Assign(&audio);
    EXPECT_EQ(copy.SaveToString(), text);
    // Assigning null clears the settings instead of leaving them as they were.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.SaveToString(), clearedText);
}

// The shorter form ends after the start time, so the two volumes stay at 100 and the mutes stay
// off.
TEST(SlideAudio, OlderFourteenValueTextKeepsVolumesAndMutes) {
    TSlideAudio audio;
    audio.LoadFromString(
        join({"a.mp3", "1", "2", "3", "4", "50", "b.mp3", "5", "6", "7", "8", "70", "1", "400"}));
    EXPECT_EQ(audio.SlideTrack.FileName, "a.mp3");
    EXPECT_EQ(audio.SlideTrack.VolumeTrack, 50);
    EXPECT_EQ(audio.TransitionTrack.FaderOut, 8);
    EXPECT_EQ(audio.SlideTrackStartTime, 400);
    EXPECT_EQ(audio.MusicVolume, 100);
    EXPECT_EQ(audio.RecordsVolume, 100);
    EXPECT_FALSE(audio.MusicMute || audio.RecordsMute || audio.SlideTrack.Mute ||
                 audio.TransitionTrack.Mute);

    // Fewer than 14 values read nothing.
    audio.LoadFromString(
        join({"a.mp3", "1", "2", "3", "4", "50", "b.mp3", "5", "6", "7", "8", "70", "1"}));
    // The same object still held the fourteen values read above. Text that is too short clears
    // them rather than leaving them.
    EXPECT_EQ(audio.SaveToString(), clearedText);
}

TEST(SlideAudio, UnreadableValuesKeepTheirDefaults) {
    // A value counts only if the whole text is an integer that fits 32 bits: 2147483648 is one too
    // large, while -2147483648 just fits. The latter is spelled -2147483647 - 1 because 2147483648
    // by itself is no int literal.
    const struct {
        std::string volume; // line 14, music volume
        int expected;
    } numbers[] = {{"35", 35},
                   {"+35", 35},
                   {"abc", 100},
                   {"", 100},
                   {"2147483648", 100},
                   {"3.5", 100},
                   {"-2147483648", -2147483647 - 1}};
    for (const auto &c : numbers) {
        std::vector<std::string> values(20, "0");
        values[14] = c.volume;
        TSlideAudio audio;
        audio.LoadFromString(join(values));
        EXPECT_EQ(audio.MusicVolume, c.expected) << c.volume;
    }
    // Nonzero numbers and the word true in either case switch the flag on. Other words leave it
    // off.
    const struct {
        std::string text; // line 16, music muted
        bool expected;
    } flags[] = {{"1", true},    {"-1", true},   {"0", false},    {"TRUE", true},
                 {"true", true}, {"yes", false}, {"False", false}};
    for (const auto &c : flags) {
        std::vector<std::string> values(20, "0");
        values[16] = c.text;
        TSlideAudio audio;
        audio.LoadFromString(join(values));
        EXPECT_EQ(audio.MusicMute, c.expected) << c.text;
    }
}

TEST(SlideAudio, CutTimesAreWrittenWideButReadAsThirtyTwoBits) {
    TSlideAudio audio;
    audio.SlideTrack.CutEnd = 5000000000;
    const std::string text = audio.SaveToString();
    EXPECT_NE(text.find("***5000000000***"), std::string::npos);
    TSlideAudio read;
    read.LoadFromString(text);
    // The number is out of range for the reader, so the default of 0 applies, not the 705032704
    // that cutting it to 32 bits would give.
    EXPECT_EQ(read.SlideTrack.CutEnd, 0);
}

TEST(SlideAudio, NamesThatWouldBreakTheTextAreRefused) {
    // A trailing star would join the separator after it and move into the next value.
    for (const std::string name : {"a***b.mp3", "a\rb.mp3", "a\nb.mp3", "/music/a*", "b**"}) {
        TSlideAudio audio;
        try {
            audio.SetSlideTrackFileName(name);
            FAIL() << "accepted " << name;
        } catch (const std::invalid_argument &e) {
            // The message has to name the file and tell the user to rename it.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("Rename"), std::string::npos);
        }
        EXPECT_THROW(audio.SetTransitionTrackFileName(name), std::invalid_argument);
        // A refused name leaves the previous one in place.
        EXPECT_EQ(audio.SlideTrack.FileName, "");
        // Written past the setter, it is still never stored.
        audio.TransitionTrack.FileName = name;
        EXPECT_THROW(audio.SaveToString(), std::invalid_argument);
    }
    // Stars elsewhere survive the text form.
    for (const std::string name : {"/music/a * b.mp3", "*a.mp3", "/x/**/a.mp3"}) {
        TSlideAudio audio;
        audio.SetSlideTrackFileName(name);
        // The value right after the name: it would be lost if the name were split in the wrong
        // place.
        audio.SlideTrack.CutBegin = 1500;
        TSlideAudio read;
        read.LoadFromString(audio.SaveToString());
        EXPECT_EQ(read.SlideTrack.FileName, name);
        EXPECT_EQ(read.SlideTrack.CutBegin, 1500);
    }
}

TEST(BassTrack, ClearAssignAndEmptiness) {
    // The process id keeps test runs going on at the same time from sharing, and removing, one
    // file.
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) /
        ("kalvaris-basstrack-" + std::to_string(::getpid()) + ".wav");
    // The temporary stream closes at the end of this statement, so the file exists before IsEmpty
    // looks for it. One letter is enough, since the content need not be audio.
    std::ofstream(file) << "x";

    TBassTrack track;
    EXPECT_EQ(track.VolumeTrack, 100);
    EXPECT_TRUE(track.IsEmpty());
    track.FileName = file.string();
    track.CutBegin = 1000;
    track.CutEnd = 1004;
    track.BeforeSilent = 70;
    // The duration is CutEnd - CutBegin, and the 70 of BeforeSilent is not added. A length of 4 is
    // the shortest that counts here: 3 makes the track empty.
    EXPECT_EQ(track.GetDuration(), 4);
    EXPECT_FALSE(track.IsEmpty());
    track.CutEnd = 1003;
    EXPECT_TRUE(track.IsEmpty());

    TBassTrack copy;
    copy.Assign(&track);
    EXPECT_EQ(copy.BeforeSilent, 70);
    EXPECT_EQ(copy.FileName, track.FileName);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.FileName, "");
    // A length of 89000 does not help when the file is not there.
    track.FileName += ".missing";
    track.CutEnd = 90000;
    EXPECT_TRUE(track.IsEmpty());
    std::filesystem::remove(file);
}

} // namespace
