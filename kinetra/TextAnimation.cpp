// Build of an animated text from its glyphs, layout in lines and forms, and the frame update.
#include "kinetra/TextAnimation.h"

#include "kinetra/vectorfont/GlyphCache.h"

#include <algorithm>
#include <cmath>

namespace kinetra {
namespace {

// Turns a string and its cached glyphs into per-character meshes, places them in lines or columns,
// and fills the caller's vertex and index buffers for a frame. A build fixes the boxes, index
// lists, play orders and texture coordinates; a frame update reuses them. In an update, runGroups
// first evaluates characters and transforms their points, then layout adds the pen position, and
// finally the text transform maps the written vertices to the screen. Index lists, texture
// coordinates and vertices match only because they all walk lines, characters, contours and then
// holes in the same order.
constexpr double pi = 3.141592653589793;
constexpr double largestFinite = 3.4028234663852886e38;
// Characters lie in the scene plane z = -5; they turn about their centre in that plane.
constexpr float planeZ = -5;

// Where a character's origin goes, per text form.
struct FormContext {
    // penX and penY are the pen before the character and offX and offY its line's alignment shift.
    // Wsym and Hsym are the largest cell width and the largest spaced height in the whole text,
    // while cw is this character's own cell width.
    double penX, penY, offX, offY, Wsym, Hsym, cw;
    const LayoutSettings &settings;
    const Box &flatBox, &formBox;
};
struct Origin {
    double x, y;
};
using FormFunction = Origin (*)(const FormContext &);

// The position of an entry is the form number that formFunction looks up, so entries cannot be
// reordered without changing what a stored form means.
const FormFunction formTable[] = {
    // straight lines
    [](const FormContext &c) {
        return Origin{c.penX + c.offX, c.penY + c.offY};
    },
    // sine wave over the flat width
    [](const FormContext &c) {
        const double x = c.penX + c.offX;
        // The phase runs from 0 at the left edge of the flat box to formPhase at the right. With
        // the default of one full turn, Hsym 20 and amplitude 0.5, a character a quarter of the
        // way along is lifted by 1 * 20 * 0.5 = 10.
        const double phase = (x - c.flatBox.minX) * c.settings.formPhase /
                             (static_cast<double>(c.flatBox.maxX) - c.flatBox.minX);
        return Origin{x, std::sin(phase) * c.Hsym * c.settings.formAmplitude + c.penY + c.offY};
    },
    // arch
    [](const FormContext &c) {
        const double x = c.penX + c.offX;
        // The sine is 0 at both box edges and 1 in the middle, so line ends stay put. With penY
        // -20, maxY 0 and amplitude 0.5, the middle moves by -10 to -30; lines further from the
        // top of the box move more.
        const double phase =
            (x - c.formBox.minX) * pi / (static_cast<double>(c.formBox.maxX) - c.formBox.minX);
        return Origin{x, std::sin(phase) * (c.penY - c.formBox.maxY) * c.settings.formAmplitude +
                             c.penY + c.offY};
    },
    // bend rising towards the end of the line
    [](const FormContext &c) {
        const double x = c.penX + c.offX;
        // The fourth power of u keeps the first half of a line nearly straight: at u = 0.5 the
        // shift is 1/16 of the shift at u = 1.
        const double u =
            (x - c.formBox.minX) / (static_cast<double>(c.formBox.maxX) - c.formBox.minX);
        return Origin{x,
                      (c.penY - 1.5 * c.formBox.maxY) * c.settings.formAmplitude * u * u * u * u +
                          c.penY + c.offY};
    },
    // vertical columns, each character centred in its column
    [](const FormContext &c) {
        // A character with cw 12 in a column of Wsym 20 is set in by 4.
        return Origin{(c.Wsym - c.cw) / 2 + c.penX + c.offX, c.penY + c.offY};
    },
};
constexpr int formCount = sizeof(formTable) / sizeof(formTable[0]);
constexpr int verticalForm = atfVertikal;

// A form outside the table falls back to the atfSimple entry, so an unknown number still gives a
// usable function.
FormFunction formFunction(int32_t form) {
    return form >= 0 && form < formCount ? formTable[form] : formTable[atfSimple];
}

// Alignment offset of a line against the widest (or longest) one.
double alignOffset(int32_t align, double full, double own) {
    // Also works with the negative lengths of vertical columns: for full -100 and own -40,
    // AllignRight gives -60 and AllignCenter gives -30, both moving the column down. Other values
    // of align leave the line at its start.
    if (align == AllignCenter)
        return full / 2 - own / 2;
    if (align == AllignRight)
        return full - own;
    return 0;
}

// The offset is applied to x and y only. Positions stay in layout units until mapPositions runs,
// and texture coordinates are left to copyTexCoords.
void writeVertex(KinetraVertex &v, const FrameVertex &f, double x, double y) {
    v.position[0] = static_cast<float>(f.x + x);
    v.position[1] = static_cast<float>(f.y + y);
    v.position[2] = f.z;
    v.color[0] = f.r;
    v.color[1] = f.g;
    v.color[2] = f.b;
    v.color[3] = f.a;
}

// Appends to out without clearing it, so several contours can be gathered into one list; the
// caller clears the list once per frame.
void transformVertices(const Matrix4 &m, const std::vector<Point2> &points, const float colour[4],
                       std::vector<FrameVertex> &out) {
    for (const Point2 &p : points) {
        float position[3];
        m.apply(p.x, p.y, planeZ, position);
        out.push_back(
            {position[0], position[1], position[2], colour[0], colour[1], colour[2], colour[3]});
    }
}

void mapPositions(const Matrix4 &m, KinetraVertex *vertices, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        float *p = vertices[i].position;
        float out[3];
        m.apply(p[0], p[1], p[2], out);
        std::copy(out, out + 3, p);
    }
}

// Both texture sets receive the same coordinates. Stopping at the shorter of the two lengths
// leaves any vertices beyond coords with the values they had.
void copyTexCoords(const std::vector<Point2> &coords, KinetraVertex *vertices, size_t count) {
    for (size_t j = 0; j < count && j < coords.size(); ++j) {
        vertices[j].texCoord[0] = vertices[j].texCoord2[0] = coords[j].x;
        vertices[j].texCoord[1] = vertices[j].texCoord2[1] = coords[j].y;
    }
}

} // namespace

