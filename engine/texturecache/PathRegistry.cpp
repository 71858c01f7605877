/*
 * Hands out texture ids and counts who holds them. An id is the index of its entry in the vector
 * of its group, so entries are not removed when released: they stay in place with a count of zero.
 * Groups come into being with the first path added to them. Lookups by id go through find under
 * the registry's lock, most of them by way of withEntry.
 */
#include "engine/texturecache/PathRegistry.h"

#include <algorithm>
#include <limits>

// TTextureContainerGroup::isImage: the group key says which sources share an id.
#include "engine/texturecache/TextureContainerGroup.h"

bool TPathAndRef::Release() {
    --mNumRef;
    // Setting the count back to 0 matters after a surplus release: left at -1, the next AddRef
    // would not see 0 and would not answer True for the first reference.
    if (mNumRef > 0)
        return false;
    mNumRef = 0;
    return true;
}

// Call with mCS held. The pointer leads into a vector that addPath may grow, so it must not
// outlive the lock.
TPathAndRef *TPathContainerGroup::find(const TID &aId) {
    for (TPathContainer &container : mItems)
        if (container.getGroup() == aId.group)
            return aId.ID < container.mItems.size() ? &container.mItems[aId.ID] : nullptr;
    return nullptr;
}

TID TPathContainerGroup::addPath(uint32_t aGroup, const std::string &amPath) {
    std::lock_guard lock(mCS);
    auto container = std::find_if(mItems.begin(), mItems.end(),
                                  [&](const TPathContainer &c) { return c.getGroup() == aGroup; });
    if (container == mItems.end()) {
        mItems.emplace_back(aGroup);
        container = mItems.end() - 1;
    }
    TID result;
    result.group = aGroup;
    result.Path = amPath;
    const uint32_t next = uint32_t(container->mItems.size());
    if (TTextureContainerGroup::isImage(aGroup)) {
        // The map takes the index before the entry exists, so the push_back below must follow
        // under the same lock. A path already known keeps its first id and adds no entry.
        const auto [known, added] = container->mIdOfPath.try_emplace(amPath, next);
        if (!added) {
            result.ID = known->second;
            return result;
        }
    }
    container->mItems.push_back({amPath, 0, 0});
    result.ID = next;
    return result;
}

std::string TPathContainerGroup::getPath(const TID &aId) {
    return withEntry(aId, std::string(), [](TPathAndRef &entry) { return entry.mPath; });
}

bool TPathContainerGroup::AddRef(const TID &aId) {
    return withEntry(aId, false, [](TPathAndRef &entry) { return entry.AddRef(); });
}

bool TPathContainerGroup::Release(const TID &aId) {
    return withEntry(aId, false, [](TPathAndRef &entry) { return entry.Release(); });
}

bool TPathContainerGroup::isRelease(const TID &aId) {
    return withEntry(aId, false, [](TPathAndRef &entry) { return entry.isRelease(); });
}

int32_t TPathContainerGroup::refCount(const TID &aId) {
    return withEntry(aId, int32_t(0), [](TPathAndRef &entry) { return entry.mNumRef; });
}

void TPathContainerGroup::ReleaseAll() {
    std::lock_guard lock(mCS);
    for (TPathContainer &container : mItems)
        for (TPathAndRef &entry : container.mItems)
            entry.ReleaseAll();
}

int TPathContainerGroup::noteFailure(const TID &aId) {
    return withEntry(aId, std::numeric_limits<int>::max(),
                     [](TPathAndRef &entry) { return int(++entry.mFailures); });
}

void TPathContainerGroup::clearFailures(const TID &aId) {
    std::lock_guard lock(mCS);
    if (TPathAndRef *entry = find(aId))
        entry->mFailures = 0;
}
