// The delivery gimmick on a running field: the item its first parameter names starts the
// reaction stream, any other item or none leaves it usable; and the two-state hooks of the
// interactive base.
#include "../FieldStateFixture.h"

#include "field/gimmick/FMGimmickFactory.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/interactive/FMIntaractiveGimmick.h"
#include "field/item/FMStateGimmickReactMainStream.h"

namespace {

// The field is started in SetUp, so each test begins with a running field and its managers already
// in place.
class FieldInteractiveGimmickTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
    }
    // Dereferences the global pointer without a check, so call it only after startField().
    static FMGimmickManager& gimmicks() { return *FMGlobal::getGimmickManager(); }
};

// Counts its hooks; switches on request.
class CountingInteractive final : public FMIntaractiveGimmickBase {
public:
    using FMIntaractiveGimmickBase::FMIntaractiveGimmickBase;
    void updateOffState(float) override { ++offUpdates; }
    void enterOffState() override { ++offEnters; }
    void updateOnState(float) override { ++onUpdates; }
    void enterOnState() override { ++onEnters; }
    // Gives the tests a public way to switchState; the hooks are counted in the update calls that
    // follow.
    void turn(bool on) { switchState(on); }
    int offUpdates = 0, offEnters = 0, onUpdates = 0, onEnters = 0;
};

} // namespace

TEST_F(FieldInteractiveGimmickTest, TheDeliveryReactsOnlyToItsItem) {
    FMGimmickProperty record;
    record.fixID = 1;
    record.gimmickTypeTag = FMIntaractiveBridge::kTypeId;
    record.formTag = 1;
    record.values[0] = 120;
    FMGimmickBase* gimmick = gimmicks().addGimmick(fieldstate::kMap, record);
    gimmicks().placeGimmicks(fieldstate::kMap, -1);
    // The cast yields null both for a null gimmick and for one of another type, so the one
    // assertion below covers both.
    auto* bridge = dynamic_cast<FMIntaractiveBridge*>(gimmick);
    ASSERT_NE(bridge, nullptr) << "type 29 builds the delivery gimmick";

    // The refused items come first, because an accepted one changes the field state. -1 stands for
    // no item, and 121 misses the wanted 120 by one.
    for (int32_t item : {-1, 121}) {
        bridge->setUseItemId(item);
        bridge->execute();
        EXPECT_EQ(states().getCurrentStateId(), FM_STATE_NORMAL) << item;
        EXPECT_TRUE(bridge->isEnabled());
    }
    // The same gimmick now gets its item, which also shows that the two refusals did not use it
    // up.
    bridge->setUseItemId(120);
    bridge->execute();
    EXPECT_EQ(states().getCurrentStateId(), FMStateGimmickReactMainStream::kStateId);
}

TEST_F(FieldInteractiveGimmickTest, EnterHooksRunOnceOnTheFrameAfterAChange) {
    auto* record = new FMGimmickProperty();
    record->gimmickTypeTag = FMIntaractiveBridge::kTypeId;
    CountingInteractive gimmick(0, 0, record);
    gimmick.initialize();
    for (int i = 0; i < 3; ++i)
        gimmick.update(fieldstate::kFrame);
    EXPECT_EQ(gimmick.offUpdates, 3);
    EXPECT_EQ(gimmick.offEnters, 0) << "a fresh gimmick runs no enter hook";
    gimmick.turn(true);
    // Two updates after one switch tell the hooks apart: the enter hook counts 1, the update hook
    // 2.
    gimmick.update(fieldstate::kFrame);
    gimmick.update(fieldstate::kFrame);
    EXPECT_EQ(gimmick.onEnters, 1);
    EXPECT_EQ(gimmick.onUpdates, 2);
    gimmick.turn(false);
    // One update runs both the enter hook and the update hook, so offUpdates goes from 3 to 4.
    gimmick.update(fieldstate::kFrame);
    EXPECT_EQ(gimmick.offEnters, 1);
    EXPECT_EQ(gimmick.offUpdates, 4);
    gimmick.finalize();
}
