// Damage numbers and the action line: templates and signs, stacking over a character, screen
// clamps, life and the live limit, reaction delays, and the item message's placeholder; the demo
// set's react layout shows a number drawn through the layout shader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "DemoTables.h"
#include "FontsetTestSupport.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "battle/model/BtlRunStats.h"
#include "ambrix/layout/AXLayout.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlBoss.h"
#include "camera/PositionTarget.h"
#include "vxgl/math/Matrix4.h"
#include <cmath>
#include "battle/model/chara/BtlCharaAction.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "save/party/PartyMember.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/presentation/hud/BtlHudDamageNumber.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/PaneBase.h"
#include "battle/BattleProbe.h"

namespace {

class BtlHudDamageTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        btlhudtest::addReactLayout(9);
        btlhudtest::addMessageLayout();
        makeBattle();
        chara = addParty(0, 0, 10);
        ASSERT_NE(chara, nullptr);
        // The screen view maps world (1280 - x, 720 - y, 0) onto screen pixel (x, y).
        battle->getCamera()->setScreenView();
        placeAt(640.0f, 360.0f);
        battle->getHudMgr()->load();
        damage = static_cast<BtlHudDamage*>(battle->getHudMgr()->getPart(BTL_HUD_DAMAGE));
        ASSERT_EQ(damage->getTemplateCount(), 9);
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void placeAt(float x, float y) { chara->setModelPosition(Vector3(1280.0f - x, 720.0f - y, 0.0f)); }
    const BtlHudDamageNumber& last() const { return *damage->getLiveNumbers().back(); }
    ambrix::AXLayout* react() { return battle->getHudMgr()->getLayout(BtlHudMgr::kReactLayout); }

    BtlChara* chara = nullptr;
    BtlHudDamage* damage = nullptr;
};

} // namespace

TEST_F(BtlHudDamageTest, EachKindPicksItsTemplateAndSign) {
    struct Case {
        int32_t value;
        int32_t kind;
        bool critical;
        const char* clonedTemplate;
        const char* numberPane;
        const char* shown;
    };
    const Case cases[] = {
        {120, 0, false, "react_str_00", "Num_dmg_hp", "-120"},
        {120, 0, true, "react_str_02", "Num_dmg_critical", "-120"},
        {7, 1, false, "react_str_01", "Num_dmg_mp", "-7"},
        {50, 2, false, "react_str_00", "Num_dmg_hp", "+50"},
        {9, 3, false, "react_str_01", "Num_dmg_mp", "+9"},
    };
    int n = 0;
    for (const Case& c : cases) {
        chara->setFlag(BTL_FLAG_LAST_HIT, c.critical);
        damage->addNumber(c.value, c.kind, chara);
        const vxgl::scl::CPaneBase* pane = last().getPane();
        char expected[64];
        std::snprintf(expected, sizeof(expected), "Txt_Dmg_%03d_%s", n++, c.clonedTemplate);
        EXPECT_STREQ(pane->getName(), expected) << c.kind;
        EXPECT_TRUE(pane->isVisible());
        std::snprintf(expected, sizeof(expected), "Txt_Dmg_%03d_%s", n - 1, c.numberPane);
        EXPECT_EQ(btlhudtest::paneText(react()->findPane(expected)), c.shown) << expected;
    }
    EXPECT_EQ(damage->getShownNumberCount(), 5);
    EXPECT_EQ(damage->getNumbers().back().kind, 3);
}

