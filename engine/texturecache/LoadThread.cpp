/*
 * Runs one background thread that lets each texture cache decode its requested pictures and sleeps
 * when none had work. The caches hold a callback into this object, set by the constructor and
 * removed by Close once the thread has ended.
 */
#include "engine/texturecache/LoadThread.h"

#include <string>

#include "engine/texturecache/TextureContainerGroup.h"
#include "core/AppLog.h"

TLoadThread::TLoadThread()
    : TLoadThread({&TextureContainerGroups[kPlayerContext],
                   &TextureContainerGroups[kSlideEditorContext]}) {}

TLoadThread::TLoadThread(std::vector<TTextureContainerGroup *> caches)
    : mCaches(std::move(caches)) {
    mLoading = 1;
    for (TTextureContainerGroup *cache : mCaches)
        cache->setLoadThreadWaker([this] { wake(); });
}

TLoadThread::~TLoadThread() { Close(); }

void TLoadThread::Start() {
    if (!mThread.joinable())
        mThread = std::thread([this] { run(); });
}

void TLoadThread::Close() {
    // Cleared before the wake, or the thread could wake, still read 1 and go back to sleep, and
    // join would hang.
    mLoading.exchange(0);
    wake();
    if (mThread.joinable())
        mThread.join();
    for (TTextureContainerGroup *cache : mCaches)
        cache->setLoadThreadWaker(nullptr);
}

void TLoadThread::wake() {
    std::lock_guard lock(mWakeCS);
    mWoken = true;
    mWake.notify_all();
}

void TLoadThread::run() {
    while (mLoading.load() == 1) {
        bool worked = false;
        for (TTextureContainerGroup *cache : mCaches) {
            try {
                // The call stands left of || so that a cache is served even when an earlier one
                // has already worked.
                worked = cache->readImageThread() || worked;
            } catch (const std::exception &e) {
                AppLog().LogW(std::string("Picture load thread: ") + e.what());
            }
        }
        if (worked)
            continue;
        // Every request and the close wake it: with nothing asked for it sleeps.
        std::unique_lock lock(mWakeCS);
        // mWoken remembers a wake that arrives between the last pass and this wait, so no request
        // is slept through.
        mWake.wait(lock, [this] { return mWoken; });
        mWoken = false;
    }
}
