// The world's facts answer what the published world holds, bare or full, and what no world
// answers once none is published.
#include <gtest/gtest.h>

#include "../FieldSyncJobs.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldFacts.h"

namespace {

void expectNoWorld() {
    EXPECT_EQ(getCurrentFieldMapId(), -1);
    EXPECT_EQ(getCurrentFieldMapKind(), -1);
    EXPECT_EQ(getFieldWorldJobs(), nullptr);
    EXPECT_LT(getFieldCharacterFadeDistance(), 0.0f);
    EXPECT_LT(getFieldEffectViewDistance(), 0.0f);
    EXPECT_FALSE(isFieldContrastBusy());
    EXPECT_FALSE(isFieldContrastInTransition());
    EXPECT_FALSE(hasFieldMissionKeysPending());
}

TEST(FMWorldFactsTest, TheFactsAreThePublishedWorldsAndNoWorldsOnceItIsGone) {
    FieldSyncJobs firstJobs;
    FieldSyncJobs secondJobs;
    {
        FMWorld first(&firstJobs);
        first.setMapNo(12);
        first.setCharacterFadeDistance(30.0f);
        first.setEffectViewDistance(45.0f);
        first.pushMissionKey(7);
        EXPECT_EQ(getCurrentFieldMapId(), 12);
        EXPECT_EQ(getCurrentFieldMapKind(), -1) << "no map was loaded, so no kind was stored";
        EXPECT_EQ(getFieldWorldJobs(), &firstJobs);
        EXPECT_EQ(getFieldCharacterFadeDistance(), 30.0f);
        EXPECT_EQ(getFieldEffectViewDistance(), 45.0f);
        EXPECT_TRUE(hasFieldMissionKeysPending());
        EXPECT_FALSE(isFieldContrastBusy()) << "a bare world has no contrast";
        {
            FMWorld second(&secondJobs);
            second.setMapNo(40);
            EXPECT_EQ(getCurrentFieldMapId(), 40) << "the world published last answers";
            EXPECT_EQ(getFieldWorldJobs(), &secondJobs);
            EXPECT_FALSE(hasFieldMissionKeysPending());
        }
        // The second world's end leaves none published, as the field registry does.
        expectNoWorld();
    }
    expectNoWorld();
}

} // namespace
