// What a project file cannot make the reader do: read a device or wait on a FIFO, open a
// network address, nest transition slides without end, or keep the user waiting with no way
// out. The crafted files live in tests/data.

#include "KalvarisPaths.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "engine/texturecache/PictureFiles.h"
#include "platform/imaging/Imaging.h"
#include "project/SlideShowSettings.h"
#include "tests/project/ShowFixture.h"

namespace {

namespace fs = std::filesystem;

std::string dataFile(const std::string &name) {
    return std::string(KALVARIS_TEST_DATA_DIR) + "/" + name;
}

// A container holding the XML text, written as the program writes projects.
void writeProject(const std::string &file, const std::string &xml) {
    TProjectFile out;
    out.SimploXML().LoadFromString(xml);
    out.SetFileName(file);
    out.OpenFile(false);
    out.FlushXML();
    out.CloseFile();
}

// The argument goes in unescaped as the body of Slide0, so a test writes only the tags it is
// about. SlideCount is 1 to match that single slide.
std::string project(const std::string &slide) {
    return std::string(TSimploXML::Declaration) +
           "<MontaryPRO><Settings><SlideCount>1</SlideCount></Settings><Slide0>" + slide +
           "</Slide0></MontaryPRO>";
}

// Loads go into the fixture's global show, so a test checks the outcome through show after the
// call. The settings object is shared by the loads of one test, while the read options are made
// anew for each.
class ProjectReaderSafety : public ShowFixture {
protected:
    TDocumentResult load(const std::string &file, TLoadProgress *progress = nullptr) {
        TShowReadOptions o;
        o.Settings = &settings;
        o.Progress = progress;
        return LoadSlideShowFromFile(file, show, o);
    }
    TSlideShowSettings settings;
};

TEST_F(ProjectReaderSafety, TransitionSlidesNestOneLevelOnly) {
    ASSERT_TRUE(load(dataFile("nested-transition-slides.qlvp")));
    const TSlide *slide = show->GetItems(0);
    ASSERT_NE(slide->mTransitionSlide, nullptr);
    // The length shows that the first nested slide was really filled from the file and not just
    // created; the null below shows that its own child was dropped.
    EXPECT_EQ(slide->mTransitionSlide->mTimeLength, 6);
    EXPECT_EQ(slide->mTransitionSlide->mTransitionSlide, nullptr);

    // Nested far deeper than any stack: read, not followed.
    std::string nested;
    // The opening and closing loops must run equally often to keep the XML well formed. Code that
    // recursed once per level would need 100000 stack frames here.
    for (int i = 0; i < 100000; ++i)
        nested += "<TransitionSlide>";
    nested += "<LayerCount>0</LayerCount>";
    for (int i = 0; i < 100000; ++i)
        nested += "</TransitionSlide>";
    writeProject(path("deep.qlvp"), project(nested));
    EXPECT_TRUE(load(path("deep.qlvp")));
    EXPECT_EQ(show->GetItems(0)->mTransitionSlide->mTransitionSlide, nullptr);
}

TEST_F(ProjectReaderSafety, PhotosNamingDevicesAndFifosShowThePlaceholder) {
    // The project is copied so that the pipe can be created beside it without touching the test
    // data folder.
    fs::copy_file(dataFile("photos-from-devices.qlvp"), path("show.qlvp"));
    // Nothing writes to this pipe, so a plain blocking open for reading would not return. It has
    // to exist before the load that meets it.
    ASSERT_EQ(::mkfifo(path("pipe.jpg").c_str(), 0600), 0);
    ASSERT_TRUE(load(path("show.qlvp")));
    EXPECT_EQ(show->GetItems(0)->Count(), 3);
    // The same kinds of file go straight to the imaging calls: /dev/zero has no end, the pipe no
    // first byte. Reading the whole file must throw; decoding may give nothing or a picture, as
    // long as that keeps to the 1024 asked for.
    for (const std::string &name : {std::string("/dev/zero"), path("pipe.jpg")}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(platform::imaging::readWholeFile(name), platform::imaging::ImageError);
        const std::optional<TBitmap32> decoded = DecodePictureFile(name, 1024, false);
        EXPECT_TRUE(!decoded || decoded->Width() <= 1024);
    }
}

TEST_F(ProjectReaderSafety, AFifoAsTheProjectIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(path("show.qlvp").c_str(), 0600), 0);
    const TDocumentResult result = load(path("show.qlvp"));
    EXPECT_FALSE(result.Ok);
    // The message has to name the refused file, and the show keeps its single slide.
    EXPECT_NE(result.Error.find("show.qlvp"), std::string::npos) << result.Error;
    EXPECT_EQ(show->Count(), 1);
}

TEST_F(ProjectReaderSafety, AClipNamedByAnAddressOpensNoConnection) {
    ASSERT_TRUE(load(dataFile("video-from-network.qlvp")));

    // Non-blocking, so that the accept after the load returns -1 at once when nobody has
    // connected, instead of waiting.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // The port stays 0, which lets the kernel pick a free one at bind; getsockname then reads it
    // back for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), size), 0);
    // Listening has to start before the load: the kernel queues a connection made meanwhile, and
    // accept finds it afterwards.
    ASSERT_EQ(::listen(server, 8), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &size), 0);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/clip.mp4";
    writeProject(
        path("clip.qlvp"),
        project("<LayerCount>1</LayerCount><Layer0><Class>TZelLayerVideo</Class><Texture>" + url +
                "</Texture></Layer0>"));
    EXPECT_TRUE(load(path("clip.qlvp")));
    const int peer = ::accept(server, nullptr, nullptr);
    EXPECT_LT(peer, 0) << "the reader connected to " << url;
    if (peer >= 0)
        ::close(peer);
    ::close(server);
}

TEST_F(ProjectReaderSafety, CancelStopsALongSlideBeforeItsEnd) {
    std::string layer = "<Class>TZelLayerRectangle</Class><KeyFrameCount>3000</KeyFrameCount>";
    // Times rise evenly from 0 towards 1; key frame 1500 lies at 0.5.
    for (int k = 0; k < 3000; ++k)
        layer += "<KeyFrame" + std::to_string(k) + "><time>" + std::to_string(k / 3000.0) +
                 "</time></KeyFrame" + std::to_string(k) + ">";
    std::string slide = "<LayerCount>2</LayerCount>";
    for (int j = 0; j < 2; ++j)
        slide += "<Layer" + std::to_string(j) + ">" + layer + "</Layer" + std::to_string(j) + ">";
    writeProject(path("long.qlvp"), project(slide));

    // The first answer inside the slide is the user's cancel.
    std::atomic<bool> cancel{false};
    int calls = 0;
    TLoadProgress progress;
    progress.Cancel = &cancel;
    // Call 1 compares 1 > 1 and leaves the flag false; call 2 compares 2 > 1 and sets the flag
    // that progress.Cancel points to.
    progress.OnProgress = [&](double) { cancel = ++calls > 1; };
    EXPECT_FALSE(load(path("long.qlvp"), &progress));
    EXPECT_EQ(show->GetItems(0)->Count(), 0) << "the slide went on reading after the cancel";

    // Uncancelled, every key frame of both layers is read.
    ASSERT_TRUE(load(path("long.qlvp")));
    ASSERT_EQ(show->GetItems(0)->Count(), 2);
    // The second layer is the one counted, since a read that ended early would cut it first.
    EXPECT_EQ(show->GetItems(0)->GetItems(1)->mKeyFrames.Count(), 3000);
}

} // namespace
