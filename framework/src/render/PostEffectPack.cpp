// Post-effect pack lookup.
#include "ambrix/render/PostEffectPack.h"

#include <algorithm>
#include <cstring>

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace ambrix {

namespace {

std::vector<PostEffectPackEntry>& postEffectPackEntries() {
    static std::vector<PostEffectPackEntry> entries;
    return entries;
}

AXResourceHandle* g_postEffectPackHandle = nullptr;
// Channel of the application's resource loading.
constexpr int32_t kPostEffectPackChannel = 0;

const PostEffectPackEntry* findPostEffectPackEntry(const char* name) {
    if (name == nullptr)
        return nullptr;
    const std::vector<PostEffectPackEntry>& entries = postEffectPackEntries();
    size_t low = 0;
    size_t high = entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = std::strcmp(entries[middle].name.c_str(), name);
        if (order == 0)
            return &entries[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

} // namespace

void setPostEffectPack(std::vector<PostEffectPackEntry> entries) {
    for (PostEffectPackEntry& old : postEffectPackEntries())
        if (old.parameters != nullptr)
            old.parameters->release();
    for (PostEffectPackEntry& entry : entries)
        entry.parameters = entry.package != nullptr ? entry.package->createParamContainer(0) : nullptr;
    std::sort(entries.begin(), entries.end(), [](const PostEffectPackEntry& a, const PostEffectPackEntry& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    postEffectPackEntries() = std::move(entries);
}

vxgl::CPostEffect* findPostEffectInPack(const char* name) {
    const PostEffectPackEntry* entry = findPostEffectPackEntry(name);
    return entry != nullptr ? entry->package : nullptr;
}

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

bool hasPostEffectPackEntry(const char* name) {
    return findPostEffectPackEntry(name) != nullptr;
}

bool loadPostEffectPack(const char* path) {
    AXResourceHandle* handle = loadPostEffectSet(path, kPostEffectPackChannel, 0);
    if (handle == nullptr)
        return false;
    handle->waitUntilSettled();
    if (handle->getState() != AXResourceHandle::kStateDone) {
        handle->release();
        return false;
    }
    std::vector<PostEffectPackEntry> entries;
    for (AXResourceHandle* child : handle->children()) {
        if (child == nullptr)
            continue;
        entries.push_back({child->getName(), dynamic_cast<vxgl::CPostEffect*>(child->getResource()), nullptr});
    }
    setPostEffectPack(std::move(entries));
    if (g_postEffectPackHandle != nullptr)
        g_postEffectPackHandle->release();
    g_postEffectPackHandle = handle;
    return true;
}

void releasePostEffectPack() {
    setPostEffectPack({});
    if (g_postEffectPackHandle != nullptr) {
        g_postEffectPackHandle->release();
        g_postEffectPackHandle = nullptr;
    }
}

} // namespace ambrix
