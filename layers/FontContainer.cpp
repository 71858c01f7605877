/*
 * Reads vector font families from byte images, writes them back in the same layout, and keeps the
 * loaded ones in a list searched by name. LoadFonts gathers the files of a folder, LoadFontFile
 * takes one whole into memory, and ReadVectorFontFull walks it with one ByteReader. The nested
 * read functions share that reader's position, so they must take the fields in exactly the order
 * the write functions put them. A refused value throws out of the reader and drops the half-built
 * family, which LoadFontFile logs. FindFont and FindSymbol return pointers into the containers, so
 * loading or clearing fonts afterwards invalidates them.
 */
#include "layers/FontContainer.h"

#include "core/AppLog.h"
#include "core/ZelUtils.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Numbers are copied between memory and the image without swapping bytes, both when reading and
// when writing.
static_assert(std::endian::native == std::endian::little, "the file is little-endian");

TFontContainer VectorFonts;

namespace {

// Every read is checked against the bytes left, so no count can make us allocate more than
// the file holds.
class ByteReader {
public:
    // Keeps only a view: the bytes must outlive the reader.
    explicit ByteReader(std::string_view bytes) : mBytes(bytes) {}

    template <typename T> T read(const char *what) {
        T value{};
        need(sizeof(T), what);
        // Copied rather than read through a cast pointer, because the fields have no padding
        // between them. After a name of 4 units the font size starts at byte 4 + 8 + 2 = 14, which
        // is not a multiple of 4.
        std::memcpy(&value, mBytes.data() + mPos, sizeof(T));
        mPos += sizeof(T);
        return value;
    }
    // A count of records of at least recordSize bytes each that must still fit.
    size_t count(int64_t value, size_t recordSize, const char *what) {
        // Must come before the cast below, which would turn a negative count into a huge one.
        if (value < 0)
            fail(std::string("negative ") + what);
        // Divides the bytes left instead of multiplying the count, so the check itself cannot
        // overflow. With 100 bytes left and records of 8, a count of 12 passes and 13 is refused.
        if (recordSize > 0 && static_cast<uint64_t>(value) > left() / recordSize)
            fail(std::string(what) + " beyond the end of the file");
        return static_cast<size_t>(value);
    }
    void copy(void *out, size_t size, const char *what) {
        need(size, what);
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (size > 0)
            std::memcpy(out, mBytes.data() + mPos, size);
        mPos += size;
    }
    // mPos moves only after need has passed, so it never exceeds the size and the subtraction
    // cannot wrap.
    size_t left() const { return mBytes.size() - mPos; }

    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error(what + " at byte " + std::to_string(mPos));
    }

private:
    void need(size_t size, const char *what) const {
        if (size > left())
            fail(std::string("the file ends inside ") + what);
    }
    std::string_view mBytes;
    size_t mPos = 0;
};

constexpr size_t geometryRecordMin = 8; // two empty counts
// Character code, metrics (four 4-byte and two 2-byte fields), two empty polygon lists and an
// empty triangle mesh: 40 bytes in all.
constexpr size_t symbolRecordMin = 4 + 20 + 4 + 4 + geometryRecordMin;

TFontGeometry readFontGeometry(ByteReader &in) {
    TFontGeometry g;
    // A vertex is two floats, hence 8 bytes; the resize below is therefore bounded by the file's
    // size.
    const size_t vertexCount = in.count(in.read<uint32_t>("a vertex count"), 8, "vertices");
    g.Vertices.resize(vertexCount);
    for (TVector2 &v : g.Vertices) {
        v.x = in.read<float>("a vertex");
        v.y = in.read<float>("a vertex");
    }
    const size_t indexCount = in.count(in.read<uint32_t>("an index count"), 2, "indices");
    g.Indices.resize(indexCount);
    in.copy(g.Indices.data(), indexCount * 2, "indices");
    return g;
}

// The writer of the font left closing edges of zero length at the end of some outlines.
void dropTrailingPairs(TFontGeometry &g) {
    // Works in pairs because an outline's indices are edges. 0 1 1 0 0 0 loses its last pair and
    // stays at 0 1 1 0, whose last edge joins two different vertices.
    while (g.Indices.size() >= 2 &&
           g.Indices[g.Indices.size() - 1] == g.Indices[g.Indices.size() - 2])
        g.Indices.resize(g.Indices.size() - 2);
}