// A default Box has its minimum above its maximum, so the first point sets all four sides.
void Box::widen(float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

// The shift goes through the rows built so far, so earlier scale and rotate calls also scale and
// turn it.
void Matrix4::translate(float x, float y, float z) {
    for (int j = 0; j < 4; ++j)
        m[3][j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
}

void Matrix4::scale(float s) {
    // Row 2 is left alone, so depth, and any later shift along z, is unaffected by scaling.
    for (int j = 0; j < 4; ++j) {
        m[0][j] *= s;
        m[1][j] *= s;
    }
}

namespace {
// New row a = c a + s b and new row b = -s a + c b.
void rotateRows(float (&m)[4][4], int a, int b, float degrees) {
    const float angle = degrees * 3.1415927f / 180;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int j = 0; j < 4; ++j) {
        // Both old values are saved first because each new row mixes the two. At 90 degrees row a
        // becomes the old row b and row b becomes minus the old row a.
        const float ra = m[a][j], rb = m[b][j];
        m[a][j] = c * ra + s * rb;
        m[b][j] = -s * ra + c * rb;
    }
}
} // namespace

void Matrix4::rotateZ(float degrees) { rotateRows(m, 0, 1, degrees); }
void Matrix4::rotateX(float degrees) { rotateRows(m, 1, 2, degrees); }
// About y the sine enters with the other sign: row 0 = c row 0 - s row 2.
void Matrix4::rotateY(float degrees) { rotateRows(m, 0, 2, -degrees); }

// Only three columns are used and there is no division by a fourth coordinate, so the result is a
// plain affine mapping.
void Matrix4::apply(float x, float y, float z, float out[3]) const {
    for (int j = 0; j < 3; ++j)
        out[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
}

void CAnimationSymbolGeometry::copyAnimationState(const CAnimationSymbolGeometry &from) {
    value = from.value;
    interpolation = from.interpolation;
    key_frames = from.key_frames;
}

// Subtracts the length of the lines passed over. With lines of 3 and 2 characters, index 4 becomes
// 1 in the second line; carriage returns take up no index.
CAnimationSymbolGeometry *TextAnimation::symbol(size_t symbolIndex) {
    for (TextLine &line : lines) {
        if (symbolIndex < line.size())
            return &line[symbolIndex];
        symbolIndex -= line.size();
    }
    return nullptr;
}

CAnimationSymbolGeometry *TextAnimation::firstSymbol() {
    // Even an empty text has one line after buildLines, so the front line must be tested as well
    // as the list.
    if (lines.empty() || lines.front().empty())
        return nullptr;
    return &lines.front().front();
}

// Walks the text and the records together, and the record cursor moves on only when the codes
// match. Text units that don't match the current record are skipped, while a carriage return opens
// a new line without using a record.
void TextAnimation::buildLines(const std::vector<GlyphRecord> &records) {
    lines.assign(1, TextLine());
    size_t cursor = 0;
    for (size_t i = 0; i < text.size() && cursor < records.size(); ++i) {
        if (text[i] == u'\r') {
            lines.emplace_back();
            continue;
        }
        const GlyphRecord &record = records[cursor];
        if (text[i] != record.code)
            continue;
        CAnimationSymbolGeometry &s = lines.back().emplace_back();
        s.contours = record.contours;
        s.holes = record.holes;
        s.mesh = record.mesh;
        s.blackBoxWidth = record.blackBoxWidth;
        s.blackBoxHeight = record.blackBoxHeight;
        s.advance = record.advance;
        s.code = record.code;
        ++cursor;
    }
}

void TextAnimation::buildOrders() {
    forwardOrder.resize(static_cast<size_t>(symbolCount));
    for (int32_t i = 0; i < symbolCount; ++i)
        forwardOrder[static_cast<size_t>(i)] = i;
    backwardOrder.assign(forwardOrder.rbegin(), forwardOrder.rend());
    // Entries are only swapped, so randomOrder still holds each index once. With no symbols the
    // loop body never runs, which also keeps the modulo from dividing by zero.
    randomOrder = forwardOrder;
    for (int32_t i = 0; i < symbolCount; ++i)
        std::swap(randomOrder[static_cast<size_t>(i)],
                  randomOrder[static_cast<size_t>(nextRandom() % symbolCount)]);
}

// Glyph indices count from 0 within their own mesh or contour, so each is raised by the points
// already laid down. If the first mesh has 4 points, index 0 of the second becomes 4. The final
// offsets are the vertex totals.
void TextAnimation::buildIndices() {
    indices.clear();
    aliasIndices.clear();
    uint32_t offset = 0, aliasOffset = 0;
    forEachSymbol([&](CAnimationSymbolGeometry &s) {
        for (uint16_t index : s.mesh.indices)
            indices.push_back(index + offset);
        offset += static_cast<uint32_t>(s.mesh.points.size());
        for (const auto *contours : {&s.contours, &s.holes}) {
            for (const OutlineContour &contour : *contours) {
                for (uint16_t index : contour.edges)
                    aliasIndices.push_back(index + aliasOffset);
                aliasOffset += static_cast<uint32_t>(contour.points.size());
            }
        }
    });
    vertexCount = static_cast<int32_t>(offset);
    aliasVertexCount = static_cast<int32_t>(aliasOffset);
}

void TextAnimation::build() {
    const std::vector<GlyphRecord> records =
        GlyphCache::instance().records(fontName, bold, italic, fontSize, text);
    buildLines(records);
    symbolCount = static_cast<int32_t>(records.size());
    buildOrders();
    buildIndices();

    // The flat layout must come first: it fills the texture coordinates and yields flatBox, which
    // the sine form reads, and formBox starts out as a copy of it.
    LayoutSettings settings;
    settings.form = atfSimple;
    layout(settings, nullptr);
    flatBox = layoutBox;
    formBox = flatBox;
    if (form != atfSimple) {
        // The arch and the bend read formBox, which is the flat box in this pass.
        settings.form = form;
        layout(settings, nullptr);
        formBox = layoutBox;
    }
    built = true;
}

void TextAnimation::set(const std::u16string &newText, const std::u16string &newFontName,
                        bool newBold, bool newItalic, int32_t newFontSize, int32_t newForm,
                        int32_t newAlign, int32_t newSymbolUpdate) {
    // symbolUpdate is not compared because it only selects the order used by update, so changing
    // it needs no rebuild.
    const bool same = text == newText && fontName == newFontName && bold == newBold &&
                      italic == newItalic && fontSize == newFontSize && form == newForm &&
                      align == newAlign;
    if (!same) {
        // The new text is built aside so that the old characters can still be read for their
        // animation state. If build throws, this object keeps its old contents.
        TextAnimation fresh;
        fresh.text = newText;
        fresh.fontName = newFontName;
        fresh.bold = newBold;
        fresh.italic = newItalic;
        fresh.fontSize = newFontSize;
        fresh.form = newForm;
        fresh.align = newAlign;
        fresh.build();
        if (const CAnimationSymbolGeometry *first = firstSymbol()) {
            for (size_t i = 0; i < fresh.lines.size(); ++i) {
                for (size_t j = 0; j < fresh.lines[i].size(); ++j) {
                    CAnimationSymbolGeometry &s = fresh.lines[i][j];
                    // A character keeps its own state only if the same code stood at the same line
                    // and column. Changing "cat" to "cut" keeps the state of c and t, while u
                    // takes that of the first old character.
                    const bool sameHere =
                        i < lines.size() && j < lines[i].size() && lines[i][j].code == s.code;
                    s.copyAnimationState(sameHere ? lines[i][j] : *first);
                }
            }
        }
        // These two are not build parameters, so they must be carried over or the move would reset
        // them to their defaults. Members not copied here, such as screenBox, do start afresh.
        fresh.numSymbols = numSymbols;
        fresh.percentIntersections = percentIntersections;
        *this = std::move(fresh);
    }
    symbolUpdate = newSymbolUpdate;
}

// Without output it measures the glyph points as built; with output it places the vertices already
// transformed by updateSymbol and uses the frame advances and heights. In both cases layoutBox is
// measured anew.
void TextAnimation::layout(const LayoutSettings &settings, const FrameOutput *output) {
    const bool withOutput = output != nullptr;
    const auto advanceOf = [&](const CAnimationSymbolGeometry &s) {
        return static_cast<double>(withOutput ? s.frameAdvance : s.advance);
    };
    const auto heightOf = [&](const CAnimationSymbolGeometry &s) {
        return static_cast<double>(withOutput ? s.frameHeight : s.blackBoxHeight);
    };
    const bool vertical = settings.form == verticalForm;
    layoutBox = Box();

    double widest = 0;
    forEachSymbol([&](CAnimationSymbolGeometry &s) { widest = std::max(widest, advanceOf(s)); });
    // Extra spacing is a share of the widest advance, so the added gap is equal for all
    // characters. With advance 10, widest 20 and letterSpacing 1.5 the cell is 10 + 0.5 * 20 = 20.
    const auto cellWidth = [&](const CAnimationSymbolGeometry &s) {
        return advanceOf(s) + (settings.letterSpacing - 1.0) * widest;
    };

    double Wsym = 0, Hsym = 0, Wmax = 0, Vmin = 0;
    for (const TextLine &line : lines) {
        double width = 0, length = 0;
        for (const CAnimationSymbolGeometry &s : line) {
            Wsym = std::max(Wsym, cellWidth(s));
            Hsym = std::max(Hsym, heightOf(s) * settings.lineSpacing);
            if (vertical)
                length -= Hsym;
            else
                width += cellWidth(s);
        }
        Wmax = std::max(Wmax, width);
        Vmin = std::min(Vmin, length);
    }

    const FormFunction place = formFunction(settings.form);
    // Only the flat layout of a build takes a second pass, since texture coordinates need the
    // finished box from the first. Frame and shaped layouts take one pass and so leave the stored
    // coordinates alone.
    const int passes = withOutput || settings.form != atfSimple ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 1) {
            texCoords.clear();
            aliasTexCoords.clear();
        }
        double penX = 0, penY = 0;
        size_t meshOut = 0, outlineOut = 0;
        for (TextLine &line : lines) {
            double lineWidth = 0;
            for (const CAnimationSymbolGeometry &s : line)
                lineWidth += cellWidth(s);
            const double lineLength = -static_cast<double>(line.size()) * Hsym;
            // The pen steps before the first character, so the first column starts at Wsym and the
            // first line at -Hsym. The other axis restarts at 0 for each line.
            if (vertical) {
                penX += Wsym;
                penY = 0;
            } else {
                penY -= Hsym;
                penX = 0;
            }
            for (CAnimationSymbolGeometry &s : line) {
                const double cw = cellWidth(s);
                const double offX = vertical ? 0 : alignOffset(align, Wmax, lineWidth);
                const double offY = vertical ? alignOffset(align, Vmin, lineLength) : 0;
                const Origin o = place(FormContext{penX, penY, offX, offY, Wsym, Hsym, cw, settings,
                                                   flatBox, formBox});
                if (withOutput) {
                    for (const FrameVertex &v : s.meshVertices) {
                        writeVertex(output->vertices[meshOut++], v, o.x, o.y);
                        layoutBox.widen(static_cast<float>(v.x + o.x),
                                        static_cast<float>(v.y + o.y));
                    }
                    for (const FrameVertex &v : s.outlineVertices)
                        writeVertex(output->aliasVertices[outlineOut++], v, o.x, o.y);
                } else if (pass == 0) {
                    for (const Point2 &p : s.mesh.points)
                        layoutBox.widen(static_cast<float>(p.x + o.x),
                                        static_cast<float>(p.y + o.y));
                } else {
                    // Texture positions follow the flat, unaligned text.
                    const auto texCoord = [&](const Point2 &p) {
                        return Point2{static_cast<float>((p.x + penX - layoutBox.minX) /
                                                         (layoutBox.maxX - layoutBox.minX)),
                                      static_cast<float>((p.y + penY - layoutBox.minY) /
                                                         (layoutBox.maxY - layoutBox.minY))};
                    };
                    for (const Point2 &p : s.mesh.points)
                        texCoords.push_back(texCoord(p));
                    for (const auto *contours : {&s.contours, &s.holes})
                        for (const OutlineContour &contour : *contours)
                            for (const Point2 &p : contour.points)
                                aliasTexCoords.push_back(texCoord(p));
                }
                if (vertical)
                    penY -= Hsym;
                else
                    penX += cw;
            }
        }
    }
}

