// The reaction stream: plays the reaction to a used gimmick in five phases, one component each,
// chosen by the gimmick type's reaction descriptor: the player's gesture, the gimmick's own
// reaction, the hand-over of items, a short effect, and the after-step (a follow-up event, the
// gimmick going, a talk topic, a teleport). The player's brain is held and the field enemies wait
// meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "field/item/FMGimmickReactComponentBase.h"
#include "field/item/FMItemList.h"

class FMGimmickBase;
class FMICharacter;

class FMStateGimmickReactMainStream final : public FMIState, public FMGimmickReaction {
public:
    static constexpr int32_t kStateId = 19;
    static constexpr int32_t kPhaseCount = 5;
    enum Phase : int32_t { PHASE_PLAYER = 0, PHASE_GIMMICK, PHASE_GET_ITEM, PHASE_WAIT, PHASE_AFTER };

    // The stream for a gimmick of the current map and a descriptor index (0..2); null when the
    // gimmick is not placed or its type has no row.
    static FMStateGimmickReactMainStream* create(int32_t gimmickIndex, int32_t descriptorIndex);
    // The component of a phase for a descriptor value; any value without a class gives the base.
    static std::unique_ptr<FMGimmickReactComponentBase> makeComponent(int32_t phase, int32_t kind);

    // Built through create, which fills its components.
    explicit FMStateGimmickReactMainStream(int32_t gimmickIndex);
    ~FMStateGimmickReactMainStream() override;

    void initialize() override;
    // Destroys the components, gives the player its brain back and lets the enemies move.
    void finalize() override;
    bool update(float dt) override;
    bool render() override;

    void setItemsToGive(const FMItemList& items) { m_itemsToGive = items; }
    void setCollectKey(int32_t key) { m_collectKey = key; }

    FMICharacter* getPlayer() const override { return m_player; }
    FMGimmickBase* getGimmick() const override { return m_gimmick; }
    int32_t getGimmickIndex() const { return m_gimmickIndex; }
    int32_t getCollectKey() const override { return m_collectKey; }
    const FMItemList& getItemsToGive() const override { return m_itemsToGive; }
    FMItemList& getObtained() override { return m_obtained; }
    bool& obtainedFlag() override { return m_itemsObtained; }
    bool& secondFlag() override { return m_secondFlag; }
    int32_t getPhase() const { return m_runner->currentMode(); }
    FMGimmickReactComponentBase* getComponent(int32_t phase) const;
    // Links a follow-up event to the stream and queues it in front.
    void requestFollowUpEvent(int32_t eventId) override;

private:
    void enterPhase();
    int32_t updatePhase(float dt);
    void drawPhase();

    std::unique_ptr<UtilMode<FMStateGimmickReactMainStream>> m_runner;
    std::array<std::unique_ptr<FMGimmickReactComponentBase>, kPhaseCount> m_components;
    FMGimmickReactComponentBase* m_current = nullptr;
    FMICharacter* m_player = nullptr;
    FMGimmickBase* m_gimmick = nullptr;
    FMItemList m_obtained;
    FMItemList m_itemsToGive;
    int32_t m_collectKey = -1;
    bool m_itemsObtained = false;
    bool m_secondFlag = false;
    int32_t m_gimmickIndex;
    bool m_finalized = false;
};
