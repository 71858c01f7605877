/*
 * Checks how media files get names in an exported collection and how stored names are turned back
 * into paths. Collecting works on two parallel lists, the source paths and the names given to
 * them, which carry over from call to call so that repeats and collisions are noticed. Resolving
 * goes the other way and looks in the program folder and beside the document. The tests create
 * small real files in the fixture's private folders, because the results depend on which files
 * exist. Logo texts, template groups and image keys are covered as further places that hold
 * picture paths.
 */
#include "tests/project/MediaFoldersFixture.h"

#include "layers/LayerKeys.h"
#include "project/SlideShowSettings.h"
#include "core/SimploXML.h"

#include <unistd.h>

namespace {

class MediaCollection : public MediaFoldersTest {};

struct CollectCase {
    std::string path;
    std::string result;
};

// The cases run in order on the same two lists, so a later result may depend on an earlier one.
// Repeating a path is how a test checks that it keeps its first name.
void collectAll(const std::vector<CollectCase> &cases, bool groupByType, int row,
                TMediaList &sources, TMediaList &names) {
    for (const CollectCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AddMediaFileToCollection(c.path, groupByType, &sources, row, &names), c.result);
    }
}

// The number is the file's position in the list and the extension keeps its case. A repeated path
// takes no new number, so the second file gets 1, not 2.
TEST_F(MediaCollection, NamesFilesByIndexWithoutGrouping) {
    const std::string beach = make(user("Photos/Beach.JPG"));
    const std::string x = make(user("a/x.jpg"));
    TMediaList sources, names;
    collectAll({{beach, "0.JPG"}, {beach, "0.JPG"}, {x, "1.jpg"}}, false, -1, sources, names);
    EXPECT_EQ(sources, (TMediaList{beach, x})) << "paths keep their case for copying";
    EXPECT_EQ(names, (TMediaList{"0.JPG", "1.jpg"}));
}

// Names are compared without regard to case, so "X.JPG" collides with "x.jpg" and becomes the
// third of that name while keeping its own letters. Shipped files are not copied: they get a path
// from the program folder that starts with a backslash. Missing files and texts that are not paths
// come back unchanged.
TEST_F(MediaCollection, GroupsByTypeAndNumbersCollisions) {
    const std::string beach = make(user("Photos/Beach.JPG"));
    const std::string ax = make(user("a/x.jpg"));
    const std::string bx = make(user("b/x.jpg"));
    const std::string cx = make(user("c/X.JPG"));
    const std::string song = make(user("Music/song.mp3"));
    const std::string clip = make(user("clip.avi"));
    const std::string notes = make(user("notes.txt"));
    const std::string frame = make(program("Resources/Frames/f.png"));
    make(program("Templates/Slides/t.jpg"));
    // The same relative path exists in the program folder, so this copy counts as shipped. The
    // next file has no such twin and is collected as an ordinary image.
    const std::string copiedTemplate = make(appData("Templates/Slides/t.jpg"));
    const std::string ownTemplate = make(appData("Templates/Slides/own.jpg"));
    const std::string missing = user("gone.jpg");
    TMediaList sources, names;
    collectAll({{beach, "Images/Beach.JPG"},
                {ax, "Images/x.jpg"},
                {bx, "Images/x (2).jpg"},
                {cx, "Images/X (3).JPG"},
                {ax, "Images/x.jpg"},
                {song, "Audio/song.mp3"},
                {clip, "Videos/clip.avi"},
                {notes, "Others/notes.txt"},
                {frame, "\\Resources\\Frames\\f.png"},
                {copiedTemplate, "\\Templates\\Slides\\t.jpg"},
                {ownTemplate, "Images/own.jpg"},
                {missing, missing},
                {"*BGDATA*;0;0", "*BGDATA*;0;0"}},
               true, -1, sources, names);
    // Of 13 calls, one repeats a file and four need no copy, which leaves eight entries.
    EXPECT_EQ(sources, (TMediaList{beach, ax, bx, cx, song, clip, notes, ownTemplate}));
    EXPECT_EQ(names.size(), sources.size());
}

// The names and sources must grow together, so with either list absent nothing is recorded and the
// path is returned as given.
TEST_F(MediaCollection, WithoutBothListsPathsStayAsTheyAre) {
    const std::string beach = make(user("Photos/Beach.JPG"));
    TMediaList list;
    EXPECT_EQ(AddMediaFileToCollection(beach, true, &list, -1, nullptr), beach);
    EXPECT_EQ(AddMediaFileToCollection(beach, true, nullptr, -1, &list), beach);
    EXPECT_TRUE(list.empty());
}

