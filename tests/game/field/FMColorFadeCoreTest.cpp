// The colour fade core on framework models.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MountedRootSupport.h"
#include "ambrix/Model/AXModelBase.h"
#include "field/FMColorFadeCore.h"

namespace {

using FMColorFadeCoreTest = testsupport::MountedRootTest;

// Red, green and blue share one expected value, as the tint is grey and the target white. Alpha is
// apart because restoring a colour leaves it as it was.
void expectColor(const ambrix::AXModelBase& model, float r, float a) {
    EXPECT_FLOAT_EQ(model.m_color.getX(), r);
    EXPECT_FLOAT_EQ(model.m_color.y(), r);
    EXPECT_FLOAT_EQ(model.m_color.z(), r);
    EXPECT_FLOAT_EQ(model.m_color.w(), a);
}

TEST_F(FMColorFadeCoreTest, FadingModelsOfTheCurrentMapReturnToWhite) {
    ambrix::AXModelBase fading, ended, plain, oldMap, chara, otherChara;
    const Vector4 tint(0.2f, 0.2f, 0.2f, 0.5f);
    for (ambrix::AXModelBase* m : {&fading, &oldMap, &chara, &otherChara})
        m->fadeColor(tint, 2.0f, 0);
    ended.fadeColor(tint, 0.0f, 0);  // set at once: nothing runs
    for (ambrix::AXModelBase* m : {&fading, &oldMap, &chara, &otherChara})
        m->m_color = tint;  // where the fade stands now

    FMColorFadeCore core;
    core.onMapChanged(1, {{"S01_xGL_door", &oldMap}});
    // The second map's list replaces the first, which drops oldMap although its fade still runs.
    // An entry is kept if its name contains xGL_ and its model is not null: S02_floor fails on the
    // name, xGL_none on the model.
    core.onMapChanged(2, {{"S02_xGL_wall", &fading}, {"xGL_", &ended}, {"S02_floor", &plain}, {"xGL_none", nullptr}});
    EXPECT_EQ(core.getFadeObjects(), (std::vector<ambrix::AXModelBase*>{&fading, &ended}));

    // With a time of 0 the colour is white at once and the curve stops. Only a running fade is
    // restored, so ended keeps 0.2. A character also needs the fade flag in its key, whatever
    // other bits are set.
    core.restoreColors(0.0f, {{FMColorFadeCore::kCharacterFadeFlag | 1u, &chara}, {0x10000u, &otherChara}});
    expectColor(fading, 1.0f, 0.5f);
    EXPECT_FALSE(fading.m_colorCurve.isPlaying());
    expectColor(ended, 0.2f, 0.5f);
    expectColor(oldMap, 0.2f, 0.5f);  // an earlier map's object is no longer in the list
    expectColor(chara, 1.0f, 0.5f);
    expectColor(otherChara, 0.2f, 0.5f);

    otherChara.fadeColor(tint, 2.0f, 0);
    // A time above 0 starts a new curve toward white instead of setting the colour.
    core.restoreColors(0.5f, {{FMColorFadeCore::kCharacterFadeFlag, &otherChara}});
    EXPECT_TRUE(otherChara.m_colorCurve.isPlaying());
    EXPECT_EQ(otherChara.m_colorCurve.getKind(), 30);
    EXPECT_FLOAT_EQ(otherChara.m_colorCurve.getTarget().getX(), 1.0f);
}

} // namespace
