// The select-item state: silences every character's chatter, lets the player pick an item from a
// filtered list in the item panel and confirm it with a Yes/No choice under a balloon; with
// nothing to choose from it shows the request's system message instead and ends. Nothing in the
// game fills the candidate list yet, so the state always takes the message path. Items of
// category 29 are never offered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class Balloon;
class ItemInfo;
class SaveMessageBalloon;
class SimpleMenuCtrl;

// The request's 24 bytes: the item category filter (-1 none), the system message shown when there
// is nothing to choose, and four words the state does not read.
struct FMSelectItemRequest {
    int32_t categoryFilter = -1;
    int32_t emptyMessage = -1;
    int32_t reserved[4] = {};
};
static_assert(sizeof(FMSelectItemRequest) == 24);

class FMStateSelectItem final : public FMIState {
public:
    static constexpr int32_t kStateId = 11;
    static constexpr int32_t kHiddenCategory = 29;
    static constexpr const char* kItemPanelPath = "Saves/ui/q27_item_info/uil_q27_item_info.xml";
    // Where the item display puts the information panel on the screen.
    static constexpr int32_t kItemPanelX = 480;
    static constexpr int32_t kItemPanelY = 70;

    enum Mode : int32_t { MODE_MESSAGE = 0, MODE_ITEMS = 1, MODE_CONFIRM = 2, MODE_FINISH = 3 };

    // Drops the items whose status record has category 29 and, unless the filter is -1, those of
    // another category (an item without a status record counts as category -1).
    static void filterCandidates(std::vector<int32_t>& items, int32_t categoryFilter);

    FMStateSelectItem(std::vector<int32_t>* result, const FMSelectItemRequest& request);
    ~FMStateSelectItem() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }
    SaveMessageBalloon* getMessage() const { return m_message.get(); }
    const std::vector<int32_t>& getCandidates() const { return m_candidates; }

private:
    void enterMessage();
    int32_t updateMessage(float dt);
    void enterItems();
    int32_t updateItems(float) { return 0; }
    void enterConfirm();
    int32_t updateConfirm(float dt);
    int32_t updateFinish(float dt);
    void closeConfirm();
    void drawSelect();

    std::unique_ptr<UtilMode<FMStateSelectItem>> m_runner;
    std::unique_ptr<ItemInfo> m_itemPanel;
    std::unique_ptr<SaveMessageBalloon> m_message;
    std::vector<int32_t> m_candidates;
    std::vector<int32_t>* m_result;
    FMSelectItemRequest m_request;
    std::unique_ptr<Balloon> m_balloon;
    std::unique_ptr<SimpleMenuCtrl> m_choice;
};
