// Post-effect pack lookup.
#include "ambrix/render/PostEffectPack.h"

#include <algorithm>
#include <cstring>

namespace ambrix {

namespace {

std::vector<PostEffectPackEntry>& postEffectPackEntries() {
    static std::vector<PostEffectPackEntry> entries;
    return entries;
}

} // namespace

void setPostEffectPack(std::vector<PostEffectPackEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const PostEffectPackEntry& a, const PostEffectPackEntry& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    postEffectPackEntries() = std::move(entries);
}

vxgl::CPostEffect* findPostEffectInPack(const char* name) {
    if (name == nullptr)
        return nullptr;
    const std::vector<PostEffectPackEntry>& entries = postEffectPackEntries();
    size_t low = 0;
    size_t high = entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = std::strcmp(entries[middle].name.c_str(), name);
        if (order == 0)
            return entries[middle].package;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

} // namespace ambrix
