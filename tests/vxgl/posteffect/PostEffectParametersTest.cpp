// A post effect's parameters: the resource bound to an entry, read by entry index, and indices past
// the entries.
#include <gtest/gtest.h>

#include "vxgl/posteffect/PostEffectSystem.h"

namespace {

TEST(PostEffectParametersTest, EntryResourcesAreReadByIndexAndIndicesPastTheEntriesGiveNone) {
    vxgl::CPostEffectParameters parameters;
    const int32_t first = parameters.declare("INPUT", 4);
    const int32_t second = parameters.declare("Overlay", 4);
    const auto* texture = reinterpret_cast<const vxgl::CDX11Texture*>(&parameters);
    ASSERT_TRUE(parameters.bindTexture(second, texture));
    EXPECT_EQ(parameters.getEntryResource(uint32_t(first)), nullptr);
    EXPECT_EQ(parameters.getEntryResource(uint32_t(second)), texture);
    EXPECT_EQ(parameters.getEntryResource(2), nullptr);
    EXPECT_EQ(parameters.getEntryResource(0xFFFFFFFFu), nullptr);
}

} // namespace
