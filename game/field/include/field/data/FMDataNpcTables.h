// The NPC tables of one set (the shared mission set or one field map's set): choices, markers,
// people and messages keyed by their ids, and the appearance entries in file order. Every
// reference is an index into a tag table (-1 none). A set travels in the NPC cache file as one
// block; reading a block checks every count and length against the data and stops at the first
// that does not fit, keeping no half record. Writing refuses what the reader would refuse.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ambrix {
class FlatDataFile;
}

struct FMDataNpcChoice {
    int32_t choiceId = -1;
    int32_t choiceStr[3] = {-1, -1, -1};  // text ids of the three options
    int32_t mesChoice[3] = {-1, -1, -1};  // the message answering each option
    bool operator==(const FMDataNpcChoice&) const = default;
};

// Positions and the speed are metres as authored; the field scales them when it binds a marker.
struct FMDataNpcMarker {
    int32_t markerId = -1;
    int32_t fieldMapId = -1;  // only the mission set's markers say on which map they lie
    float inPos[3] = {};
    float inRotateY = 0.0f;
    float pos[3] = {};
    float rotateY = 0.0f;
    float outPos[3] = {};
    float outRotateY = 0.0f;
    float moveSpeed = 0.0f;
    int32_t moveMotIdx = 0;
    int32_t moveMotNo = 0;
    bool operator==(const FMDataNpcMarker&) const = default;
};

struct FMDataNpcPeople {
    int32_t peopleId = -1;
    int32_t charaId = -1;
    int32_t nameId = -1;  // also who the person is: one name appears once at a time
    int32_t motIdx = 0;
    int32_t initMotNo = 0;
    int32_t attachChara = -1;
    int32_t attachMot = 0;
    std::string attachOid;
    float offset[3] = {};
    float rotation[3] = {};
    int32_t effNo = -1;
    int32_t effIndex = -1;
    float effOffset[3] = {};
    float effScale[3] = {};
    float effColor[3] = {};
    bool noGravity = false;
    bool noCollision = false;
    bool noTurn = false;
    bool noTurnNeck = false;
    bool rigor = false;
    bool talk = false;
    bool alwaysMove = false;
    std::string script;
    int32_t partsConfig = -1;
    bool operator==(const FMDataNpcPeople&) const = default;
};

struct FMDataNpcMessage {
    int32_t messageId = -1;
    int32_t charaId = -1;  // the speaker
    int32_t firstVoiceNo = 0;
    int32_t firstMessage = -1;
    int32_t secondVoiceNo = 0;
    int32_t secondMessage = -1;
    int32_t questId = -1;
    int32_t choiceId = -1;
    int32_t talkMotIdx = 0;
    int32_t talkMotNo = 0;
    int32_t nextMessageId = -1;
    bool operator==(const FMDataNpcMessage&) const = default;
};

// One NPC at one marker under given conditions.
struct FMDataNpcOutput {
    int32_t markerId = -1;
    int32_t peopleId = -1;
    int32_t issueMission = -1;
    int32_t startMission = -1;
    int32_t endMission = -1;
    int32_t startEv = -1;
    int32_t endEv = -1;
    int32_t exceptEv[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};  // start, end per window
    int32_t addWeek = 0;
    int32_t addTimeZone = 0;
    int32_t addWeather = 0;
    int32_t callMenu = -1;
    int32_t cMessageData = -1;
    int32_t targetChara = -1;
    int32_t senseRange = 0;
    float msgInterval = 0.0f;
    bool isLoop = false;
    int32_t messageId = -1;
    int32_t cameraType = 0;
    // Not stored: set while a standing field character has taken the entry over.
    bool bound = false;

    bool operator==(const FMDataNpcOutput&) const = default;
    // Equal in everything stored (the bound flag is left out).
    bool sameStored(const FMDataNpcOutput& other) const;
};

struct FMDataNpcTables {
    std::map<int32_t, FMDataNpcChoice> mapChoiceData;
    std::map<int32_t, FMDataNpcMarker> mapMarkerData;
    std::map<int32_t, FMDataNpcPeople> mapPeopleData;
    std::map<int32_t, FMDataNpcMessage> mapMessageData;
    std::vector<FMDataNpcOutput> vecNpcData;

    void clear();
    bool empty() const;
    // Reads one block at the reader's position. Keyed records overwrite those under the same key
    // and keep the others. False once a count or length runs past the data (the reader is then
    // marked failed); every record completed before that stays.
    bool read(ambrix::FlatDataFile& reader);
    // Appends one block in the cache's layout: keyed records in ascending key order, NPC tag ids,
    // field maps and quests as tag names, every other id as its raw index, the bound flag left
    // out. False, with out unchanged, when a text is longer than the reader takes.
    bool write(std::string& out) const;
    // Equal record for record, the entries' bound flags aside.
    bool sameStored(const FMDataNpcTables& other) const;
};

// What one entry takes in the cache: 26 four-byte values.
inline constexpr uint32_t kNpcCacheEntryBytes = 104;
