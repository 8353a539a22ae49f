// The message list of an NPC's talk (balloon false) or balloon (true): the first record (the
// cursor's, else the placement's), then the records that follow it while the speaker stays and
// the record is a plain message; a chain is never longer than the message table. The cursor
// receives the last record used. The speaker's field id and portrait come from the field's NPC
// of that character, when the finder gives one; a talk (not a balloon) of a plain message counts for the
// goals. False with an empty list when there is no record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct BalloonMessageRecord;
struct FMDataNpcMessage;
struct FMDataNpcOutput;
class FMICharacter;

// The field's NPC of a character id, or null.
using FMNpcSpeakerFinder = std::function<const FMICharacter*(int32_t charaId)>;

bool buildNpcMessages(const FMDataNpcOutput* placement, std::vector<BalloonMessageRecord>& list, bool alternative,
                      const FMDataNpcMessage** cursor, int32_t speakerOverride, int32_t fieldId, bool balloon,
                      const FMNpcSpeakerFinder& findSpeaker);
