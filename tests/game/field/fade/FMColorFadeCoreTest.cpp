// The colour fade core on framework models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "MountedRootSupport.h"
#include "ambrix/model/AXModelBase.h"
#include "field/fade/FMColorFadeCore.h"

namespace {

using FMColorFadeCoreTest = testsupport::MountedRootTest;

// Checks two jobs of the fade core: bringing fading models back to white, and driving and
// searching registered objects. Models arrive through onMapChanged as pairs of name and pointer;
// restoreColors then works on those it kept and on the characters passed along with the call.
// Group objects log what is done to them as text, so one string comparison covers the number,
// order and arguments of the calls. The nearest-object queries use a list of their own, filled by
// addNearObject.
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
    // The two entries kept have xGL_ in their name, at the start or further in, and a pointer that
    // is not null. The floor and the null entry drop out, and the list of map 2 replaces that of
    // map 1.
    core.onMapChanged(2, {{"S02_xGL_wall", &fading}, {"xGL_", &ended}, {"S02_floor", &plain}, {"xGL_none", nullptr}});
    EXPECT_EQ(core.getFadeObjects(), (std::vector<ambrix::AXModelBase*>{&fading, &ended}));

    // A character's key decides whether it takes part: chara's carries kCharacterFadeFlag,
    // otherChara's 0x10000 does not, so otherChara keeps its tint although its fade is running.
    core.restoreColors(0.0f, {{FMColorFadeCore::kCharacterFadeFlag | 1u, &chara}, {0x10000u, &otherChara}});
    // Red, green and blue return to 1, but alpha keeps the 0.5 it had.
    expectColor(fading, 1.0f, 0.5f);
    EXPECT_FALSE(fading.m_colorCurve.isPlaying());
    // Still in the list, yet left alone because its curve is not playing: a finished tint stays.
    expectColor(ended, 0.2f, 0.5f);
    expectColor(oldMap, 0.2f, 0.5f);  // an earlier map's object is no longer in the list
    expectColor(chara, 1.0f, 0.5f);
    expectColor(otherChara, 0.2f, 0.5f);

    otherChara.fadeColor(tint, 2.0f, 0);
    // With a time above 0 the restore leaves a curve running towards 1, where a time of 0 set the
    // colour and stopped the curve.
    core.restoreColors(0.5f, {{FMColorFadeCore::kCharacterFadeFlag, &otherChara}});
    EXPECT_TRUE(otherChara.m_colorCurve.isPlaying());
    EXPECT_EQ(otherChara.m_colorCurve.getKind(), 30);
    EXPECT_FLOAT_EQ(otherChara.m_colorCurve.getTarget().getX(), 1.0f);
}

// A group member that records what the core drove on it.
struct RecordingGroupObject final : FMColorFadeGroupObject {
    RecordingGroupObject(bool part, bool active, Vector3 at) : part(part), active(active), at(at) {}
    bool hasPart() const override { return part; }
    void applyGroupLook(int32_t state) override { log += "look" + std::to_string(state) + " "; }
    void startGroupMove(float a, float b, float c, float d, int32_t flags) override {
        // The four floats are logged as their sum, so 1, 2, 3 and 4 with flags 0 give "move10/0 ".
        log += "move" + std::to_string(int(a + b + c + d)) + "/" + std::to_string(flags) + " ";
    }
    bool isActive() const override { return active; }
    Vector3 getPosition() const override { return at; }
    bool part;
    bool active;
    Vector3 at;
    std::string log;
};

TEST(FMColorFadeGroupTest, GroupsSwitchLooksOnObjectsWithAPartAndReapplyTurnsState1Into2) {
    FMColorFadeCore core;
    RecordingGroupObject a(true, true, {}), noPart(false, true, {}), b(true, true, {}), loose(true, true, {});
    FieldProbe::addGroupObject(core, 3, &a);
    FieldProbe::addGroupObject(core, 3, &noPart);
    FieldProbe::addGroupObject(core, 7, &b);
    EXPECT_EQ(core.getGroup(5), nullptr);
    ASSERT_NE(core.getGroup(3), nullptr);
    EXPECT_EQ(core.getGroup(3)->size(), 2u);
    EXPECT_EQ(core.findGroupOfObject(&b), 7);
    EXPECT_EQ(core.findGroupOfObject(&loose), -1);
    EXPECT_EQ(core.getStateOfObject(&a), -1) << "no state recorded yet";

    core.applyGroupState(3, 1);
    core.applyGroupState(7, 0);
    EXPECT_EQ(a.log, "look1 ");
    EXPECT_EQ(noPart.log, "") << "objects without a part are skipped";
    EXPECT_EQ(core.getStateOfObject(&a), 1);
    EXPECT_EQ(core.getGroupState(7), 0);

    // The 2 is stored as well as sent, so group 3 reports it afterwards; state 0 of group 7 is
    // sent again unchanged.
    core.reapplyGroupStates();
    EXPECT_EQ(a.log, "look1 look2 ");
    EXPECT_EQ(b.log, "look0 look0 ");
    EXPECT_EQ(core.getGroupState(3), 2);

    core.startGroupMove(7, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(b.log, "look0 look0 move10/0 ");
    core.startGroupMove(5, 1.0f, 2.0f, 3.0f, 4.0f);  // no such group: nothing

    // States go together with the groups: group 3 reports -1 again, as if none had been applied.
    core.clear();
    EXPECT_EQ(core.getGroup(3), nullptr);
    EXPECT_EQ(core.getGroupState(3), -1);
}

TEST(FMColorFadeGroupTest, NearestObjectsSkipInactiveOnesAndTheFlatQueryStopsAt100Units) {
    FMColorFadeCore core;
    EXPECT_EQ(core.findNearest(Vector3(0.0f, 0.0f, 0.0f)), nullptr);
    RecordingGroupObject closeButOff(true, false, Vector3(1.0f, 0.0f, 0.0f));
    RecordingGroupObject high(true, true, Vector3(0.0f, 50.0f, 10.0f));  // flat distance 10
    RecordingGroupObject far(true, true, Vector3(30.0f, 0.0f, 0.0f));
    core.addNearObject(&closeButOff);
    core.addNearObject(&high);
    core.addNearObject(&far);
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(core.findNearest(origin), &far) << "30 units against 51";
    EXPECT_EQ(core.findNearestFlat(origin), &high) << "height does not count on the x-z plane";

    const Vector3 away(0.0f, 0.0f, 110.5f);
    // The query in space still finds something here: high is about 112.2 units away and far about
    // 114.5. The inactive object, at about 110.5, would be nearest but is skipped.
    EXPECT_EQ(core.findNearest(away), &high);
    EXPECT_EQ(core.findNearestFlat(away), nullptr) << "100.5 units on the plane is out of reach";
    // From z 109 the flat distance to high is 99, just within the limit.
    EXPECT_EQ(core.findNearestFlat(Vector3(0.0f, 0.0f, 109.0f)), &high);
}

} // namespace
