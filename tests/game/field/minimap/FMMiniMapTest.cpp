// The field minimap over a scene file: the radar placement of a map, the fade across the border,
// symbols following characters and gimmicks, and the point marker held within reach.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PackArchiveTestSupport.h"
#include "field/character/FMICharacter.h"
#include "field/gimmick/FMIGimmick.h"
#include "field/minimap/FMFieldEffectPlayer.h"
#include "field/minimap/FMMiniMap.h"
#include "camera/effect/ScreenEffectPlayer.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"

namespace {

// Runs the minimap on a small scene written to the test file system, with a character and a
// gimmick whose placement the tests set by hand. A map first binds its nodes from that scene and
// then takes a map number, which picks the terrain picture that the fade and the symbols are
// measured against. Symbols hold pointers to the map, their node and their target, and move the
// node when updated. The marker's reach is a static calculation that needs no scene. The last test
// loads an effect script and plays groups from it.
class MiniMapCharacter final : public FMICharacter {
public:
    MiniMapCharacter() : FMICharacter(0, 1) {}
};

class MiniMapGimmick final : public FMIGimmick {
public:
    // The answers come from plain fields, so a test can move, turn or switch off the gimmick
    // between two updates.
    bool isActive() const override { return active; }
    Vector3 getPosition() const override { return position; }
    float getRotationY() const override { return rotation; }
    bool active = true;
    Vector3 position{0.0f};
    float rotation = 0.0f;
};

// The terrain picture at (10, 20), 200 x 100: the inner rectangle is (18, 28) to (202, 112).
class FMMiniMapTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        // The scene has to be written before a test binds a map to it. The terrain's numbers
        // matter: an 8 unit border inside 10 to 210 and 20 to 120 gives the inner rectangle named
        // above.
        writeFile(FMMiniMap::kScenePath, packtest::bytesOf(
                  "<root><image name='map_bg' size='120,80'/><image name='map_frame' size='140,140'/>"
                  "<image name='terrain_img' pos='10,20,0' size='200,100'/><image name='stencil_terrain'/>"
                  "<image name='pointrock' size='16,16'/><image name='pointrock_icon'/><image name='mist'/>"
                  "<node name='npc_node'/><image name='icon_npc' size='10,6'/></root>"));
    }
};

TEST_F(FMMiniMapTest, SymbolsFadeAcrossTheEightUnitBorderOfTheTerrain) {
    FMMiniMap map;
    map.bindNodes();
    // Binding alone hides the mist, before a map has been chosen.
    EXPECT_FALSE(UINode::findNode(map.getScene()->getRoot(), "mist")->isVisible());
    map.setMap(3);
    ASSERT_NE(map.getTerrain(), nullptr);
    EXPECT_EQ(map.getTerrain()->getImageIndex(), 3) << "one terrain picture per map";
    EXPECT_EQ(map.getTerrain()->getAddressU(), UIImage::kAddressBorder);
    EXPECT_EQ(map.getTerrain()->getAddressV(), UIImage::kAddressBorder);
    struct Case {
        float x, y;
        int32_t alpha;
    } const cases[] = {
        {18.0f, 60.0f, 255}, {202.0f, 112.0f, 255}, {100.0f, 60.0f, 255},  // inner edges inclusive
        {14.0f, 60.0f, 127}, {206.0f, 60.0f, 127},                          // 4 into the side strips
        {100.0f, 24.0f, 127}, {100.0f, 116.0f, 127}, {10.0f, 60.0f, 0},     // top, bottom, outer edge
        {9.0f, 60.0f, 0},    {100.0f, 121.0f, 0},                           // outside
    };
    // Alpha falls in a straight line over the border and drops its fraction: x = 14 is 4 of 8
    // units in from the outer edge at 10, and 255 * 4 / 8 = 127.5 gives 127. Outside the picture
    // it stays at 0 and does not go negative.
    for (const Case& c : cases)
        EXPECT_EQ(map.alphaAt(c.x, c.y), c.alpha) << c.x << ", " << c.y;
    // The refused number leaves the earlier choice in place and does not clear it.
    map.setMap(368);
    EXPECT_EQ(map.getMapNumber(), 3) << "a map number outside the table is ignored";
}

