// The current-map query answers the map of whichever world is published, bare or full, and -1
// once none is.
#include <gtest/gtest.h>

#include "field/world/FMCurrentMap.h"
#include "field/world/FMWorld.h"

namespace {

TEST(FMCurrentMapTest, TheQueryFollowsThePublishedWorldAndAnswersMinusOneWithoutIt) {
    {
        FMWorld first;
        first.setMapNo(12);
        EXPECT_EQ(getCurrentFieldMapId(), 12);
        EXPECT_EQ(getCurrentFieldMapKind(), -1) << "no map was loaded, so no kind was stored";
        {
            FMWorld second;
            second.setMapNo(40);
            EXPECT_EQ(getCurrentFieldMapId(), 40) << "the world published last answers";
        }
        EXPECT_EQ(getCurrentFieldMapId(), -1) << "the second world's end left none published";
    }
    EXPECT_EQ(getCurrentFieldMapId(), -1);
    EXPECT_EQ(getCurrentFieldMapKind(), -1);
}

} // namespace
