// Files whose paths differ only in case are two files on this system: an export copies both.

#include "tests/project/MediaFoldersFixture.h"

#include "core/ZelUtils.h"

namespace {

class MediaCollectionCase : public MediaFoldersTest {};

TEST_F(MediaCollectionCase, PathsDifferingInCaseGetTheirOwnNames) {
    const std::string lower = make(user("Photos/beach.jpg"));
    const std::string upper = make(user("Photos/Beach.jpg"));
    for (const bool groupByType : {false, true}) {
        SCOPED_TRACE(groupByType);
        TMediaList sources, names;
        const std::string first =
            AddMediaFileToCollection(lower, groupByType, &sources, -1, &names);
        const std::string second =
            AddMediaFileToCollection(upper, groupByType, &sources, -1, &names);
        EXPECT_NE(first, second);
        EXPECT_EQ(sources, (TMediaList{lower, upper}));
        EXPECT_EQ(AddMediaFileToCollection(upper, groupByType, &sources, -1, &names), second);
        // The copies stay apart on a folder that ignores case, too.
        EXPECT_NE(ToLower(first), ToLower(second));
    }
}

} // namespace
