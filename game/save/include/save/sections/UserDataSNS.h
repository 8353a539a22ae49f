// The "sns" save section: the free-time apps and the chat channel: journal and collection flags,
// talk topics, the raising app's values, the music list and wallpaper of the play-through, and the
// table-chat groups and chat lines with their read marks. Loading matches groups and lines to the
// current master tables (reached through the save services): unknown ones are dropped and missing
// ones added in master order.
#pragma once

#include <cstdint>
#include <vector>

#include "save/archive/UserDataBase.h"

struct TableChatGroup {
    std::vector<int16_t> m_lines;
    int16_t m_waitLine = -1;
    uint8_t m_waitTime = 255;
    int16_t m_groupTag = 0;
};

struct ChatLineEntry {
    int16_t tag = 0;
    bool read = false;
};

class UserDataSNS : public UserDataBase {
public:
    static constexpr int32_t kTalkMatterCount = 30;
    static constexpr int32_t kJournalBytes = 11;
    static constexpr int32_t kStuffedBytes = 7;
    static constexpr int32_t kMonsterValues = 5;
    static constexpr int32_t kJukeBoxCount = 63;
    static constexpr int32_t kSkinCount = 9;
    static constexpr int32_t kGroupCount = 19;
    static constexpr int32_t kChatLineCount = 1614;
    static constexpr int32_t kWaitLineLimit = 502;
    static constexpr uint8_t kMapChangeFull = 3;

    const char* getRecordName() const override { return "sns"; }
    void write() override;
    bool read() override;

    static void reset();
    static void releaseLists();

    static int32_t getTalkMatterStatus(int32_t i);
    static void setTalkMatterStatus(int32_t i, int32_t value);
    static uint8_t* journal();
    static uint8_t* stuffed();
    static void setMonsterState(uint8_t tag, const int32_t values[kMonsterValues], const int32_t sums[kMonsterValues],
                                uint8_t gameState);
    static uint8_t getMonsterTag();
    static void getMonsterParams(std::vector<int32_t>& list);
    static void getMonsterParamSums(std::vector<int32_t>& list);
    static uint8_t getGameState();
    static bool countMapChange();
    static void setMapChangeCountFull();
    static void clearMapChangeCount();
    static bool isMapChangeCountFull();
    static uint8_t getMapChangeCount();
    static void setJukeBoxState(int32_t entry, int32_t state);
    static int32_t getJukeBoxState(int32_t entry);
    static void setSkin(int32_t skin);
    static int32_t getSkin();

    static int32_t findGroupIndex(int32_t groupTag);
    static TableChatGroup* getGroup(int32_t groupTag);
    static TableChatGroup* getGroupAt(int32_t index);
    static int32_t findChatIndex(int32_t chatTag);
    static ChatLineEntry* getChatEntry(int32_t chatTag);
    static ChatLineEntry* getChatAt(int32_t index);
    static void setWaitingLine(int32_t groupTag, int32_t lineId);
    static void advanceWaitTimes(int32_t n);
    static void takeWaitingLine(int32_t groupTag);
    // The new-chat flag: set when a poll delivers a chat list, taken (and cleared) by its reader;
    // kept beside the section's values and not written to the save file.
    static void setNewChatFlag();
    static bool takeNewChatFlag();
};
