#pragma once
// An animated text: one triangle mesh per character, each character moving through its own
// key frames with values drawn between per-key-frame bounds.

#include "kinetra/Kinetra.h"
#include "kinetra/vectorfont/GlyphOutline.h"

#include <array>
#include <string>
#include <vector>

namespace kinetra {

constexpr float floatMax = 3.4028235e38f;

struct Box {
    float minX = floatMax, minY = floatMax, maxX = -floatMax, maxY = -floatMax;

    bool isEmpty() const { return maxX < minX || maxY < minY; }
    void widen(float x, float y);
    float centreX() const { return (minX + maxX) / 2; }
    float centreY() const { return (minY + maxY) / 2; }
};

// Rows are applied to a point taken as a row vector (x, y, z, 1): translation is row 3.
// Every step is applied to the matrix built so far, so a point meets the steps in reverse.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void translate(float x, float y, float z);
    // Scales x and y only.
    void scale(float s);
    void rotateX(float degrees);
    void rotateY(float degrees);
    void rotateZ(float degrees);
    void apply(float x, float y, float z, float out[3]) const;
};

// Parameter indices of an AnimationSymbol.
enum SymbolParam : int {
    ParamPositionX = 0,
    ParamPositionY = 1,
    ParamPositionZ = 2,
    ParamAngleX = 3,
    ParamAngleY = 4,
    ParamAngleZ = 5,
    ParamColorR = 6,
    ParamColorA = 9,
    ParamScale = 10,
    ParamCount = 11,
};

// position x, y, z; angles about x, y, z in degrees; colour r, g, b, a; scale.
struct AnimationSymbol {
    std::array<float, ParamCount> values{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};

    float &operator[](size_t p) { return values[p]; }
    float operator[](size_t p) const { return values[p]; }
};

// One key frame.
struct AnimationValue {
    float _time = 0;
    AnimationSymbol value;
    AnimationSymbol _min_value;
    AnimationSymbol _max_value;
};

struct Interpolation {
    int32_t mode = 35;
    int32_t kind = 0;
    int32_t count = 5;
};

// A vertex of a character as transformed for the current frame.
struct FrameVertex {
    float x, y, z, r, g, b, a;
};

struct CAnimationSymbolGeometry {
    std::vector<OutlineContour> contours;
    std::vector<OutlineContour> holes;
    GlyphMesh mesh;
    float blackBoxWidth = 0, blackBoxHeight = 0;
    float advance = 0;
    int32_t code = 0;
    AnimationSymbol value;
    std::array<Interpolation, ParamCount> interpolation{};
    std::vector<AnimationValue> key_frames = std::vector<AnimationValue>(2);
    std::vector<FrameVertex> meshVertices;
    std::vector<FrameVertex> outlineVertices;
    Matrix4 matrix;
    Box box;
    float frameAdvance = 0, frameHeight = 0;

    CAnimationSymbolGeometry() { key_frames[1]._time = 1; }

    // The parts a rebuild carries over from an old character.
    void copyAnimationState(const CAnimationSymbolGeometry &from);
};

using TextLine = std::vector<CAnimationSymbolGeometry>;

// Layout settings of one pass.
struct LayoutSettings {
    int32_t form = 0;
    float formPhase = 6.2831855f;
    float formAmplitude = 0.5f;
    float letterSpacing = 1;
    float lineSpacing = 1;
};

// The caller's four buffers of one frame.
struct FrameOutput {
    KinetraVertex *vertices = nullptr;
    uint32_t *indices = nullptr;
    KinetraVertex *aliasVertices = nullptr;
    uint32_t *aliasIndices = nullptr;
};

// Everything update needs besides the buffers.
struct FrameSettings {
    float screenScale = 1;
    bool animate = true;
    float time = 0, beginTime = 0, endTime = 1;
    float layerScale = 1;
    LayoutSettings layout;
    float screenWidth = 0, screenHeight = 0;
    float layerX = 0, layerY = 0;
};

struct TextAnimation {
    bool built = false;
    Matrix4 transform;
    Box layoutBox, formBox, screenBox, flatBox;
    int32_t form = 0;
    int32_t symbolUpdate = 0;
    int32_t align = 1;
    int32_t numSymbols = 2;
    float percentIntersections = 90.0f;
    std::vector<uint32_t> indices;
    int32_t vertexCount = 0;
    std::vector<uint32_t> aliasIndices;
    int32_t aliasVertexCount = 0;
    int32_t symbolCount = 0;
    std::vector<TextLine> lines;
    std::vector<int32_t> randomOrder, forwardOrder, backwardOrder;
    std::vector<Point2> texCoords, aliasTexCoords;
    std::u16string text;
    std::u16string fontName;
    bool bold = false;
    bool italic = false;
    int32_t fontSize = 25;

    // Builds the characters, orders, index lists, boxes and texture coordinates.
    void build();
    // Rebuilds when a build parameter differs, keeping the characters' animation state.
    void set(const std::u16string &newText, const std::u16string &newFontName, bool newBold,
             bool newItalic, int32_t newFontSize, int32_t newForm, int32_t newAlign,
             int32_t newSymbolUpdate);
    void update(const FrameSettings &settings, const FrameOutput &output);

    // The character with this index counted over all lines, or null.
    CAnimationSymbolGeometry *symbol(size_t symbolIndex);
    // The first character of the first line, or null.
    CAnimationSymbolGeometry *firstSymbol();
    template <typename F> void forEachSymbol(F &&f) {
        for (TextLine &line : lines)
            for (CAnimationSymbolGeometry &s : line)
                f(s);
    }

private:
    void buildLines(const std::vector<GlyphRecord> &records);
    void buildOrders();
    void buildIndices();
    void layout(const LayoutSettings &settings, const FrameOutput *output);
    void runGroups(const std::vector<int32_t> &order, const FrameSettings &settings);
    void updateSymbol(CAnimationSymbolGeometry &s, double begin, double end, double time,
                      const FrameSettings &settings);
};

// Key frames and values of one character.
void drawValue(AnimationValue &keyFrame, size_t param);
// Every character, every key frame, every parameter in order.
void drawAllValues(TextAnimation &animation);
void respaceKeyFrames(std::vector<AnimationValue> &keyFrames);
void addKeyFrame(std::vector<AnimationValue> &keyFrames);
void deleteKeyFrame(std::vector<AnimationValue> &keyFrames, size_t index);
// The character's value at a moment; rect is the text's screen box (x0, y0, x1, y1).
void evaluate(CAnimationSymbolGeometry &s, double time, double beginTime, double endTime,
              const float rect[4], float screenWidth, float screenHeight);
// The next number of the calling thread's C run-time style generator, 0 to 32767.
int32_t nextRandom();

// Toward zero with a defined result for NaN, infinities and out-of-range values.
int32_t truncToInt(double value);

} // namespace kinetra