// For a particle mask the plain name "0.png" and then "0 (1).png" are taken by program files, so
// the count goes on to "0 (2).png". The next file has index 1 in the same lists and meets no
// obstacle.
TEST_F(MediaCollection, CollectedNamesAvoidShippedFilesOfTheRow) {
    make(program("0.png"));
    make(program("Resources/Particles/Textures/0 (1).png"));
    const std::string mask = make(user("mask.png"));
    const std::string other = make(user("other.png"));
    TMediaList sources, names;
    collectAll({{mask, "0 (2).png"}, {mask, "0 (2).png"}}, false, ResourceRowParticleMask, sources,
               names);
    collectAll({{other, "1.png"}}, false, ResourceRowMedia, sources, names);
    EXPECT_EQ(names, (TMediaList{"0 (2).png", "1.png"}));
}

struct ResolveCase {
    std::string stored;
    std::string expected;
    bool placeholders = false;
};

// Backslashes and slashes both separate folders. An existing absolute path wins over a file of the
// same name beside the document. One that does not exist is looked for there by its name, or by
// its last folder and name. If nothing is found, the stored text comes back as it was.
TEST_F(MediaCollection, ResolvesStoredPaths) {
    const std::string frame = make(program("Resources/Frames/f.png"));
    const std::string inImages = make(base("Images/beach.jpg"));
    const std::string byName = make(base("sea.jpg"));
    const std::string byParent = make(base("Videos/clip.avi"));
    const std::string absolute = make(user("Photos/Beach.JPG"));
    // This file exists, so with the flag off its stored path resolves normally. With the flag on,
    // the name alone decides, in any case and on any drive.
    const std::string grey = make(program("Resources/gray_image_kalvaris_pro.jpg"));
    const std::string baseFolder = base("");
    const ResolveCase cases[] = {
        {"", ""},
        {"*BGDATA*;0;0;11", "*BGDATA*;0;0;11"},
        {"\\Resources\\Frames\\f.png", frame},
        {"Images\\beach.jpg", inImages},
        {"Images/beach.jpg", inImages},
        {"C:\\Old\\sea.jpg", byName},
        {"\\\\server\\share\\sea.jpg", byName},
        {"D:\\Show\\Videos\\clip.avi", byParent},
        {absolute, absolute},
        {"/no/such/folder/sea.jpg", byName},
        {"C:\\Old\\gone.jpg", "C:\\Old\\gone.jpg"},
        {"\\Resources\\gray_image_kalvaris_pro.jpg", grey},
        {"\\Resources\\gray_image_kalvaris_pro.jpg", program("Resources/DoubleClick.jpg"), true},
        {"X:\\Gray_Video_Kalvaris_Pro.AVI", program("Resources/DoubleClick.avi"), true},
    };
    for (const ResolveCase &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ResolveMediaPath(baseFolder, c.stored, c.placeholders), c.expected);
    }
}

