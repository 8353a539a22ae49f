// The post-effect package registry.
#include "ambrix/render/PostEffectPack.h"

#include "PostEffectPackRecords.h"

#include <algorithm>
#include <cstring>

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace ambrix {

namespace {

// Keeps one process-wide list of post effects, each with its name, package and parameter
// container, and answers lookups by index or name. Loading waits for the resource set, builds a
// complete new list and swaps it in through installPostEffectPack; releasing installs an empty
// list the same way. The registry also holds the handle of the current set and lets it go only
// after the list has been replaced.
std::vector<PostEffectPackEntry>& postEffectPackEntries() {
    static std::vector<PostEffectPackEntry> entries;
    return entries;
}

AXResourceHandle* g_postEffectPackHandle = nullptr;
// Channel of the application's resource loading.
constexpr int32_t kPostEffectPackChannel = 0;

// Bisection over the entries as they stand, both ends inclusive.
const PostEffectPackEntry* findPostEffectPackEntry(const char* name) {
    if (name == nullptr)
        return nullptr;
    const std::vector<PostEffectPackEntry>& entries = postEffectPackEntries();
    int32_t low = 0;
    // An empty list gives high = -1, so the loop is skipped and the result is null. This needs the
    // signed type.
    int32_t high = int32_t(entries.size()) - 1;
    while (low <= high) {
        // With five entries the first probe is index 2; if that name sorts before the wanted one,
        // low becomes 3 and the next probe is 3.
        const int32_t middle = low + (high - low) / 2;
        const int order = std::strcmp(entries[size_t(middle)].name.c_str(), name);
        if (order == 0)
            return &entries[size_t(middle)];
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

} // namespace

namespace posteffectpackrecords {

// Makes the containers of new entries after releasing those of the old ones.
void installPostEffectPack(std::vector<PostEffectPackEntry> entries) {
    for (PostEffectPackEntry& old : postEffectPackEntries())
        if (old.parameters != nullptr)
            old.parameters->release();
    // An entry without a package stays in the list with null parameters, so its name can still be
    // found.
    for (PostEffectPackEntry& entry : entries)
        entry.parameters = entry.package != nullptr ? entry.package->createParamContainer(0) : nullptr;
    postEffectPackEntries() = std::move(entries);
}

} // namespace posteffectpackrecords

using posteffectpackrecords::installPostEffectPack;

vxgl::CPostEffect* getPostEffect(int32_t index) {
    const std::vector<PostEffectPackEntry>& entries = postEffectPackEntries();
    return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].package : nullptr;
}

vxgl::CPostEffect* findPostEffect(const char* name) {
    const PostEffectPackEntry* entry = findPostEffectPackEntry(name);
    return entry != nullptr ? entry->package : nullptr;
}

// The container is lent without an added reference; the next install releases the registry's own,
// so fetch it again after a load or release.
vxgl::CPostEffectParamContainer* findPostEffectParametersInPack(const char* name) {
    const PostEffectPackEntry* entry = findPostEffectPackEntry(name);
    return entry != nullptr ? entry->parameters : nullptr;
}

PostEffectPackTotals getPostEffectPackTotals() {
    PostEffectPackTotals totals;
    for (const PostEffectPackEntry& entry : postEffectPackEntries()) {
        if (entry.package == nullptr) {
            ++totals.refused;
            continue;
        }
        ++totals.loaded;
        totals.techniques += int32_t(entry.package->getTechniqueCount());
        totals.passes += int32_t(entry.package->getPackage()->getPassCount());
    }
    return totals;
}

// True also for an entry whose package is null, where findPostEffect returns null for the same
// name.
bool hasPostEffectPackEntry(const char* name) {
    return findPostEffectPackEntry(name) != nullptr;
}

bool loadPostEffectPackage(const char* path) {
    AXResourceHandle* handle = loadPostEffectSet(path, kPostEffectPackChannel, 0);
    if (handle == nullptr)
        return false;
    handle->waitUntilSettled();
    // A failed load returns before the install, so the previous effects stay in use.
    if (handle->getState() != AXResourceHandle::kStateDone) {
        handle->release();
        return false;
    }
    std::vector<PostEffectPackEntry> entries;
    for (AXResourceHandle* child : handle->children()) {
        // Skipped children take no index: for children A, null, B, effect B is at index 1.
        if (child == nullptr)
            continue;
        // The cast gives null for a resource of another type; such an entry is kept and counted as
        // refused in the totals.
        entries.push_back({child->getName(), dynamic_cast<vxgl::CPostEffect*>(child->getResource()), nullptr});
    }
    installPostEffectPack(std::move(entries));
    // The old handle goes last, once no entry refers to the packages taken from its children.
    if (g_postEffectPackHandle != nullptr)
        g_postEffectPackHandle->release();
    g_postEffectPackHandle = handle;
    return true;
}

void releasePostEffectPackage() {
    installPostEffectPack({});
    if (g_postEffectPackHandle != nullptr) {
        g_postEffectPackHandle->release();
        // Clearing the pointer keeps a second call, or the next load, from releasing the same
        // handle again.
        g_postEffectPackHandle = nullptr;
    }
}

} // namespace ambrix
