#pragma once
// A bounded first-in first-out hand-off between two threads: push blocks while it is full,
// pop while it is empty; close wakes every waiter (push then refuses, pop drains what is left).
// Every member may run on any thread.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace platform::media {

template <class T> class FrameQueue {
public:
    explicit FrameQueue(size_t capacity) : mCapacity(capacity ? capacity : 1) {}

    // False, with the item dropped, once the queue is closed.
    bool push(T item) {
        std::unique_lock lock(mMutex);
        mNotFull.wait(lock, [&] { return mClosed || mItems.size() < mCapacity; });
        if (mClosed)
            return false;
        mItems.push_back(std::move(item));
        mNotEmpty.notify_one();
        return true;
    }
    // Never waits: false, with the item dropped, when the queue is full or closed.
    bool tryPush(T item) {
        std::lock_guard lock(mMutex);
        if (mClosed || mItems.size() >= mCapacity)
            return false;
        mItems.push_back(std::move(item));
        mNotEmpty.notify_one();
        return true;
    }
    // Nothing once the queue is closed and empty.
    std::optional<T> pop() {
        std::unique_lock lock(mMutex);
        mNotEmpty.wait(lock, [&] { return mClosed || !mItems.empty(); });
        if (mItems.empty())
            return std::nullopt;
        T item = std::move(mItems.front());
        mItems.pop_front();
        mNotFull.notify_one();
        return item;
    }
    // As pop, but gives up after `limit` with nothing.
    template <class Duration> std::optional<T> popFor(Duration limit) {
        std::unique_lock lock(mMutex);
        mNotEmpty.wait_for(lock, limit, [&] { return mClosed || !mItems.empty(); });
        if (mItems.empty())
            return std::nullopt;
        T item = std::move(mItems.front());
        mItems.pop_front();
        mNotFull.notify_one();
        return item;
    }
    void close() {
        std::lock_guard lock(mMutex);
        mClosed = true;
        mNotEmpty.notify_all();
        mNotFull.notify_all();
    }
    // Empties and opens the queue again.
    void reset() {
        std::lock_guard lock(mMutex);
        mItems.clear();
        mClosed = false;
    }
    // Drops what waits and wakes a blocked push; the queue stays open.
    void clear() {
        std::lock_guard lock(mMutex);
        mItems.clear();
        mNotFull.notify_all();
    }
    bool closed() const {
        std::lock_guard lock(mMutex);
        return mClosed;
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mNotEmpty;
    std::condition_variable mNotFull;
    std::deque<T> mItems;
    size_t mCapacity;
    bool mClosed = false;
};

} // namespace platform::media