// The picture does exist relative to the working folder, so a lookup with an empty or relative
// base would find it by accident. Both must return the stored text instead.
TEST_F(MediaCollection, RelativeNamesNeverMeetTheWorkingFolder) {
    make(base("Images/beach.jpg"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(base(""));
    const std::string found = ResolveMediaPath("", "Images\\beach.jpg", false);
    const std::string foundRelativeBase = ResolveMediaPath(".", "Images\\beach.jpg", false);
    // The working folder belongs to the whole process. It is put back before the checks, so that
    // later tests and the removal of the temporary folder don't run from inside it.
    std::filesystem::current_path(previous);
    EXPECT_EQ(found, "Images\\beach.jpg");
    EXPECT_EQ(foundRelativeBase, "Images\\beach.jpg");
}

// Builds a picture layer followed by a text layer and escapes the result. The order matters,
// because readLogo takes the two by position.
std::string logoText(const std::string &imageFile, const std::string &text) {
    TSimploXML xml;
    TElementDocXML *root = xml.CreateRoot("WatermarkCollage");
    root->AddElement("TImageLayer")->AddElement("FileName")->Text = imageFile;
    root->AddElement("TTextLayer")->AddElement("Text")->Text = text;
    return EscapeKeyXML(xml.AsString());
}

// The picture file and text of a logo text made by logoText.
std::pair<std::string, std::string> readLogo(const std::string &escaped) {
    TSimploXML xml;
    EXPECT_TRUE(xml.LoadFromString(UnescapeTextKeyXML(escaped)));
    // Too few layers give a pair of empty strings, so the caller's comparison fails instead of a
    // null pointer being followed.
    if (xml.Root() == nullptr || xml.Root()->Count() < 2)
        return {};
    return {xml.Root()->Element(0)->Element(0)->Text, xml.Root()->Element(1)->Element(0)->Text};
}

// Collecting replaces the picture path inside the escaped text, and resolving puts a real path
// back. The text with markup characters must survive both passes unchanged.
TEST_F(MediaCollection, LogoTextPicturesAreCollectedAndFoundAgain) {
    const std::string beach = make(user("Photos/Beach.JPG"));
    const std::string text = "a <b> & c";
    const std::string logo = logoText(beach, text);
    EXPECT_EQ(logo.find('<'), std::string::npos) << "the text fits into one XML value";

    TMediaList sources, names;
    const std::string collected = CollectLogoLayerFiles(logo, true, &sources, 0, &names);
    EXPECT_EQ(collected.find('<'), std::string::npos);
    EXPECT_EQ(readLogo(collected), std::make_pair(std::string("Images/Beach.JPG"), text));
    EXPECT_EQ(sources, TMediaList{beach});

    // Placed under the document folder at exactly the collected name, as an export would leave it.
    const std::string moved = make(base("Images/Beach.JPG"));
    const std::string resolved = ResolveLogoLayerPaths(collected, base(""), false);
    EXPECT_EQ(readLogo(resolved), std::make_pair(moved, text));
}

TEST_F(MediaCollection, LogoTextThatIsNotALogoStaysUnchanged) {
    TMediaList sources, names;
    for (const std::string &text :
         {std::string(), std::string("not a logo"), std::string("**ot**Broken**ct**")}) {
        EXPECT_EQ(CollectLogoLayerFiles(text, true, &sources, 0, &names), text);
        EXPECT_EQ(ResolveLogoLayerPaths(text, base(""), true), text);
    }
    const std::string logo = logoText(make(user("a.jpg")), "t");
    // Missing one of the lists, even a valid logo must not be rewritten, since its picture would
    // not be copied.
    EXPECT_EQ(CollectLogoLayerFiles(logo, true, nullptr, 0, &names), logo);
    EXPECT_TRUE(sources.empty());
}

// New groups continue after the highest one in use by a photo. That is the 2 of the last entry, so
// it must be known before the first photo gets 3. The 5 on the clip art is dropped and does not
// count, or numbering would start at 6. PNG pictures get no new group but keep one they already
// have.
TEST_F(MediaCollection, TemplateGroupsShareEqualPhotosAndNumberOnWithoutGaps) {
    const std::string shipped = program("Templates/Slides/frame.jpg");
    const std::string placeholder = program("Resources/gray_image_kalvaris_pro.jpg");
    const struct {
        std::optional<TTemplatePhoto> photo;
        std::string replace;
        int group;
    } layers[] = {
        {std::nullopt, "", 0}, // not a photo
        {TTemplatePhoto{0, false, "/p/A.jpg"}, placeholder, 3},
        {TTemplatePhoto{0, false, "/p/B.jpeg"}, placeholder, 4},
        {TTemplatePhoto{0, false, "/p/a.JPG"}, placeholder, 3}, // the same photo, other case
        {TTemplatePhoto{0, false, "/p/c.png"}, "", 0},
        {TTemplatePhoto{0, true, "/p/d.jpg"}, "", 0}, // clip art
        {TTemplatePhoto{0, false, shipped}, "", 0},
        {TTemplatePhoto{5, true, "/p/e.jpg"}, "", 0}, // clip art loses its group
        {TTemplatePhoto{2, false, "/p/f.png"}, placeholder, 2},
    };
    TDynArraySaveAsTemplateInfo infos(std::size(layers));
    for (size_t i = 0; i < infos.size(); ++i)
        MakeTemplateInfo(infos[i], nullptr, layers[i].photo);
    // Starts at a value that can't be a result, so the final 4 must have been written by the call.
    int maxGroup = -1;
    AssignTemplateGroups(infos, maxGroup);
    for (size_t i = 0; i < infos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(infos[i].FileNameReplace, layers[i].replace);
        EXPECT_EQ(infos[i].LayerGroup, layers[i].group);
    }
    // Equal photos are recognised by the path in lower case, which is also the form that is
    // stored.
    EXPECT_EQ(infos[1].FileNameOriginal, "/p/a.jpg");
    EXPECT_EQ(maxGroup, 4);
}

// An empty key is a valid start and gets the marker and the first name. The second call must
// replace that name rather than append to it, also when the new one holds a space.
TEST_F(MediaCollection, ImageDataKeyGetsNewPicture) {
    const std::string key =
        ReplaceImageDataFileName(ReplaceImageDataFileName("", "/a/b.jpg"), "/c/d e.jpg");
    EXPECT_NE(key.find("*IMAGEDATA*"), std::string::npos);
    EXPECT_NE(key.find("d e.jpg"), std::string::npos);
    EXPECT_EQ(key.find("b.jpg"), std::string::npos);
}

} // namespace
