/*
 * Turns the font names found in documents into faces that can be drawn, using a fixed alias table,
 * the families loaded from single files and fontconfig's own list. RegisterShippedFonts hands the
 * alias files to fontconfig with rules that redirect the alias names, and to Qt as well.
 * ResolveFontFamily gives drawing code the face's real name, read from its file when first asked
 * for. The containers and flags these calls share are guarded by one mutex, which the internal
 * helpers leave to their callers.
 */
#include "platform/fonts/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace {

// Guards the two containers and two flags below. It is not recursive, so code that holds it must
// not call IsFontInstalled, ResolveFontFamily or another function that locks it.
std::mutex fontMutex;
// Families loaded through RegisterFontFile, in lower case.
std::set<std::string> pinnedFamilies;
// Alias name -> family declared by its file, read once.
std::map<std::string, std::string> aliasFaces;
// There are two flags because the Qt half may have to wait: a call made under a plain
// QCoreApplication sets only this one, and a later call under a QGuiApplication does the rest.
bool shippedRegisteredWithFontconfig = false;
bool shippedRegisteredWithQt = false;

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The family a font file declares, read by fontconfig without loading it for drawing.
std::string familyOfFile(const std::string &file) {
    int count = 0;
    FcPattern *pattern =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(file.c_str()), 0, nullptr, &count);
    if (pattern == nullptr)
        return {};
    FcChar8 *family = nullptr;
    std::string result;
    // The string belongs to the pattern, so it is copied before the pattern is destroyed. A file
    // that declares no family gives an empty result, just like one that cannot be read.
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        result = reinterpret_cast<const char *>(family);
    FcPatternDestroy(pattern);
    return result;
}

const TFontAlias *findAlias(const std::string &family) {
    std::string wanted = lowerCase(family);
    for (const TFontAlias &alias : ShippedFontAliases())
        if (lowerCase(alias.Family) == wanted)
            return &alias;
    return nullptr;
}

bool fontconfigHasFamily(const std::string &family) {
    if (!FcInit())
        return false;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // FcFontList reports only fonts that carry the family. FcFontMatch would offer a substitute
    // for an unknown name and make it look installed.
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// fontconfig rules that send each alias name to its face, for code that asks fontconfig
// directly instead of going through ResolveFontFamily.
std::string aliasRules() {
    std::string rules =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>";
    for (const TFontAlias &alias : ShippedFontAliases()) {
        std::string face = familyOfFile(alias.File);
        // Without a face name there is nothing to redirect to, so the alias gets no rule.
        if (face.empty())
            continue;
        rules += "<match target=\"pattern\"><test name=\"family\" qual=\"any\"><string>" +
                 alias.Family +
                 "</string></test><edit name=\"family\" mode=\"assign\" "
                 "binding=\"strong\"><string>" +
                 face + "</string></edit></match>";
    }
    return rules + "</fontconfig>";
}

} // namespace

const std::vector<TFontAlias> &ShippedFontAliases() {
    // Free faces from Debian packages (fonts-urw-base35) standing in for the two display
    // faces the programs fall back to.
    static const std::vector<TFontAlias> aliases = {
        {"Majestic", "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf"},
        {"Kalvaris Book", "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf"},
    };
    return aliases;
}

void RegisterShippedFonts() {
    std::lock_guard lock(fontMutex);
    // When FcInit fails the flag stays false, so the next call tries again.
    if (!shippedRegisteredWithFontconfig && FcInit()) {
        for (const TFontAlias &alias : ShippedFontAliases())
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(alias.File.c_str()));
        std::string rules = aliasRules();
        FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                       reinterpret_cast<const FcChar8 *>(rules.c_str()), FcFalse);
        shippedRegisteredWithFontconfig = true;
    }
    // A plain QCoreApplication has no font database: Qt's registration would crash there.
    if (!shippedRegisteredWithQt && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const TFontAlias &alias : ShippedFontAliases())
            QFontDatabase::addApplicationFont(QString::fromStdString(alias.File));
        shippedRegisteredWithQt = true;
    }
}

bool IsFontInstalled(const std::string &family) {
    if (family.empty())
        return false;
    if (findAlias(family) != nullptr)
        return true;
    {
        // The lock covers only the set lookup and is released before the slower fontconfig query.
        std::lock_guard lock(fontMutex);
        if (pinnedFamilies.count(lowerCase(family)) != 0)
            return true;
    }
    return fontconfigHasFamily(family);
}

std::string ResolveFontFamily(const std::string &family) {
    const TFontAlias *alias = findAlias(family);
    if (alias == nullptr)
        return family;
    std::lock_guard lock(fontMutex);
    auto known = aliasFaces.find(alias->Family);
    // The key is the table's own spelling, so "MAJESTIC" and "majestic" share the entry
    // "Majestic". An empty family is stored too: an unreadable file is tried once, and the
    // caller's name then comes back unchanged.
    if (known == aliasFaces.end())
        known = aliasFaces.emplace(alias->Family, familyOfFile(alias->File)).first;
    return known->second.empty() ? family : known->second;
}

std::string RegisterFontFile(const std::string &path) {
    if (QGuiApplication::instance() == nullptr)
        return {};
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    if (id < 0)
        return {};
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return {};
    // A file may hold several families; the first one is pinned and returned.
    std::string family = families.first().toStdString();
    std::lock_guard lock(fontMutex);
    pinnedFamilies.insert(lowerCase(family));
    return family;
}
