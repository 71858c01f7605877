// The programs' binding: loading from the program's folder, missing files and exports, and
// the neutral results without the library.
#include "KalvarisPaths.h"
#include "layers/TextAnimationWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class KinetraBinding : public ::testing::Test {
protected:
    // The loaded library is state of the whole process, so each test gives it up. Tests that
    // loaded nothing come here too, so freeing must tolerate that.
    void TearDown() override { FreeTextAnimationLibrary(); }

    // What an animated text layer sees without the library.
    static void expectNeutral() {
        EXPECT_EQ(TextAnimationAdd(u"Hello", u"DejaVu Sans", false, false, 25, atfSimple,
                                   AllignCenter, nullptr),
                  0);
        EXPECT_FALSE(TextAnimationReadFromString(0, "<KeyFrames/>", nullptr));
        // Preset to 7 so that any write shows, even one of zero: without a library the counts must
        // stay as the caller left them.
        uint32_t counts[4] = {7, 7, 7, 7};
        TextAnimationGetAllocatedSize(0, counts[0], counts[1], counts[2], counts[3]);
        for (uint32_t c : counts)
            EXPECT_EQ(c, 7u);
        EXPECT_FALSE(TextAnimationUpdate(0, nullptr, true, 1, 0, 0, 1, nullptr, nullptr, nullptr,
                                         nullptr, 1, 1, 1, 1, 1, 640, 480, 0, 0));
        // These calls return nothing; coming back from them without a crash is the check.
        TextAnimationErase(0);
        TextAnimationSet(0, nullptr, u"x", u"y", false, false, 1, 0, 0, 0);
        TextAnimationSetSymbolUpdate(0, 1, 2, 3);
        TextAnimationSetSymbolMinValue(0, 0, 0, 1);
        TextAnimationSetSymbolMaxValue(0, 0, 0, 1);
        TextAnimationGenerateSymbolValuesName(0, 0, 0);
    }
};

TEST_F(KinetraBinding, WithoutTheLibraryEveryWrapperIsNeutral) {
    EXPECT_FALSE(TextAnimationLibraryLoaded());
    expectNeutral();
    // FAIL() returns from the test at once, so a lookup that does not throw cannot pass. The
    // message is compared letter for letter.
    try {
        GetTextAnimationProc("add");
        FAIL() << "no library, no export";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "VEvuvev library is not loaded.");
    }
}

TEST_F(KinetraBinding, MissingLibraryIsReportedByPath) {
    const std::string path = "/nonexistent/folder/libKinetra.so";
    EXPECT_FALSE(LoadTextAnimationLibraryFrom(path));
    EXPECT_FALSE(TextAnimationLibraryLoaded());
    EXPECT_NE(TextAnimationLoadError().find(path), std::string::npos) << TextAnimationLoadError();
    expectNeutral();
}

TEST_F(KinetraBinding, RelativePathIsRefused) {
    // For a name without a slash dlopen would search the system's library folders, so such a name
    // must be refused even where a library could be found.
    EXPECT_FALSE(LoadTextAnimationLibraryFrom("libKinetra.so"));
    EXPECT_FALSE(TextAnimationLibraryLoaded());
    EXPECT_FALSE(TextAnimationLoadError().empty());
}

TEST_F(KinetraBinding, MissingExportIsReportedByNameAndNothingStaysLoaded) {
    // A file that is not there would make the load fail as well, so its presence is checked first
    // to leave the missing export as the cause.
    ASSERT_TRUE(std::filesystem::exists(KINETRA_WITHOUT_GET));
    EXPECT_FALSE(LoadTextAnimationLibraryFrom(KINETRA_WITHOUT_GET));
    EXPECT_EQ(TextAnimationLoadError(), "Method get is not found in ZevedAzuvaza.");
    EXPECT_FALSE(TextAnimationLibraryLoaded());
    expectNeutral();
}

