// The scene packages of the demo set's post-effect pack: technique 0 chains the depth-of-field
// merge, the bright pass, the multi-level blur, the star and the tone map with the colour correction (the glow
// package the blur and the colour correction), technique 1 of the lens chain the same without the
// star, every pass of them records its draws, and the merge, which draws into the
// scene input, samples the weights and the depth but not that input.
#include "PassRecording.h"

#include <string>

namespace {

using passtest::Command;
using passtest::only;

class ScenePackagesTest : public passtest::PassFixture {
protected:
    // The draws one technique of the package records over the scene picture, into a target of
    // the scene's size, with the package's own parameters (the merge reads its camera values
    // there).
    size_t drawsOf(const posteffectfile::PackageDesc& desc, int32_t technique) {
        vxgl::CPostEffect* effect = load(desc);
        vxgl::CDX11Texture* output = target(64, 32);
        if (effect == nullptr || output == nullptr)
            return 0;
        vxgl::CDX11Surface* surface = output->getSurface(0);
        if (!device()->pushColorTargets(&surface, 1, true, 0, 0))
            return 0;
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        const std::vector<Command> commands = run(effect, technique, container);
        device()->popRenderTargets(0);
        if (container != nullptr)
            container->release();
        return only(commands, "DRAW").size() + only(commands, "2D_RECT").size();
    }
};

// The names of the passes of one technique of a package's description, in order.
std::string passNames(const std::string& text, int technique = 0) {
    const size_t begin = text.find("technique " + std::to_string(technique) + " ");
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find("technique " + std::to_string(technique + 1) + " ", begin);
    std::string names;
    for (size_t at = text.find("  pass ", begin); at < end && at != std::string::npos; at = text.find("  pass ", at + 1)) {
        const size_t name = text.find(' ', at + 7) + 1;
        names += (names.empty() ? "" : " ") + text.substr(name, text.find(':', name) - name);
    }
    return names;
}

TEST_F(ScenePackagesTest, TheFirstTechniqueChainsThePassesOfTheLensAndColourPackages) {
    for (bool lens : {true, false}) {
        SCOPED_TRACE(lens ? "lens" : "glow");
        std::string text;
        ASSERT_TRUE(posteffectfile::describePackage(posteffectfile::writePackage(posteffectfile::scenePackage(lens)),
                                                    &text))
            << text;
        EXPECT_EQ(passNames(text), lens ? "Merge BrightPass Reduce BlurA BlurB Gather Star ToneMap"
                                        : "BrightPass Reduce BlurA BlurB Gather Glow");
        // The lens chain's second technique leaves the star out, its third and fourth are the
        // first two for a closed aperture, and its fifth and sixth those two over a layer loaded as
        // a storage image; the glow's second is its first over such a layer.
        EXPECT_EQ(passNames(text, 1), lens ? "Merge BrightPass Reduce BlurA BlurB Gather ToneMap" : passNames(text, 0));
        EXPECT_EQ(passNames(text, 2), lens ? passNames(text, 0) : "");
        EXPECT_EQ(passNames(text, 3), lens ? passNames(text, 1) : "");
        EXPECT_EQ(passNames(text, 4), lens ? passNames(text, 0) : "");
        EXPECT_EQ(passNames(text, 5), lens ? passNames(text, 1) : "");
        EXPECT_EQ(text.find(lens ? "technique 6" : "technique 2"), std::string::npos);
    }
}

TEST_F(ScenePackagesTest, EveryPassOfTheChainDrawsAsItDoesInItsOwnPackage) {
    // Lens techniques: 0 the depth-of-field merge, 1 the star, 2 the multi-level blur.
    const size_t merge = drawsOf(posteffectfile::lensPackage(), 0);
    const size_t star = drawsOf(posteffectfile::lensPackage(), 1);
    const size_t blur = drawsOf(posteffectfile::lensPackage(), 2);
    const size_t colour = drawsOf(posteffectfile::colorCorrectionPackage(), 0);
    EXPECT_EQ(merge, 1u);
    EXPECT_GT(star, 0u);
    EXPECT_GT(blur, 4u) << "the reduction and the three filter passes of at least one level";
    EXPECT_EQ(colour, 1u);
    // Both chains put the bright pass in front of the blur; the lens chain also merges first and
    // draws the star.
    EXPECT_EQ(drawsOf(posteffectfile::scenePackage(false), 0), 1 + blur + colour);
    EXPECT_EQ(drawsOf(posteffectfile::scenePackage(true), 0), merge + 1 + blur + star + colour);
    EXPECT_EQ(drawsOf(posteffectfile::scenePackage(true), 1), merge + 1 + blur + colour)
        << "the chain without the star draws all the rest";
}

TEST_F(ScenePackagesTest, TheMergeDrawingIntoTheSceneInputSamplesItsWeightsAndTheDepthButNotTheScene) {
    for (const posteffectfile::PackageDesc& desc : {posteffectfile::scenePackage(true), posteffectfile::lensPackage()}) {
        std::string text;
        ASSERT_TRUE(posteffectfile::describePackage(posteffectfile::writePackage(desc), &text)) << text;
        const size_t merge = text.find(" Merge: ");
        ASSERT_NE(merge, std::string::npos) << text;
        const size_t samplers = text.find("    samplers", merge);
        ASSERT_NE(samplers, std::string::npos);
        EXPECT_EQ(text.substr(samplers, text.find('\n', samplers) - samplers), "    samplers sWeight sZ");
    }
}

// The line of the tone map's pass (or the named one) in a technique of the description, from its name on ("vs ..,
// ps .., functor ..."), and the sampler line after it.
std::pair<std::string, std::string> toneMapOf(const std::string& text, int technique,
                                              const char* name = " ToneMap: ") {
    const size_t begin = text.find("technique " + std::to_string(technique) + " ");
    const size_t pass = text.find(name, begin);
    if (begin == std::string::npos || pass == std::string::npos)
        return {};
    const size_t samplers = text.find("    samplers", pass);
    return {text.substr(pass, text.find('\n', pass) - pass),
            text.substr(samplers, text.find('\n', samplers) - samplers)};
}

TEST_F(ScenePackagesTest, TheToneMapWithoutTheStarHasItsOwnProgramAndSamplesNoStreaks) {
    std::string text;
    ASSERT_TRUE(posteffectfile::describePackage(posteffectfile::writePackage(posteffectfile::scenePackage(true)), &text))
        << text;
    const auto [withStar, withStarSamplers] = toneMapOf(text, 0);
    const auto [withoutStar, withoutStarSamplers] = toneMapOf(text, 1);
    ASSERT_FALSE(withStar.empty()) << text;
    ASSERT_FALSE(withoutStar.empty()) << text;
    EXPECT_EQ(withStarSamplers, "    samplers sScene sWeight sBloom sZ sStar sEffectScene");
    EXPECT_EQ(withoutStarSamplers, "    samplers sScene sWeight sBloom sZ sEffectScene");
    EXPECT_NE(withStar, withoutStar) << "a program of its own";
}

TEST_F(ScenePackagesTest, TheStorageLayerFormsOfTheLastStepsHaveProgramsOfTheirOwnOverTheSameSamplers) {
    // The in-focus tone maps (techniques 2 and 3 against 4 and 5) and the glow (0 against 1).
    std::string lens, glow;
    ASSERT_TRUE(posteffectfile::describePackage(posteffectfile::writePackage(posteffectfile::scenePackage(true)), &lens))
        << lens;
    ASSERT_TRUE(posteffectfile::describePackage(posteffectfile::writePackage(posteffectfile::scenePackage(false)), &glow))
        << glow;
    const struct {
        const std::string& text;
        const char* pass;
        int technique, storageTechnique;
    } cases[] = {{lens, " ToneMap: ", 2, 4}, {lens, " ToneMap: ", 3, 5}, {glow, " Glow: vs", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass + std::to_string(c.technique));
        const auto [filtered, filteredSamplers] = toneMapOf(c.text, c.technique, c.pass);
        const auto [storage, storageSamplers] = toneMapOf(c.text, c.storageTechnique, c.pass);
        ASSERT_FALSE(filtered.empty()) << c.text;
        ASSERT_FALSE(storage.empty()) << c.text;
        EXPECT_NE(filtered, storage) << "a program of its own";
        EXPECT_EQ(storageSamplers, filteredSamplers);
    }
}

} // namespace
