// The table chat's screens over the phone fixture: their layouts written with the layout tool's
// writer, small chat tables a test lays out chat by chat (chats named by position in the chat id
// table, successors by position or end), the chat state of the real save section, talk topics,
// and frames that feed scripted keys to one screen or to the whole phone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../phone/PhoneTestSupport.h"
#include "data/tags/TagTables.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tablechat/TableChatWndMgr.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "screenlayout/PaneBase.h"

namespace tablechattest {

// Both sentinels are negative so that neither can be a table position.
inline constexpr int32_t kEnd = -2;
inline constexpr int32_t kNone = -1;
inline constexpr const char* kText = "STR_MENU_DEFINE_061";
inline constexpr uint16_t kAnimationFrames = 12;

// One chat of a fixture list: successors name chats by their position in the chat id table.
struct Chat {
    // Fixtures fill this struct by position, so the order of the fields is part of the tests'
    // data: {111, 1, -1, 112, 113, 0.0f, 2} is row 111, speaker 1, no stamp, successor 112, wait
    // branch 113, no wait time and two wait days.
    int32_t row;
    // Speaker 0 is the player, whose chats the window treats as replies.
    int32_t speaker = 1;
    // -1 makes a text message; 0 and up name a stamp, and the row then has no text.
    int32_t stamp = -1;
    int32_t normal = kEnd;
    int32_t wait = kNone;
    // Seconds before this chat's own row appears, not the one after it.
    float waitTime = 0.0f;
    int32_t waitDays = -1;
};

inline int32_t chatId(int32_t row) {
    return ::Chat::getIdOfSlot(row);
}
// Row 100 gives that chat's tag, kEnd gives CHAT_END and kNone an empty string; the sentinels are
// sorted out before the slot lookup.
inline std::string chatTag(int32_t row) {
    return row == kEnd ? "CHAT_END" : row == kNone ? "" : ::Chat::getTagName(chatId(row));
}
inline std::string charaTag(int32_t chara) {
    return chara < 0 ? "" : getTagName(TagGroup::Chara, chara, "");
}
inline std::string topicTag(int32_t topic) {
    return getTagName(TagGroup::TalkMatter, topic, "");
}

// The kinds used below go by name: 0 for Root and Null panes, 2 for txt panes and 1 for the
// others. The size stays 0 except for panes such as the scroll bar's.
inline void addPane(layoutfile::LayoutDescription& d, const std::string& name, uint8_t kind, int16_t w = 0,
                    int16_t h = 0) {
    d.panes.push_back({name, kind, false, w, h});
}

// The format must take exactly one int. A name longer than 47 characters would be cut, giving a
// different pane name and not an overflow.
inline std::string numbered(const char* format, int32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The chat, selection and picker layouts with every pane and animation the screens look up; an
// "in" and its "out" drive the same panes, as do the scroll animations of one kind.
inline void cacheTableChatLayouts() {
    using layoutfile::LayoutDescription;
    const uint16_t f = kAnimationFrames;

    LayoutDescription chat;
    addPane(chat, "Root_tablechat_02", 0);
    // Each pair holds a left and a right name. From the second pair on the sides differ in the
    // width of the number: slot 1 is Null_chat_icon_001 on the left and Null_chat_icon_01 on the
    // right, so changing a width names a different pane.
    const char* roles[][2] = {{"Null_chat_l_%02d", "Null_chat_r_%02d"},
                              {"Null_chat_icon_%03d", "Null_chat_icon_%02d"},
                              {"tex_17_tc_char_icon_%03d", "tex_17_tc_char_icon_%02d"},
                              {"tex_17_tc_win02_acc_%03d", "tex_17_tc_win02_acc_%02d"},
                              {"17_w_icon02_%03d", "17_w_icon02_%02d"},
                              {"Null_chat_talk_%03d", "Null_chat_talk_%02d"},
                              {"txt_talk_%03d", "txt_talk_%02d"},
                              {"17_tc_win04_acc_%03d", "17_tc_win03_acc_%02d"},
                              {"Null_chat_stamp_%03d", "Null_chat_stamp_%02d"},
                              {"tex_tc_stamp_%03d", "tex_tc_stamp_%02d"},
                              {"17_tc_win04_acc_%03d_0000", "17_tc_win03_acc_%02d_0000"}};
    for (int32_t slot = 1; slot <= 6; ++slot)
        for (int side = 0; side < 2; ++side)
            for (const auto& role : roles) {
                const std::string name = numbered(role[side], slot);
                // rfind(prefix, 0) == 0 asks whether the name starts with the prefix: txt_talk_001
                // becomes kind 2, Null_chat_icon_001 kind 0 and 17_w_icon02_001 kind 1.
                addPane(chat, name,
                        uint8_t(name.rfind("txt", 0) == 0    ? 2
                                : name.rfind("Null", 0) == 0 ? 0
                                                             : 1));
            }
    addPane(chat, "Null_scroll", 0);
    addPane(chat, "scroll_base", 1, 8, 100);
    addPane(chat, "scroll_slider", 1, 8, 20);
    chat.animationTags = {{"chat_list_l_01_in", 0, f, {"Null_chat_l_01"}},
                          {"chat_list_l_01_out", 0, f, {"Null_chat_l_01"}},
                          {"chat_list_l_02_in", 0, f, {"Null_chat_l_02"}},
                          {"chat_list_l_02_out", 0, f, {"Null_chat_l_02"}},
                          {"chat_list_r_01_in", 0, f, {"Null_chat_r_01"}},
                          {"chat_list_r_01_out", 0, f, {"Null_chat_r_01"}},
                          {"chat_list_r_02_in", 0, f, {"Null_chat_r_02"}},
                          {"chat_list_r_02_out", 0, f, {"Null_chat_r_02"}},
                          {"stamp_scroll_up", 0, f, {"Null_chat_stamp_001"}},
                          {"stamp_scroll_down", 0, f, {"Null_chat_stamp_001"}},
                          {"chat_list_scroll_up", 0, f, {"Null_chat_l_03"}},
                          {"chat_list_scroll_down", 0, f, {"Null_chat_l_03"}}};
    layoutfile::cacheLayoutDescription("17_tablechat_02", chat);

    LayoutDescription select;
    addPane(select, "Root_tablechat_01", 0);
    addPane(select, "Null_rows", 0);
    for (int32_t slot = 1; slot <= 8; ++slot)
        for (const char* role : {"Null_table_select_%04d", "txt_table_name_%04d", "tex_char_icon01_%04d",
                                 "txt_%04d", "w_icon01_%04d", "hilight_%04d"}) {
            const std::string name = numbered(role, slot);
            addPane(select, name,
                    uint8_t(name.rfind("txt", 0) == 0    ? 2
                            : name.rfind("Null", 0) == 0 ? 0
                                                         : 1));
        }
    addPane(select, "Null_scroll", 0);
    addPane(select, "scroll_base", 1, 8, 80);
    // Two sliders, as the bar splits when the shown rows run past the end of the list.
    addPane(select, "scroll_slider01", 1, 8, 20);
    addPane(select, "scroll_slider02", 1, 8, 20);
    select.animationTags = {
        {"select01_in", 0, f, {"Root_tablechat_01"}},  {"select01_out", 0, f, {"Root_tablechat_01"}},
        {"select02_out", 0, f, {"Root_tablechat_01"}}, {"hilight01", 0, f, {"hilight_0001"}},
        {"select_up01", 0, f, {"Null_rows"}},          {"select_up02", 0, f, {"Null_rows"}},
        {"select_down01", 0, f, {"Null_rows"}},        {"select_down02", 0, f, {"Null_rows"}}};
    layoutfile::cacheLayoutDescription("17_tablechat_01", select);

    LayoutDescription top;
    addPane(top, "Root_tablechat_top", 0);
    addPane(top, "txt_table_name", 2);
    for (int32_t slot = 1; slot <= 6; ++slot) {
        addPane(top, numbered("Null_chara_%04d", slot), 0);
        addPane(top, numbered("tex_char_icon01_%04d", slot), 1);
        addPane(top, numbered("txt_charaname%02d", slot), 2);
    }
    top.animationTags = {{"caption_in", 0, f, {"txt_table_name"}},
                         {"caption_out", 0, f, {"txt_table_name"}},
                         {"member_in", 0, f, {"Null_chara_0001"}},
                         {"member_out", 0, f, {"Null_chara_0001"}}};
    layoutfile::cacheLayoutDescription("17_tablechat_top", top);

    LayoutDescription header;
    addPane(header, "Root_tablechat_03", 0);
    addPane(header, "txt_tablename", 2);
    addPane(header, "tex_char_icon00", 1);
    addPane(header, "txt_text", 2);
    addPane(header, "scroll_base", 1, 8, 100);
    addPane(header, "scroll_slider", 1, 8, 50);
    addPane(header, "Null_accent", 0);
    header.animationTags = {{"talk_in", 0, f, {"Root_tablechat_03"}},
                            {"talk_out", 0, f, {"Root_tablechat_03"}},
                            {"talk_acc", 0, f, {"Null_accent"}}};
    layoutfile::cacheLayoutDescription("17_tablechat_03", header);

    // The view is 5 * 40 = 200 high against rows of 40, so five rows fit and a sixth needs
    // scrolling.
    constexpr int16_t kRowHeight = 40;
    LayoutDescription view;
    view.panes = {{"Root_tablechat_03_VL", 0, false, 300, 5 * kRowHeight, 0}};
    layoutfile::cacheLayoutDescription("17_tablechat_03_VL", view);
    LayoutDescription row;
    row.panes = {{"Root_tablechat_03_SL", 0, false, 300, kRowHeight, 0},
                 {"txt_0001", 2, false},
                 {"17_text_new", 1, false},
                 {"Null_hilight", 0, false}};
    row.animationTags = {{"text_in", 0, f, {"txt_0001"}},
                         {"text_out", 0, f, {"txt_0001"}},
                         {"hilight", 0, f, {"Null_hilight"}}};
    layoutfile::cacheLayoutDescription("17_tablechat_03_SL", row);
}

class TableChatTest : public phonetest::PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        freespace::registerTableChatApp();
        cacheTableChatLayouts();
        // Groups are added in id order, so set.groups[id] is the table chat with that id, which
        // tests rely on when they change one.
        for (int32_t id = 0; id < TableChat::kCount; ++id)
            set.groups.push_back(freetimetest::tableChatGroup(TableChat::getChatTagName(id)));
        // Supplies the chat lists and chats that addList later replaces by index, so it has to
        // come before any addList.
        fillChatIdTableSet(set);
    }
    void TearDown() override {
        // The setting is static, so it is put back to 0 here; otherwise a failure asked for by one
        // test could reach the next.
        freespace::TableChatWndMgr::failScreenAllocation(0);
        PhoneTest::TearDown();
    }