TEST_F(FMMiniMapTest, CharacterAndGimmickSymbolsFollowTheirTargets) {
    FMMiniMap map;
    map.bindNodes();
    map.setMap(0);
    // Different offsets on the two axes would show up a swap: the character lands at 40 - 5 = 35
    // and 30 - 2 = 28.
    map.getTerrain()->setScrollOffset(Vector2(5.0f, 2.0f));
    // These nodes are not in the scene file; they are declared before the symbols that point at
    // them, so they outlive them.
    UIImage npcNode(map.getScene());
    UIImage gimmickNode(map.getScene());
    MiniMapCharacter npc;
    npc.setPosition(Vector3(40.0f, 7.0f, 30.0f));
    MiniMapGimmick box;
    box.position = Vector3(-10.0f, 0.0f, 12.0f);
    box.rotation = 0.5f;
    FMMapSymbolCharacter npcSymbol(&map, &npcNode, &npc);
    FMMapSymbolGimmick gimmickSymbol(&map, &gimmickNode, &box);
    // A step of no time is enough, since the symbol takes its target's place directly and does not
    // glide there.
    npcSymbol.update(0.0f);
    gimmickSymbol.update(0.0f);
    // Field x and z become radar x and y, less the terrain's scroll; the height is dropped.
    EXPECT_FLOAT_EQ(npcNode.getPosition().getX(), 35.0f);
    EXPECT_FLOAT_EQ(npcNode.getPosition().getY(), 28.0f);
    EXPECT_FLOAT_EQ(npcNode.getPosition().getZ(), 0.0f);
    EXPECT_TRUE(gimmickNode.isVisible());
    EXPECT_FLOAT_EQ(gimmickNode.getPosition().getX(), -15.0f);
    // The symbol is turned half a circle from the gimmick's yaw, so 0.5 becomes about 3.64.
    EXPECT_FLOAT_EQ(gimmickNode.getRotationZ(), 0.5f + std::numbers::pi_v<float>);
    box.active = false;
    // The gimmick moves as well as switching off: had the symbol followed, its x would be 90 - 5 =
    // 85.
    box.position = Vector3(90.0f, 0.0f, 90.0f);
    gimmickSymbol.update(0.0f);
    EXPECT_FALSE(gimmickNode.isVisible());
    EXPECT_FLOAT_EQ(gimmickNode.getPosition().getX(), -15.0f) << "an inactive gimmick's symbol stays put";
    Vector4 colour(0.3f, 0.6f, 0.9f, 1.5f);
    // An alpha of 1.5 comes out as 1.0.
    EXPECT_FLOAT_EQ(npcSymbol.dimColour(colour)[3], 1.0f);
    EXPECT_EQ(npcSymbol.getTarget(), &npc);
}

TEST_F(FMMiniMapTest, ThePointMarkerIsHeldOneHundredUnitsFromThePlayer) {
    const Vector3 player(50.0f, 50.0f, 0.0f);
    // The offset is (60, 80), exactly 100 long, so a point on the limit is returned unchanged.
    const Vector3 near = FMMiniMap::pointWithinReach(player, Vector3(110.0f, 130.0f, 0.0f));
    EXPECT_FLOAT_EQ(near.getX(), 110.0f);
    EXPECT_FLOAT_EQ(near.getY(), 130.0f);
    // The offset (300, 400) is 500 long and is scaled by 100 / 500 to (60, 80), which lands on the
    // same point as the near case.
    const Vector3 far = FMMiniMap::pointWithinReach(player, Vector3(350.0f, 450.0f, 0.0f));
    EXPECT_FLOAT_EQ(far.getX(), 110.0f) << "300, 400 away: on the circle in its direction";
    EXPECT_FLOAT_EQ(far.getY(), 130.0f);
}

} // namespace

using FMFieldEffectPlayerTest = packtest::FileSystemTest;

TEST_F(FMFieldEffectPlayerTest, ALoadedScriptKeepsItsGroupsForPlay) {
    // The script must be in place before load reads it.
    writeFile(FMFieldEffectPlayer::kScriptPath,
              packtest::bytesOf("<root><grp><eff eff_no=\"10\"/></grp><grp><eff eff_no=\"11\"/></grp></root>"));
    FMFieldEffectPlayer player;
    player.load();
    ASSERT_EQ(player.getScriptPlayer()->getGroups().size(), 2u);
    // Groups are numbered from 0, so 1 is the second and last one here. The id returned can be 0
    // as well, so a caller must test for -1 and not for zero.
    EXPECT_EQ(player.play(1, Vector3(0.0f), 1.0f, Vector3(0.0f)), 0) << "the first play takes id 0";
    EXPECT_EQ(player.play(2, Vector3(0.0f), 1.0f, Vector3(0.0f)), -1) << "past the groups read";
}
