// One open table chat.
#include "freespace/tablechat/TableChatGroupChat.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/tablechat/TableChatRules.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

namespace {

using ambrix::AXPadController;

// Pane names by role: the left side's number has three digits, the right side's two.
constexpr const char* kChatPaneNames[TableChatGroupChat::kRoleCount][2] = {
    {"Null_chat_l_%02d", "Null_chat_r_%02d"},
    {"Null_chat_icon_%03d", "Null_chat_icon_%02d"},
    {"tex_17_tc_char_icon_%03d", "tex_17_tc_char_icon_%02d"},
    {"tex_17_tc_win02_acc_%03d", "tex_17_tc_win02_acc_%02d"},
    {"17_w_icon02_%03d", "17_w_icon02_%02d"},
    {"Null_chat_talk_%03d", "Null_chat_talk_%02d"},
    {"txt_talk_%03d", "txt_talk_%02d"},
    {"17_tc_win04_acc_%03d", "17_tc_win03_acc_%02d"},
    {"Null_chat_stamp_%03d", "Null_chat_stamp_%02d"},
    {"tex_tc_stamp_%03d", "tex_tc_stamp_%02d"},
    {"17_tc_win04_acc_%03d_0000", "17_tc_win03_acc_%02d_0000"},
};

// The constants such as kListScrollUp index this table and m_animators alike, since findPanes
// creates each animator from the name at its own index. Reordering the names would make a constant
// pick another animation.
constexpr const char* kChatAnimatorNames[TableChatGroupChat::kAnimatorCount] = {
    "chat_list_l_01_in", "chat_list_l_02_in", "chat_list_l_02_out",  "chat_list_l_01_out",
    "chat_list_r_01_in", "chat_list_r_02_in", "chat_list_r_02_out",  "chat_list_r_01_out",
    "stamp_scroll_up",   "stamp_scroll_down", "chat_list_scroll_up", "chat_list_scroll_down",
};

// Chats with either value are drawn on the right side. The player's unread replies also steer
// walkHistory, while a chat without a speaker loses its accessory panes.
constexpr int32_t kPlayerChara = 0;
constexpr int32_t kNoSpeaker = -1;

// A spacer row is stored as a null chat and counts as having no stamp, so rows can be passed
// straight from m_rows.
bool hasStamp(const ChatRecord* chat) {
    return chat != nullptr && chat->stampNo >= 0;
}

// The result is null for a spacer and can be null for a chat too. Both walks pass over a chat
// without an entry, so it gets no row.
ChatLineEntry* entryOf(const ChatRecord* chat) {
    return chat != nullptr ? UserDataSNS::getChatEntry(chat->chatId) : nullptr;
}

} // namespace

TableChatGroupChat::TableChatGroupChat() {
    m_modes.addMode(&TableChatGroupChat::enterIn, &TableChatGroupChat::updateIn, nullptr);
    m_modes.addMode(&TableChatGroupChat::enterIdle, &TableChatGroupChat::updateIdle, nullptr);
    // Scrolling needs no work on entry, because scroll() has already repainted the rows and
    // started the animators when it asks for this mode.
    m_modes.addMode(&TableChatGroupChat::enterNothing, &TableChatGroupChat::updateScroll, nullptr);
    m_modes.addMode(&TableChatGroupChat::enterAdvance, &TableChatGroupChat::updateAdvance, nullptr);
    m_modes.addMode(&TableChatGroupChat::enterTalkTopic, &TableChatGroupChat::updateTalkTopic, nullptr);
    m_modes.addMode(&TableChatGroupChat::enterOut, &TableChatGroupChat::updateOut, nullptr);
    m_layout.load(kLayoutName);
    m_layout.loadExternal(kLayoutName);
}

// Out-of-range indices give null instead of reading past the pane table.
vxgl::scl::CPaneBase* TableChatGroupChat::getSlotPane(int32_t slot, int32_t side, int32_t role) const {
    if (slot < 0 || slot >= kSlotCount || side < 0 || side > 1 || role < 0 || role >= kRoleCount)
        return nullptr;
    return m_panes[slot][side][role];
}

