// Loading the post-effect pack container: its entries become the pack, found by name; a second
// load replaces the first, and a pack that does not load leaves the old one.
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
        ambrix::releasePostEffectPack();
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
    writePack(ambrix::kPostEffectPackPath, {"PostEffectFade.vps", "PostEffectBase.vps", "PostEffectBlur.vps"});
    ASSERT_TRUE(ambrix::loadPostEffectPack(ambrix::kPostEffectPackPath));
    for (const char* name : {"PostEffectBase.vps", "PostEffectBlur.vps", "PostEffectFade.vps"})
        EXPECT_TRUE(ambrix::hasPostEffectPackEntry(name)) << name;
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectBase"));
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry(""));
    // The test readers make plain resources, which are no post-effect packages.
    EXPECT_EQ(ambrix::findPostEffectInPack("PostEffectBase.vps"), nullptr);

    writePack("PostEffect/other.ambrix.gz", {"PostEffectWave.vps"});
    ASSERT_TRUE(ambrix::loadPostEffectPack("PostEffect/other.ambrix.gz"));
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectWave.vps"));
    EXPECT_FALSE(ambrix::hasPostEffectPackEntry("PostEffectBase.vps"));

    EXPECT_FALSE(ambrix::loadPostEffectPack("PostEffect/missing.ambrix.gz"));
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectWave.vps"));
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
    ASSERT_TRUE(ambrix::loadPostEffectPack(ambrix::kPostEffectPackPath));
    EXPECT_NE(ambrix::findPostEffectInPack("PostEffectBase.vps"), nullptr);
    EXPECT_NE(ambrix::findPostEffectParametersInPack("PostEffectColor.vps"), nullptr);
    EXPECT_TRUE(ambrix::hasPostEffectPackEntry("PostEffectBroken.vps"));
    EXPECT_EQ(ambrix::findPostEffectInPack("PostEffectBroken.vps"), nullptr);
    const ambrix::PostEffectPackTotals totals = ambrix::getPostEffectPackTotals();
    EXPECT_EQ(totals.loaded, 2);
    EXPECT_EQ(totals.refused, 1);
    EXPECT_EQ(totals.techniques, 2);
    EXPECT_EQ(totals.passes, 2);
    ambrix::releasePostEffectPack();
    ambrix::setFrameworkPostEffectSystem(nullptr);
}

} // namespace
