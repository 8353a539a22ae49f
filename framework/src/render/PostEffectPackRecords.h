// The post-effect package registry's installation step that PostEffectPack.cpp keeps. Private to
// the framework: the package load and release install through it, and the tests' control
// (tests/support/framework) installs entries of its own.
#pragma once

#include <vector>

#include "ambrix/render/PostEffectPack.h"

namespace ambrix::posteffectpackrecords {

// Makes the containers of new entries after releasing those of the old ones.
void installPostEffectPack(std::vector<PostEffectPackEntry> entries);

} // namespace ambrix::posteffectpackrecords