void TableChatGroupChat::findPanes() {
    char name[40];
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t role = 0; role < kRoleCount; ++role) {
                // Slots count from 0 but pane names from 1. For slot 0 the face role gives
                // "tex_17_tc_char_icon_001" on the left and "tex_17_tc_char_icon_01" on the right,
                // so the digit count is what tells the sides apart.
                std::snprintf(name, sizeof name, kChatPaneNames[role][side], slot + 1);
                m_panes[slot][side][role] = m_layout.findPane(name);
            }
    m_scroll = m_layout.findPane("Null_scroll");
    m_scrollBase = m_layout.findPane("scroll_base");
    m_scrollSlider = m_layout.findPane("scroll_slider");
    // Panes are looked up again on each call, but an animator that exists is kept, so calling this
    // twice does not create a second set.
    for (int32_t a = 0; a < kAnimatorCount; ++a)
        if (m_animators[size_t(a)] == nullptr)
            m_animators[size_t(a)] = m_layout.createAnimator(kChatAnimatorNames[a]);
}

// The order matters: painting needs the panes and the rows, and buildRows may set m_top to the
// first unread message. If m_top is still -1 after that, drawRows moves the window to the newest
// rows.
void TableChatGroupChat::open(int32_t tableChatId, int32_t talkTopicId) {
    m_tableChat = tableChatId;
    findPanes();
    buildRows();
    drawRows();
    const int32_t count = int32_t(m_rows.size());
    // The pad steps through window tops, not rows: 10 rows give it 6 positions. The floor of 1
    // keeps a short or empty chat from passing zero or a negative count.
    if (count - 4 > 1)
        m_pad.setRows(count - 4, kTextMove);
    else
        m_pad.setRows(1, kTextMove);
    m_pad.setOption(AXPadController::kOptionWrapVertical, false);
    // drawRows set the cursor before the pad had its row count, so it is set again here.
    m_pad.setCursor(m_top);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    m_pad.setButtonText(AXPadController::kOptionDecide, false, -1);
    const TableChatGroup* state = UserDataSNS::getGroup(m_tableChat);
    // Decide gets its play caption only when a conversation is waiting and there is a row for it
    // to continue from; enterAdvance gives up on an empty list.
    if (!m_rows.empty() && state != nullptr && state->m_waitLine >= 0)
        m_pad.setButtonText(AXPadController::kOptionDecide, true, kTextPlay);
    // With a topic the opening animation is skipped and its first message is played at once. The
    // id is checked later, in enterTalkTopic.
    if (talkTopicId == -1) {
        m_modes.changeMode(kIn);
    } else {
        m_talkTopic = talkTopicId;
        m_modes.changeMode(kTalkTopic);
    }
}

// ---- rows ----

bool TableChatGroupChat::appendSpacer() {
    // A spacer is refused at the top of the list and directly after another spacer. Two stamps in
    // a row therefore share one, and code that finds a spacer at the end needs to step back just
    // one row to reach a message.
    if (m_rows.empty() || m_rows.back() == nullptr)
        return false;
    m_rows.push_back(nullptr);
    m_marks.push_back(kMarkRead);
    return true;
}

// m_rows and m_marks are read with the same index, so they must grow together. appendSpacer keeps
// the same rule.
void TableChatGroupChat::append(const ChatRecord* chat, uint8_t mark) {
    m_rows.push_back(chat);
    m_marks.push_back(mark);
}

// Returns how many spacers were really added, 0 to 2. After a text row, a stamp becomes spacer,
// stamp, spacer and gives 2; as the very first row it gets just the one after it and gives 1; a
// text gives 0.
int32_t TableChatGroupChat::appendBetweenSpacers(const ChatRecord* chat, uint8_t mark) {
    int32_t spacers = 0;
    if (hasStamp(chat) && appendSpacer())
        ++spacers;
    append(chat, mark);
    if (hasStamp(chat) && appendSpacer())
        ++spacers;
    return spacers;
}

