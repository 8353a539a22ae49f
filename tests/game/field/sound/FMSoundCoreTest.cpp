// The field's point and line ambient sounds over the effect player: starting, keeping, dropping and
// restarting emitter sounds, plain sounds, sounds on named objects, line groups and their segments,
// and switching the core on and off.
#include "field/sound/FMSoundCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldSoundTables.h"
#include "MountedRootSupport.h"
#include "SoundFrontEndScope.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "data/sound/SoundUtil.h"
#include "data/tags/TagTables.h"
#include "field/mode/FMGlobal.h"
#include "field/sound/FMSoundMapData.h"
#include "field/world/FMStage.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

constexpr const char* kSoundMap = "FIELDMAP_S01_M_CENTER";
constexpr const char* kOtherMap = "FIELDMAP_S02_L_HAP_MAIN";

class FMSoundCoreTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        m_sound = std::make_unique<testsupport::SoundFrontEndScope>();
        ASSERT_TRUE(m_sound->ok);
        SoundUtil::getSePlayer()->reset();
        SoundUtil::computeSeRunTable();
        for (int32_t kind = 0; kind < 3; ++kind)
            SoundUtil::setSeBankSlot(kind, kind);
        stage.setField(&field);
        FMGlobal::setStage(&stage);
        // Two effects the player can place (bank effects).
        for (int32_t id = 0; id < kSeTagCount && bankTags.size() < 2; ++id)
            if (SoundUtil::getSeKind(id) >= 0 && SoundUtil::getSeKind(id) < 3)
                bankTags.push_back(getTagName(TagGroup::Se, id, ""));
        ASSERT_EQ(bankTags.size(), 2u);
        map = findFieldMapTag(kSoundMap);
    }
    void TearDown() override {
        core.reset();
        FMSoundMapData::releaseInstance();
        FMGlobal::unsetStage();
        stage.setField(nullptr);
        for (int32_t kind = 0; kind < 3; ++kind)
            SoundUtil::setSeBankSlot(kind, -1);
        m_sound.reset();
        MountedRootTest::TearDown();
    }
    FolderTableSink& sink() {
        if (m_sink == nullptr)
            m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves"});
        return *m_sink;
    }
    void loadPoints(const std::vector<SoundPointRowInput>& rows) {
        ASSERT_TRUE(writeSoundPointTable(sink(), rows));
        ASSERT_TRUE(FMSoundMapData::getInstance()->loadPoints());
    }
    void loadLines(const std::vector<SoundLineRowInput>& rows) {
        ASSERT_TRUE(writeSoundLineTable(sink(), rows));
        ASSERT_TRUE(FMSoundMapData::getInstance()->loadLines());
    }
    // One frame: the core's update, then the effect player's (which forgets this frame's starts).
    void frame() {
        core.update(1.0f / 60.0f);
        SoundUtil::getSePlayer()->update(1.0f / 60.0f);
    }
    static ambrix::AXSoundBuffer3D* buffer(int32_t handle) { return SoundUtil::getSePlayer()->get3DBuffer(handle); }
    static int32_t seId(const std::string& tag) { return findSeTag(tag.c_str()); }

    FMStage stage;
    ambrix::AXField field;
    std::unique_ptr<FMSoundCore> owned = std::make_unique<FMSoundCore>();
    FMSoundCore& core = *owned;
    std::vector<std::string> bankTags;
    int32_t map = -1;
    std::unique_ptr<FolderTableSink> m_sink;
    std::unique_ptr<testsupport::SoundFrontEndScope> m_sound;
};