TEST_F(BtlHudDamageTest, NumbersStackOnACharacterWithinTheWindowAndStartOverAfterIt) {
    // Row r: 10 r - 20 units right and -40 r - 20 down on a 1280 x 720 screen.
    struct Row {
        float dx, dy;
    };
    const Row rows[] = {{-20, -20}, {-10, -60}, {0, -100}, {10, -140}, {20, -180}, {30, -220}, {30, -220}};
    for (const Row& r : rows) {
        damage->addNumber(10, 0, chara);
        EXPECT_FLOAT_EQ(last().getOffsetX(), r.dx);
        EXPECT_FLOAT_EQ(last().getOffsetY(), r.dy);
        EXPECT_NEAR(last().getScreenX(), 640.0f + r.dx, 0.01f);
        EXPECT_NEAR(last().getScreenY(), 360.0f + r.dy, 0.01f);
        battle->getHudMgr()->update(0.1f);
    }
    // A reaction stacks on its own rows: row 0 is 40 right and 50 down.
    damage->addMessage(4, chara, 0);
    EXPECT_FLOAT_EQ(last().getOffsetX(), 40.0f);
    EXPECT_FLOAT_EQ(last().getOffsetY(), 50.0f);
    // After 1.5 s without any number the next one starts at row 0 again.
    for (int i = 0; i < 16; ++i)
        battle->getHudMgr()->update(0.1f);
    EXPECT_TRUE(damage->getLiveNumbers().empty()) << "every number lived 1.5 s";
    damage->addNumber(10, 0, chara);
    EXPECT_FLOAT_EQ(last().getOffsetX(), -20.0f);
}

TEST_F(BtlHudDamageTest, NumbersStayInsideTheScreen) {
    struct Case {
        float x, y;
        float shownX, shownY;
    };
    // Row 0 adds (-20, -20); the clamps hold x in 0 .. 1152 and y in 72 .. 648 before and after.
    const Case cases[] = {
        {-500.0f, -500.0f, 0.0f, 72.0f}, {5000.0f, 5000.0f, 1132.0f, 628.0f}, {10.0f, 80.0f, 0.0f, 72.0f}};
    for (const Case& c : cases) {
        placeAt(c.x, c.y);
        battle->getHudMgr()->update(2.0f);
        damage->addNumber(1, 0, chara);
        EXPECT_NEAR(last().getScreenX(), c.shownX, 0.01f) << c.x;
        EXPECT_NEAR(last().getScreenY(), c.shownY, 0.01f) << c.y;
    }
}

// A character behind the camera (the close-up of a monster's turn, the party at the camera's back)
// has no screen position: the perspective division mirrors its point through the screen's centre,
// which floated its numbers over the turn timeline. Its numbers wait hidden until it is in view.
TEST_F(BtlHudDamageTest, ANumberOfACharacterBehindTheEyeStaysHiddenUntilItIsAheadAgain) {
    Camera* camera = battle->getCamera();
    const Vector3 eye = camera->getEyePosition();
    const Vector3 behind = eye + (eye - camera->getTarget());
    chara->setModelPosition(behind);
    damage->addNumber(6, 0, chara);
    damage->addMessage(3, chara, 0);
    for (const BtlHudDamageNumber* number : damage->getLiveNumbers()) {
        EXPECT_TRUE(number->isHiddenBehindEye());
        EXPECT_FALSE(number->getPane()->isVisible()) << "drawn at the mirrored place";
    }
    // The camera turns round, so the character's point lies ahead of the eye: the numbers show.
    const Vector3 target = camera->getTarget();
    camera->setTarget(behind);
    damage->update(0.1f);
    for (const BtlHudDamageNumber* number : damage->getLiveNumbers()) {
        EXPECT_FALSE(number->isHiddenBehindEye());
        EXPECT_TRUE(number->getPane()->isVisible());
    }
    camera->setTarget(target);
}

