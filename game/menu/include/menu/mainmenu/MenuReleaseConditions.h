// When the main menu's items can be chosen: two data files map item tags to events, and an item
// is released once one of its events has run. The top menu's six items read
// "Saves/mainmenu/MainMenuTopSelectItemsReleaseCondition.xml", the status menu's two items
// "...StatusSelectItemsReleaseCondition.xml", both stored encoded. Every child of the root element
// is one condition with the text attributes "tag" (an item tag of the file's list) and "ev_begin"
// (an event tag). A tag outside the list gives a condition that applies to no item; an empty or
// unknown event releases its item unconditionally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MenuReleaseConditions {
public:
    static constexpr const char* kTopFile = "Saves/mainmenu/MainMenuTopSelectItemsReleaseCondition.xml";
    static constexpr const char* kStatusFile = "Saves/mainmenu/MainMenuStatusSelectItemsReleaseCondition.xml";
    static constexpr int32_t kDataLoadEntry = 35;
    static constexpr uint32_t kReadCapacity = 0x40000;

    struct Condition {
        int32_t item = -1;  // position of the tag in the file's tag list; -1 for none
        int32_t event = -1; // -1: no event, released at once
    };
    enum class List { Top, Status };

    static MenuReleaseConditions* getInstance();
    static void release();

    // The top file, then the status file; false at the first that cannot be read or parsed,
    // which keeps its list (and the lists after it) as they were.
    bool load();
    // Replaces one list from a document's text; false (the list unchanged) when it does not parse.
    bool parse(List list, const std::string& text);
    const std::vector<Condition>& getConditions(List list) const {
        return list == List::Top ? m_top : m_status;
    }
    void clear();

private:
    std::vector<Condition> m_top;
    std::vector<Condition> m_status;
};

// The status menu's items.
inline constexpr int32_t kStatusItemGrowth = 0;
inline constexpr int32_t kStatusItemFragment = 1;

// Released: some condition of the item has no event or an event whose executed flag is set.
bool isTopItemReleased(int32_t item);
// Seen: the same, counting an event once it has run at least once.
bool isTopItemSeen(int32_t item);
bool isStatusItemReleased(int32_t item);