// A damaged file may name a vertex the glyph does not have: the triangle goes as a whole, so
// that the triangles after it keep their own corners (and a cut-off last one goes too).
void keepWholeTriangles(TFontGeometry &g) {
    // Counts indices, not triangles, and trails i once a triangle is dropped. With 4 vertices, 0 1
    // 2, 1 2 9, 0 2 3 loses the middle triangle; the third moves to slot 3 and the list ends at 6
    // indices.
    size_t kept = 0;
    // Adding to i avoids size() - 2, which would wrap for a list shorter than two.
    for (size_t i = 0; i + 2 < g.Indices.size(); i += 3) {
        const bool inside = std::all_of(g.Indices.begin() + i, g.Indices.begin() + i + 3,
                                        [&](uint16_t v) { return v < g.Vertices.size(); });
        if (!inside)
            continue;
        std::copy(g.Indices.begin() + i, g.Indices.begin() + i + 3, g.Indices.begin() + kept);
        kept += 3;
    }
    g.Indices.resize(kept);
}

std::vector<TFontGeometry> readPolygons(ByteReader &in, const char *what) {
    const size_t n = in.count(in.read<int32_t>(what), geometryRecordMin, what);
    std::vector<TFontGeometry> polygons;
    polygons.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        polygons.push_back(readFontGeometry(in));
        dropTrailingPairs(polygons.back());
    }
    return polygons;
}

THashItem readHashItem(ByteReader &in) {
    THashItem item;
    item.ID = in.read<uint32_t>("a character code");
    TGlyphMetrics &m = item.Symbol.Metrics;
    m.gmBlackBoxX = in.read<uint32_t>("glyph metrics");
    m.gmBlackBoxY = in.read<uint32_t>("glyph metrics");
    m.gmptGlyphOriginX = in.read<int32_t>("glyph metrics");
    m.gmptGlyphOriginY = in.read<int32_t>("glyph metrics");
    m.gmCellIncX = in.read<int16_t>("glyph metrics");
    m.gmCellIncY = in.read<int16_t>("glyph metrics");
    item.Symbol.PlusPolygons = readPolygons(in, "outer outlines");
    item.Symbol.MinusPolygons = readPolygons(in, "holes");
    item.Symbol.Triangles = readFontGeometry(in);
    keepWholeTriangles(item.Symbol.Triangles);
    return item;
}

std::string utf16ToUtf8(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

TVectorFont readVectorFont(ByteReader &in) {
    TVectorFont font;
    // The length is in UTF-16 units, not bytes: a name of 5 units takes 10 bytes, with no
    // terminator after it.
    const size_t nameLength = in.count(in.read<int32_t>("a name length"), 2, "the face name");
    std::u16string name(nameLength, u'\0');
    in.copy(name.data(), nameLength * 2, "the face name");
    font.Name = utf16ToUtf8(name);
    font.Bold = in.read<uint8_t>("the face flags") != 0;
    font.Italic = in.read<uint8_t>("the face flags") != 0;
    font.FontSize = in.read<uint32_t>("the font size");
    font.NumPerSpline = in.read<uint32_t>("the curve steps");
    const int32_t count = in.read<int32_t>("the symbol count");
    // Refuses the count before anything is reserved. The message spells the limits out, so it has
    // to change together with the two constants.
    if (count < MinVectorFontSymbols || count > MaxVectorFontSymbols)
        in.fail("a face of " + std::to_string(count) + " symbols (401 to 999 are accepted)");
    // At 40 bytes or more per symbol, even the smallest accepted face needs 401 * 40 = 16040 bytes
    // still unread.
    font.Symbols.reserve(in.count(count, symbolRecordMin, "symbols"));
    for (int32_t i = 0; i < count; ++i)
        font.Symbols.push_back(readHashItem(in));
    return font;
}

// The width written is that of T. Callers either name T or, for the glyph metrics, let the field's
// type decide, so changing the type of a metrics field changes the file format.
template <typename T> void put(std::string &out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void writeFontGeometry(std::string &out, const TFontGeometry &g) {
    put<uint32_t>(out, static_cast<uint32_t>(g.Vertices.size()));
    for (const TVector2 &v : g.Vertices) {
        put<float>(out, v.x);
        put<float>(out, v.y);
    }
    put<uint32_t>(out, static_cast<uint32_t>(g.Indices.size()));
    for (uint16_t i : g.Indices)
        put<uint16_t>(out, i);
}

void writeVectorFont(std::string &out, const TVectorFont &font) {
    // Converted first, because the length written is in UTF-16 units and differs from the UTF-8
    // size for names outside ASCII.
    const std::u16string name = QString::fromStdString(font.Name).toStdU16String();
    put<int32_t>(out, static_cast<int32_t>(name.size()));
    for (char16_t c : name)
        put<uint16_t>(out, c);
    put<uint8_t>(out, font.Bold ? 1 : 0);
    put<uint8_t>(out, font.Italic ? 1 : 0);
    put<uint32_t>(out, font.FontSize);
    put<uint32_t>(out, font.NumPerSpline);
    put<int32_t>(out, static_cast<int32_t>(font.Symbols.size()));
    for (const THashItem &item : font.Symbols) {
        put<uint32_t>(out, item.ID);
        const TGlyphMetrics &m = item.Symbol.Metrics;
        put(out, m.gmBlackBoxX);
        put(out, m.gmBlackBoxY);
        put(out, m.gmptGlyphOriginX);
        put(out, m.gmptGlyphOriginY);
        put(out, m.gmCellIncX);
        put(out, m.gmCellIncY);
        // Outer outlines before holes, as readHashItem expects them.
        for (const auto *polygons : {&item.Symbol.PlusPolygons, &item.Symbol.MinusPolygons}) {
            put<int32_t>(out, static_cast<int32_t>(polygons->size()));
            for (const TFontGeometry &g : *polygons)
                writeFontGeometry(out, g);
        }
        writeFontGeometry(out, item.Symbol.Triangles);
    }
}

} // namespace

// A linear search; the pointer stays valid only while Symbols is unchanged.
const TSymbol *TVectorFont::FindSymbol(uint32_t ID) const {
    for (const THashItem &item : Symbols)
        if (item.ID == ID)
            return &item.Symbol;
    return nullptr;
}

bool TVectorFont::GetSymbol(uint32_t ID, TSymbol &out) const {
    const TSymbol *symbol = FindSymbol(ID);
    if (!symbol)
        return false;
    out = *symbol;
    return true;
}

TVectorFontFull ReadVectorFontFull(std::string_view bytes) {
    ByteReader in(bytes);
    TVectorFontFull family;
    // The order of the faces is fixed by the format. All four must be present and pass the checks,
    // since one failure throws away the family; bytes after the fourth face are not looked at.
    for (TVectorFont *face :
         {&family.SimpleFont, &family.BoldFont, &family.ItalicFont, &family.BoldItalicFont})
        *face = readVectorFont(in);
    return family;
}

std::string WriteVectorFontFull(const TVectorFontFull &family) {
    std::string out;
    for (const TVectorFont *face :
         {&family.SimpleFont, &family.BoldFont, &family.ItalicFont, &family.BoldItalicFont})
        writeVectorFont(out, *face);
    return out;
}

void TFontContainer::LoadFonts() { LoadFonts(GetResourcesPath() + "3D Fonts/"); }

void TFontContainer::LoadFonts(const std::string &folder) {
    namespace fs = std::filesystem;
    Clear();
    std::error_code error;
    std::vector<fs::path> files;
    // With the error code, a folder that is missing or cannot be opened gives an empty loop
    // instead of an exception, and the container stays empty.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error))
            continue;
        if (ToLower(entry.path().extension().string()) == ".bvf")
            files.push_back(entry.path());
    }
    // The first family is the default font, so the order must not depend on the file system.
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files)
        LoadFontFile(file.string());
}

