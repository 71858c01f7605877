// Writes pictures of the music page, the cut popup, the fades dialog and the sound collection
// into the build folder ("sound-gallery-*.png"), for a look by eye.
#include "MusicTestHost.h"
#include "tests/support/WidgetTestApp.h"

#include "sounddialogs/DlgFaders.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/FakeStripOwner.h"

#include <QTest>

using namespace sound_test;

namespace {

class SoundGalleryTest : public WidgetAppFirst<Platform::XServer>, public SoundTest {
protected:
    // A failed fatal assertion returns from this helper only, so after one bad picture the calling
    // test still goes on to the next window.
    static void shoot(QWidget &window, const QString &name) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(name)) << name.toStdString();
        // Not blank: the picture holds more than one colour.
        const QRgb first = shot.pixel(0, 0);
        bool varied = false;
        // Every third pixel of every third row is compared with the corner, and both loops stop at
        // the first difference, so a varied picture costs only a few reads.
        for (int y = 0; y < shot.height() && !varied; y += 3)
            for (int x = 0; x < shot.width() && !varied; x += 3)
                varied = shot.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name.toStdString();
    }
};

TEST_F(SoundGalleryTest, WritesPicturesOfThePageAndItsDialogs) {
    TFakeStripOwner stripOwner;
    TTimeLine timeLine(stripOwner);
    TMusicPage page;
    TMusicTestHost host;
    TActionsMusic actions(host, timeLine, page, &mixer);
    host.TimeLine = &timeLine;
    // The host is handed to the constructor of the actions, so it can learn their address only
    // afterwards, before the first call that goes through it.
    host.Actions = &actions;
    timeLine.AddEmptyFrame();
    const std::string tone = wavTone("Утренняя прогулка.wav", 4);
    host.TrackLength = 4000;
    host.AddTracks({tone, path("Вечерний джаз с очень длинным названием файла.mp3")}, true);
    actions.SelectMusic(0, true);
    page.resize(560, 300);
    shoot(page, "sound-gallery-music-page.png");

    actions.ShowCutForm(true);
    // Checked before shoot, which calls show() itself: a popup that ShowCutForm had failed to open
    // would otherwise be opened there and pass unnoticed.
    ASSERT_TRUE(host.Cut->isVisible());
    shoot(*host.Cut, "sound-gallery-cut-popup.png");
    host.Cut->close();

    TFormFaders faders;
    faders.Load(timeLine.TrackList(), timeLine.RecordsTrackList());
    shoot(faders, "sound-gallery-fades.png");

    std::filesystem::create_directories(folder / "Audio/Music");
    for (const char *name : {"Audio/Music/Спокойное утро.mp3", "Audio/Music/Яркие шаги.mp3"})
        touch(name);
    TFormAudioCollection collection(nullptr, folder.string());
    collection.SetAudioPath(2);
    shoot(collection, "sound-gallery-collection.png");
}

} // namespace