void TextAnimation::updateSymbol(CAnimationSymbolGeometry &s, double begin, double end, double time,
                                 const FrameSettings &settings) {
    // screenBox still holds the result of the previous update, because update recalculates it only
    // after the characters have been evaluated.
    double w = static_cast<double>(screenBox.maxX) - screenBox.minX;
    double h = static_cast<double>(screenBox.maxY) - screenBox.minY;
    // A box that has not been set yet gives a width of about -6.8e38 and is treated as size 0,
    // leaving rect a point at layerX, layerY. Ordinary negative sizes must pass, as the y flip in
    // update puts minY above maxY for a positive screenScale. The negated test also catches NaN.
    if (!(w > -largestFinite && w < largestFinite && h > -largestFinite && h < largestFinite))
        w = h = 0;
    const double cx = (static_cast<double>(screenBox.minX) + screenBox.maxX) / 2;
    const double cy = (static_cast<double>(screenBox.minY) + screenBox.maxY) / 2;
    const double ls = settings.layerScale;
    const float rect[4] = {static_cast<float>(cx - w * ls / 2 + settings.layerX),
                           static_cast<float>(cy - h * ls / 2 + settings.layerY),
                           static_cast<float>(cx + w * ls / 2 + settings.layerX),
                           static_cast<float>(cy + h * ls / 2 + settings.layerY)};
    evaluate(s, time, begin, end, rect, settings.screenWidth, settings.screenHeight);
    s.frameAdvance = s.advance;
    s.frameHeight = s.blackBoxHeight;

    // The box is measured once and kept, so the centre used for turning stays fixed between
    // frames. A blank has no points, its box stays empty and its centre comes out as 0.
    if (s.box.isEmpty()) {
        for (const Point2 &p : s.mesh.points)
            s.box.widen(p.x, p.y);
        s.mesh.centre[0] = s.box.centreX();
        s.mesh.centre[1] = s.box.centreY();
    }

    const float *c = s.mesh.centre;
    const AnimationSymbol &v = s.value;
    Matrix4 &m = s.matrix;
    // Points meet these steps from the last to the first: move to the centre, scale, shift by
    // -planeZ, turn, shift back, then move by the animated position. The layer and screen scales
    // cancel for the glyph's size but divide the position: an x of 30 with layerScale 2 and
    // screenScale 3 moves the character 5 layout units, which the text transform turns into 15.
    m = Matrix4();
    m.translate(c[0], c[1], c[2]);
    m.scale(1 / settings.screenScale);
    m.scale(1 / settings.layerScale);
    if (settings.animate)
        m.translate(v[ParamPositionX], v[ParamPositionY], v[ParamPositionZ]);
    m.scale(settings.layerScale);
    m.translate(0, 0, planeZ);
    if (settings.animate) {
        m.rotateZ(v[ParamAngleZ]);
        m.rotateX(v[ParamAngleX]);
        m.rotateY(v[ParamAngleY]);
    }
    m.translate(0, 0, -planeZ);
    m.scale(settings.screenScale);
    if (settings.animate)
        m.scale(v[ParamScale]);
    m.translate(-c[0], -c[1], -c[2]);

    float colour[4];
    // The end pointer is one past ParamColorA, so parameters 6 to 9 are copied, alpha included.
    std::copy(&v.values[ParamColorR], &v.values[ParamColorA] + 1, colour);
    if (!settings.animate)
        colour[3] = 1;
    s.meshVertices.clear();
    s.outlineVertices.clear();
    transformVertices(m, s.mesh.points, colour, s.meshVertices);
    for (const auto *contours : {&s.contours, &s.holes})
        for (const OutlineContour &contour : *contours)
            transformVertices(m, contour.points, colour, s.outlineVertices);
}

