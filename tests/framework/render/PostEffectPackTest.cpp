// Loading the post-effect package container: its entries become the package, found by index and
// by bisection over the container's order; a second load replaces the first, and a package that
// does not load leaves the old one.
#include <gtest/gtest.h>

#include "PostEffectRuntime.h"
#include "ResourceTestSupport.h"
#include "ambrix/render/PostEffectPack.h"
#include "ambrix/resource/TypedLoaders.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace {

class PostEffectPackLoad : public restest::ResourceLoaderTest {
protected:
    void TearDown() override {
        ambrix::releasePostEffectPackage();
        restest::ResourceLoaderTest::TearDown();
    }
    void writePack(const std::string& path, const std::vector<std::string>& names) {
        std::vector<nerithcontainer::Section> sections;
        for (const std::string& name : names)
            sections.push_back({name, restest::bytesOf("vps:" + name)});
        writePack(path, sections);
    }
    void writePack(const std::string& path, const std::vector<nerithcontainer::Section>& sections) {
        writeResource(path, compressed(container(sections)));
    }
};

TEST_F(PostEffectPackLoad, EntriesAreFoundByNameAndAReloadReplacesThem) {
    EXPECT_EQ(ambrix::findPostEffect("PostEffectBase.vps"), nullptr) << "no package";
    EXPECT_EQ(ambrix::getPostEffect(0), nullptr);
    writePack(ambrix::kPostEffectPackPath, {"PostEffectBase.vps", "PostEffectBlur.vps", "PostEffectFade.vps"});
    ASSERT_TRUE(ambrix::loadPostEffectPackage(ambrix::kPostEffectPackPath));
    for (const char* name : {"PostEffectBase.vps", "PostEffectBlur.vps", "PostEffectFade.vps"})
        EXPECT_TRUE(ambrix::hasPostEffectPackEntry(name)) << name;
    // Before every entry, after every entry, between two and empty: the bisection ends empty.
    for (const char* name : {"PostEffectBase", "A.vps", "Z.vps", "PostEffectBax.vps", ""})
        EXPECT_FALSE(ambrix::hasPostEffectPackEntry(name)) << name;
    // The test readers make plain resources, which are no post-effect packages.
    EXPECT_EQ(ambrix::findPostEffect("PostEffectBase.vps"), nullptr);

    writePack("PostEffect/other.ambrix.gz", {"PostEffectWave.vps"});
    ASSERT_TRUE(ambrix::loadPostEffectPackage("PostEffect/other.ambrix.gz"));
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectWave.vps")) << "one entry";
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectBase.vps"));
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectA.vps"));
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectZ.vps"));

    EXPECT_FALSE(ambrix::loadPostEffectPackage("PostEffect/missing.ambrix.gz"));
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectWave.vps"));
}

TEST_F(PostEffectPackLoad, TheLookupBisectsTheContainersOwnOrder) {
    // Entries out of order are not sorted: a name bisected past is not found.
    writePack(ambrix::kPostEffectPackPath, {"PostEffectB.vps", "PostEffectC.vps", "PostEffectA.vps"});
    ASSERT_TRUE(ambrix::loadPostEffectPackage(ambrix::kPostEffectPackPath));
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectC.vps"));
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectA.vps"));
}

TEST_F(PostEffectPackLoad, ThePostEffectSystemReadsEachPackageAndARefusedOneLeavesTheOthers) {
    // The framework's own readers over a post-effect system.
    ambrix::setResourceReaders(nullptr);
    testsupport::PostEffectRuntime runtime;
    ASSERT_NE(runtime.system, nullptr);
    ambrix::setFrameworkPostEffectSystem(runtime.system);
    posteffectfile::PackageDesc old = posteffectfile::colorCorrectionPackage();
    old.version = "3100";
    std::vector<uint8_t> broken = posteffectfile::writePackage(posteffectfile::basePackage());
    broken[4] = '5';
    writePack(ambrix::kPostEffectPackPath,
              std::vector<nerithcontainer::Section>{
                  {"PostEffectBase.vps", posteffectfile::writePackage(posteffectfile::basePackage())},
                  {"PostEffectBroken.vps", broken},
                  {"PostEffectColor.vps", posteffectfile::writePackage(old)}});
    ASSERT_TRUE(ambrix::loadPostEffectPackage(ambrix::kPostEffectPackPath));
    EXPECT_NE(ambrix::findPostEffect("PostEffectBase.vps"), nullptr);
    EXPECT_NE(ambrix::findPostEffectParametersInPack("PostEffectColor.vps"), nullptr);
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectBroken.vps"));
    EXPECT_EQ(ambrix::findPostEffect("PostEffectBroken.vps"), nullptr);
    // By index in the container's order; a refused package and indices outside answer null.
    EXPECT_EQ(ambrix::getPostEffect(0), ambrix::findPostEffect("PostEffectBase.vps"));
    EXPECT_EQ(ambrix::getPostEffect(1), nullptr);
    EXPECT_EQ(ambrix::getPostEffect(2), ambrix::findPostEffect("PostEffectColor.vps"));
    EXPECT_NE(ambrix::getPostEffect(2), nullptr);
    EXPECT_EQ(ambrix::getPostEffect(3), nullptr);
    EXPECT_EQ(ambrix::getPostEffect(-1), nullptr);
    const ambrix::PostEffectPackTotals totals = ambrix::getPostEffectPackTotals();
    EXPECT_EQ(totals.loaded, 2);
    EXPECT_EQ(totals.refused, 1);
    EXPECT_EQ(totals.techniques, 2);
    EXPECT_EQ(totals.passes, 2);
    ambrix::releasePostEffectPackage();
    ambrix::setFrameworkPostEffectSystem(nullptr);
}

} // namespace
