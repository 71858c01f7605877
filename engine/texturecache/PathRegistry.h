#pragma once
// The texture cache's registry of sources: per texture group, the source key of every id, how
// many layers hold it and how often its decode failed in a row. Pictures of one key share an id.
// Every member may run on any thread: one lock guards the whole registry.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Vectors.h"

class TPathAndRef {
public:
    std::string mPath;
    int32_t mNumRef = 0;
    int32_t mFailures = 0; // failed decodes in a row

    bool AddRef() { return mNumRef++ == 0; }
    bool Release();
    bool isRelease() const { return mNumRef <= 0; }
    void ReleaseAll() { mNumRef = 0; }
};

class TPathContainer {
public:
    explicit TPathContainer(uint32_t aGroup) : mGroup(aGroup) {}
    uint32_t getGroup() const { return mGroup; }
    void setGroup(uint32_t aGroup) { mGroup = aGroup; }
    std::vector<TPathAndRef> mItems;
    // For picture groups: the id of each source key, so that registering stays constant-time.
    std::unordered_map<std::string, uint32_t> mIdOfPath;

private:
    uint32_t mGroup;
};

class TPathContainerGroup {
public:
    TID addPath(uint32_t aGroup, const std::string &amPath);
    // An id the registry does not know has no path and no references, yet is not released.
    // AddRef and Release answer True for the first and for the last reference.
    std::string getPath(const TID &aId);
    bool AddRef(const TID &aId);
    bool Release(const TID &aId);
    bool isRelease(const TID &aId);
    int32_t refCount(const TID &aId);
    void ReleaseAll();
    // Counts a failed decode; the number of failures in a row (as many as an int holds for an id
    // the registry does not know, so that it is given up).
    int noteFailure(const TID &aId);
    void clearFailures(const TID &aId);

private:
    // The lock, then use(entry) or `missing` when aId names none.
    template <typename Result, typename Use>
    Result withEntry(const TID &aId, Result missing, Use use) {
        std::lock_guard lock(mCS);
        TPathAndRef *entry = find(aId);
        return entry ? use(*entry) : missing;
    }
    TPathAndRef *find(const TID &aId);
    std::mutex mCS;
    std::vector<TPathContainer> mItems;
};
