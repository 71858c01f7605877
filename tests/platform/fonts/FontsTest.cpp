/*
 * Checks the lookup of shipped font aliases at two levels: the program's own resolving functions,
 * and fontconfig itself once the aliases are registered. The helper asks fontconfig directly, so
 * the second check does not lean on the code under test. The expected faces have to be installed
 * on the machine that runs the tests.
 */
#include "platform/fonts/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The face fontconfig picks for a family name.
std::string matchedFamily(const std::string &family) {
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family.c_str()));
    // Both substitutions have to come before FcFontMatch, which expects a pattern with the
    // configured rules and the defaults filled in.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    std::string found;
    FcChar8 *name = nullptr;
    // The name points into the match, so it is copied before the match is destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        found = reinterpret_cast<const char *>(name);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

TEST(ShippedFonts, EveryAliasNamesAnInstalledFace) {
    for (const TFontAlias &alias : ShippedFontAliases()) {
        EXPECT_TRUE(std::filesystem::exists(alias.File)) << alias.File;
        EXPECT_TRUE(IsFontInstalled(alias.Family)) << alias.Family;
        // An alias has to lead to another name, while a real family, as below, resolves to itself.
        EXPECT_NE(ResolveFontFamily(alias.Family), alias.Family) << alias.Family;
    }
    EXPECT_EQ(ResolveFontFamily("majestic"), "Z003");
    EXPECT_EQ(ResolveFontFamily("DejaVu Sans"), "DejaVu Sans");
}

TEST(ShippedFonts, RegisteredAliasesReachFontconfigLookups) {
    RegisterShippedFonts();
    RegisterShippedFonts(); // a second call changes nothing
    EXPECT_EQ(matchedFamily("Majestic"), "Z003");
    EXPECT_EQ(matchedFamily("Kalvaris Book"), "P052");
}

TEST(ShippedFonts, InstalledFamiliesIgnoreLetterCase) {
    EXPECT_TRUE(IsFontInstalled("dejavu sans"));
    EXPECT_FALSE(IsFontInstalled("Times"));
    EXPECT_FALSE(IsFontInstalled(""));
}

} // namespace
