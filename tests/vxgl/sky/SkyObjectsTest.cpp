// The least star field: the records its creator refuses.
#include "vxgl/sky/SkyObjects.h"

#include <gtest/gtest.h>

namespace {

TEST(StarFieldTest, CreatorRefusesEmptyData) {
    EXPECT_EQ(vxgl::CStarField::create(nullptr, 0, nullptr), nullptr);
}

} // namespace
