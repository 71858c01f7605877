/*
 * Checks that an id leads to the same per-context objects whether they are reached through
 * RenderContext(id) or through global views such as MyTimers[id], and that other ids are refused.
 */
#include "engine/RenderContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/show/SlideContainer.h"

namespace {

TEST(RenderContext, EachIdNamesItsOwnContext) {
    for (int id : {kPlayerContext, kSlideEditorContext}) {
        TRenderContext &context = RenderContext(id);
        EXPECT_EQ(context.id(), id);
        EXPECT_EQ(context.textureCache().mThisGpuNum, id);
    }
    EXPECT_NE(&RenderContext(kPlayerContext), &RenderContext(kSlideEditorContext));
}

// Addresses are compared, since equal values would also pass for a copy.
TEST(RenderContext, TheRoomsViewsReachTheContextsParts) {
    for (int id : {kPlayerContext, kSlideEditorContext}) {
        TRenderContext &context = RenderContext(id);
        EXPECT_EQ(&TextureContainerGroups[id], &context.textureCache());
        EXPECT_EQ(&GeometryContainers[id], &context.geometryPool());
        EXPECT_EQ(&MyTimers[id], &context.playClock());
        EXPECT_EQ(&WindowWidths[id], &context.windowWidth());
        EXPECT_EQ(&WindowHeights[id], &context.windowHeight());
    }
}

TEST(RenderContext, AViewRunsOverEveryContextInIdOrder) {
    int id = 0;
    for (TTextureContainerGroup &cache : TextureContainerGroups)
        EXPECT_EQ(&cache, &RenderContext(id++).textureCache());
    // Catches a view that ends early, which the loop alone would not notice.
    EXPECT_EQ(id, kRenderContextCount);
}

// Both ids lie just outside the valid range, one on each side.
TEST(RenderContext, AnIdThatNamesNoContextIsRefused) {
    for (int id : {-1, kRenderContextCount}) {
        EXPECT_FALSE(IsRenderContext(id));
        EXPECT_THROW(RenderContext(id), std::out_of_range);
        EXPECT_THROW(MyTimers[id], std::out_of_range);
    }
}

} // namespace