// Rebuilds the list from the group's saved lines. The waiting conversation goes last, because
// enterAdvance continues from whatever row is at the end. Without a group the list stays empty.
void TableChatGroupChat::buildRows() {
    m_rows.clear();
    m_marks.clear();
    const TableChatGroup* state = UserDataSNS::getGroup(m_tableChat);
    if (state == nullptr)
        return;
    for (int16_t listId : state->m_lines) {
        if (ChatList::getSlotOfId(listId) < 0)
            continue;
        const ChatListRecord* list = ChatList::findRecord(listId);
        if (list != nullptr && !list->chats.empty())
            walkHistory(*list);
    }
    // A negative m_waitLine means that no conversation is waiting.
    if (state->m_waitLine >= 0) {
        const ChatListRecord* pending = ChatList::findRecord(state->m_waitLine);
        if (pending != nullptr && pending->startChat != -1)
            walkPending(*pending);
    }
}

// Adds the chats of a finished conversation in list order, up to its closing chat. The walk can
// leave that order once, at the first unread player reply that follows a shown message. Example:
// chats 10, 11, 12, 13, where 10 is read, 11 is the unread reply and 10 has waitSuccessor 13. Row
// 10 is followed by row 13, and 11 and 12 get none.
void TableChatGroupChat::walkHistory(const ChatListRecord& list) {
    const ChatRecord* lastShown = nullptr;
    bool jumped = false;
    // Each chat is taken at most once, so a sequence naming a chat twice cannot repeat rows.
    std::unordered_set<int32_t> seen;
    size_t i = 0;
    while (i < list.chats.size()) {
        const ChatRecord* chat = list.chats[i];
        const ChatLineEntry* entry = entryOf(chat);
        if (entry == nullptr) {
            ++i;
            continue;
        }
        if (!seen.insert(chat->chatId).second)
            return;
        // The closing chat is shown with its own read state and ends the walk, even if more chats
        // follow in the list.
        if (Chat::isEnd(chat->normalSuccessor)) {
            appendBetweenSpacers(chat, entry->read ? kMarkRead : kMarkUnread);
            return;
        }
        if (entry->read) {
            appendBetweenSpacers(chat, kMarkRead);
            lastShown = chat;
            ++i;
            continue;
        }
        // After the jump, unread player chats are shown like those of other speakers, since they
        // now belong to the branch being followed.
        if (chat->speaker != kPlayerChara || jumped) {
            appendBetweenSpacers(chat, kMarkUnread);
            // The first unread row claims the window. The -1 test keeps later unread rows, also
            // those of later conversations, from moving it.
            if (m_top == -1)
                m_top = std::max(0, int32_t(m_rows.size()) - 8);
            lastShown = chat;
            ++i;
            continue;
        }
        // An unread reply of the player: the player did not take part, so the history follows
        // the branch the message before it takes without a reply.
        if (lastShown == nullptr) {
            // With no message shown yet there is no branch to follow, so the reply is passed over.
            ++i;
            continue;
        }
        const int32_t w = lastShown->waitSuccessor;
        if (w == Chat::kEndId)
            return;
        // The search starts at the reply itself and runs forward, so a jump cannot lead back to
        // rows already added. If the target is not found, the history of this conversation ends
        // here.
        size_t j = i;
        while (j < list.chats.size() && (list.chats[j] == nullptr || list.chats[j]->chatId != w))
            ++j;
        if (j == list.chats.size())
            return;
        // The reply itself is left for the branch.
        seen.erase(chat->chatId);
        // The loop continues with the target itself. That can be the same reply, which then gets a
        // row because jumped is set.
        i = j;
        jumped = true;
        lastShown = list.chats[j];
    }
}