// Plays the current key-frame interval as a staggered run of groups. The key times come from the
// first character and apply to all of them; order decides who joins which group.
void TextAnimation::runGroups(const std::vector<int32_t> &order, const FrameSettings &settings) {
    const CAnimationSymbolGeometry *first = firstSymbol();
    if (first == nullptr || first->key_frames.size() < 2)
        return;
    std::vector<double> T;
    for (const AnimationValue &k : first->key_frames)
        T.push_back(k._time);

    const double span = static_cast<double>(settings.endTime) - settings.beginTime;
    size_t k = 0;
    // Stops at the first interval whose end is not before the current time. Past the last key
    // frame nothing is updated, and characters keep the vertices of their last update.
    while (k + 1 < T.size() && !(T[k + 1] * span + settings.beginTime >= settings.time))
        ++k;
    if (k + 1 >= T.size())
        return;
    const double t0 = T[k] * span + settings.beginTime;
    const double t1 = T[k + 1] * span + settings.beginTime;
    const double A = t1 - t0;

    std::vector<CAnimationSymbolGeometry *> symbols;
    forEachSymbol([&](CAnimationSymbolGeometry &s) { symbols.push_back(&s); });
    const int32_t visible = static_cast<int32_t>(std::count_if(
        symbols.begin(), symbols.end(), [](auto *s) { return !s->mesh.points.empty(); }));
    const int32_t groupSize = std::max(numSymbols, 1);
    const float quotient = static_cast<float>(visible) / static_cast<float>(groupSize);
    // Rounds up, so 5 visible characters in groups of 2 give 3 groups.
    const double groups = std::trunc(quotient) + (quotient > std::trunc(quotient) ? 1 : 0);
    const double w = percentIntersections / 100.0;
    // F is the time one group moves and step the delay between group starts. For A = 3, three
    // groups and w = 0.5, F = 3 / (0.5 + 4 - 1.5) = 1 and step = 0.5: the groups start at 0, 0.5
    // and 1, and the last ends at 2. With w = 1 step is 0 and all groups move together.
    const double F = A / (w + (groups + 1) - w * groups);
    const double step = F - w * F;

    int32_t group = 0, inGroup = 0;
    for (int32_t index : order) {
        // The orders are sized by the number of records, while buildLines may have placed fewer
        // characters, so an index can lie beyond the list.
        if (index < 0 || static_cast<size_t>(index) >= symbols.size())
            continue;
        CAnimationSymbolGeometry &s = *symbols[static_cast<size_t>(index)];
        const double gs = t0 + group * step;
        const double ge = gs + F;
        // Finds the begin and end times that put key k at gs and key k + 1 at ge. For key times
        // 0.5 and 1, gs 10 and ge 11, this gives begin 9 and end 11, and 9 + 0.5 * 2 is 10 again.
        const double begin = (T[k] * ge - T[k + 1] * gs) / (T[k] - T[k + 1]);
        const double end = ((T[k] - 1) * ge - (T[k + 1] - 1) * gs) / (T[k] - T[k + 1]);
        // Clamping holds a group at its starting key until its turn comes and at its ending key
        // once it is done.
        const double tc = std::min(std::max(static_cast<double>(settings.time), gs), ge);
        updateSymbol(s, begin, end, tc, settings);
        // Blanks are updated for their advance but do not count toward a group.
        if (s.mesh.points.empty())
            continue;
        if (++inGroup == groupSize) {
            ++group;
            inGroup = 0;
        }
    }
}