bool TFontContainer::LoadFontFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        AppLog().LogW("The 3D font " + path + " could not be opened");
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    try {
        // The temporary string lives until this whole statement ends, so the reader's view of it
        // holds. The family is appended only once it has been read completely.
        Fonts.push_back(ReadVectorFontFull(bytes.str()));
        return true;
    } catch (const std::exception &error) {
        AppLog().LogW("The 3D font " + path + " was skipped: " + error.what());
        return false;
    }
}

void TFontContainer::GetFontNames(std::vector<std::string> *names) const {
    if (!names)
        return;
    names->clear();
    for (const TVectorFontFull &family : Fonts)
        names->push_back(family.SimpleFont.Name);
}

void TFontContainer::FindFontName(std::string &name) const {
    // FindFont compares the exact spelling, so a name passed through here first is found whenever
    // at least one family is loaded.
    std::string wanted = ToLower(name);
    if (wanted == "betinascriptc")
        wanted = "betina script";
    for (const TVectorFontFull &family : Fonts) {
        if (ToLower(family.SimpleFont.Name) == wanted) {
            name = family.SimpleFont.Name;
            return;
        }
    }
    name = Fonts.empty() ? std::string() : Fonts.front().SimpleFont.Name;
}

// The flags choose the face by its place in the family, not by the Bold and Italic values stored
// in it. Of two families with the same name, the one loaded first is returned.
const TVectorFont *TFontContainer::FindFont(const std::string &Name, bool Bold, bool Italic) const {
    for (const TVectorFontFull &family : Fonts) {
        if (family.SimpleFont.Name != Name)
            continue;
        if (Bold)
            return Italic ? &family.BoldItalicFont : &family.BoldFont;
        return Italic ? &family.ItalicFont : &family.SimpleFont;
    }
    return nullptr;
}

void TFontContainer::GetFont(const std::string &Name, bool Bold, bool Italic,
                             TVectorFont &out) const {
    if (const TVectorFont *face = FindFont(Name, Bold, Italic))
        out = *face;
}