TEST_F(BtlHudDamageTest, TheLiveListHoldsAtMostOneHundredAndOneAndPanesReturnToThePool) {
    for (int i = 0; i < 101; ++i)
        damage->addNumber(i, 0, chara);
    ASSERT_EQ(damage->getLiveNumbers().size(), 101u);
    vxgl::scl::CPaneBase* oldest = damage->getLiveNumbers().front()->getPane();
    damage->addNumber(1000, 0, chara);
    EXPECT_EQ(damage->getLiveNumbers().size(), 101u);
    EXPECT_NE(damage->getLiveNumbers().front()->getPane(), oldest);
    EXPECT_EQ(damage->getCloneCount(), 102);
    // The evicted pane is the next one taken: no new clone.
    damage->addNumber(5, 0, chara);
    EXPECT_EQ(damage->getCloneCount(), 102);
    EXPECT_EQ(last().getPane(), oldest);
    damage->clearNumbers();
    EXPECT_TRUE(damage->getLiveNumbers().empty());
    EXPECT_FALSE(oldest->isVisible());
}

TEST_F(BtlHudDamageTest, AReactionBeyondTheTemplatesShowsNothingAndDelaysRunOnlyWhileNumbersLive) {
    damage->addMessage(9, chara, 0);
    damage->addMessage(-1, chara, 0);
    EXPECT_TRUE(damage->getLiveNumbers().empty());
    EXPECT_EQ(damage->getMessages().size(), 2u) << "recorded as asked";

    // A number first, then a reaction on the same character: the reaction waits 0.2 s.
    damage->addNumber(5, 0, chara);
    EXPECT_FLOAT_EQ(BattleProbe::reactionDelay(*damage, 0), 0.0f);
    damage->addMessage(3, chara, 0);
    EXPECT_FLOAT_EQ(BattleProbe::reactionDelay(*damage, 3), 0.2f);
    vxgl::scl::CAnimatorBase* anim = react()->findAnimator("Tag_react_str_03");
    ASSERT_NE(anim, nullptr);
    battle->getHudMgr()->update(0.1f);
    EXPECT_NEAR(BattleProbe::reactionDelay(*damage, 3), 0.1f, 1e-5f);
    battle->getHudMgr()->update(0.15f);
    EXPECT_FLOAT_EQ(BattleProbe::reactionDelay(*damage, 3), 0.0f) << "first it reaches 0";
    EXPECT_FALSE(anim->isPlaying());
    battle->getHudMgr()->update(0.01f);
    EXPECT_FLOAT_EQ(BattleProbe::reactionDelay(*damage, 3), -1.0f) << "then it plays, on the next frame";
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(BtlHudDamageTest, TheItemMessageFillsOnePlaceholderAndNeverActsAsAFormat) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Used %s.", "Used Potion."},       {"%s and %s", "Potion and %s"},       {"100%% %s", "100% Potion"},
        {"%n%d%x%p %s", "%n%d%x%p Potion"}, {"no placeholder", "no placeholder"}, {"", ""},
    };
    for (const Case& c : cases) {
        char out[BtlHudMessage::kTextBufferSize];
        BtlHudMessage::fillTextPlaceholder(c.format, "Potion", out, sizeof(out));
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Cut to the buffer, terminated.
    const std::string longName(400, 'x');
    char out[BtlHudMessage::kTextBufferSize];
    BtlHudMessage::fillTextPlaceholder("[%s]", longName.c_str(), out, sizeof(out));
    EXPECT_EQ(std::strlen(out), BtlHudMessage::kTextBufferSize - 1);
    BtlHudMessage::fillTextPlaceholder(nullptr, nullptr, out, sizeof(out));
    EXPECT_STREQ(out, "");
}

TEST_F(BtlHudDamageTest, TheActionLineShowsForTwoSecondsAndASecondTextRestartsTheWait) {
    auto* message = static_cast<BtlHudMessage*>(battle->getHudMgr()->getPart(BTL_HUD_MESSAGE));
    ambrix::AXLayout* layout = battle->getHudMgr()->getLayout(15);
    vxgl::scl::CPaneBase* root = layout->findPane("Root_btl_actdisp");
    vxgl::scl::CAnimatorBase* out = layout->findAnimator("Tag_btl_disp_out");
    EXPECT_FALSE(root->isVisible());
    message->showText("Slash");
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(btlhudtest::paneText(layout->findPane("Txt_actdisp_00")), "Slash");
    message->update(1.5f);
    message->showText("Guard");
    message->update(1.5f);
    EXPECT_FALSE(out->isPlaying()) << "the wait started again";
    message->update(0.5f);
    EXPECT_TRUE(out->isPlaying());
    message->hideText();
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(out->isPlaying());
    // Field actions outside the table show nothing.
    message->showFieldActionName(36);
    EXPECT_FALSE(root->isVisible());
}

