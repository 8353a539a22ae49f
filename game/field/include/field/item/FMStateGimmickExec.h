// The gimmick-execution state: runs a gimmick's action between its before-access and after-access
// events. A before-access event stands in front and the action runs when the state is in front
// again (or not at all when the event's start record drops the state); then the after-access
// event is looked for.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMGimmickBase;

class FMStateGimmickExec final : public FMIState {
public:
    static constexpr int32_t kStateId = 21;

    explicit FMStateGimmickExec(int32_t gimmickIndex);
    ~FMStateGimmickExec() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getGimmickIndex() const { return m_gimmickIndex; }
    int32_t getSubMode() const { return m_runner->currentMode(); }

private:
    FMGimmickBase* findGimmick() const;
    // The gimmick's enumeration tag, -1 without the gimmick.
    int32_t eventKey() const;
    // Asks the event check of a trigger group for the key; a found event is queued in front.
    // False when the event check has no event for the group.
    bool requestAccessEvent(int32_t group);
    void enterBefore();
    int32_t updateBefore(float dt);
    void enterExecute();
    int32_t updateExecute(float dt);
    void enterAfter();
    int32_t updateAfter(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateGimmickExec>> m_runner;
    int32_t m_gimmickIndex;
};
