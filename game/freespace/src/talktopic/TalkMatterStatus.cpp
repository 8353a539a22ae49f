// The talk topic state rules.
#include "freespace/talktopic/TalkMatterStatus.h"

#include "freespace/FreeTimeMarquee.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataSNS.h"

namespace {

// Moves talk topics between their saved states by testing the event windows in the topic table.
// The table record supplies the category and the windows, while the state itself is kept only in
// UserDataSNS under the topic number. A full pass lets a topic appear, then sets or lifts its
// block, then expires it; the last two act on live topics only, so an unseen topic has to appear
// first. A missing table or record turns the entry points that need one into no-ops or a false
// answer.
constexpr int32_t kEventCategory = 0;
constexpr int32_t kGimmickCategory = 1;

int32_t stateOf(int32_t topic) { return UserDataSNS::getTalkMatterStatus(topic); }

const TalkMatterRecord* recordOf(int32_t topic) {
    const TalkMatterTable* table = TalkMatterTable::peekInstance();
    return table != nullptr ? table->findByTopic(topic) : nullptr;
}

// A pair counts as absent only when both ends are -1; a pair with one end set still goes to
// isBetween.
bool isAbsent(int32_t start, int32_t end) { return start == -1 && end == -1; }
bool isOpen(int32_t start, int32_t end) { return UserDataEvent::isBetween(start, end, false); }

// An absent window means open for good, so such a topic never expires. Block windows read the
// other way: an absent pair never blocks.
bool appearanceOpen(const TalkMatterRecord& record) {
    return isAbsent(record.startEvent, record.endEvent) || isOpen(record.startEvent, record.endEvent);
}

void reveal(int32_t topic) {
    TalkMatterStatus::set(topic, TalkMatterStatus::kNew);
    queueFreeTimeMarquee(TalkMatterStatus::kMarqueeTopic, -1);
}

void appear(const TalkMatterRecord& record, int32_t category) {
    // Only a kUnseen topic may be revealed, so repeated passes cannot make a read, used or expired
    // topic new again or queue its marquee twice.
    if (stateOf(record.topic) != TalkMatterStatus::kUnseen || record.category != category)
        return;
    if (appearanceOpen(record))
        reveal(record.topic);
}

void updateBlock(const TalkMatterRecord& record) {
    const int32_t topic = record.topic;
    if (!TalkMatterStatus::isLive(topic))
        return;
    bool anyOpen = false;
    for (int32_t b = 0; b < TalkMatterRecord::kBlockCount && !anyOpen; ++b)
        anyOpen = !isAbsent(record.blockStart[b], record.blockEnd[b]) && isOpen(record.blockStart[b], record.blockEnd[b]);
    const int32_t state = stateOf(topic);
    // The step of 2 needs kNewBlocked and kReadBlocked to be numbered two above kNew and kRead. It
    // keeps whether the topic was read: a read topic goes to kRead + 2 while a window is open and
    // back to kRead once none is.
    if (!anyOpen && (state == TalkMatterStatus::kNewBlocked || state == TalkMatterStatus::kReadBlocked))
        TalkMatterStatus::set(topic, state - 2);
    else if (anyOpen && (state == TalkMatterStatus::kNew || state == TalkMatterStatus::kRead))
        TalkMatterStatus::set(topic, state + 2);
}

void updateExpiry(const TalkMatterRecord& record) {
    // A topic that was never revealed is not live, so it stays kUnseen when its window passes
    // instead of expiring.
    if (TalkMatterStatus::isLive(record.topic) && !appearanceOpen(record))
        TalkMatterStatus::set(record.topic, TalkMatterStatus::kExpired);
}

} // namespace