namespace {

// The battle HUD with the demo set's action caption layout (layout 15).
constexpr int32_t kActionCaptionLayout = 15;

class BtlHudActionCaptionDemoTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        const auto& hud = demodata::hudLayoutDescriptions();
        const auto caption = std::find_if(hud.begin(), hud.end(), [](const auto& entry) {
            return entry.first == BtlHudMgr::getLayoutName(kActionCaptionLayout);
        });
        ASSERT_NE(caption, hud.end());
        btlhudtest::addLayout(kActionCaptionLayout, caption->second);
        makeBattle();
        battle->getHudMgr()->load();
        message = battle->getHudMgr()->getPartAs<BtlHudMessage>(BTL_HUD_MESSAGE);
        layout = battle->getHudMgr()->getLayout(kActionCaptionLayout);
        ASSERT_NE(message, nullptr);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // The message's clock and the layout's animations, a second at 60 frames a second.
    void playSeconds(float seconds) {
        for (int i = 0; i < int(seconds * 60.0f); ++i) {
            message->update(1.0f / 60.0f);
            layout->update(1.0f / 60.0f);
        }
    }
    // The caption as drawn: its text shown under a shown root, and its alpha.
    bool drawn() const {
        const vxgl::scl::CPaneBase* text = layout->findPane("Txt_actdisp_00");
        return text != nullptr && text->isVisibleInTree();
    }
    int alpha() const {
        const vxgl::scl::S_BLEND_INFO* blend = layout->findPane("Txt_actdisp_00")->getBlendInfo(0);
        return blend != nullptr ? int(blend->alpha) : -1;
    }

    BtlHudMessage* message = nullptr;
    ambrix::AXLayout* layout = nullptr;
};

} // namespace

// The caption comes in with its text, stays for its two seconds and then goes: the out animation
// the battle plays takes it off the screen, and the next action's caption comes back in.
TEST_F(BtlHudActionCaptionDemoTest, TheCaptionFadesInStaysAndGoesWithItsOutAnimation) {
    EXPECT_FALSE(drawn());
    for (const char* text : {"Slash", "Guard"}) {
        message->showText(text);
        playSeconds(0.5f);
        EXPECT_TRUE(drawn()) << text;
        EXPECT_EQ(alpha(), 255) << text;
        EXPECT_EQ(btlhudtest::paneText(layout->findPane("Txt_actdisp_00")), text);
        playSeconds(1.0f);
        EXPECT_TRUE(drawn()) << text << " is still within its two seconds";
        playSeconds(1.0f);
        EXPECT_FALSE(drawn()) << text << " is left on the screen after its out animation";
    }
    // A caption replaced while it fades out comes back whole.
    message->showText("Slash");
    playSeconds(2.05f);
    message->showText("Guard");
    playSeconds(0.5f);
    EXPECT_TRUE(drawn());
    EXPECT_EQ(alpha(), 255);
}

