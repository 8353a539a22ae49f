// The get-item state: puts a list of items into the player's stock (the stock clamps each count),
// appends them with the counts asked for to its caller's obtained list, tells the caller they were
// obtained and shows the caller's obtained list in the field's item log. It needs no input and
// finishes on its third update.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "field/item/FMItemList.h"

class FMStateGetItem final : public FMIState {
public:
    static constexpr int32_t kStateId = 44;
    // The knowledge level an obtained item reaches.
    static constexpr int32_t kItemKnowledge = 10;

    FMStateGetItem();
    ~FMStateGetItem() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    // The request's values, stored after initialize: the items to give (copied), the caller's
    // obtained list (null: nothing is recorded), its obtained flag and a second flag (kept, never
    // written; both may be null).
    void setRequest(const FMItemList& items, FMItemList* obtained, bool* obtainedFlag, bool* secondFlag);
    const FMItemList& getItems() const { return m_items; }
    int32_t getMode() const { return m_runner->currentMode(); }

private:
    int32_t updateGive(float dt);
    void enterShow();
    int32_t updateShow(float dt);
    int32_t updateFinish(float dt);
    void drawWorld();

    std::unique_ptr<UtilMode<FMStateGetItem>> m_runner;
    FMItemList m_items;
    FMItemList* m_obtained = nullptr;
    bool* m_obtainedFlag = nullptr;
    bool* m_secondFlag = nullptr;
    int32_t m_spare = 0;
};
