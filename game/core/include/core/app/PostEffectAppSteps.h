// The post-effect pack's places in the application's start-up.
#pragma once

#include <cstdint>

// Installs the loading of the post-effect pack, its second load once the title is ready and its
// release at shut-down.
void installPostEffectAppSteps();

// The pack as its last load left it, and the functor creators the post-effect system knew then.
struct PostEffectPackageSummary {
    bool recorded = false;
    int32_t loaded = 0;
    int32_t refused = 0;
    int32_t techniques = 0;
    int32_t passes = 0;
    int32_t functorCreators = 0;
};
const PostEffectPackageSummary& getPostEffectPackageSummary();