// Shows the waiting conversation as far as it has come: up to the first chat with a waitSuccessor,
// or to just before the closing chat. Playback later continues from the last row added here.
void TableChatGroupChat::walkPending(const ChatListRecord& list) {
    const int32_t p = int32_t(m_rows.size());
    int32_t spacers = 0;
    for (size_t d = 0; d < list.chats.size(); ++d) {
        const ChatRecord* chat = list.chats[d];
        const ChatLineEntry* entry = entryOf(chat);
        if (entry == nullptr)
            continue;
        // The closing chat shows only once played.
        if (Chat::isEnd(chat->normalSuccessor))
            return;
        // The spacers are added one by one here because the one before the chat must already be
        // counted when m_top is worked out below, and the one after it must not.
        if (hasStamp(chat) && appendSpacer())
            ++spacers;
        if (entry->read) {
            append(chat, kMarkRead);
        } else {
            append(chat, kMarkUnread);
            // While no chat has been passed over, p + d + spacers is the index of the row just
            // added, and the window starts three rows above it. With p 10, d 4 and one spacer that
            // is row 15 and top 12. Near the start of the list the top is held at 0.
            if (m_top == -1)
                m_top = std::max(0, spacers + int32_t(d) + p - 3);
        }
        if (hasStamp(chat) && appendSpacer())
            ++spacers;
        // The conversation waits here for the player.
        if (chat->waitSuccessor != -1)
            return;
    }
}

// ---- drawing ----

void TableChatGroupChat::hideAllSlots() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        setPaneVisible(m_panes[slot][kLeft][kRow], false);
        setPaneVisible(m_panes[slot][kRight][kRow], false);
    }
}

// Position j of the window shows row m_top - m_phase + j, and kSlotOrder turns the position into a
// pane slot. With m_top 7, phase 0 starts at row 7 and phase 1 at row 6, which keeps the departing
// row in view while the list moves. Rows outside the list come out hidden.
void TableChatGroupChat::paintRows() {
    for (int32_t j = 0; j < kSlotCount; ++j)
        paint(m_top - m_phase + j, kSlotOrder[size_t(j)]);
}

// First drawing after the rows are built. It settles an m_top of -1 on the newest rows before
// anything reads it.
void TableChatGroupChat::drawRows() {
    const int32_t count = int32_t(m_rows.size());
    if (m_top == -1)
        m_top = std::max(0, count - kVisibleRows);
    m_pad.setCursor(m_top);
    if (count > 4) {
        paintRows();
    } else {
        // A short chat is aligned to the bottom of the window. With two rows, the last visible
        // position shows row 1, the one above it row 0, and the negative row numbers further up
        // are hidden by paint.
        hideAllSlots();
        for (int32_t i = 0; i < kSlotCount; ++i)
            paint(count - kVisibleRows + i, kSlotOrder[size_t(i)]);
    }
    if (count <= kVisibleRows)
        setPaneVisible(m_scroll, false);
    updateScrollBar();
}

// Repaints after m_top or m_phase has changed. A short chat keeps its bottom alignment, shifted by
// m_phase positions; all slots are hidden first because the loop does not reach every one of them.
void TableChatGroupChat::redraw() {
    const int32_t count = int32_t(m_rows.size());
    if (count == 0)
        return;
    if (count < kVisibleRows) {
        hideAllSlots();
        for (int32_t i = 0; i < kVisibleRows; ++i)
            paint(count - kVisibleRows + i, kSlotOrder[size_t(i + m_phase)]);
        return;
    }
    paintRows();
    updateScrollBar();
}

