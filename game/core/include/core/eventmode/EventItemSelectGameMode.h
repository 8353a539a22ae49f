// The item-select mode (type 22, layer 2, render priority 200): an event shows the item
// information panel and asks which item was chosen. The item a script names is shown in the
// panel; while the panel is open, decide chooses that item and cancel chooses -1, which ends a
// choice command waiting on the panel. The item query answers the chosen item (0 before any).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/EventExecGameModeBase.h"

class ItemInfo;

class EventItemSelectGameMode : public EventExecGameModeBase {
public:
    static constexpr const char* kPanelPath = "Saves/ui/q27_item_info/uil_q27_item_info.xml";
    static constexpr int32_t kRenderPriority = 200;
    static constexpr uint32_t kSetItem = 0x75400004;
    static constexpr uint32_t kSetOpen = 0x75400005;
    static constexpr uint32_t kChoose = 0x75400006;
    static constexpr uint32_t kNothing = 0x75400007;
    static constexpr uint32_t kWait = 0x7500004f;
    static constexpr uint32_t kChosenQuery = 0x76000019;

    explicit EventItemSelectGameMode(GameModeManager* manager);
    ~EventItemSelectGameMode() override;

    bool animate(float dt) override;
    bool preUpdate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kWait; }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kChosenQuery; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    bool isChosen() const { return m_chosen; }
    bool isOpen() const { return m_open; }
    int32_t getChosenItem() const { return m_chosenItem; }
    ItemInfo& getItemInfo() { return *m_itemInfo; }
    // The live item-select modes.
    static const std::vector<EventItemSelectGameMode*>& getRegistry();

private:
    std::unique_ptr<ItemInfo> m_itemInfo;
    int32_t m_chosenItem = 0;
    bool m_chosen = false;
    bool m_open = false;
};
