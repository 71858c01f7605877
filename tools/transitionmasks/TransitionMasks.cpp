/*
 * Draws two sets of square grey-scale wipe masks in memory. A table row pairs a function from
 * pixel centre to brightness with a flag for evening out its grey levels. drawMasks samples that
 * function at every pixel, swaps the values for ranks when the flag is set, and rounds them to
 * bytes. The named table carries its file names, while the numbered one leaves them empty and gets
 * them from row position afterwards, so its row order is part of the output. The noise rows refer
 * to function-local static lattices, which outlive them.
 */
#include "TransitionMasks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>

namespace {

// A mask as a function of the pixel centre in 0..1 (y down), giving 1 where the wipe starts.
using Shape = std::function<double(double x, double y)>;

constexpr int kBlindCount = 8;

double clockSweep(double x, double y) {
    // 1 at twelve o'clock, falling clockwise to 0 just before it again.
    double angle = std::atan2(x - 0.5, 0.5 - y); // 0 at twelve, growing clockwise
    // atan2 returns negative angles for the left half, so they are lifted by a full turn. Nine
    // o'clock comes out as -pi/2, becomes 3pi/2 and yields 0.25; three o'clock is pi/2 and yields
    // 0.75.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    return 1 - angle / (2 * std::numbers::pi);
}

// Smooth value noise from a fixed lattice, a few octaves, so the mask is the same on every build.
class ValueNoise {
public:
    // The seed alone decides the lattice, so changing a seed or the generator's constants changes
    // the mask drawn from it.
    explicit ValueNoise(uint32_t seed) : mState(seed) {
        for (auto &v : mLattice)
            v = next();
    }
    double operator()(double x, double y) const {
        double sum = 0, weight = 0, amplitude = 1;
        // Octaves use 4, 8, 16 and 32 cells with halving amplitudes. Dividing by the summed
        // weight, 1.875, keeps the result in 0..1.
        for (int octave = 0, cells = 4; octave < 4; ++octave, cells *= 2, amplitude *= 0.5) {
            sum += amplitude * sample(x * cells, y * cells);
            weight += amplitude;
        }
        return sum / weight;
    }

private:
    static constexpr int N = 64;
    double next() {
        // Relies on unsigned arithmetic wrapping at 32 bits.
        mState = mState * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in a generator of this kind, and scales the
        // other 24 to 0 up to just below 1.
        return (mState >> 8) / 16777216.0;
    }
    // With x and y below 1 the finest octave reads at most index 32, so the wrap at N does not
    // come into play; more octaves would make the pattern repeat.
    double at(int i, int j) const { return mLattice[(j % N) * N + (i % N)]; }
    double sample(double x, double y) const {
        // The cast truncates, which equals rounding down only for coordinates that are not
        // negative.
        int i = static_cast<int>(x), j = static_cast<int>(y);
        double fx = x - i, fy = y - j;
        // Smoothstep easing has zero slope at 0 and 1, so the lattice cells join without visible
        // creases.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        double top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
        double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    uint32_t mState;
    double mLattice[N * N];
};

struct MaskRow {
    const char *fileName;
    Shape shape;
    // Left false where the shape already spreads its values evenly, as a straight ramp does.
    bool equalise; // spread the grey levels evenly, so the wipe runs at an even pace
};

std::vector<MaskRow> maskTable() {
    // Static because the noise row's function uses it after this function has returned.
    static const ValueNoise noise(0x5eed1234u);
    // The distance from the centre to a corner, so radial runs from 0 to 1 across the whole
    // square.
    const double diagonal = std::sqrt(0.5);
    auto radial = [diagonal](double x, double y) {
        return std::hypot(x - 0.5, y - 0.5) / diagonal;
    };
    // Each band restarts at 1 and falls towards 0: t = 0.3 gives f = 2.4 and a result of 0.6.
    auto blind = [](double t) {
        double f = t * kBlindCount;
        return 1 - (f - std::floor(f));
    };
    return {
        {"Linear Left.png", [](double x, double) { return 1 - x; }, false},
        {"Linear Right.png", [](double x, double) { return x; }, false},
        {"Linear Top.png", [](double, double y) { return 1 - y; }, false},
        {"Linear Bottom.png", [](double, double y) { return y; }, false},
        {"Linear Diagonal.png", [](double x, double y) { return 1 - (x + y) / 2; }, false},
        {"Radial Out.png", [radial](double x, double y) { return 1 - radial(x, y); }, true},
        {"Radial In.png", radial, true},
        {"Clock.png", clockSweep, false},
        {"Diamond.png",
         [](double x, double y) { return 1 - (std::abs(x - 0.5) + std::abs(y - 0.5)); }, true},
        {"Blinds Vertical.png", [blind](double x, double) { return blind(x); }, false},
        {"Blinds Horizontal.png", [blind](double, double y) { return blind(y); }, false},
        {"Noise.png", [](double x, double y) { return noise(x, y); }, true},
    };
}

// Sweeps around the centre: clockwise from the angle Start (in turns, 0 at twelve o'clock), or
// against the clock.
Shape sweep(double start, bool clockwise) {
    // Start means the same clock angle in both directions. For 0.25, three o'clock has clockSweep
    // 0.75: clockwise gives 0.25 - 0.25 = 0, the other way 0.75 + 0.25 = 1, which wraps to 0, so
    // both return 1 there.
    return [start, clockwise](double x, double y) {
        double turn = clockSweep(x, y); // 1 at twelve, falling clockwise
        turn = clockwise ? 1 - turn : turn;
        double t = turn - (clockwise ? start : -start);
        // Subtracting the floor wraps negative values too, so -0.1 becomes 0.9.
        t -= std::floor(t);
        return 1 - t;
    };
}

// Opens both ways from the axis at angle Start (in turns), meeting on the other side.
Shape fan(double start) {
    // The shorter way round from the axis is at most half a turn, so doubling it fills 0..1. With
    // Start 0, three and nine o'clock both give 0.5.
    return [start](double x, double y) {
        double t = (1 - clockSweep(x, y)) - start;
        t -= std::floor(t);
        return 1 - 2 * std::min(t, 1 - t);
    };
}

Shape blinds(int count, double dx, double dy) {
    return [count, dx, dy](double x, double y) {
        const double f = (x * dx + y * dy) / (std::abs(dx) + std::abs(dy)) * count;
        return 1 - (f - std::floor(f));
    };
}

// Every cell of a Count x Count grid opens from its own centre.
Shape cells(int count) {
    // fx and fy are offsets from the cell's centre, -0.5 to 0.5, so the result is 1 at each centre
    // and 0 at the cell corners.
    return [count](double x, double y) {
        const double fx = x * count - std::floor(x * count) - 0.5;
        const double fy = y * count - std::floor(y * count) - 0.5;
        return 1 - std::hypot(fx, fy) / std::sqrt(0.5);
    };
}

// Adds a share of the angle, up to 1 / turns, to the radius. The sum can approach 1 + 1 / turns,
// for instance 1.5 with two turns, and is divided by that to stay in 0..1.
Shape spiral(int turns) {
    return [turns](double x, double y) {
        const double r = std::hypot(x - 0.5, y - 0.5) / std::sqrt(0.5);
        double t = (1 - clockSweep(x, y)) / turns + r;
        return 1 - t / (1 + 1.0 / turns);
    };
}

// A straight wipe towards (dx, dy) whose edge waves.
Shape wave(double dx, double dy) {
    // Only one axis counts: a non-zero dx decides and dy is then ignored. The ramp takes 0.85 of
    // the range and the three sine waves at most 0.15, so the sum stays within 0..1 and toGrey
    // clips nothing.
    return [dx, dy](double x, double y) {
        const double along = dx != 0 ? (dx > 0 ? x : 1 - x) : (dy > 0 ? y : 1 - y);
        const double across = dx != 0 ? y : x;
        return 1 - (along * 0.85 + 0.075 * (1 + std::sin(across * 6 * std::numbers::pi)));
    };
}

// The gradient group's masks, by number: four of a family each.
std::vector<MaskRow> numberedMaskTable() {
    // Static because the noise rows keep references to these elements.
    static const ValueNoise noises[4] = {ValueNoise(0x0badf00du), ValueNoise(0x00c0ffeeu),
                                         ValueNoise(0x5ca1ab1eu), ValueNoise(0x7e57ab1eu)};
    const double diagonal = std::sqrt(0.5);
    auto radial = [diagonal](double x, double y) {
        return std::hypot(x - 0.5, y - 0.5) / diagonal;
    };
    auto corner = [](double cx, double cy) {
        return
            [cx, cy](double x, double y) { return 1 - (std::abs(x - cx) + std::abs(y - cy)) / 2; };
    };
    // A row's position becomes its file number, so inserting or reordering rows renumbers the
    // masks after it. Some equalised shapes here don't reach 0, such as the crosses built with
    // min, which stop at 0.5; ranking stretches them over the full range.
    std::vector<MaskRow> rows = {
        {"", [](double x, double) { return 1 - x; }, false},
        {"", [](double x, double) { return x; }, false},
        {"", [](double, double y) { return 1 - y; }, false},
        {"", [](double, double y) { return y; }, false},
        {"", corner(0, 0), false},
        {"", corner(1, 0), false},
        {"", corner(1, 1), false},
        {"", corner(0, 1), false},
        {"", [radial](double x, double y) { return 1 - radial(x, y); }, true},
        {"", radial, true},
        {"", [](double x, double y) { return 1 - std::hypot((x - 0.5) * 0.5, y - 0.5); }, true},
        {"", [](double x, double y) { return 1 - std::hypot(x - 0.5, (y - 0.5) * 0.5); }, true},
        {"", [](double x, double y) { return 1 - (std::abs(x - 0.5) + std::abs(y - 0.5)); }, true},
        {"", [](double x, double y) { return std::abs(x - 0.5) + std::abs(y - 0.5); }, true},
        {"", [](double x, double y) { return 1 - std::min(std::abs(x - 0.5), std::abs(y - 0.5)); },
         true},
        {"", [](double x, double y) { return 1 - std::min(std::abs(x - y), std::abs(x + y - 1)); },
         true},
    };
    for (double start : {0.0, 0.25, 0.5, 0.75})
        rows.push_back({"", sweep(start, true), false});
    for (double start : {0.0, 0.25, 0.5, 0.75})
        rows.push_back({"", sweep(start, false), false});
    for (int count : {4, 8, 12, 16})
        rows.push_back({"", blinds(count, 1, 0), false});
    for (int count : {4, 8, 12, 16})
        rows.push_back({"", blinds(count, 0, 1), false});
    for (int count : {4, 8, 12, 16})
        rows.push_back({"", blinds(count, 1, 1), false});
    for (int count : {2, 4, 6, 8})
        rows.push_back({"", cells(count), true});
    // The loop variable must stay a reference: a copy would die with each pass and leave the
    // captured reference dangling.
    for (const ValueNoise &noise : noises)
        rows.push_back({"", [&noise](double x, double y) { return noise(x, y); }, true});
    rows.push_back({"", [](double x, double) { return 1 - std::abs(x - 0.5) * 2; }, false});
    rows.push_back({"", [](double x, double) { return std::abs(x - 0.5) * 2; }, false});
    rows.push_back({"", [](double, double y) { return 1 - std::abs(y - 0.5) * 2; }, false});
    rows.push_back({"", [](double, double y) { return std::abs(y - 0.5) * 2; }, false});
    for (auto [dx, dy] : {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}})
        rows.push_back({"", wave(dx, dy), false});
    for (int turns : {1, 2, 3, 4})
        rows.push_back({"", spiral(turns), true});
    for (double start : {0.0, 0.25, 0.5, 0.75})
        rows.push_back({"", fan(start), false});
    // The 16 listed rows and eleven groups of four make 60, which has to agree with
    // kNumberedMaskCount.
    return rows;
}

// Replaces each value by its rank, so every grey level covers the same area.
void equalise(std::vector<double> &values) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Ties keep pixel order, top row first, yet get different ranks: {0.2, 0.9, 0.2} becomes {0,
    // 1, 0.5}. Values are overwritten only after the sort, which still reads them.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return values[a] < values[b]; });
    // Makes the highest rank exactly 1, and avoids dividing by zero for a single value.
    double last = values.size() > 1 ? values.size() - 1.0 : 1.0;
    for (size_t rank = 0; rank < order.size(); ++rank)
        values[order[rank]] = rank / last;
}

uint8_t toGrey(double v) {
    // Clamping first keeps small rounding overshoots from wrapping in the byte; 0.5 becomes 128.
    double clamped = std::clamp(v, 0.0, 1.0);
    return static_cast<uint8_t>(std::lround(clamped * 255));
}

} // namespace

static std::vector<TransitionMask> drawMasks(const std::vector<MaskRow> &table, int size) {
    std::vector<TransitionMask> masks;
    // A negative size would turn into a huge element count in the cast below.
    if (size <= 0)
        return masks;
    for (const auto &row : table) {
        // Widening before the multiplication keeps size * size from overflowing int.
        std::vector<double> values(static_cast<size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                values[static_cast<size_t>(y) * size + x] =
                    row.shape((x + 0.5) / size, (y + 0.5) / size);
        if (row.equalise)
            equalise(values);
        TransitionMask mask{row.fileName, size, size, {}};
        mask.grey.reserve(values.size());
        for (double v : values)
            mask.grey.push_back(toGrey(v));
        masks.push_back(std::move(mask));
    }
    return masks;
}

std::vector<TransitionMask> drawTransitionMasks(int size) { return drawMasks(maskTable(), size); }

std::vector<TransitionMask> drawNumberedMasks(int size) {
    std::vector<TransitionMask> masks = drawMasks(numberedMaskTable(), size);
    // Depends on drawMasks keeping the table's order.
    for (size_t n = 0; n < masks.size(); ++n)
        masks[n].fileName = std::to_string(n) + ".jpg";
    return masks;
}
