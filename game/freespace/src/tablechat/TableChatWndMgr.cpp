// The table chat app.
#include "freespace/tablechat/TableChatWndMgr.h"

#include "TableChatWndMgrRecords.h"

#include "core/gamemode/GameObjectHeap.h"
#include "freespace/phone/FreeSpaceApps.h"
#include "freespace/tablechat/TableChatGroupChat.h"
#include "freespace/tablechat/TableChatGroupSelect.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/tablechat/TableChatTopMenuWnd.h"
#include "freespace/talktopic/TalkMatterListWin.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "freespace/talktopic/TalkMatterWin.h"
#include "save/sections/UserDataSNS.h"

namespace freespace {

namespace tablechatwndrecords {

// Runs the table chat app as four modes: group selection, one group's chat, the talk-topic picker
// and the end. Each enter function creates the screens it lacks through makeScreen, and the update
// functions poll them and destroy them when the mode is left. m_selected and m_chosenTopic carry
// the choice from the selection or the picker into the chat. If a screen cannot be created the app
// goes to the end mode, and term destroys whatever is left.
int32_t g_failCountdown = 0;

} // namespace tablechatwndrecords

namespace {

using tablechatwndrecords::g_failCountdown;

// Takes the pointer by reference to clear the owner's member too, so that later null tests see the
// screen as gone and an enter function creates a new one.
template <class T> void destroyScreen(T*& screen) {
    destroyGameObject(screen);
    screen = nullptr;
}

LocalGameModeBase* createTableChatApp(const FreeSpaceAppArgs& args) {
    return createGameObject<TableChatWndMgr>(args.parent);
}

} // namespace

// Lets a chosen allocation fail. With the countdown at 3, two calls create their screens and leave
// 2 and then 1; the third reaches 0 and returns nullptr. At 0 the first test stops the decrement,
// so further calls allocate normally. Callers must handle nullptr.
template <class T> T* TableChatWndMgr::makeScreen() {
    if (g_failCountdown > 0 && --g_failCountdown == 0)
        return nullptr;
    return createGameObject<T>();
}

TableChatWndMgr::TableChatWndMgr(LocalGameModeBase* parent) : LocalGameModeBase(parent) {
    m_modes.addMode(&TableChatWndMgr::enterSelect, &TableChatWndMgr::updateSelect, nullptr);
    m_modes.addMode(&TableChatWndMgr::enterChat, &TableChatWndMgr::updateChat, nullptr);
    m_modes.addMode(&TableChatWndMgr::enterTalkTopic, &TableChatWndMgr::updateTalkTopic, nullptr);
    m_modes.addMode(&TableChatWndMgr::enterEnd, &TableChatWndMgr::updateEnd, nullptr);
}

TableChatWndMgr::~TableChatWndMgr() {
    term();
}

void TableChatWndMgr::init() {
    m_modes.changeMode(kSelect);
}

void TableChatWndMgr::term() {
    destroyScreen(m_groupChat);
    destroyScreen(m_groupSelect);
    destroyScreen(m_topMenu);
    destroyScreen(m_talkWin);
    destroyScreen(m_talkList);
}

void TableChatWndMgr::destroyTalkScreens() {
    destroyScreen(m_talkWin);
    destroyScreen(m_talkList);
}

// While the picker is up, only its two screens run. The group selection and top menu still exist
// behind it but stand still. The list takes its input here and is animated from update.
bool TableChatWndMgr::animate(float dt) {
    if (m_modes.currentMode() == kTalkTopic) {
        if (m_talkWin != nullptr)
            m_talkWin->animate(dt);
        if (m_talkList != nullptr)
            m_talkList->input(dt);
        return true;
    }
    if (m_topMenu != nullptr)
        m_topMenu->animate(dt);
    if (m_groupSelect != nullptr)
        m_groupSelect->animate(dt);
    if (m_groupChat != nullptr)
        m_groupChat->animate(dt);
    return true;
}

bool TableChatWndMgr::update(float dt) {
    // The mode step can destroy or create screens, so the pointers are tested after it.
    m_modes.update(dt);
    if (m_modes.currentMode() == kTalkTopic) {
        if (m_talkWin != nullptr)
            m_talkWin->update(dt);
        if (m_talkList != nullptr)
            m_talkList->animate(dt);
        return true;
    }
    if (m_topMenu != nullptr)
        m_topMenu->update(dt);
    if (m_groupSelect != nullptr)
        m_groupSelect->update(dt);
    if (m_groupChat != nullptr)
        m_groupChat->update(dt);
    return true;
}

// Unlike animate and update, this draws whatever exists in any mode. The picker comes last, after
// the selection and top menu that stay alive beneath it.
bool TableChatWndMgr::draw() {
    m_modes.draw();
    if (m_groupSelect != nullptr)
        m_groupSelect->draw();
    if (m_groupChat != nullptr)
        m_groupChat->draw();
    if (m_topMenu != nullptr)
        m_topMenu->draw();
    if (m_talkWin != nullptr)
        m_talkWin->draw();
    if (m_talkList != nullptr)
        m_talkList->draw();
    return true;
}

// ---- selection ----

void TableChatWndMgr::enterSelect() {
    // Tells a top menu created here, which still needs open, from one kept while a chat was shown,
    // which only needs its members changed.
    bool newTopMenu = false;
    if (m_topMenu == nullptr) {
        m_topMenu = makeScreen<TableChatTopMenuWnd>();
        newTopMenu = true;
    }
    if (m_groupSelect == nullptr)
        m_groupSelect = makeScreen<TableChatGroupSelect>();
    // A screen that was created before the other failed is left in its member for term to destroy.
    if (m_topMenu == nullptr || m_groupSelect == nullptr) {
        m_modes.changeMode(kEnd);
        return;
    }
    // Back from the picker without a choice, the list stays exactly as it was.
    if (m_modes.lastUpdatedMode() != kTalkTopic)
        m_groupSelect->open();
    if (newTopMenu)
        m_topMenu->open();
    else
        m_topMenu->showMembers(m_groupSelect->getSelectedId(), false);
}

// A cancel is handled before anything else, so a cancelled selection cannot open a chat when it
// finishes.
int32_t TableChatWndMgr::updateSelect(float) {
    if (m_topMenu == nullptr || m_groupSelect == nullptr)
        return 0;
    if (m_groupSelect->isCancelled()) {
        if (m_groupSelect->isClosing())
            m_topMenu->close();
        // Both screens must have finished, or the slower one's closing animation would be cut off.
        if (m_groupSelect->isFinished() && m_topMenu->isFinished()) {
            m_modes.changeMode(kEnd);
            destroyScreen(m_groupSelect);
            destroyScreen(m_topMenu);
        }
        return 0;
    }
    if (m_groupSelect->isTopicRequested()) {
        m_modes.changeMode(kTalkTopic);
        // The selection screen outlives the picker, so a request left standing would reopen the
        // picker on return.
        m_groupSelect->clearTopicRequest();
        return 0;
    }
    // Copied before the finish test below, so that the chat opens with the latest selection. The
    // comparison avoids refilling the menu on each frame.
    const int32_t id = m_groupSelect->getSelectedId();
    if (id != m_selected) {
        m_selected = id;
        m_topMenu->showMembers(id, false);
    }
    if (m_groupSelect->isFinished()) {
        m_modes.changeMode(kChat);
        destroyScreen(m_groupSelect);
        m_topMenu->showMembers(m_selected, true);
    }
    return 0;
}

// ---- one chat ----

void TableChatWndMgr::enterChat() {
    if (m_groupChat == nullptr)
        m_groupChat = makeScreen<TableChatGroupChat>();
    if (m_groupChat == nullptr) {
        m_modes.changeMode(kEnd);
        return;
    }
    m_groupChat->open(m_selected, m_chosenTopic);
    // The topic is used once. Left set, it would also be passed to the next chat opened from the
    // plain selection.
    m_chosenTopic = -1;
}

int32_t TableChatWndMgr::updateChat(float) {
    // The selection screen was destroyed on the way in, so enterSelect creates and opens a new
    // one, while the top menu is reused.
    if (m_groupChat != nullptr && m_groupChat->isFinished()) {
        m_modes.changeMode(kSelect);
        destroyScreen(m_groupChat);
    }
    return 0;
}

// ---- talk-topic picker ----

void TableChatWndMgr::enterTalkTopic() {
    if (m_talkWin == nullptr)
        m_talkWin = makeScreen<TalkMatterWin>();
    if (m_talkList == nullptr)
        m_talkList = makeScreen<TalkMatterListWin>();
    if (m_talkWin == nullptr || m_talkList == nullptr) {
        m_modes.changeMode(kEnd);
        return;
    }
    // The scroll bar is attached last because it links the built list to panes taken from the
    // initialized window.
    m_talkWin->initialize();
    m_talkList->init();
    m_talkList->build();
    m_talkList->attachScrollBar(m_talkWin->getScrollBasePane(), m_talkWin->getScrollSliderPane());
}

// Either outcome closes the window and then waits, over as many updates as needed, until list and
// window have both finished.
int32_t TableChatWndMgr::updateTalkTopic(float) {
    if (m_talkWin == nullptr || m_talkList == nullptr)
        return 0;
    m_talkWin->setTopic(m_talkList->getSelectedTopic());
    if (m_talkList->isDecided()) {
        m_talkWin->close();
        if (!m_talkList->isFinished() || !m_talkWin->isFinished())
            return 0;
        const TalkMatterRecord* topic = m_talkList->getSelectedTopic();
        // A missing topic, a number outside 0 to kTalkMatterCount - 1 or a topic without a usable
        // table chat gives no chat, and the app returns to the selection.
        const ChatListRecord* list =
            topic != nullptr && topic->topic >= 0 && topic->topic < UserDataSNS::kTalkMatterCount
                ? ChatList::findRecordOfTalkTopic(topic->topic)
                : nullptr;
        if (list != nullptr && list->tableChatId >= 0 && list->tableChatId < TableChat::kCount) {
            // Both members are set before the mode change because enterChat reads them.
            m_selected = list->tableChatId;
            m_chosenTopic = topic->topic;
            m_modes.changeMode(kChat);
            destroyScreen(m_groupSelect);
            if (m_topMenu != nullptr)
                m_topMenu->showMembers(m_selected, true);
        } else {
            m_modes.changeMode(kSelect);
        }
        // Comes after the last use of topic, which was obtained from m_talkList.
        destroyTalkScreens();
    } else if (m_talkList->isCancelled()) {
        m_talkWin->close();
        if (m_talkList->isFinished() && m_talkWin->isFinished()) {
            m_modes.changeMode(kSelect);
            destroyTalkScreens();
        }
    }
    return 0;
}

void TableChatWndMgr::enterEnd() {
    m_closing = true;
    finish();
}

// Uninstalling registers a null factory under the same app id.
void registerTableChatApp(bool install) {
    registerFreeSpaceApp(kAppTableChat, install ? &createTableChatApp : nullptr);
}

} // namespace freespace
