#pragma once
// The picture load thread shared by the texture caches: decodes whatever they request, sleeping
// until woken by a request (or the close) when there is nothing to do.
//
// Threads: Start, Close and setGpuNum run on the thread that owns the loader; wake may run on any
// thread (the caches call it from their render threads); each cache's readImageThread runs on the
// load thread. What a decode throws is caught and logged there; the thread goes on.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class TTextureContainerGroup;

class TLoadThread {
public:
    // Both render contexts' caches.
    TLoadThread();
    explicit TLoadThread(std::vector<TTextureContainerGroup *> caches);
    ~TLoadThread();
    TLoadThread(const TLoadThread &) = delete;
    TLoadThread &operator=(const TLoadThread &) = delete;

    void Start();
    void setGpuNum(int aGpuNum) { mGpuNum = aGpuNum; }
    // Ends the loop and waits for the thread.
    void Close();
    void wake();

private:
    void run();
    std::vector<TTextureContainerGroup *> mCaches;
    std::atomic<int> mLoading{0};
    int mGpuNum = 0;
    std::mutex mWakeCS;
    std::condition_variable mWake;
    bool mWoken = false;
    std::thread mThread;
};
