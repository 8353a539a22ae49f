// The support-member help prompt. While a party member's command executes, each of its support
// members whose help rule fired is offered in its slot (one per support-member slot of the acting
// character, at most four). While the prompt is open the four buttons are read every frame; the
// first press closes the prompt and chooses that slot's help, which runs when the battle reaches
// the moment its help mode names (1 before the member's skill, 3 after it).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/model/chara/BtlHelpRequest.h"

class BattleContext;

class BtlHelpMgr {
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kChosenSe = 346;
    // The logical button each slot is read from.
    static constexpr int32_t kSlotButtons[kSlots] = {0, 2, 3, 1};

    explicit BtlHelpMgr(BattleContext* context) : m_context(context) {}
    virtual ~BtlHelpMgr();
    BtlHelpMgr(const BtlHelpMgr&) = delete;
    BtlHelpMgr& operator=(const BtlHelpMgr&) = delete;

    // Reads the buttons while the prompt is open.
    void update(float dt);
    // The offer of a reaction, in the slot of its support member (slots outside 0..3 are ignored;
    // an earlier offer in the slot is replaced).
    void offerHelp(const BtlHelpRequest& request);
    // What a reaction takes to offer its help into the manager's slots (nothing without one).
    static BtlHelpOffer offersTo(BtlHelpMgr* help) {
        if (help == nullptr)
            return {};
        return [help](const BtlHelpRequest& request) { help->offerHelp(request); };
    }
    void clear();
    bool hasEntries() const;
    const BtlHelpRequest* getEntry(int32_t slot) const {
        return slot >= 0 && slot < kSlots ? m_entries[slot] : nullptr;
    }
    // Runs the chosen help when its help mode is the moment reached; false while nothing is
    // chosen, for another moment, or when the owner cannot run the help's action.
    bool startChosenHelp(int32_t helpMode);
    // Chooses the slot of the pressed buttons (the last of the slot order wins; -1 none).
    void choose(const bool pressed[kSlots]);
    void setPromptOpen(bool open) { m_promptOpen = open; }
    bool isPromptOpen() const { return m_promptOpen; }
    int32_t getSelected() const { return m_selected; }
    BattleContext* getContext() const { return m_context; }

private:
    bool fire(int32_t helpMode);

    BattleContext* m_context;
    BtlHelpRequest* m_entries[kSlots] = {};
    bool m_promptOpen = false;
    int32_t m_selected = -1;
};
