// Encoding of the NPC cache file, little-endian with no padding.
#include "NpcCacheWriter.h"

#include <cstring>

#include "data/tags/TagTables.h"
#include "field/data/FMDataNpcXml.h"

namespace {

void putNpcInt(std::string& out, int32_t value) {
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((bits >> shift) & 0xff));
}

void putNpcFloat(std::string& out, float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putNpcInt(out, bits);
}

void putNpcFloats(std::string& out, const float* values, int count) {
    for (int i = 0; i < count; ++i)
        putNpcFloat(out, values[i]);
}

void putNpcString(std::string& out, const std::string& text) {
    putNpcInt(out, int32_t(text.size()));
    out += text;
}

} // namespace

void encodeNpcTables(const FMDataNpcTables& tables, std::string& out) {
    putNpcInt(out, int32_t(tables.mapChoiceData.size()));
    for (const auto& [key, r] : tables.mapChoiceData) {
        putNpcString(out, getNpcChoiceTagName(key));
        putNpcString(out, getNpcChoiceTagName(r.choiceId));
        for (int32_t text : r.choiceStr)
            putNpcInt(out, text);
        for (int32_t message : r.mesChoice)
            putNpcString(out, getNpcMessageTagName(message));
    }
    putNpcInt(out, int32_t(tables.mapMarkerData.size()));
    for (const auto& [key, r] : tables.mapMarkerData) {
        putNpcString(out, getNpcMarkerTagName(key));
        putNpcString(out, getNpcMarkerTagName(r.markerId));
        putNpcString(out, getFieldMapTagName(r.fieldMapId));
        putNpcFloats(out, r.inPos, 3);
        putNpcFloat(out, r.inRotateY);
        putNpcFloats(out, r.pos, 3);
        putNpcFloat(out, r.rotateY);
        putNpcFloats(out, r.outPos, 3);
        putNpcFloat(out, r.outRotateY);
        putNpcFloat(out, r.moveSpeed);
        putNpcInt(out, r.moveMotIdx);
        putNpcInt(out, r.moveMotNo);
    }
    putNpcInt(out, int32_t(tables.mapPeopleData.size()));
    for (const auto& [key, r] : tables.mapPeopleData) {
        putNpcString(out, getNpcPeopleTagName(key));
        putNpcString(out, getNpcPeopleTagName(r.peopleId));
        for (int32_t value : {r.charaId, r.nameId, r.motIdx, r.initMotNo, r.attachChara, r.attachMot})
            putNpcInt(out, value);
        putNpcString(out, r.attachOid);
        putNpcFloats(out, r.offset, 3);
        putNpcFloats(out, r.rotation, 3);
        putNpcInt(out, r.effNo);
        putNpcInt(out, r.effIndex);
        putNpcFloats(out, r.effOffset, 3);
        putNpcFloats(out, r.effScale, 3);
        putNpcFloats(out, r.effColor, 3);
        for (bool flag : {r.noGravity, r.noCollision, r.noTurn, r.noTurnNeck, r.rigor, r.talk, r.alwaysMove})
            out.push_back(flag ? 1 : 0);
        putNpcString(out, r.script);
        putNpcInt(out, r.partsConfig);
    }
    putNpcInt(out, int32_t(tables.mapMessageData.size()));
    for (const auto& [key, r] : tables.mapMessageData) {
        putNpcString(out, getNpcMessageTagName(key));
        putNpcString(out, getNpcMessageTagName(r.messageId));
        for (int32_t value : {r.charaId, r.firstVoiceNo, r.firstMessage, r.secondVoiceNo, r.secondMessage})
            putNpcInt(out, value);
        putNpcString(out, getMissionTagName(r.questId));
        putNpcString(out, getNpcChoiceTagName(r.choiceId));
        putNpcInt(out, r.talkMotIdx);
        putNpcInt(out, r.talkMotNo);
        putNpcString(out, getNpcMessageTagName(r.nextMessageId));
    }
    putNpcInt(out, int32_t(tables.vecNpcData.size()));
    for (const FMDataNpcOutput& e : tables.vecNpcData) {
        for (int32_t value : {e.markerId, e.peopleId, e.issueMission, e.startMission, e.endMission, e.startEv,
                              e.endEv, e.exceptEv[0][0], e.exceptEv[0][1], e.exceptEv[1][0], e.exceptEv[1][1],
                              e.exceptEv[2][0], e.exceptEv[2][1], e.exceptEv[3][0], e.exceptEv[3][1], e.addWeek,
                              e.addTimeZone, e.addWeather, e.callMenu, e.cMessageData, e.targetChara, e.senseRange})
            putNpcInt(out, value);
        putNpcFloat(out, e.msgInterval);
        putNpcInt(out, e.isLoop ? 1 : 0);
        putNpcInt(out, e.messageId);
        putNpcInt(out, e.cameraType);
    }
}

std::string encodeNpcCache(const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps) {
    std::string out;
    out.reserve(0x40000);
    putNpcInt(out, FMDataNpcXml::kCacheVersion);
    putNpcInt(out, int32_t(maps.size() + 1));
    putNpcInt(out, -1);
    encodeNpcTables(mission, out);
    for (const auto& [fieldMapId, tables] : maps) {
        putNpcInt(out, fieldMapId);
        encodeNpcTables(tables, out);
    }
    return out;
}

bool writeNpcCache(TableSink& sink, const FMDataNpcXml& tables) {
    return sink.addTable(FMDataNpcXml::kCacheFile,
                         encodeNpcCache(tables.getMissionTables(), tables.getAllFieldMapTables()), false);
}
