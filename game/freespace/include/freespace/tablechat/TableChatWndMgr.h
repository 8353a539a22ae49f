// The table chat app of the phone: it owns the app's screens and routes between them — the
// selection (top menu and group select), one open chat, and the talk-topic picker (header window
// and topic list) from which a topic's conversation starts in its table chat. A screen that
// cannot be made ends the app.
#pragma once

#include <cstdint>

#include "core/gamemode/LocalGameMode.h"
#include "core/gamemode/UtilMode.h"

namespace freespace {

class TableChatTopMenuWnd;
class TableChatGroupSelect;
class TableChatGroupChat;
class TalkMatterWin;
class TalkMatterListWin;

class TableChatWndMgr : public LocalGameModeBase {
public:
    enum Mode : int32_t { kSelect = 0, kChat = 1, kTalkTopic = 2, kEnd = 3 };

    explicit TableChatWndMgr(LocalGameModeBase* parent);
    ~TableChatWndMgr() override;

    void init() override;
    // Destroys every screen.
    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getSelectedTableChat() const { return m_selected; }
    int32_t getChosenTalkTopic() const { return m_chosenTopic; }
    bool isClosing() const { return m_closing; }
    TableChatTopMenuWnd* getTopMenu() const { return m_topMenu; }
    TableChatGroupSelect* getGroupSelect() const { return m_groupSelect; }
    TableChatGroupChat* getGroupChat() const { return m_groupChat; }
    TalkMatterWin* getTalkWin() const { return m_talkWin; }
    TalkMatterListWin* getTalkList() const { return m_talkList; }

    // The nth screen made from now on (1 the next) fails as if the heap were full; 0 makes none
    // fail. For tests of the app's failure path.
    static void failScreenAllocation(int32_t nth);

private:
    template <class T> T* makeScreen();

    void enterSelect();
    int32_t updateSelect(float);
    void enterChat();
    int32_t updateChat(float);
    void enterTalkTopic();
    int32_t updateTalkTopic(float);
    void enterEnd();
    int32_t updateEnd(float) { return 0; }
    void destroyTalkScreens();

    UtilMode<TableChatWndMgr> m_modes{this};
    TableChatTopMenuWnd* m_topMenu = nullptr;
    TableChatGroupSelect* m_groupSelect = nullptr;
    TableChatGroupChat* m_groupChat = nullptr;
    TalkMatterWin* m_talkWin = nullptr;
    TalkMatterListWin* m_talkList = nullptr;
    int32_t m_selected = -1;
    int32_t m_chosenTopic = -1;
    bool m_closing = false;
};

// Installs (false: removes) the table chat as the phone's app 0.
void registerTableChatApp(bool install = true);

} // namespace freespace
