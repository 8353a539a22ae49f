// The post-effect pack of the demo set: a block-compressed framework container of post-effect
// packages under RES:PostEffect/: the base package that presents every frame (one technique
// copying the scene through the default functor) and colour-correction packages on either side of
// it in name order, a lens package (depth-of-field merge, star and multi-level blur on the
// built-in functors), and the scene packages of the game's scene pass, which chain those passes.
// The game finds entries by bisection, so they are written sorted by name.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "DemoTables.h"
#include "GzBlockWriter.h"
#include "PostEffectWriter.h"

namespace demodata {

void writePostEffectPack(DemoDataSet& set) {
    std::vector<nerithcontainer::Section> sections = {
        {"PostEffectColorCorrection.vps",
         posteffectfile::writePackage(posteffectfile::colorCorrectionPackage())},
        {"PostEffectBase.vps", posteffectfile::writePackage(posteffectfile::presentPackage())},
        {"PostEffectAdjust.vps", posteffectfile::writePackage(posteffectfile::colorCorrectionPackage())},
        {"PostEffectLens.vps", posteffectfile::writePackage(posteffectfile::lensPackage())},
        // The scene pass of the field (high dynamic range and depth of field, and its background
        // variant) and of the battle (glow).
        {"PostEffectSimHDRAndDOF.vps", posteffectfile::writePackage(posteffectfile::scenePackage(true))},
        {"PostEffectSimHDRAndDOF_sbg.vps", posteffectfile::writePackage(posteffectfile::scenePackage(true))},
        {"PostEffectGlow.vps", posteffectfile::writePackage(posteffectfile::scenePackage(false))},
    };
    std::sort(sections.begin(), sections.end(),
              [](const nerithcontainer::Section& a, const nerithcontainer::Section& b) {
                  return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
              });
    std::vector<uint8_t> image;
    std::string error;
    if (!nerithcontainer::buildContainer(sections, 1, image, &error)) {
        set.fail("post-effect pack: " + error);
        return;
    }
    std::vector<uint8_t> packed;
    if (!gzblock::writeBlockStream(packed, image.data(), image.size(), gzblock::kDefaultBlockSize)) {
        set.fail("post-effect pack: compression failed");
        return;
    }
    set.addFile("PACK00_01.PAK", "Data/x64/PostEffect/pe_pack.ambrix.gz", packed);
}

} // namespace demodata