void TextAnimation::update(const FrameSettings &settings, const FrameOutput &output) {
    const std::vector<int32_t> *orders[] = {&forwardOrder, &forwardOrder, &backwardOrder,
                                            &randomOrder};
    // Orders 0 and 1 are both forward. With any other number outside the table no character is
    // evaluated, and layout places the vertices left from before.
    if (symbolUpdate >= 0 && symbolUpdate < 4)
        runGroups(*orders[symbolUpdate], settings);

    // A point is first moved so that the centre of formBox is the origin, then scaled, with y
    // flipped: y 13 with centre 10 and screenScale 2 becomes -6. The box from the build is used,
    // so moving characters do not shift the whole text.
    transform = Matrix4();
    for (int j = 0; j < 4; ++j) {
        transform.m[0][j] *= settings.screenScale;
        transform.m[1][j] *= -settings.screenScale;
    }
    transform.translate(-formBox.centreX(), -formBox.centreY(), 0);

    // Must follow runGroups, which supplies the vertices and frame advances, and precede
    // mapPositions, which changes the written positions in place.
    layout(settings.layout, &output);

    float corner[3];
    transform.apply(formBox.minX, formBox.minY, 0, corner);
    screenBox.minX = corner[0];
    screenBox.minY = corner[1];
    transform.apply(formBox.maxX, formBox.maxY, 0, corner);
    screenBox.maxX = corner[0];
    screenBox.maxY = corner[1];

    size_t meshWritten = 0, outlineWritten = 0;
    // Counts what layout actually wrote, which can be less than vertexCount when characters have
    // not been updated yet.
    forEachSymbol([&](CAnimationSymbolGeometry &s) {
        meshWritten += s.meshVertices.size();
        outlineWritten += s.outlineVertices.size();
    });
    mapPositions(transform, output.vertices, meshWritten);
    mapPositions(transform, output.aliasVertices, outlineWritten);
    copyTexCoords(texCoords, output.vertices, meshWritten);
    copyTexCoords(aliasTexCoords, output.aliasVertices, outlineWritten);
    if (!indices.empty())
        std::copy(indices.begin(), indices.end(), output.indices);
    if (!aliasIndices.empty())
        std::copy(aliasIndices.begin(), aliasIndices.end(), output.aliasIndices);
}

} // namespace kinetra