TEST_F(KinetraBinding, LoadsTheLibraryBesideTheProgramAndForwardsCalls) {
    ASSERT_TRUE(LoadTextAnimationLibrary()) << TextAnimationLoadError();
    // A successful load must leave no error text.
    EXPECT_TRUE(TextAnimationLoadError().empty());
    EXPECT_NE(GetTextAnimationProc("getSymbolInterpolation"), nullptr);
    try {
        GetTextAnimationProc("nothing");
        FAIL() << "unknown export";
    } catch (const EVEvuvevFatalException &e) {
        EXPECT_STREQ(e.what(), "Method nothing is not found in ZevedAzuvaza.");
    }

    const int32_t id =
        TextAnimationAdd(u"Hi", u"DejaVu Sans", false, false, 25, atfSimple, AllignCenter, nullptr);
    // Its address serves as a device context that is not null.
    int marker = 0;
    const std::string bounds = "<Position>1 1 1</Position><Angles>0 0 0</Angles>"
                               "<Color>1 1 1 1</Color><Scale>1</Scale>";
    std::string document = "<KeyFrames>";
    // n[1] is the digit in the tag, so N0 gets time 0 and N1 time 1. The tags must count up from
    // N0 without a gap.
    for (const char *n : {"N0", "N1"})
        document += std::string("<") + n + "><Time>" + (n[1] == '0' ? "0" : "1") +
                    "</Time><MinValue>" + bounds + "</MinValue><MaxValue>" + bounds +
                    "</MaxValue></" + n + ">";
    document += "</KeyFrames>";
    // The device context never reaches the reader.
    EXPECT_TRUE(TextAnimationReadFromString(id, document, nullptr));
    EXPECT_TRUE(TextAnimationReadFromString(id, document, &marker));
    EXPECT_FALSE(TextAnimationReadFromString(id, "<Other/>", &marker));

    // The update call takes bare pointers without lengths, so the buffers have to be sized from
    // these counts first.
    uint32_t indexCount = 0, vertexCount = 0, aliasIndexCount = 0, aliasVertexCount = 0;
    TextAnimationGetAllocatedSize(id, indexCount, vertexCount, aliasIndexCount, aliasVertexCount);
    EXPECT_GT(indexCount, 0u);
    EXPECT_GT(aliasVertexCount, 0u);
    std::vector<TCustomVertex> vertices(vertexCount), aliasVertices(aliasVertexCount);
    std::vector<uint32_t> indices(indexCount), aliasIndices(aliasIndexCount);
    EXPECT_TRUE(TextAnimationUpdate(id, nullptr, false, 2, 0, 0, 1, vertices.data(), indices.data(),
                                    aliasVertices.data(), aliasIndices.data(), 1, 6.2831855f, 0.5f,
                                    1, 1, 640, 480, 0, 0));
    EXPECT_FLOAT_EQ(vertices[0].position.z, -5);
    // An index at or above vertexCount would point past the vertex buffer.
    for (uint32_t index : indices)
        EXPECT_LT(index, vertexCount);

    TextAnimationSet(id, nullptr, u"Hi there", u"DejaVu Sans", false, false, 25, atfSimple,
                     AllignLeft, SymbolUpdateRandom);
    // "Hi there" has more letters than "Hi", so more triangles and a higher index count. The
    // buffers above are too small from here on.
    uint32_t grown = 0;
    TextAnimationGetAllocatedSize(id, grown, vertexCount, aliasIndexCount, aliasVertexCount);
    EXPECT_GT(grown, indexCount);
    TextAnimationErase(id);
    // After the erase the id is unknown, and the preset 5 must survive, just as the counts do
    // without a library.
    grown = 5;
    TextAnimationGetAllocatedSize(id, grown, vertexCount, aliasIndexCount, aliasVertexCount);
    EXPECT_EQ(grown, 5u);

    // Freed in the middle of the test to show that the wrappers turn neutral again after real use;
    // TearDown then frees a second time.
    FreeTextAnimationLibrary();
    EXPECT_FALSE(TextAnimationLibraryLoaded());
    expectNeutral();
}

} // namespace