TEST_F(BtlHudDamageTest, ANumberOverABossPartFloatsAtItsPointOneMovedByItsTurnedFocusOffset) {
    setBossBattle(true);
    BtlChara* body = addBoss(10);
    ASSERT_NE(body, nullptr);
    BtlChara* part = charas().createBossPart(kDemoBossPartMonster);
    ASSERT_NE(part, nullptr);
    body->attachPart(part);
    ASSERT_TRUE(battle->getBoss()->isBossPart(part));
    ASSERT_NE(part->getModel(), nullptr);
    body->setModelRotation(Vector3(0.0f, 1.5707964f, 0.0f));
    part->setFocusOffset(Vector3(10.0f, 0.0f, 0.0f));
    damage->addNumber(5, 0, part);
    const Vector3 turned = Matrix4::transform(Matrix4::makeRotationY(part->getModelRotation().getY()),
                                              part->getFocusOffset());
    ASSERT_GT(std::fabs(turned.getZ()), 9.0f) << "the heading turns the offset";
    const Vector3 expected = getCharaPoint(*part->getModel(), 1) + turned;
    const Vector3 at = last().getWorldPosition();
    EXPECT_NEAR(at.getX(), expected.getX(), 1e-3f);
    EXPECT_NEAR(at.getY(), expected.getY(), 1e-3f);
    EXPECT_NEAR(at.getZ(), expected.getZ(), 1e-3f);
    // The body itself is no part: its point 5, without the offset.
    body->setFocusOffset(Vector3(10.0f, 0.0f, 0.0f));
    damage->addNumber(5, 0, body);
    const Vector3 point5 = getCharaPoint(*body->getModel(), 5);
    EXPECT_NEAR(last().getWorldPosition().getX(), point5.getX(), 1e-3f);
    EXPECT_NEAR(last().getWorldPosition().getZ(), point5.getZ(), 1e-3f);
}

TEST_F(BtlHudDamageTest, ASkillActionNamesItsSkillOnTheActionLine) {
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    ASSERT_TRUE(PartyData::getInstance()->loadPartySkill());
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
        UserDataParty::getMember(slot)->rebuildSkillLists();
    // A member made once its skills are known.
    BtlChara* user = addParty(1, 1, 10);
    ASSERT_NE(user, nullptr);
    const int32_t nameId = getSkillNameId(user->getSkillId(0));
    ASSERT_GE(nameId, 0);
    writePlain("Saves_EN/Text/strCombineAll.xml",
               "<root><t String_No='" + std::to_string(nameId) + "' Text='Slash'/></root>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    BtlChara* monster = addMonster(0);
    ASSERT_NE(monster, nullptr);
    ambrix::AXLayout* layout = battle->getHudMgr()->getLayout(15);
    ASSERT_FALSE(layout->findPane("Root_btl_actdisp")->isVisible());

    BtlCharaAction* action = user->pushAction(BTL_ACTION_SKILL, 0, 0, nullptr, 0);
    ASSERT_NE(action, nullptr);
    action->setTargetId(monster->getBattleId());
    user->beginAction();
    battle->deliverBattleEvents();
    EXPECT_TRUE(layout->findPane("Root_btl_actdisp")->isVisible());
    EXPECT_EQ(btlhudtest::paneText(layout->findPane("Txt_actdisp_00")), "Slash");
    TextDataXml::releaseInstance();
    SkillData::releaseInstance();
}

namespace {

// The battle HUD with the demo set's react layout, drawn on a graphics device through the layout
// shader.
class BtlHudDamageDemoLayoutTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        BtlRunStats::reset();
        const auto& hud = demodata::hudLayoutDescriptions();
        const auto react = std::find_if(hud.begin(), hud.end(), [](const auto& entry) {
            return entry.first == BtlHudMgr::getLayoutName(BtlHudMgr::kReactLayout);
        });
        ASSERT_NE(react, hud.end());
        btlhudtest::addLayout(BtlHudMgr::kReactLayout, react->second);
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &gpuAllocator);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        shader = vxgl::scl::CLayoutShader::create(&gpuAllocator);
        ASSERT_TRUE(shader->initialize(device, nullptr, nullptr));
        ASSERT_TRUE(ambrix::AXLayoutSystem::getInstance()->setupDrawing(device, shader));
        ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
        // A font, so that texts turn into draw-text jobs.
        const std::vector<uint8_t> font = scltext::makeUniformFontset();
        fontset = vxgl::CFontset::create(font.data(), font.size());
        mapper = vxgl::CFontsetCacheMapper::create(fontset, 64, nullptr, 1);
        writer = vxgl::CFontsetWriter::create(16, nullptr);
        ambrix::AXLayoutSystem::getInstance()->getLayoutLibrarySystem()->setFontSystem(fontset, mapper, writer);
        makeBattle();
        chara = addParty(0, 0, 10);
        ASSERT_NE(chara, nullptr);
        battle->getCamera()->setScreenView();
        chara->setModelPosition(Vector3(640.0f, 360.0f, 0.0f));
        battle->getHudMgr()->load();
        damage = static_cast<BtlHudDamage*>(battle->getHudMgr()->getPart(BTL_HUD_DAMAGE));
        ASSERT_NE(damage, nullptr);
    }
    void TearDown() override {
        // The HUD's layouts go with the battle, then the drawing, before the heaps go.
        destroyGameObject(battle);
        battle = nullptr;
        ambrix::AXLayoutSystem::destroyInstance();
        for (vxgl::CResource* resource : {static_cast<vxgl::CResource*>(writer), static_cast<vxgl::CResource*>(mapper),
                                          static_cast<vxgl::CResource*>(fontset)})
            if (resource != nullptr)
                resource->release();
        if (shader != nullptr)
            shader->release();
        if (device != nullptr)
            device->release();
        platform::gpu::resetDisplayControls();
        BtlRunStats::reset();
        BattleTest::TearDown();
    }

    dx11test::CountingAllocator gpuAllocator;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::scl::CLayoutShader* shader = nullptr;
    vxgl::CFontset* fontset = nullptr;
    vxgl::CFontsetCacheMapper* mapper = nullptr;
    vxgl::CFontsetWriter* writer = nullptr;
    BtlChara* chara = nullptr;
    BtlHudDamage* damage = nullptr;
};

} // namespace

