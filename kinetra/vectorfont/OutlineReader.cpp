// Glyph outlines read with FreeType from the font file that fontconfig picks for a face name.
#include "kinetra/vectorfont/GlyphOutline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <memory>

namespace kinetra {
namespace {

// Face names are cut to the 31 characters a logical font description can hold.
constexpr size_t maxFaceLength = 31;
// Every font is read so that its cell (ascent plus descent) is 60 pixels high.
constexpr double cellHeight = 60.0;
// Style the file lacks is imitated as the system's font mapper would.
constexpr FT_Fixed obliqueShear = 0x0366A;

std::vector<char16_t> makeCharacterSet() {
    std::vector<char16_t> codes;
    codes.push_back(7);
    for (char16_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    // Ё here and ё below lie outside the unbroken range from А to я, so they need entries of their
    // own.
    codes.push_back(0x0401);
    for (char16_t c = 0x0410; c <= 0x044F; ++c)
        codes.push_back(c);
    codes.push_back(0x0451);
    for (char16_t c : std::u16string(u"¡¿ÀÂÄÇÈÉÊËÎÏÔÖÙÛÜßàâäçèéêëîïôöùûüÿ"))
        codes.push_back(c);
    codes.push_back(0x0178);
    codes.push_back(0x2019);
    codes.push_back(0x2116);
    return codes;
}

struct FtLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFace = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

struct FcPatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Walks a FreeType outline and builds flattened contours in pixels.
class ContourBuilder {
public:
    ContourBuilder(double scale, int curveSteps) : mScale(scale), mCurveSteps(curveSteps) {}

    // FreeType calls moveTo at the start of each contour and one of the other callbacks for each
    // piece. moveTo closes the contour before it, but nothing follows the last one, so it is
    // closed here. The result is moved out, so a builder serves for one outline.
    std::vector<OutlineContour> read(FT_Outline &outline) {
        // Shift and delta stay zero, so the callbacks receive the outline's coordinates unchanged.
        FT_Outline_Funcs funcs{};
        funcs.move_to = &ContourBuilder::moveTo;
        funcs.line_to = &ContourBuilder::lineTo;
        funcs.conic_to = &ContourBuilder::conicTo;
        funcs.cubic_to = &ContourBuilder::cubicTo;
        FT_Outline_Decompose(&outline, &funcs, this);
        closeContour();
        return std::move(mContours);
    }

private:
    double mScale;
    int mCurveSteps;
    std::vector<OutlineContour> mContours;
    // False until the first moveTo, which keeps closeContour from touching the still empty contour
    // list.
    bool mOpen = false;
    Point2 mStart, mCurrent;
    // The same position as mCurrent, but unscaled. Control points arrive in font units, so a curve
    // has to start from a value in those units too.
    double mCurrentX = 0, mCurrentY = 0;

    Point2 toPoint(double x, double y) const {
        return {static_cast<float>(x * mScale), static_cast<float>(y * mScale)};
    }

    // The reader hands over closed contours; a closing segment is added only where the
    // contour does not already end at its start, so no edge has zero length.
    void closeContour() {
        if (!mOpen)
            return;
        // Exact comparison works because both points went through the same scaling: a contour that
        // returns to its starting coordinates gives identical floats.
        if (!(mCurrent == mStart))
            mContours.back().addSegment(mCurrent, mStart);
        mOpen = false;
    }

    void segmentTo(Point2 p) {
        mContours.back().addSegment(mCurrent, p);
        mCurrent = p;
    }

    // Cuts a curve into chords at equal steps of t. With curveSteps 4 the points lie at t = 1/3,
    // 2/3 and 1; a quadratic from (0, 0) over (30, 60) to (60, 0) has its first one at (20,
    // 26.67). curveSteps must be at least 2, since with 1 the loop adds no segment.
    template <typename Curve> void flatten(Curve &&curve) {
        const int steps = mCurveSteps - 1;
        for (int i = 1; i <= steps; ++i) {
            // In the last round t is exactly 1, so the final chord ends precisely on the curve's
            // end point and closeContour can recognise a closed contour.
            const double t = static_cast<double>(i) / steps;
            double x = 0, y = 0;
            curve(t, x, y);
            segmentTo(toPoint(x, y));
        }
    }

    static ContourBuilder &self(void *user) { return *static_cast<ContourBuilder *>(user); }

    static int moveTo(const FT_Vector *to, void *user) {
        ContourBuilder &b = self(user);
        // The previous contour must be closed before a new one is appended, because closeContour
        // and segmentTo work on the last contour in the list.
        b.closeContour();
        b.mContours.emplace_back();
        b.mOpen = true;
        b.mStart = b.mCurrent = b.toPoint(to->x, to->y);
        b.mCurrentX = to->x;
        b.mCurrentY = to->y;
        // Zero lets the decomposition go on; another value would stop it.
        return 0;
    }

    static int lineTo(const FT_Vector *to, void *user) {
        ContourBuilder &b = self(user);
        b.segmentTo(b.toPoint(to->x, to->y));
        b.mCurrentX = to->x;
        b.mCurrentY = to->y;
        return 0;
    }

    static int conicTo(const FT_Vector *c, const FT_Vector *to, void *user) {
        ContourBuilder &b = self(user);
        const double x0 = b.mCurrentX, y0 = b.mCurrentY;
        b.flatten([&](double t, double &x, double &y) {
            const double s = 1 - t;
            x = s * s * x0 + 2 * t * s * c->x + t * t * to->x;
            y = s * s * y0 + 2 * t * s * c->y + t * t * to->y;
        });
        // Updated only after flattening, which still needs the old position as the start of the
        // curve.
        b.mCurrentX = to->x;
        b.mCurrentY = to->y;
        return 0;
    }

    static int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
        ContourBuilder &b = self(user);
        const double x0 = b.mCurrentX, y0 = b.mCurrentY;
        b.flatten([&](double t, double &x, double &y) {
            const double s = 1 - t;
            x = s * s * s * x0 + 3 * t * s * s * c1->x + 3 * t * t * s * c2->x + t * t * t * to->x;
            y = s * s * s * y0 + 3 * t * s * s * c1->y + 3 * t * t * s * c2->y + t * t * t * to->y;
        });
        b.mCurrentX = to->x;
        b.mCurrentY = to->y;
        return 0;
    }
};

// Pixels per font unit for a cell height of 60 pixels.
double cellScale(FT_Face face) {
    // Tries the OS/2 table's Windows ascent and descent first, then the face's own ascender and
    // descender, then the em size. An ascent of 1800 and a descent of 600 make a cell of 2400
    // units, so the scale is 0.025 and 1000 units become 25 pixels.
    double cell = 0;
    if (auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        cell = static_cast<double>(os2->usWinAscent) + os2->usWinDescent;
    // The descender is normally negative here, unlike usWinDescent, so it is subtracted to give
    // the full height.
    if (cell <= 0)
        cell = static_cast<double>(face->ascender) - face->descender;
    if (cell <= 0)
        cell = face->units_per_EM;
    return cell > 0 ? cellHeight / cell : 1.0;
}

void readGlyph(FT_Face face, const FontFile &file, double scale, int curveSteps, char16_t code,
               GlyphOutline &glyph) {
    // A character the font lacks gives index 0, the font's missing-glyph shape, which is then read
    // like any other glyph.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Without scaling, the outline and metrics stay in font units, and the scale is applied later.
    // If loading fails, the glyph keeps its zero metrics and has no contours.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    // Kept in font units until the end, so that emboldening can widen it before the one rounding
    // to pixels.
    double advance = slot->metrics.horiAdvance;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline &outline = slot->outline;
        if (file.embolden) {
            // One twenty-fourth of the em in whole font units: 85 for an em of 2048. The advance
            // grows by the same amount as the shape.
            const FT_Pos strength = face->units_per_EM / 24;
            FT_Outline_EmboldenXY(&outline, strength, strength);
            advance += strength;
        }
        if (file.slant) {
            // In 16.16 fixed point the shear is 13930 / 65536, about 0.2126. A point 1000 units
            // above the baseline moves about 213 units to the right, while points on the baseline
            // stay put.
            FT_Matrix shear{0x10000, obliqueShear, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        // A space has no contours: it keeps an empty box but still gets its advance below.
        if (outline.n_contours > 0) {
            FT_BBox box;
            // Measured after emboldening and slanting, so that the box fits the final shape. The
            // control box also covers control points off the curve and can therefore be larger
            // than the drawn outline.
            FT_Outline_Get_CBox(&outline, &box);
            // Edges are rounded outwards to whole pixels: a shape from 1.3 to 20.2 gets the box 1
            // to 21, which is 20 wide with originX 1.
            glyph.blackBoxWidth =
                static_cast<float>(std::ceil(box.xMax * scale) - std::floor(box.xMin * scale));
            glyph.blackBoxHeight =
                static_cast<float>(std::ceil(box.yMax * scale) - std::floor(box.yMin * scale));
            glyph.originX = static_cast<float>(std::floor(box.xMin * scale));
            glyph.originY = static_cast<float>(std::ceil(box.yMax * scale));
            glyph.contours = ContourBuilder(scale, curveSteps).read(outline);
        }
    }
    // Advances are whole pixels, as the system's glyph metrics give them.
    glyph.advance = static_cast<float>(std::nearbyint(advance * scale));
}

// The library's own fontconfig state, made once and freed when the library is unloaded.
FcConfig *fontConfig() {
    // Initialisation of a local static runs once even with several threads. A failed load stays
    // null for later calls too, and findFontFile then returns an empty path.
    static const std::unique_ptr<FcConfig, void (*)(FcConfig *)> config(FcInitLoadConfigAndFonts(),
                                                                        [](FcConfig *c) {
                                                                            if (c != nullptr)
                                                                                FcConfigDestroy(c);
                                                                        });
    return config.get();
}

} // namespace

const std::vector<char16_t> &glyphCharacterSet() {
    static const std::vector<char16_t> codes = makeCharacterSet();
    return codes;
}

std::string toUtf8(const std::u16string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only together with the low one after it. The bounds test comes
        // first, so a high surrogate at the end of the text is treated as unpaired.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is skipped
            // because it is already used up.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // UTF-8 has no form for a lone surrogate, so the replacement character takes its
            // place.
            c = 0xFFFD;
        }
        // One to four bytes by size of the code point: 0x0416 takes two, D0 and 96.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

FontFile findFontFile(const std::u16string &face, bool bold, bool italic) {
    FontFile result;
    FcConfig *config = fontConfig();
    if (config == nullptr)
        return result;
    const std::string family = toUtf8(face.substr(0, maxFaceLength));
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions beforehand: the configuration's rules first, then
    // defaults for the properties still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult matchResult = FcResultNoMatch;
    // Returns the closest font, not necessarily the requested face, so an unknown name usually
    // still leads to a file.
    FcPatternPtr match(FcFontMatch(config, pattern.get(), &matchResult));
    if (!match)
        return result;
    // The string belongs to the match pattern and is freed with it, which is why the path is
    // copied into the result.
    FcChar8 *path = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || path == nullptr)
        return result;
    result.path = reinterpret_cast<const char *>(path);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &result.index);
    // These values stand when the matched font does not state its weight or slant.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    // Demibold already counts as bold, and below an oblique face counts as italic, so neither is
    // altered a second time.
    result.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    result.slant = italic && slant == FC_SLANT_ROMAN;
    return result;
}

namespace {

void readOutlines(const FontFile &file, int curveSteps, const std::vector<char16_t> &codes,
                  bool onlyPresent, GlyphMap &glyphs) {
    // Cleared before the first possible return, so a failure to open the file leaves an empty map,
    // not an earlier font's glyphs.
    glyphs.clear();
    if (file.path.empty())
        return;
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        return;
    FtLibrary library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), file.path.c_str(), file.index, &rawFace) != 0)
        return;
    // Declared after the library so that it is destroyed first; a face must not outlive the
    // library it came from.
    FtFace face(rawFace);
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);
    const double scale = cellScale(face.get());
    for (char16_t code : codes) {
        if (onlyPresent && FT_Get_Char_Index(face.get(), code) == 0)
            continue;
        // The entry is built in place because its once_flag can be neither copied nor moved. It
        // exists even if the glyph then fails to load.
        readGlyph(face.get(), file, scale, curveSteps, code, glyphs[code]);
    }
}

} // namespace

// Keeps characters the font lacks, which then show its missing-glyph shape.
void readGlyphOutlines(const FontFile &file, int curveSteps, GlyphMap &glyphs) {
    readOutlines(file, curveSteps, glyphCharacterSet(), false, glyphs);
}

void readGlyphOutlines(const FontFile &file, int curveSteps, const std::vector<char16_t> &codes,
                       GlyphMap &glyphs) {
    readOutlines(file, curveSteps, codes, true, glyphs);
}

} // namespace kinetra