void TalkMatterStatus::set(int32_t topic, int32_t state) { UserDataSNS::setTalkMatterStatus(topic, state); }
// A blocked topic that was not read still counts as new, so hasNewTopic() reports it too.
bool TalkMatterStatus::isNew(int32_t topic) { return stateOf(topic) == kNew || stateOf(topic) == kNewBlocked; }
bool TalkMatterStatus::isBlocked(int32_t topic) {
    return stateOf(topic) == kNewBlocked || stateOf(topic) == kReadBlocked;
}
bool TalkMatterStatus::isUnseen(int32_t topic) { return stateOf(topic) == kUnseen; }
bool TalkMatterStatus::isLive(int32_t topic) {
    const int32_t state = stateOf(topic);
    return state != kUnseen && state != kUsed && state != kExpired;
}
bool TalkMatterStatus::isUsed(int32_t topic) { return stateOf(topic) == kUsed; }
bool TalkMatterStatus::isExpired(int32_t topic) { return stateOf(topic) == kExpired; }

bool TalkMatterStatus::hasNewTopic() {
    for (int32_t topic = 0; topic < UserDataSNS::kTalkMatterCount; ++topic)
        if (isNew(topic))
            return true;
    return false;
}

bool TalkMatterStatus::isEventTopic(int32_t topic) {
    const TalkMatterRecord* record = recordOf(topic);
    return record != nullptr && record->category == kEventCategory;
}
bool TalkMatterStatus::isGimmickTopic(int32_t topic) {
    const TalkMatterRecord* record = recordOf(topic);
    return record != nullptr && record->category == kGimmickCategory;
}

bool TalkMatterStatus::canAppearNow(int32_t topic) {
    const TalkMatterRecord* record = recordOf(topic);
    return record != nullptr && appearanceOpen(*record);
}

void TalkMatterStatus::markRead(int32_t topic) {
    const int32_t state = stateOf(topic);
    // Adding 1 must lead from kNew to kRead and from kNewBlocked to kReadBlocked, so reading a
    // topic leaves its block in place.
    if (state == kNew || state == kNewBlocked)
        set(topic, state + 1);
}

void TalkMatterStatus::onEventExecuted() {
    const TalkMatterTable* table = TalkMatterTable::peekInstance();
    if (table == nullptr)
        return;
    for (const TalkMatterRecord& record : table->getRecords()) {
        // Appearing comes first so that a topic revealed in this pass is blocked in the same pass
        // if one of its block windows is already open.
        appear(record, kEventCategory);
        updateBlock(record);
        updateExpiry(record);
    }
}

void TalkMatterStatus::onGimmickUsed(int32_t topic) {
    const TalkMatterRecord* record = recordOf(topic);
    if (record == nullptr)
        return;
    // For a topic of another category this call does nothing, but the block and expiry updates
    // below still run.
    appear(*record, kGimmickCategory);
    updateBlock(*record);
    updateExpiry(*record);
}

void TalkMatterStatus::appearEventTopic(int32_t topic) {
    // Block windows are not tested here; a topic revealed this way stays kNew until a later block
    // update.
    if (const TalkMatterRecord* record = recordOf(topic))
        appear(*record, kEventCategory);
}

void TalkMatterStatus::refreshBlocks() {
    if (const TalkMatterTable* table = TalkMatterTable::peekInstance())
        for (const TalkMatterRecord& record : table->getRecords())
            updateBlock(record);
}

void TalkMatterStatus::collectOfferedTopics(std::vector<const TalkMatterRecord*>& out) {
    out.clear();
    const TalkMatterTable* table = TalkMatterTable::peekInstance();
    if (table == nullptr)
        return;
    for (const TalkMatterRecord& record : table->getRecords()) {
        // Blocked topics are live, so they stay in the list; a caller tells them apart with
        // isBlocked().
        if (!isLive(record.topic))
            continue;
        // Held back while the table chat it starts has news.
        if (record.topic >= 0 && record.topic < UserDataSNS::kTalkMatterCount) {
            const freespace::ChatListRecord* list = ChatList::findRecordOfTalkTopic(record.topic);
            if (list != nullptr && TableChat::hasNews(list->tableChatId))
                continue;
        }
        // The pointers refer to the table's own records, so the list must not be used after the
        // table is reloaded or destroyed.
        out.push_back(&record);
    }
}