// Fills one slot with one row. Any row number may be passed: a spacer or a row outside the list
// hides both sides of the slot, which the callers rely on at the ends of the list.
void TableChatGroupChat::paint(int32_t row, int32_t slot) {
    if (slot < 0 || slot >= kSlotCount)
        return;
    vxgl::scl::CPaneBase* const* left = m_panes[slot][kLeft];
    vxgl::scl::CPaneBase* const* right = m_panes[slot][kRight];
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)] == nullptr) {
        setPaneVisible(left[kRow], false);
        setPaneVisible(right[kRow], false);
        return;
    }
    const ChatRecord* chat = m_rows[size_t(row)];
    const bool onRight = chat->speaker == kPlayerChara || chat->speaker == kNoSpeaker;
    const bool accessories = chat->speaker != kNoSpeaker;
    vxgl::scl::CPaneBase* const* panes = onRight ? right : left;
    // Slots are reused for different rows, so the opposite side has to be hidden each time.
    setPaneVisible(panes[kRow], true);
    setPaneVisible((onRight ? left : right)[kRow], false);
    // The frame follows the result of setting the texture, so a speaker without a face picture
    // shows no empty frame.
    setPaneVisible(panes[kFaceFrame],
                   setPaneTextureFromList(&m_layout, panes[kFace], TableChat::getFaceNo(chat->speaker),
                                          kIconListTableChatChara));
    setPaneVisible(panes[kEmotion],
                   setPaneTextureFromList(&m_layout, panes[kEmotion], chat->emotionNo, kIconListEmotion));
    setPaneVisible(panes[kNewMark], m_marks[size_t(row)] == kMarkUnread);
    // Text wins over a stamp if a chat has both. With neither, the row pane shown above is hidden
    // again.
    if (chat->textId != -1) {
        setPaneVisible(panes[kStampFrame], false);
        setPaneTextId(panes[kText], chat->textId, true);
        setPaneVisible(panes[kBubble], true);
        setPaneVisible(panes[kBubbleAccessory], accessories);
    } else if (chat->stampNo >= 0) {
        setPaneVisible(panes[kBubble], false);
        setPaneVisible(panes[kStampFrame],
                       setPaneTextureFromList(&m_layout, panes[kStamp], chat->stampNo, kIconListStamp));
        setPaneVisible(panes[kStampAccessory], accessories);
    } else {
        setPaneVisible(panes[kRow], false);
    }
}

// The slider covers the visible share of the list and moves by one unit per row. With a base 200
// high and 20 rows a unit is 10, so m_top 5 lowers y by 50.
void TableChatGroupChat::updateScrollBar() {
    const int32_t count = int32_t(m_rows.size());
    if (count <= kVisibleRows) {
        setPaneVisible(m_scroll, false);
        return;
    }
    setPaneVisible(m_scroll, true);
    if (m_scrollBase == nullptr || m_scrollSlider == nullptr)
        return;
    const float unit = float(m_scrollBase->getSize()[1]) / float(count);
    // Scale and position are taken from the base, not from the slider, so repeated calls do not
    // add up.
    const float* scale = m_scrollBase->getScale();
    m_scrollSlider->setScale(scale[0], scale[1] * float(kVisibleRows) / float(count));
    vxgl::scl::S_FLOAT_VECTOR4 position = m_scrollBase->getPosition();
    position.y -= unit * float(m_top);
    m_scrollSlider->setPosition(position);
}

// Sets both the mark used for drawing and the flag in the user data. The row must be a valid
// index; a spacer has no entry and changes just its mark.
void TableChatGroupChat::markRowRead(size_t row) {
    m_marks[row] = kMarkRead;
    if (ChatLineEntry* entry = entryOf(m_rows[row]))
        entry->read = true;
}

// Both sides are cleared, as the caller does not know which one the row uses.
void TableChatGroupChat::hideNewMarks(int32_t slot) {
    setPaneVisible(m_panes[slot][kLeft][kNewMark], false);
    setPaneVisible(m_panes[slot][kRight][kNewMark], false);
}

// In a long chat just the rows in the window become read. In one that fits the window, all of them
// do.
void TableChatGroupChat::markVisibleRead() {
    const int32_t count = int32_t(m_rows.size());
    if (count == 0)
        return;
    if (count > kVisibleRows) {
        for (int32_t j = 0; j < kSlotCount; ++j) {
            const int32_t row = m_top - m_phase + j;
            // In phase 1 position 0 holds the row that has scrolled out, so the visible rows start
            // at position 1.
            const bool visible = m_phase == 0 ? j < kVisibleRows : j > 0;
            if (!visible || row < 0 || row >= count || m_rows[size_t(row)] == nullptr)
                continue;
            markRowRead(size_t(row));
            hideNewMarks(kSlotOrder[size_t(j)]);
        }
        return;
    }
    for (size_t row = 0; row < m_rows.size(); ++row)
        markRowRead(row);
    for (int32_t i = 0; i < kVisibleRows; ++i)
        if (count - kVisibleRows + i >= 0)
            hideNewMarks(kSlotOrder[size_t(i)]);
}

