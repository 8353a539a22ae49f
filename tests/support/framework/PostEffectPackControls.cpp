// The post-effect package registry's control that only tests call: entries of a test's own put in
// place of a loaded package's, sorted by name as the load sorts them.
#include "PostEffectPackRecords.h"

#include <algorithm>
#include <cstring>

namespace ambrix {

void setPostEffectPack(std::vector<PostEffectPackEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const PostEffectPackEntry& a, const PostEffectPackEntry& b) {
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    posteffectpackrecords::installPostEffectPack(std::move(entries));
}

} // namespace ambrix