    // Chat list `list` of table chat `tableChat`, starting with the first of the chats. The tables
    // hold every chat list and chat in id order (the loader links them by position); the fixture's
    // rows replace those of the full set.
    void addList(int32_t list, int32_t tableChat, const std::vector<Chat>& chats, int32_t topic = -1) {
        // Changes only the set in memory; the game sees nothing of it before loadTables. The list
        // and its rows must already exist in the set, as the indexing below is unchecked.
        ChatListSpec spec;
        spec.tag = ChatList::getTagName(list);
        spec.tableChat = TableChat::getChatTagName(tableChat);
        spec.startChat = chats.empty() ? "" : chatTag(chats.front().row);
        spec.talkTopic = topic >= 0 ? topicTag(topic) : "";
        set.chatLists[size_t(list)] = spec;
        for (const Chat& chat : chats) {
            ChatSpec row;
            row.tag = chatTag(chat.row);
            row.speaker = charaTag(chat.speaker);
            // Text and stamp exclude each other: stamp 3 gives an empty text and a stamp of 3,
            // stamp -1 gives the text and an empty stamp.
            row.text = chat.stamp < 0 ? kText : "";
            row.stamp = chat.stamp >= 0 ? std::to_string(chat.stamp) : "";
            row.normal = chatTag(chat.normal);
            row.wait = chatTag(chat.wait);
            // A wait of 0.25 is written as 0.250000. A time of 0 leaves the field empty, but 0
            // wait days are written as 0; only a negative count leaves that field empty.
            row.waitTime = chat.waitTime > 0.0f ? std::to_string(chat.waitTime) : "";
            row.waitDays = chat.waitDays >= 0 ? std::to_string(chat.waitDays) : "";
            set.chats[size_t(chat.row)] = row;
        }
    }
    // Writes the channels (every app from the start), the chat tables and the topics, and loads
    // them.
    void loadTables(const std::vector<TalkMatterSpec>& topics = {}) {
        // Call this after the last change to the set, which is written out as it stands and then
        // read back by the real loaders. The ASSERTs end only this function, so after a failure
        // the calling test goes on with whatever was loaded.
        loadChannels(std::vector<std::string>(8, ""));
        FolderTableSink sink(m_folder, {"Saves_EN"});
        set.skins = {{"", "0"}};
        ASSERT_TRUE(writeFreeSpaceTables(sink, set));
        ASSERT_TRUE(freespace::FreeSpaceXml::getInstance()->load());
        ASSERT_TRUE(writeTalkMatterTable(sink, topics));
        ASSERT_TRUE(TalkMatterTable::load(*TalkMatterTable::getInstance()));
    }
    static TalkMatterSpec topic(int32_t id) {
        TalkMatterSpec spec;
        spec.topic = topicTag(id);
        spec.category = getTagName(TagGroup::TalkMatterCategory, 0, "");
        spec.name = kText;
        spec.description = kText;
        return spec;
    }

