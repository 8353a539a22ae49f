// Writing and reading one NPC table set of the cache. Ids of the four NPC tag tables, field maps and a
// message's quest travel as tag names and are looked up again; every other id travels as its raw
// index.
#include "field/data/FMDataNpcTables.h"

#include <cstdint>
#include <cstring>

#include "ambrix/file/FlatDataFile.h"
#include "data/tags/TagTables.h"

namespace {

using ambrix::FlatDataFile;

// Turns one set of NPC tables into a flat byte block and back, and compares two sets by what the
// block carries. Writing goes through a byte builder that remembers a failure, so a block reaches
// the caller's buffer only when the whole set could be stored. Reading takes the keyed sections in
// the order choices, markers, people, messages, then the plain entry list, and checks a section's
// count against the bytes left before looping over it. The block holds no field names, so the
// write and read sides must list the same fields in the same order and width.
int32_t readNpcInt(FlatDataFile& reader) { return int32_t(reader.readU32()); }

// The caller must pass an array of at least count floats; values are filled in index order,
// matching putFloats.
void readNpcFloats(FlatDataFile& reader, float* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = reader.readF32();
}

// Reads a length-prefixed name and resolves it with the given lookup. After a read error the text
// is not looked up and -1 is returned, so callers must still check the reader to tell a damaged
// file from an id of -1.
int32_t readNpcTag(FlatDataFile& reader, int32_t (*find)(const char*)) {
    const std::string name = reader.readString();
    return reader.hasReadError() ? -1 : find(name.c_str());
}

// The count of a section, refused when even the smallest records could not fit in the rest of
// the data: a damaged count must not drive a huge allocation or loop.
bool readNpcCount(FlatDataFile& reader, uint64_t minRecordBytes, uint32_t& count) {
    // The count is taken as signed, so stored bits of 0xffffffff arrive as -1 and are refused.
    const int32_t stored = readNpcInt(reader);
    if (reader.hasReadError() || stored < 0)
        return false;
    const uint64_t left = reader.getReadSize() - reader.getReadPosition();
    // The product is formed in 64 bits because it can exceed 32: a count of 2147483647 with
    // 119-byte records is about 255 billion. A count of 0 passes even with nothing left to read.
    if (uint64_t(stored) * minRecordBytes > left)
        return false;
    // The output is set only on success; after a refusal the caller's value is untouched.
    count = uint32_t(stored);
    return true;
}

// Each keyed section: the key's name, then the record. A record is stored only when it was read
// whole.
template <class Record, class ReadBody>
bool readNpcSection(FlatDataFile& reader, std::map<int32_t, Record>& records, int32_t (*findKey)(const char*),
                    uint64_t minRecordBytes, ReadBody readBody) {
    uint32_t count = 0;
    if (!readNpcCount(reader, minRecordBytes, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // The key comes first because the writer puts it before the record. If it cannot be read
        // it becomes -1, but the check after the body keeps such a record out of the map.
        const int32_t key = readNpcTag(reader, findKey);
        Record record;
        readBody(record);
        // One check covers both the key and the body, which relies on the reader keeping its error
        // until asked. Records from earlier rounds stay in the map when this fails.
        if (reader.hasReadError())
            return false;
        // A key that comes up twice keeps the later record.
        records[key] = std::move(record);
    }
    return true;
}

// The bytes of one block, little-endian with no padding. A text the reader would refuse marks
// the whole block failed.
class NpcBlockBytes {
public:
    // Only a reference is kept, so the string must outlive this object.
    explicit NpcBlockBytes(std::string& out) : m_out(out) {}

    // Works on the unsigned bits, lowest byte first: 0x01020304 is stored as 04 03 02 01, and -1
    // as four ff bytes.
    void putInt(int32_t value) {
        const uint32_t bits = uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_out.push_back(char((bits >> shift) & 0xff));
    }
    void putFloat(float value) {
        int32_t bits = 0;
        // Copies the bit pattern instead of converting the number, so 1.0f is stored as the
        // integer 0x3f800000 and comes back exactly.
        std::memcpy(&bits, &value, sizeof bits);
        putInt(bits);
    }
    void putFloats(const float* values, int count) {
        for (int i = 0; i < count; ++i)
            putFloat(values[i]);
    }
    void putFlag(bool value) { m_out.push_back(value ? 1 : 0); }
    // Stores the byte length and then the text without a terminator: "abc" takes 7 bytes, 03 00 00
    // 00 and the three letters. A text of exactly the maximum length is accepted. After a failure
    // bytes are still appended, which does no harm because write() drops the block.
    void putString(const std::string& text) {
        if (text.size() > FlatDataFile::kMaxStringLength)
            m_failed = true;
        putInt(int32_t(text.size()));
        m_out += text;
    }
    // Counts are container sizes; one beyond int32 cannot be stored.
    void putCount(size_t count) {
        if (count > size_t(INT32_MAX))
            m_failed = true;
        putInt(int32_t(count));
    }
    // Once set, the failure is never reset, so a single check after the last field is enough.
    bool failed() const { return m_failed; }

private:
    std::string& m_out;
    bool m_failed = false;
};

} // namespace

bool FMDataNpcTables::write(std::string& out) const {
    // The set is built apart from the caller's buffer, so a failure leaves out exactly as it was.
    std::string block;
    NpcBlockBytes w(block);
    w.putCount(mapChoiceData.size());
    // The map is walked in ascending id order, so equal tables give the same bytes whatever order
    // they were filled in.
    for (const auto& [key, r] : mapChoiceData) {
        w.putString(getNpcChoiceTagName(key));
        // The record's own id is stored beside its key, and read() restores the two separately;
        // they need not be equal.
        w.putString(getNpcChoiceTagName(r.choiceId));
        for (int32_t text : r.choiceStr)
            w.putInt(text);
        for (int32_t message : r.mesChoice)
            w.putString(getNpcMessageTagName(message));
    }
    w.putCount(mapMarkerData.size());
    for (const auto& [key, r] : mapMarkerData) {
        w.putString(getNpcMarkerTagName(key));
        w.putString(getNpcMarkerTagName(r.markerId));
        w.putString(getFieldMapTagName(r.fieldMapId));
        w.putFloats(r.inPos, 3);
        w.putFloat(r.inRotateY);
        w.putFloats(r.pos, 3);
        w.putFloat(r.rotateY);
        w.putFloats(r.outPos, 3);
        w.putFloat(r.outRotateY);
        w.putFloat(r.moveSpeed);
        w.putInt(r.moveMotIdx);
        w.putInt(r.moveMotNo);
    }
    w.putCount(mapPeopleData.size());
    for (const auto& [key, r] : mapPeopleData) {
        w.putString(getNpcPeopleTagName(key));
        w.putString(getNpcPeopleTagName(r.peopleId));
        // These ids are written in the order the people reader assigns them. Swapping two here
        // would still read without an error but put the values in the wrong fields.
        for (int32_t value : {r.charaId, r.nameId, r.motIdx, r.initMotNo, r.attachChara, r.attachMot})
            w.putInt(value);
        w.putString(r.attachOid);
        w.putFloats(r.offset, 3);
        w.putFloats(r.rotation, 3);
        w.putInt(r.effNo);
        w.putInt(r.effIndex);
        w.putFloats(r.effOffset, 3);
        w.putFloats(r.effScale, 3);
        w.putFloats(r.effColor, 3);
        // These flags take one byte each, which is the 7 in the minimum record size that read()
        // uses.
        for (bool flag : {r.noGravity, r.noCollision, r.noTurn, r.noTurnNeck, r.rigor, r.talk, r.alwaysMove})
            w.putFlag(flag);
        w.putString(r.script);
        w.putInt(r.partsConfig);
    }
    w.putCount(mapMessageData.size());
    for (const auto& [key, r] : mapMessageData) {
        w.putString(getNpcMessageTagName(key));
        w.putString(getNpcMessageTagName(r.messageId));
        for (int32_t value : {r.charaId, r.firstVoiceNo, r.firstMessage, r.secondVoiceNo, r.secondMessage})
            w.putInt(value);
        w.putString(getMissionTagName(r.questId));
        w.putString(getNpcChoiceTagName(r.choiceId));
        w.putInt(r.talkMotIdx);
        w.putInt(r.talkMotNo);
        w.putString(getNpcMessageTagName(r.nextMessageId));
    }
    w.putCount(vecNpcData.size());
    for (const FMDataNpcOutput& e : vecNpcData) {
        // The entries have no key; their position in the vector is their only identity, and the
        // order is preserved.
        for (int32_t value : {e.markerId, e.peopleId, e.issueMission, e.startMission, e.endMission, e.startEv,
                              e.endEv, e.exceptEv[0][0], e.exceptEv[0][1], e.exceptEv[1][0], e.exceptEv[1][1],
                              e.exceptEv[2][0], e.exceptEv[2][1], e.exceptEv[3][0], e.exceptEv[3][1], e.addWeek,
                              e.addTimeZone, e.addWeather, e.callMenu, e.cMessageData, e.targetChara, e.senseRange})
            w.putInt(value);
        w.putFloat(e.msgInterval);
        // Unlike the people flags, this one is widened to four bytes. An entry is therefore 26
        // four-byte values, 104 bytes, with no variable part.
        w.putInt(e.isLoop ? 1 : 0);
        w.putInt(e.messageId);
        w.putInt(e.cameraType);
    }
    if (w.failed())
        return false;
    // Appends, so several sets can be written one after another into the same buffer.
    out += block;
    return true;
}

// Compares everything except bound, which write() does not store: the copy takes the other's
// bound, so that field cannot cause a difference. A field added to the comparison must also be
// written and read, or a set read back could differ from the one saved.
bool FMDataNpcOutput::sameStored(const FMDataNpcOutput& other) const {
    FMDataNpcOutput copy = *this;
    copy.bound = other.bound;
    return copy == other;
}

void FMDataNpcTables::clear() {
    mapChoiceData.clear();
    mapMarkerData.clear();
    mapPeopleData.clear();
    mapMessageData.clear();
    vecNpcData.clear();
}

bool FMDataNpcTables::empty() const {
    return mapChoiceData.empty() && mapMarkerData.empty() && mapPeopleData.empty() && mapMessageData.empty() &&
           vecNpcData.empty();
}

// Reads the sections in the order write() stored them and stops at the first that fails, leaving
// what was read so far in the tables. For choices the minimum is 4 * 5 + 12 = 32 bytes, so with
// 100 bytes left a count of 3 passes and 4 is refused.
bool FMDataNpcTables::read(FlatDataFile& reader) {
    // Smallest stored records: every name at least its 4-byte length.
    const bool choices = readNpcSection(reader, mapChoiceData, &findNpcChoiceTag, 4 * 5 + 12,
                                        [&](FMDataNpcChoice& r) {
                                            r.choiceId = readNpcTag(reader, &findNpcChoiceTag);
                                            for (int32_t& text : r.choiceStr)
                                                text = readNpcInt(reader);
                                            for (int32_t& message : r.mesChoice)
                                                message = readNpcTag(reader, &findNpcMessageTag);
                                        });
    if (!choices)
        return false;
    // The minimum is 72 bytes: three names counting the key, thirteen floats and two integers.
    const bool markers = readNpcSection(reader, mapMarkerData, &findNpcMarkerTag, 4 * 3 + 13 * 4 + 8,
                                        [&](FMDataNpcMarker& r) {
                                            r.markerId = readNpcTag(reader, &findNpcMarkerTag);
                                            r.fieldMapId = readNpcTag(reader, &findFieldMapTag);
                                            readNpcFloats(reader, r.inPos, 3);
                                            r.inRotateY = reader.readF32();
                                            readNpcFloats(reader, r.pos, 3);
                                            r.rotateY = reader.readF32();
                                            readNpcFloats(reader, r.outPos, 3);
                                            r.outRotateY = reader.readF32();
                                            r.moveSpeed = reader.readF32();
                                            r.moveMotIdx = readNpcInt(reader);
                                            r.moveMotNo = readNpcInt(reader);
                                        });
    if (!markers)
        return false;
    // The minimum is 119 bytes. The four names are the key, the record's id, attachOid and script;
    // the last two may be empty and still take their 4-byte length. A new stored field must be
    // added to this sum too.
    const bool people = readNpcSection(reader, mapPeopleData, &findNpcPeopleTag, 4 * 4 + 24 + 24 + 8 + 36 + 7 + 4,
                                       [&](FMDataNpcPeople& r) {
                                           r.peopleId = readNpcTag(reader, &findNpcPeopleTag);
                                           r.charaId = readNpcInt(reader);
                                           r.nameId = readNpcInt(reader);
                                           r.motIdx = readNpcInt(reader);
                                           r.initMotNo = readNpcInt(reader);
                                           r.attachChara = readNpcInt(reader);
                                           r.attachMot = readNpcInt(reader);
                                           r.attachOid = reader.readString();
                                           readNpcFloats(reader, r.offset, 3);
                                           readNpcFloats(reader, r.rotation, 3);
                                           r.effNo = readNpcInt(reader);
                                           r.effIndex = readNpcInt(reader);
                                           readNpcFloats(reader, r.effOffset, 3);
                                           readNpcFloats(reader, r.effScale, 3);
                                           readNpcFloats(reader, r.effColor, 3);
                                           for (bool* flag : {&r.noGravity, &r.noCollision, &r.noTurn, &r.noTurnNeck,
                                                              &r.rigor, &r.talk, &r.alwaysMove})
                                               *flag = reader.readU8() != 0;
                                           r.script = reader.readString();
                                           r.partsConfig = readNpcInt(reader);
                                       });
    if (!people)
        return false;
    // The minimum is 48 bytes: five names counting the key, then seven integers.
    const bool messages = readNpcSection(reader, mapMessageData, &findNpcMessageTag, 4 * 5 + 20 + 8,
                                         [&](FMDataNpcMessage& r) {
                                             r.messageId = readNpcTag(reader, &findNpcMessageTag);
                                             r.charaId = readNpcInt(reader);
                                             r.firstVoiceNo = readNpcInt(reader);
                                             r.firstMessage = readNpcInt(reader);
                                             r.secondVoiceNo = readNpcInt(reader);
                                             r.secondMessage = readNpcInt(reader);
                                             r.questId = readNpcTag(reader, &findMissionTag);
                                             r.choiceId = readNpcTag(reader, &findNpcChoiceTag);
                                             r.talkMotIdx = readNpcInt(reader);
                                             r.talkMotNo = readNpcInt(reader);
                                             r.nextMessageId = readNpcTag(reader, &findNpcMessageTag);
                                         });
    if (!messages)
        return false;

    uint32_t count = 0;
    if (!readNpcCount(reader, kNpcCacheEntryBytes, count))
        return false;
    // Resizing is acceptable only because the count was just checked against the remaining bytes.
    vecNpcData.resize(count);
    for (FMDataNpcOutput& entry : vecNpcData) {
        // Resizing keeps elements that already existed, so each is reset; otherwise bound, which
        // is not read below, would carry over from earlier contents.
        entry = FMDataNpcOutput{};
        // The addresses are listed in the order write() stores the values, which lets one loop
        // fill them.
        int32_t* ints[] = {&entry.markerId,       &entry.peopleId,       &entry.issueMission,   &entry.startMission,
                           &entry.endMission,     &entry.startEv,        &entry.endEv,          &entry.exceptEv[0][0],
                           &entry.exceptEv[0][1], &entry.exceptEv[1][0], &entry.exceptEv[1][1], &entry.exceptEv[2][0],
                           &entry.exceptEv[2][1], &entry.exceptEv[3][0], &entry.exceptEv[3][1], &entry.addWeek,
                           &entry.addTimeZone,    &entry.addWeather,     &entry.callMenu,       &entry.cMessageData,
                           &entry.targetChara,    &entry.senseRange};
        for (int32_t* value : ints)
            *value = readNpcInt(reader);
        entry.msgInterval = reader.readF32();
        entry.isLoop = readNpcInt(reader) != 0;
        entry.messageId = readNpcInt(reader);
        entry.cameraType = readNpcInt(reader);
    }
    // Errors are not checked per entry; a short read inside the loop is reported here, with the
    // vector already at its full size.
    return !reader.hasReadError();
}

bool FMDataNpcTables::sameStored(const FMDataNpcTables& other) const {
    if (mapChoiceData != other.mapChoiceData || mapMarkerData != other.mapMarkerData ||
        mapPeopleData != other.mapPeopleData || mapMessageData != other.mapMessageData ||
        vecNpcData.size() != other.vecNpcData.size())
        return false;
    // The sizes were found equal above, so the index is valid in both vectors. Entries are
    // compared by position, so the same entries in another order count as different.
    for (size_t i = 0; i < vecNpcData.size(); ++i)
        if (!vecNpcData[i].sameStored(other.vecNpcData[i]))
            return false;
    return true;
}
