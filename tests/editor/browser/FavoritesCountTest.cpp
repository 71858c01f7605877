// The favourites count in the settings file comes from outside: a claim of millions reads the
// entries the file holds and stops.

#include "editor/browser/Favorites.h"

#include <gtest/gtest.h>

#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "tests/platform/settings/TempSettingsFile.h"

namespace {

TEST(FavoritesCount, AHugeCountReadsOnlyTheStoredEntries) {
    TempSettingsFile settings;
    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteInteger("FavoritesCount", int64_t{1} << 40);
        key.WriteString("FavoritesN1", "Trips");
        key.WriteString("FavoritesP1", "/home/u/trips/");
        key.WriteString("FavoritesN2", "Family");
        key.WriteString("FavoritesP2", "/home/u/family/");
    }
    TFavorites favorites;
    LoadFavorites(favorites);
    EXPECT_EQ(favorites.Names, (std::vector<std::string>{"Trips", "Family"}));
    EXPECT_EQ(favorites.Paths, (std::vector<std::string>{"/home/u/trips/", "/home/u/family/"}));
}

} // namespace
