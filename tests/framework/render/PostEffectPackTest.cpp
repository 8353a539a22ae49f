// Loading the post-effect pack container: its entries become the pack, found by name; a second
// load replaces the first, and a pack that does not load leaves the old one.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "ambrix/render/PostEffectPack.h"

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

} // namespace