TEST_F(FMSoundCoreTest, APointSoundFadesInKeepsPlayingAndRestartsTheFrameAfterItEnds) {
    loadPoints({{kSoundMap, "", std::array<float, 3>{100.0f, 0.0f, 50.0f}, bankTags[0], 2000.0f, 100.0f, 0.5f}});
    core.setMap(map);
    frame();
    ASSERT_EQ(core.getPointSoundHandles().size(), 1u);
    const int32_t handle = core.getPointSoundHandles()[0].handle;
    EXPECT_EQ(buffer(handle)->getState(), ambrix::AXSoundBuffer::kPlaying);
    EXPECT_TRUE(buffer(handle)->isFadingIn());
    EXPECT_FLOAT_EQ(buffer(handle)->getRequest3D().position[0], 100.0f);
    S_SE_HANDLE_INFO sent{};
    ASSERT_EQ(vxslSeManagerGetHandleInfo(SoundUtil::getSePlayer()->getManager()->getManager(), buffer(handle)->getHandle(),
                                         &sent),
              0);
    EXPECT_FLOAT_EQ(sent.maxDistance, 2000.0f);
    EXPECT_FLOAT_EQ(sent.minDistance, 100.0f);
    // Playing: nothing more starts.
    frame();
    EXPECT_EQ(core.getPointSoundHandles().size(), 1u);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 1);
    // It ends: the next update drops it, the one after starts it again.
    buffer(handle)->stop(0.0f);
    frame();
    EXPECT_TRUE(core.getPointSoundHandles().empty());
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
    frame();
    EXPECT_EQ(core.getPointSoundHandles().size(), 1u);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 1);
}

TEST_F(FMSoundCoreTest, AFadingOutPointSoundGetsANewInstanceAtOnce) {
    loadPoints({{kSoundMap, "", std::nullopt, bankTags[0], 2000.0f, 100.0f, 1.0f}});
    core.setMap(map);
    frame();
    ASSERT_EQ(core.getPointSoundHandles().size(), 1u);
    buffer(core.getPointSoundHandles()[0].handle)->startFadeOut(1.0f, 1.0f);
    frame();
    ASSERT_EQ(core.getPointSoundHandles().size(), 2u);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 2) << "the old one plays on while it fades";
}

TEST_F(FMSoundCoreTest, PlainAndObjectBoundPointSounds) {
    ambrix::AXFieldObject fountainA, fountainB, bench;
    fountainA.getLayers()[0].translation = Vector3(1000.0f, 0.0f, 0.0f);
    fountainB.getLayers()[0].translation = Vector3(0.0f, 0.0f, 3000.0f);
    field.addObject(&fountainA, "obj_fountain_01");
    field.addObject(&fountainB, "obj_fountain_02");
    field.addObject(&bench, "obj_bench");
    loadPoints({{kSoundMap, "obj_fountain*", std::array<float, 3>{0.0f, 50.0f, 0.0f}, bankTags[0], 900.0f, 10.0f, 1.0f},
                {kSoundMap, "", std::nullopt, bankTags[1], 300.0f, 300.0f, 0.8f}});
    core.setMap(map);
    frame();
    frame();
    // The object name matches two objects: two sounds at their positions plus the offset, no
    // fade-in.
    ASSERT_EQ(core.getPointSoundHandles().size(), 2u);
    const ambrix::AXSoundBuffer3D* a = buffer(core.getPointSoundHandles()[0].handle);
    const ambrix::AXSoundBuffer3D* b = buffer(core.getPointSoundHandles()[1].handle);
    EXPECT_FLOAT_EQ(a->getRequest3D().position[0], 1000.0f);
    EXPECT_FLOAT_EQ(a->getRequest3D().position[1], 50.0f);
    EXPECT_FLOAT_EQ(b->getRequest3D().position[2], 3000.0f);
    EXPECT_FALSE(a->isFadingIn());
    // Equal distances: a plain effect, requested every frame, listed once.
    EXPECT_EQ(core.getPlainSoundIds(), std::vector<int32_t>{seId(bankTags[1])});
    EXPECT_EQ(SoundUtil::countSeInUse(), 1);
    // Switching off stops all of them.
    core.setActive(false, false);
    EXPECT_EQ(SoundUtil::countSeInUse(), 0);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
    EXPECT_TRUE(core.getPointSoundHandles().empty());
    EXPECT_TRUE(core.getPlainSoundIds().empty());
}