// ---- scrolling ----

void TableChatGroupChat::rewind(int32_t a, int32_t b) {
    stopAnimatorAt(m_animators[size_t(a)], false, true);
    stopAnimatorAt(m_animators[size_t(b)], false, true);
}

void TableChatGroupChat::playPair(int32_t a, int32_t b) {
    playAnimationExclusive(&m_layout, kChatAnimatorNames[a], kScrollSpeed, false, true);
    playAnimationExclusive(&m_layout, kChatAnimatorNames[b], kScrollSpeed, false, true);
}

// Moves the view one row towards the newest. The caller must set m_top first, since redraw reads
// it together with the phase. The downward pair is rewound before the repaint, so that its old
// offset does not mix with the upward pair started last.
void TableChatGroupChat::stepNewer() {
    m_phase = 1;
    rewind(kStampScrollDown, kListScrollDown);
    redraw();
    playPair(kStampScrollUp, kListScrollUp);
}

// Moves the window by one row. At either end the top does not change, and the method returns
// without changing mode.
void TableChatGroupChat::scroll(bool older) {
    const int32_t count = int32_t(m_rows.size());
    if (count <= kVisibleRows)
        return;
    const int32_t top = older ? std::max(0, m_top - 1) : std::min(count - kVisibleRows, m_top + 1);
    if (top == m_top)
        return;
    // This must come before m_top changes, so that the row about to leave the window is marked as
    // read too.
    markVisibleRead();
    m_top = top;
    if (older) {
        // Phase 0 puts the new top row in the first position at once. Going from top 7 to 6, that
        // position shows row 6; going from 7 to 8, phase 1 leaves row 7 there and puts row 8 after
        // it.
        m_phase = 0;
        rewind(kStampScrollUp, kListScrollUp);
        redraw();
        playPair(kStampScrollDown, kListScrollDown);
    } else {
        stepNewer();
    }
    m_modes.changeMode(kScroll);
    updateScrollBar();
}

// Tests just the upward pair, which stepNewer starts for each row added during playback.
bool TableChatGroupChat::isScrollingIn() const {
    return isAnimatorPlaying(m_animators[kStampScrollUp]) || isAnimatorPlaying(m_animators[kListScrollUp]);
}

bool TableChatGroupChat::allStopped(std::initializer_list<int32_t> animators) const {
    for (int32_t a : animators)
        if (isAnimatorPlaying(m_animators[size_t(a)]))
            return false;
    return true;
}

// ---- frame ----

bool TableChatGroupChat::animate(float dt) {
    // The pad is read here in Idle alone. updateAdvance reads it itself, so it is not updated
    // twice in one frame.
    if (m_modes.currentMode() != kIdle)
        return true;
    switch (m_pad.update(dt)) {
    case AXPadController::kResultDecide:
        m_modes.changeMode(kAdvance);
        break;
    case AXPadController::kResultCancel:
        m_modes.changeMode(kOut);
        markVisibleRead();
        break;
    case AXPadController::kResultMoved:
        // The pad has already moved its cursor, so comparing it with the old m_top gives the
        // direction: pad row 4 against m_top 5 means older.
        scroll(m_pad.getRow() < m_top);
        break;
    default:
        break;
    }
    return true;
}

bool TableChatGroupChat::update(float dt) {
    m_modes.update(dt);
    m_layout.update(dt);
    return true;
}

bool TableChatGroupChat::draw() {
    m_modes.draw();
    m_layout.draw();
    return true;
}

// ---- modes ----

void TableChatGroupChat::enterIn() {
    for (int32_t a : {kLeftIn1, kLeftIn2, kRightIn1, kRightIn2})
        playAnimationExclusive(&m_layout, kChatAnimatorNames[a], 1.0f, false, true);
}

int32_t TableChatGroupChat::updateIn(float) {
    if (allStopped({kLeftIn1, kLeftIn2, kRightIn1, kRightIn2}))
        m_modes.changeMode(kIdle);
    return 0;
}