// The hit of the seeded playthrough's battle: 61 damage shows as "-61" in the copy of the HP
// template's number pane, a box with a size, and the copy reaches the layout shader as packets.
// Without the templates the layout had no react_str_NN, so the number got no pane at all.
TEST_F(BtlHudDamageDemoLayoutTest, SixtyOneDamageShowsAndDrawsThroughTheLayoutShader) {
    ambrix::AXLayout* react = battle->getHudMgr()->getLayout(BtlHudMgr::kReactLayout);
    ASSERT_NE(react, nullptr);
    EXPECT_EQ(damage->getTemplateCount(), 48);
    battle->getHudMgr()->draw();
    EXPECT_EQ(react->getPacketsRecorded(), 0u) << "the templates are hidden";

    damage->addNumber(61, 0, chara);
    ASSERT_EQ(damage->getLiveNumbers().size(), 1u);
    EXPECT_STREQ(damage->getLiveNumbers().back()->getPane()->getName(), "Txt_Dmg_000_react_str_00");
    const vxgl::scl::CPaneBase* number = react->findPane("Txt_Dmg_000_Num_dmg_hp");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(btlhudtest::paneText(number), "-61");
    EXPECT_TRUE(number->isVisibleInTree());
    EXPECT_GT(number->getSize()[0], 0);
    EXPECT_GT(number->getSize()[1], 0);
    EXPECT_STREQ(BtlRunStats::getFirstDamageNumberText(), "-61");

    battle->getHudMgr()->update(0.016f);
    battle->getHudMgr()->draw();
    EXPECT_GT(react->getPacketsRecorded(), 0u);
    EXPECT_EQ(BtlRunStats::getDamageNumberFrames(), 1);
    EXPECT_EQ(uint64_t(BtlRunStats::getDamageNumberPackets()), react->getPacketsRecorded());

    // A reaction text of the demo set's templates shows too.
    damage->addMessage(4, chara, 0);
    EXPECT_EQ(btlhudtest::paneText(react->findPane("Txt_Dmg_001_Txt_react_str_04")), "WEAK!");
}