TEST_F(FMSoundCoreTest, PendingFlagsAndSwitching) {
    loadPoints({{kOtherMap, "", std::nullopt, bankTags[0], 2000.0f, 100.0f, 1.0f}});
    core.setMap(map);
    EXPECT_TRUE(core.isActive());
    EXPECT_TRUE(core.arePointsPending());
    frame();
    // No points on this map: the flag clears, and setting the same map does not set it back.
    EXPECT_FALSE(core.arePointsPending());
    EXPECT_FALSE(core.areLinesPending());
    core.setMap(map);
    EXPECT_FALSE(core.arePointsPending());
    core.setMap(findFieldMapTag(kOtherMap));
    EXPECT_TRUE(core.arePointsPending());
    frame();
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 1);
    // Off twice without force: the second does nothing; forced, the lists are emptied anyway.
    core.setActive(false, false);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
    core.setActive(true, false);
    frame();
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 1);
    core.reset();
    EXPECT_FALSE(core.isActive());
    EXPECT_TRUE(core.getPointSoundHandles().empty());
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
    // Off, nothing starts.
    frame();
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
}

TEST_F(FMSoundCoreTest, LineGroupsPlayUpToTheFirstMissingNumber) {
    auto line = [&](int group, float x) {
        return SoundLineRowInput{kSoundMap, "", {x, 0.0f, 0.0f}, {x, 0.0f, 1000.0f}, group, bankTags[0],
                                 5000.0f, 100.0f, 1.0f};
    };
    loadLines({line(0, 100.0f), line(1, 200.0f), line(3, 300.0f), line(0, -100.0f)});
    core.setMap(map);
    frame();
    ASSERT_EQ(core.getLineSoundHandles().size(), 2u);
    const int32_t id = seId(bankTags[0]);
    EXPECT_EQ(core.getLineSoundHandles()[0].key, id * FMSoundCore::kLineGroupCount + 0);
    EXPECT_EQ(core.getLineSoundHandles()[1].key, id * FMSoundCore::kLineGroupCount + 1);
    // Group 1's single segment at x = 200 is heard at its nearest point to the listener (the origin).
    const ambrix::AXSoundBuffer3D* second = buffer(core.getLineSoundHandles()[1].handle);
    EXPECT_FLOAT_EQ(second->getRequest3D().position[0], 200.0f);
    EXPECT_FLOAT_EQ(second->getRequest3D().position[2], 0.0f);
    // Playing sounds are moved, not started again.
    const int32_t first = core.getLineSoundHandles()[0].handle;
    core.update(1.0f / 60.0f);
    ASSERT_EQ(core.getLineSoundHandles().size(), 2u);
    EXPECT_EQ(core.getLineSoundHandles()[0].handle, first);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 2);
}

TEST(FMSoundCoreLineTest, LinePositionUsesAtMostTenSegments) {
    std::vector<FMSoundLine> lines(11);
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].startPos = Vector3(1000.0f + float(i), 0.0f, 0.0f);
        lines[i].endPos = Vector3(1000.0f + float(i), 0.0f, 500.0f);
    }
    // The eleventh segment passes through the listener; it is not used.
    lines[10].startPos = Vector3(0.0f, 0.0f, -10.0f);
    lines[10].endPos = Vector3(0.0f, 0.0f, 10.0f);
    Vector4 at(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(FMSoundCore::getLinePosition(at, Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), lines));
    EXPECT_GT(at.x(), 900.0f);
    // No segments: no position. A segment of no length is a point.
    EXPECT_FALSE(FMSoundCore::getLinePosition(at, Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), {}));
    std::vector<FMSoundLine> point(1);
    point[0].startPos = point[0].endPos = Vector3(30.0f, 40.0f, 0.0f);
    ASSERT_TRUE(FMSoundCore::getLinePosition(at, Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), point));
    EXPECT_FLOAT_EQ(at.x(), 30.0f);
    EXPECT_FLOAT_EQ(at.y(), 40.0f);
}

} // namespace
