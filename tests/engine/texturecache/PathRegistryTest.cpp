// The texture cache's registry of sources: shared ids, reference counts and failed decodes.

#include <gtest/gtest.h>

#include "engine/texturecache/TextureContainerGroup.h"

namespace {

const uint32_t Picture = 0x00600055, Video = 0x10600055;

TEST(TextureCacheKeyTest, RegistryCountsPerSourceAndSharesOnlyPictures) {
    TPathContainerGroup registry;
    TID a = registry.addPath(Picture, "a.jpg"), b = registry.addPath(Picture, "a.jpg");
    TID c = registry.addPath(Picture, "A.JPG");
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_NE(a.ID, c.ID) << "keys compare with case";
    EXPECT_NE(registry.addPath(Video, "v.mp4").ID, registry.addPath(Video, "v.mp4").ID);
    EXPECT_TRUE(registry.AddRef(a));
    EXPECT_FALSE(registry.AddRef(a));
    EXPECT_FALSE(registry.Release(a));
    EXPECT_TRUE(registry.Release(a));
    EXPECT_TRUE(registry.Release(a)) << "stays at 0";
    EXPECT_EQ(registry.refCount(a), 0);
    EXPECT_FALSE(registry.isRelease(TID{99, Picture, {}}));
    EXPECT_EQ(registry.getPath(c), "A.JPG");
}

// An id of another registry or of an entry not made yet neither answers for a known one nor is
// retried: the load thread gives it the placeholder at once.
TEST(TextureCacheKeyTest, RegistryAnswersForUnknownIdsWithoutTouchingKnownOnes) {
    TPathContainerGroup registry;
    const TID known = registry.addPath(Picture, "a.jpg");
    registry.AddRef(known);
    for (const TID &unknown : {TID{known.ID + 1, Picture, {}}, TID{known.ID, Video, {}}}) {
        SCOPED_TRACE(unknown.group);
        EXPECT_EQ(registry.getPath(unknown), "");
        EXPECT_FALSE(registry.AddRef(unknown));
        EXPECT_FALSE(registry.Release(unknown));
        EXPECT_FALSE(registry.isRelease(unknown));
        EXPECT_EQ(registry.refCount(unknown), 0);
        EXPECT_GE(registry.noteFailure(unknown), TTextureContainerGroup::MaxDecodeAttempts);
    }
    EXPECT_EQ(registry.refCount(known), 1);
    EXPECT_EQ(registry.noteFailure(known), 1);
}

TEST(TextureCacheKeyTest, FailedDecodesCountInARowPerSource) {
    TPathContainerGroup registry;
    const TID a = registry.addPath(Picture, "a.jpg"), b = registry.addPath(Picture, "b.jpg");
    EXPECT_EQ(registry.noteFailure(a), 1);
    EXPECT_EQ(registry.noteFailure(a), 2);
    EXPECT_EQ(registry.noteFailure(b), 1) << "counted per source";
    registry.clearFailures(a);
    EXPECT_EQ(registry.noteFailure(a), 1) << "a success ends the row";
}

} // namespace