    // This and entry return references into the live save, so a test can change it through them as
    // well as check it. The pointer is not checked for null, so the id or row has to be one the
    // save knows.
    static TableChatGroup& state(int32_t tableChat) { return *UserDataSNS::getGroup(tableChat); }
    static ChatLineEntry& entry(int32_t row) { return *UserDataSNS::getChatEntry(chatId(row)); }
    static void setRead(std::initializer_list<int32_t> rows) {
        for (int32_t row : rows)
            entry(row).read = true;
    }

    // One frame of one screen with the keys held.
    template <class Screen> void step(Screen& screen, std::initializer_list<const char*> keys = {}) {
        // The order matters: the keys are held before updateInput samples them, and only then does
        // the screen run its update. A call without keys holds none, which releases those of the
        // frame before.
        hold(keys);
        ambrix::updateInput();
        screen.animate(phonetest::kFrame);
        screen.update(phonetest::kFrame);
    }
    // A press on one screen: a frame with the keys, then one without.
    template <class Screen> void tap(Screen& screen, std::initializer_list<const char*> keys) {
        // The frame without keys makes the next tap of the same key a new press and not one long
        // hold.
        step(screen, keys);
        step(screen);
    }
    template <class Screen, class Condition>
    bool stepUntil(Screen& screen, Condition condition, int limit = 240) {
        // The condition is checked before each frame, so one that already holds costs no frame,
        // and once more after the last. The default limit allows up to 240 frames, with no key
        // held.
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            step(screen);
        }
        return condition();
    }

    // A null pane counts as hidden, so a check that a pane is hidden also passes for one that was
    // not found.
    static bool visible(const vxgl::scl::CPaneBase* pane) { return pane != nullptr && pane->isVisible(); }

    static constexpr const char* kUp = "UP_ARROW";
    static constexpr const char* kDown = "DOWN_ARROW";
    static constexpr const char* kTopicKey = "TAB";

    // What loadTables writes. Tests edit it between SetUp and that call; a later edit needs
    // another loadTables to take effect.
    FreeSpaceTableSet set;
};

} // namespace tablechattest