void TableChatGroupChat::enterIdle() {
    m_readTimer = 0.0f;
}

// Rows count as read after they have stood still for kReadDelay. The outer test makes this happen
// once per stay in Idle, and enterIdle restarts the wait after each scroll.
int32_t TableChatGroupChat::updateIdle(float dt) {
    if (m_readTimer < kReadDelay) {
        m_readTimer += dt;
        if (m_readTimer >= kReadDelay)
            markVisibleRead();
    }
    return 0;
}

int32_t TableChatGroupChat::updateScroll(float) {
    if (allStopped({kStampScrollUp, kStampScrollDown, kListScrollUp, kListScrollDown}))
        m_modes.changeMode(kIdle);
    return 0;
}

// Sets the pad for playback: Cancel is off, and with more than one position vertical movement is
// off too. decideNext puts the normal buttons back when the conversation ends.
void TableChatGroupChat::setPlayingPad(bool decideOn) {
    const int32_t positions = int32_t(m_rows.size()) - 4;
    if (positions > 1) {
        m_pad.setRows(positions, kTextMove);
        m_pad.setOption(AXPadController::kOptionVertical, false);
    } else {
        m_pad.setRows(1, kTextMove);
    }
    m_pad.setButtonText(AXPadController::kOptionDecide, decideOn, decideOn ? kTextNext : -1);
    m_pad.setButtonText(AXPadController::kOptionCancel, false, -1);
}

// Adds at most one row per entry, either a message or a spacer, and decideNext enters the mode
// again for the next. From text A through stamp S to text B takes four entries: spacer, S, spacer,
// B.
void TableChatGroupChat::enterAdvance() {
    m_advanceTimer = 0.0f;
    m_skip = false;
    if (m_rows.empty()) {
        m_modes.changeMode(kIdle);
        return;
    }
    const ChatRecord* last = m_rows.back();
    const ChatRecord* prev = last;
    bool fallback = false;
    // The list ends with a spacer, so the message before it tells what comes next. fallback
    // records that the spacer is already in place, so the message itself is added this time.
    if (last == nullptr) {
        last = m_rows.size() > 1 ? m_rows[m_rows.size() - 2] : nullptr;
        fallback = true;
        if (last == nullptr) {
            m_modes.changeMode(kIdle);
            return;
        }
    }
    bool follows = false;
    if (!Chat::isEnd(last->normalSuccessor)) {
        const ChatRecord* next = Chat::findRecord(last->normalSuccessor);
        if (next == nullptr) {
            m_modes.changeMode(kIdle);
            return;
        }
        // A stamp keeps a spacer on both sides; the next step appends the message itself.
        if (!fallback && (hasStamp(next) || hasStamp(prev)))
            appendSpacer();
        else
            append(next, kMarkRead);
        // Decide keeps its caption while another message comes after next. With the closing chat
        // it goes off.
        follows = !Chat::isEnd(next->normalSuccessor);
    } else {
        // At the end of the conversation just a stamp without its lower spacer still needs a row.
        // In the other cases nothing is left to add.
        if (fallback || !hasStamp(last)) {
            m_modes.changeMode(kIdle);
            return;
        }
        appendSpacer();
    }
    setPlayingPad(follows);
    // The window jumps to the newest rows. m_top must be final before the calls below, which all
    // read it.
    m_top = std::max(0, int32_t(m_rows.size()) - kVisibleRows);
    m_pad.setCursor(m_top);
    // append gave the new row a read mark for drawing, but the flag in the user data is set here.
    markVisibleRead();
    stepNewer();
    updateScrollBar();
}

int32_t TableChatGroupChat::updateAdvance(float dt) {
    // The pad update stands first in the condition so that it runs each frame, even when nothing
    // is scrolling. Decide counts only during the scroll: it stops the movement and drops the wait
    // before the next message.
    if (m_pad.update(dt) == AXPadController::kResultDecide && isScrollingIn()) {
        stopAnimatorAt(m_animators[kStampScrollUp], true, true);
        stopAnimatorAt(m_animators[kListScrollUp], true, true);
        m_skip = true;
    }
    m_advanceTimer += dt;
    if (!isScrollingIn())
        decideNext();
    return 0;
}

