// The message lists of NPC talks and balloons.
#include "field/character/FMNpcMessages.h"

#include <set>

#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "field/character/FMICharacter.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcTables.h"
#include "save/achievement/AchievementManager.h"

// Builds one talk or balloon by following nextMessageId from a start record; without a start
// record it returns false and the list stays empty. A cursor that holds a record takes precedence
// over the placement. It is left on the last record listed, so a later call with the same cursor
// begins with that record again.
bool buildNpcMessages(const FMDataNpcOutput* placement, std::vector<BalloonMessageRecord>& list, bool alternative,
                      const FMDataNpcMessage** cursor, int32_t speakerOverride, int32_t fieldId, bool balloon,
                      const FMNpcSpeakerFinder& findSpeaker) {
    list.clear();
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    const FMDataNpcMessage* record = cursor != nullptr ? *cursor : nullptr;
    if (record == nullptr && placement != nullptr && data != nullptr)
        record = data->getMessage(balloon ? placement->cMessageData : placement->messageId);
    if (record == nullptr)
        return false;

    // The speaker of the first record holds for the whole list, because the chain ends before a
    // record of another character.
    const int32_t speaker = record->charaId;
    int32_t speakerField = fieldId;
    int32_t portrait = -1;
    // The finder may be empty. Without a found speaker that has a model, the caller's field id
    // stays and the portrait stays -1.
    if (const FMICharacter* npc = findSpeaker ? findSpeaker(speaker) : nullptr;
        npc != nullptr && npc->getModel() != nullptr) {
        speakerField = npc->getModel()->getFieldId();
        if (const FMDataNpcPeople* people = npc->getNpcPeople())
            portrait = people->nameId;
    }
    // Balloons and quest records are not reported, and the id passed on is the placement's, even
    // when a cursor chose the record.
    if (record->questId == -1 && !balloon && placement != nullptr) {
        if (AchievementManager* goals = AchievementManager::getInstance())
            goals->notifyNpcTalk(speakerOverride != -1 ? speakerOverride : speaker, placement->messageId);
    }

    // Message ids chain through the table; a chain that comes back to a record it used stops
    // there, so bad data cannot loop.
    std::set<int32_t> used;
    for (;;) {
        used.insert(record->messageId);
        BalloonMessageRecord message;
        message.mode = balloon ? 1 : 0;
        message.character = speaker;
        message.secondWord = 0;
        message.thirdWord = speakerField;
        message.speakerName = portrait;
        message.fifthWord = -1;
        message.sixthWord = -1;
        message.voiceNumber = alternative ? record->secondVoiceNo : record->firstVoiceNo;
        message.frameKind = balloon ? 1 : 2;
        message.textId = alternative ? record->secondMessage : record->firstMessage;
        message.text.clear();
        list.push_back(std::move(message));
        const FMDataNpcMessage* next = data != nullptr ? data->getMessage(record->nextMessageId) : nullptr;
        // With records 10 -> 11 -> 10 the list gets 10 and 11, then stops because 10 is in the
        // set. A quest record is listed itself but ends the chain.
        if (next == nullptr || next->charaId != speaker || record->questId != -1 || used.count(next->messageId) != 0)
            break;
        record = next;
    }
    if (cursor != nullptr)
        *cursor = record;
    return !list.empty();
}
