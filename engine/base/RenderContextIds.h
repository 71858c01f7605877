#pragma once
// The render contexts by id, as documents and callers pass them (an int aGpuNum), and a view that
// finds one part of a context by id. The contexts themselves live at the engine root
// (engine/RenderContext.h); the rooms below it name their part through a view, never the context.

#include <cstddef>
#include <iterator>

inline constexpr int kPlayerContext = 0;      // the main player; the video export draws here too
inline constexpr int kSlideEditorContext = 1; // the slide editor's preview
inline constexpr int kRenderContextCount = 2;

constexpr bool IsRenderContext(int aGpuNum) {
    return aGpuNum >= 0 && aGpuNum < kRenderContextCount;
}

// The place of a context in a per-context table; throws std::out_of_range for an id that names
// no context.
size_t RenderContextIndex(int aGpuNum);

// One part of every render context, reached by id as the system's per-context arrays were
// (MyTimers[kPlayerContext]) and iterable over all contexts in id order. The part is a member of
// its TRenderContext; the view only finds it. Views are constant-initialised, so they may be
// used from any thread at any time; operator[] throws std::out_of_range for an unknown id.
template <class T> class TContextView {
public:
    using Finder = T &(*)(int aGpuNum);

    constexpr explicit TContextView(Finder find) : mFind(find) {}

    T &operator[](int aGpuNum) const { return mFind(aGpuNum); }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T *;
        using reference = T &;

        iterator() = default;
        iterator(const TContextView *view, int id) : mView(view), mId(id) {}
        T &operator*() const { return (*mView)[mId]; }
        T *operator->() const { return &(*mView)[mId]; }
        iterator &operator++() {
            ++mId;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++mId;
            return was;
        }
        bool operator==(const iterator &other) const { return mId == other.mId; }

    private:
        const TContextView *mView = nullptr;
        int mId = 0;
    };

    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, kRenderContextCount}; }

private:
    Finder mFind;
};
