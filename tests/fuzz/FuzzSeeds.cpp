/*
 * Builds the starting inputs for a fuzz target given by name. seedsOf looks the name up in a table
 * of maker functions and runs the one it finds, so the seeds are made afresh on each call. The
 * makers mix small documents and pictures encoded in memory, pictures written to a temporary
 * folder and read back, files picked from the test data folder by extension, and documents nested
 * tens of thousands of levels deep or more. The project seeds serve both the reading and the
 * round-trip target.
 */
#include "KalvarisPaths.h"
#include "tests/fuzz/FuzzTargets.h"

#include "core/ProjectFile.h"
#include "platform/imaging/Imaging.h"
#include "testkit/ImageFixtures.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace fuzz {

namespace {

Bytes bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

// Puts depth copies of open and of close around one "x": nested("<a>", "</a>", 2) gives
// "<a><a>x</a></a>". It loops instead of recursing, so a great depth costs memory but no stack. A
// depth of zero gives just "x".
std::string nested(const std::string &open, const std::string &close, int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += open;
    out += "x";
    for (int i = 0; i < depth; ++i)
        out += close;
    return out;
}

// A container with values of every kind, a stream blob and a document `depth` levels deep.
Bytes container(int depth) {
    // Declared before the project file that is attached to it, so it is destroyed after it.
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    TProjectFile doc;
    doc.AttachStream(&out, false);
    TElementDocXML *root = doc.AddElementXML("Project", nullptr);
    QBuffer blob;
    blob.setData("stream bytes");
    blob.open(QIODevice::ReadOnly);
    doc.WriteStream(root, "Data", &blob);
    doc.WriteString(root, "Name", "<a & b>");
    doc.WriteDouble(root, "Volume", 0.8);
    doc.WriteInteger(root, "Count", -7);
    doc.WriteDateTime(root, "Created", QDateTime(QDate(2024, 6, 11), QTime(10, 30)));
    // Each pass hangs the new slide under the one made before it, which gives a chain; adding them
    // to root would give siblings and no depth.
    TElementDocXML *element = root;
    for (int i = 0; i < depth; ++i)
        element = doc.AddElementXML("Slide", element);
    // The flush has to come before the copy below, which is a snapshot and would miss anything
    // written to the buffer later.
    doc.FlushXML();
    const QByteArray bytes = out.data();
    return {bytes.begin(), bytes.end()};
}

std::vector<Seed> containerSeeds() {
    return {{"values", container(1)}, {"deep", container(200000)}};
}

// The deep text is 200000 * (3 + 4) + 1 = 1400001 bytes, above maxFuzzInput, so the seed writer
// skips it and the replay test alone runs it.
std::vector<Seed> xmlSeeds() {
    return {
        {"document", bytesOf("<?xml version=\"1.0\"?><Project><Name>a &lt; b</Name>"
                             "<Slide><Text><![CDATA[<b>&x]]></Text><Empty/></Slide></Project>")},
        {"deep", bytesOf(nested("<a>", "</a>", 200000))}};
}

std::vector<Seed> pictureSeeds() {
    using namespace fixtures;
    using namespace platform::imaging;
    const TBitmap32 picture = quarters(8, 8, 200);
    std::vector<Seed> seeds = {
        {"png", encodePng(picture)},          {"jpeg", encodeJpeg(quarters(16, 16))},
        {"bmp", encodeBmp(picture)},          {"gif", twoFrameGif()},
        {"cut-jpeg", cutJpegWithEndMarker()}, {"tiles-j2k", tiledJpeg2000Header()}};
    // These two writers take a path, so their pictures go through files. The folder is removed
    // when dir leaves scope, after both files have been read into memory.
    QTemporaryDir dir;
    const std::string tiff = dir.filePath("a.tif").toStdString();
    const std::string jp2 = dir.filePath("a.jp2").toStdString();
    writeTiff(tiff, picture);
    writeJp2(jp2, quarters(8, 8));
    seeds.push_back({"tiff", readWholeFile(tiff)});
    seeds.push_back({"jp2", readWholeFile(jp2)});
    // The seed writer uses seed names as file names and truncates, so two seeds of one name would
    // leave just the later one; the prefix keeps these apart from the pictures above.
    for (auto &[name, bytes] : sizeClaims(32768, 8192))
        seeds.push_back({"claim-" + name, bytes});
    return seeds;
}

// The crafted inputs in tests/data with the given extension, in name order.
std::vector<Seed> crafted(const std::string &extension) {
    std::vector<Seed> seeds;
    const std::filesystem::path data(KALVARIS_TEST_DATA_DIR);
    // extension() keeps the leading dot, so callers pass ".xml" and not "xml". Subfolders are not
    // entered.
    for (const auto &entry : std::filesystem::directory_iterator(data))
        if (entry.path().extension() == extension)
            seeds.push_back({entry.path().filename().string(),
                             platform::imaging::readWholeFile(entry.path().string())});
    // The directory iterator gives entries in no set order; sorting makes the seed order the same
    // on every machine.
    std::sort(seeds.begin(), seeds.end(),
              [](const Seed &a, const Seed &b) { return a.name < b.name; });
    return seeds;
}

std::vector<Seed> keyFrameSeeds() {
    const std::string bound = "<Position>0 0 0</Position><Angles>0 0 0</Angles>"
                              "<Color>1 1 1 1</Color><Scale>1</Scale>";
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?><KeyFrames>";
    for (int i = 0; i < 2; ++i)
        document += "<N" + std::to_string(i) + "><Time>" + std::to_string(i) + "</Time><MinValue>" +
                    bound + "</MinValue><MaxValue>" + bound + "</MaxValue></N" + std::to_string(i) +
                    ">";
    document += "</KeyFrames>";
    std::vector<Seed> seeds = {
        {"document", bytesOf(document)},
        {"deep", bytesOf("<KeyFrames>" + nested("<N0>", "</N0>", 20000) + "</KeyFrames>")}};
    // The first three rows below open a quote and then end their markup, as "?>" does after the
    // quote in "<?x". A scan that honoured the quote would run on to the second terminator at the
    // end of the text and miss the nesting between them. The DOCTYPE rows differ in just the
    // character before the bracket.
    const std::string deep = nested("<a>", "</a>", 100000);
    // Deep nesting behind each kind of markup, ended where a careless reading would not end it.
    const std::pair<const char *, std::string> hidden[] = {
        {"deep-after-pi", "<?x \"?>" + deep + "\"?>"},
        {"deep-after-comment", "<!-- \"-->" + deep + "\"-->"},
        {"deep-after-cdata", "<![CDATA[ \"]]>" + deep + "\"]]>"},
        {"deep-after-doctype-space", "<!DOCTYPE [>" + deep + "]>"},
        {"deep-after-doctype-tab", "<!DOCTYPE\t[>" + deep + "]>"},
        {"deep-after-doctype-cr", "<!DOCTYPE\r[>" + deep + "]>"},
        {"deep-after-doctype-lf", "<!DOCTYPE\n[>" + deep + "]>"},
        {"deep-after-doctype-ff", "<!DOCTYPE\f[>" + deep + "]>"},
        {"deep-after-doctype-vt", "<!DOCTYPE\v[>" + deep + "]>"}};
    for (const auto &[name, text] : hidden)
        seeds.push_back({name, bytesOf(text)});
    // The loop keeps the temporary vector alive until it ends, so its seeds can be moved out
    // rather than copied.
    for (Seed &seed : crafted(".xml"))
        seeds.push_back(std::move(seed));
    return seeds;
}

// The crafted projects of the reader's tests, and a transition slide nested past any stack.
std::vector<Seed> projectSeeds() {
    std::vector<Seed> seeds = crafted(".qlvp");
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    TProjectFile doc;
    doc.AttachStream(&out, false);
    doc.SimploXML().LoadFromString(
        "<?xml version=\"1.0\"?><MontaryPRO><Settings><SlideCount>1</SlideCount></Settings>"
        "<Slide0>" +
        nested("<TransitionSlide>", "</TransitionSlide>", 50000) + "</Slide0></MontaryPRO>");
    doc.FlushXML();
    const QByteArray deep = out.data();
    seeds.push_back({"deep-transition-slides", {deep.begin(), deep.end()}});
    return seeds;
}

} // namespace

std::vector<Seed> seedsOf(const std::string &target) {
    static const std::map<std::string, std::function<std::vector<Seed>()>> makers = {
        {"container", containerSeeds}, {"xml", xmlSeeds},         {"picture", pictureSeeds},
        {"keyframes", keyFrameSeeds},  {"project", projectSeeds}, {"roundtrip", projectSeeds}};
    // An unknown name gives an empty list. The replay test asserts that the list is not empty, so
    // a target added without a maker fails there.
    const auto maker = makers.find(target);
    return maker == makers.end() ? std::vector<Seed>{} : maker->second();
}

} // namespace fuzz