// Called once the scroll has stopped; decides whether to add another row, keep waiting or end
// playback.
void TableChatGroupChat::decideNext() {
    if (m_rows.empty())
        return;
    const ChatRecord* p = m_rows.back();
    const bool isLast = p != nullptr;
    if (p == nullptr) {
        p = m_rows.size() > 1 ? m_rows[m_rows.size() - 2] : nullptr;
        if (p == nullptr) {
            m_modes.changeMode(kIdle);
            return;
        }
    }
    if (isLast && hasStamp(p)) {
        // The spacer after the stamp comes first.
        m_modes.changeMode(kAdvance);
        return;
    }
    if (!Chat::isEnd(p->normalSuccessor)) {
        // The wait belongs to the next message and is measured from the start of this step, so the
        // scroll time counts towards it. A next waitTime of 2 goes on once the timer is above 2.
        const ChatRecord* next = Chat::findRecord(p->normalSuccessor);
        if (m_skip || (next != nullptr && m_advanceTimer > next->waitTime))
            m_modes.changeMode(kAdvance);
        return;
    }
    // The closing chat has been shown. The pad returns to browsing, and takeWaitingLine is called
    // here because playback has reached its end.
    m_modes.changeMode(kIdle);
    const int32_t positions = int32_t(m_rows.size()) - 4;
    m_pad.setRows(positions > 1 ? positions : 1, kTextMove);
    m_pad.setOption(AXPadController::kOptionWrapVertical, false);
    m_pad.setCursor(m_top);
    m_pad.setButtonText(AXPadController::kOptionDecide, false, -1);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    UserDataSNS::takeWaitingLine(m_tableChat);
}

// Starts the conversation of a talk topic. Each failed check goes to Idle, leaving the rows as
// open() drew them.
void TableChatGroupChat::enterTalkTopic() {
    const ChatListRecord* list = m_talkTopic >= 0 && m_talkTopic < UserDataSNS::kTalkMatterCount
                                     ? ChatList::findRecordOfTalkTopic(m_talkTopic)
                                     : nullptr;
    if (list == nullptr || list->tableChatId < 0 || list->tableChatId >= TableChat::kCount ||
        list->chatListId < 0 || list->chatListId >= ChatList::kCount) {
        m_modes.changeMode(kIdle);
        return;
    }
    UserDataSNS::setWaitingLine(list->tableChatId, list->chatListId);
    m_advanceTimer = 0.0f;
    m_skip = false;
    const ChatRecord* start = Chat::findRecord(list->startChat);
    if (start == nullptr) {
        m_modes.changeMode(kIdle);
        return;
    }
    // Just the first message is added here; the rest follow through decideNext and the Advance
    // mode.
    append(start, kMarkRead);
    // Decide is off because this mode does not read the pad.
    setPlayingPad(false);
    m_top = std::max(0, int32_t(m_rows.size()) - kVisibleRows);
    m_pad.setCursor(m_top);
    stepNewer();
    updateScrollBar();
}

int32_t TableChatGroupChat::updateTalkTopic(float dt) {
    m_advanceTimer += dt;
    if (!isScrollingIn())
        decideNext();
    return 0;
}

void TableChatGroupChat::enterOut() {
    // The closing animation starts from unshifted rows, so a window left in phase 1 is moved back
    // and repainted first.
    if (m_phase == 1) {
        m_phase = 0;
        rewind(kStampScrollUp, kListScrollUp);
        redraw();
    }
    for (int32_t a : {kLeftOut2, kLeftOut1, kRightOut2, kRightOut1})
        playAnimationExclusive(&m_layout, kChatAnimatorNames[a], 1.0f, false, true);
}

int32_t TableChatGroupChat::updateOut(float) {
    // There is no further mode; m_finished is the signal that the chat has closed.
    if (allStopped({kLeftOut2, kLeftOut1, kRightOut2, kRightOut1}))
        m_finished = true;
    return 0;
}

} // namespace freespace
