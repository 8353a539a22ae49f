// Reading the NPC tables from their XML sources, the step the NPC cache is built from. Attributes
// name tags without their prefix ("MARKER_01" for "FIELDMAP_NPC_MARKER_MARKER_01"); field maps
// and texts are named whole.
#include <cstdio>

#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"
#include "field/data/FMDataNpcXml.h"
#include "ambrix/core/Framework.h"

namespace {

constexpr uint32_t kNpcSourceDecodeReserve = 0x40000;
// Formed tag names longer than this are no tag of any table.
constexpr size_t kNpcTagNameLimit = 1023;

// Blank text gives -1 without a lookup, so an optional attribute can be left empty. The limit
// counts the prefix as well: with "EVENT_" (6 characters) a text of 1017 still reaches the lookup,
// while 1018 gives -1.
int32_t npcTagId(const char* prefix, const std::string& text, int32_t (*find)(const char*)) {
    if (text.empty())
        return -1;
    const std::string name = prefix + text;
    return name.size() > kNpcTagNameLimit ? -1 : find(name.c_str());
}

// These wrappers pair each prefix with its lookup, so a reader cannot search a tag in the wrong
// table. Several columns share one: choices of a message and the choice rows themselves both
// resolve here, which is what makes their ids meet.
int32_t npcChoiceId(const std::string& t) { return npcTagId("FIELDMAP_NPC_CHOICE_", t, &findNpcChoiceTag); }
int32_t npcMarkerId(const std::string& t) { return npcTagId("FIELDMAP_NPC_MARKER_", t, &findNpcMarkerTag); }
int32_t npcPeopleId(const std::string& t) { return npcTagId("FIELDMAP_NPC_PEOPLE_", t, &findNpcPeopleTag); }
int32_t npcMessageId(const std::string& t) { return npcTagId("FIELDMAP_NPC_MESSAGE_", t, &findNpcMessageTag); }
int32_t npcCharaId(const std::string& t) { return npcTagId("CHARA_", t, &findCharaTag); }
int32_t npcNameId(const std::string& t) { return npcTagId("NAME_", t, &findNameTag); }
int32_t npcEventId(const std::string& t) { return npcTagId("EVENT_", t, &findEventTag); }
int32_t npcMissionId(const std::string& t) { return npcTagId("MISSION_", t, &findMissionTag); }
int32_t npcCallMenuId(const std::string& t) { return npcTagId("FM_CALLMENU_", t, &findFmCallMenuTag); }
int32_t npcPartsId(const std::string& t) { return npcTagId("FM_NPC_PARTS_CONFIG_", t, &findFmNpcPartsTag); }
// Texts and maps get no prefix, and blank text is not caught here: it goes on to the lookup like
// any other name.
int32_t npcTextId(const std::string& t) { return t.size() > kNpcTagNameLimit ? -1 : TextTable::findTextId(t.c_str()); }
int32_t npcFieldMapId(const std::string& t) { return t.size() > kNpcTagNameLimit ? -1 : findFieldMapTag(t.c_str()); }

// Raw text of one row. The tags become ids only after the whole file is parsed.
struct NpcChoiceXml {
    std::string choice_tag, str[3], mes[3];
};
struct NpcMarkerXml {
    std::string marker_tag, fieldmap_tag;
    // Indices follow the name list in loadMarkerXml(): 0-2 entry position, 3 its rotation, 4-6
    // standing position, 7 its rotation, 8-10 exit position, 11 its rotation, 12 speed.
    float values[13] = {};
    int32_t move_mot_idx = 0, move_mot_no = 0;
};
struct NpcPeopleXml {
    std::string people_tag, chara_tag, name_tag, attach_chara, attach_oid, script, parts_config_tag;
    int32_t mot_idx = 0, init_mot_no = 0, attach_mot = 0, eff_no = 0, eff_index = 0;
    // Three position offsets, then three rotations.
    float offsets[6] = {};
    // Three groups of three: offset, scale, color.
    float effects[9] = {};
    bool flags[7] = {};
};
struct NpcMessageXml {
    std::string message_tag, chara_tag, name_tag, first_message, second_message, quest_tag, choices,
        next_message_tag;
    int32_t first_voice_no = 0, second_voice_no = 0, talk_mot_idx = 0, talk_mot_no = 0;
};
struct NpcOutputXml {
    // The eight except texts alternate start and end, two for each of the four windows.
    std::string marker_tag, people_tag, issue_mission, start_mission, end_mission, start_ev, end_ev, except[8],
        call_menu, c_message_data, target_chara, message_tag;
    int32_t add_week = 0, add_time_zone = 0, add_weather = 0, sense_range = 0, camera_type = 0;
    float msg_interval = 0.0f, is_loop = 0.0f;
};

// Binds a whole array member, one attribute name per element. Both arrays share N, so a list with
// a name too many or too few does not compile. The field kind is not checked against the element
// type; the caller has to pass the matching one.
template <class T, class E, size_t N>
void bindNpcArray(FileXmlLoader& loader, int32_t kind, E (T::*member)[N], const char* const (&names)[N]) {
    // A real object is needed to measure each element's distance from the start of the record,
    // which is what addField() takes. With 4-byte floats, values[4] of a marker lies 16 bytes
    // after values[0] and is bound to "pos_x".
    const T probe{};
    const auto base = reinterpret_cast<const unsigned char*>(&probe);
    for (size_t i = 0; i < N; ++i)
        loader.addField(kind, uint32_t(reinterpret_cast<const unsigned char*>(&(probe.*member)[i]) - base), names[i]);
}

// Reads one source file into records: true with no records for an absent file; false when the
// file exists but does not decode or parse.
template <class Xml>
bool readNpcSource(FileXmlLoader& loader, const std::string& path, std::vector<Xml>& records) {
    const std::string root = dataRootPath(path.c_str());
    // The encoded file carries an extra ".e", and a size of 0 counts as absent. A folder may thus
    // lack any of its five files without failing the load.
    if (getDataFileSize((root + ".e").c_str()) == 0)
        return true;
    ByteBuffer text;
    if (!readEncodedDataFile(root.c_str(), text, kNpcSourceDecodeReserve))
        return false;
    return parseXmlRecords(loader, text.data(), text.size(), records, path.c_str());
}

// Each reader's loader, released (bindings and text) when the reader ends.
struct NpcSourceLoader {
    FileXmlLoader loader;
    ~NpcSourceLoader() { loader.release(); }
};

} // namespace

// The folder name appears twice: folder "a" with suffix "_marker" gives
// "Saves/FieldMap/npc/a/a_marker.xml".
std::string FMDataNpcXml::sourcePath(const char* folder, const char* suffix) {
    return std::string("Saves/FieldMap/npc/") + folder + "/" + folder + suffix + ".xml";
}

// The pattern the other readers share: clear the table, bind the attributes, read the file, then
// resolve tags to ids. Since the table is cleared first, an absent file returns true with an empty
// table, and a file that fails to parse returns false and also leaves it empty.
bool FMDataNpcXml::loadChoicesXml(int32_t fieldMapId, const char* folder) {
    auto& table = tablesOf(fieldMapId).mapChoiceData;
    table.clear();
    NpcSourceLoader source;
    source.loader.addString(&NpcChoiceXml::choice_tag, "choice_tag");
    bindNpcArray(source.loader, XML_FIELD_STRING, &NpcChoiceXml::str, {"choice_str1", "choice_str2", "choice_str3"});
    bindNpcArray(source.loader, XML_FIELD_STRING, &NpcChoiceXml::mes, {"mes_choice1", "mes_choice2", "mes_choice3"});
    std::vector<NpcChoiceXml> records;
    if (!readNpcSource(source.loader, sourcePath(folder, "_Choices"), records))
        return false;
    for (const NpcChoiceXml& x : records) {
        FMDataNpcChoice choice;
        choice.choiceId = npcChoiceId(x.choice_tag);
        // Each of the three slots pairs the text shown with the message it leads to; a blank
        // message becomes -1.
        for (int i = 0; i < 3; ++i) {
            choice.choiceStr[i] = npcTextId(x.str[i]);
            choice.mesChoice[i] = npcMessageId(x.mes[i]);
        }
        // A repeated tag overwrites the earlier row, so the last one counts. Rows whose tag does
        // not resolve share the key -1.
        table[choice.choiceId] = choice;
    }
    return true;
}

// Reads where an NPC comes in, stands and goes out. fieldMapId -1 selects the mission set, here
// and in the other readers.
bool FMDataNpcXml::loadMarkerXml(int32_t fieldMapId, const char* folder) {
    auto& table = tablesOf(fieldMapId).mapMarkerData;
    table.clear();
    NpcSourceLoader source;
    source.loader.addString(&NpcMarkerXml::marker_tag, "marker_tag");
    source.loader.addString(&NpcMarkerXml::fieldmap_tag, "fieldmap_tag");
    // The order of these names is the order of values[], which the loop further down unpacks by
    // fixed index. Change both together.
    bindNpcArray(source.loader, XML_FIELD_FLOAT, &NpcMarkerXml::values,
                 {"i_pos_x", "i_pos_y", "i_pos_z", "i_rotate_y", "pos_x", "pos_y", "pos_z", "rotate_y", "o_pos_x",
                  "o_pos_y", "o_pos_z", "o_rotate_y", "move_speed"});
    source.loader.addInt(&NpcMarkerXml::move_mot_idx, "move_mot_idx");
    source.loader.addInt(&NpcMarkerXml::move_mot_no, "move_mot_no");
    std::vector<NpcMarkerXml> records;
    if (!readNpcSource(source.loader, sourcePath(folder, "_marker"), records))
        return false;
    for (const NpcMarkerXml& x : records) {
        FMDataNpcMarker marker;
        marker.markerId = npcMarkerId(x.marker_tag);
        // Only the mission set's markers say on which map they lie.
        marker.fieldMapId = fieldMapId == -1 ? npcFieldMapId(x.fieldmap_tag) : -1;
        // Each place takes four values, x, y, z and rotation, so the positions start at 0, 4 and 8
        // and the rotations sit at 3, 7 and 11.
        const float* v = x.values;
        for (int i = 0; i < 3; ++i) {
            marker.inPos[i] = v[i];
            marker.pos[i] = v[4 + i];
            marker.outPos[i] = v[8 + i];
        }
        marker.inRotateY = v[3];
        marker.rotateY = v[7];
        marker.outRotateY = v[11];
        marker.moveSpeed = v[12];
        marker.moveMotIdx = x.move_mot_idx;
        marker.moveMotNo = x.move_mot_no;
        table[marker.markerId] = marker;
    }
    return true;
}

// Reads who an NPC is: character, name, attachment, behavior flags and, for the mission set,
// effects.
bool FMDataNpcXml::loadPeopleXml(int32_t fieldMapId, const char* folder) {
    auto& table = tablesOf(fieldMapId).mapPeopleData;
    table.clear();
    NpcSourceLoader source;
    FileXmlLoader& l = source.loader;
    l.addString(&NpcPeopleXml::people_tag, "people_tag");
    l.addString(&NpcPeopleXml::chara_tag, "chara_tag");
    l.addString(&NpcPeopleXml::name_tag, "name_tag");
    l.addInt(&NpcPeopleXml::mot_idx, "mot_idx");
    l.addInt(&NpcPeopleXml::init_mot_no, "init_mot_no");
    l.addString(&NpcPeopleXml::attach_chara, "attach_chara");
    l.addInt(&NpcPeopleXml::attach_mot, "attach_mot");
    l.addString(&NpcPeopleXml::attach_oid, "attach_oid");
    bindNpcArray(l, XML_FIELD_FLOAT, &NpcPeopleXml::offsets, {"off_x", "off_y", "off_z", "rot_x", "rot_y", "rot_z"});
    l.addInt(&NpcPeopleXml::eff_no, "eff_no");
    l.addInt(&NpcPeopleXml::eff_index, "eff_index");
    bindNpcArray(l, XML_FIELD_FLOAT, &NpcPeopleXml::effects,
                 {"eff_off_x", "eff_off_y", "eff_off_z", "eff_scale_x", "eff_scale_y", "eff_scale_z", "eff_r", "eff_g",
                  "eff_b"});
    // These names fill flags[0] to flags[6]; the pointer list below must keep the same order.
    bindNpcArray(l, XML_FIELD_BOOL, &NpcPeopleXml::flags,
                 {"no_gravity", "no_collision", "no_turn", "no_turn_neck", "rigor", "talk", "always_move"});
    l.addString(&NpcPeopleXml::script, "script");
    l.addString(&NpcPeopleXml::parts_config_tag, "parts_config_tag");
    std::vector<NpcPeopleXml> records;
    if (!readNpcSource(l, sourcePath(folder, "_people"), records))
        return false;
    const bool mission = fieldMapId == -1;
    for (const NpcPeopleXml& x : records) {
        FMDataNpcPeople people;
        people.peopleId = npcPeopleId(x.people_tag);
        people.charaId = npcCharaId(x.chara_tag);
        people.nameId = npcNameId(x.name_tag);
        people.motIdx = x.mot_idx;
        people.initMotNo = x.init_mot_no;
        // The attached object is itself a character, so it goes through the same lookup as
        // chara_tag.
        people.attachChara = npcCharaId(x.attach_chara);
        people.attachMot = x.attach_mot;
        people.attachOid = x.attach_oid;
        for (int i = 0; i < 3; ++i) {
            people.offset[i] = x.offsets[i];
            people.rotation[i] = x.offsets[3 + i];
        }
        // Effects belong to mission NPCs only.
        people.effNo = mission ? x.eff_no : -1;
        people.effIndex = mission ? x.eff_index : -1;
        // For a field map the loop does not run, and the effect vectors keep the defaults of
        // FMDataNpcPeople.
        for (int i = 0; mission && i < 3; ++i) {
            people.effOffset[i] = x.effects[i];
            people.effScale[i] = x.effects[3 + i];
            people.effColor[i] = x.effects[6 + i];
        }
        // Targets in the order of the bound names: flags[0] is no_gravity, flags[6] is
        // always_move. A new flag needs a place in both lists, a larger flags array and a higher
        // loop bound.
        bool* flags[] = {&people.noGravity, &people.noCollision, &people.noTurn, &people.noTurnNeck,
                         &people.rigor,     &people.talk,        &people.alwaysMove};
        for (int i = 0; i < 7; ++i)
            *flags[i] = x.flags[i];
        people.script = x.script;
        people.partsConfig = npcPartsId(x.parts_config_tag);
        table[people.peopleId] = people;
    }
    return true;
}

// Reads what is said. Choices, quest and next message are stored as ids, not pointers, so a
// message may name one that is read later or from another set; FMDataNpcMgr resolves them on use.
bool FMDataNpcXml::loadMessageXml(int32_t fieldMapId, const char* folder) {
    auto& table = tablesOf(fieldMapId).mapMessageData;
    table.clear();
    NpcSourceLoader source;
    FileXmlLoader& l = source.loader;
    l.addString(&NpcMessageXml::message_tag, "message_tag");
    l.addString(&NpcMessageXml::chara_tag, "chara_tag");
    l.addString(&NpcMessageXml::name_tag, "name_tag");
    l.addInt(&NpcMessageXml::first_voice_no, "first_voice_no");
    l.addString(&NpcMessageXml::first_message, "first_message");
    l.addInt(&NpcMessageXml::second_voice_no, "second_voice_no");
    l.addString(&NpcMessageXml::second_message, "second_message");
    l.addString(&NpcMessageXml::quest_tag, "quest_tag");
    l.addString(&NpcMessageXml::choices, "choices");
    l.addInt(&NpcMessageXml::talk_mot_idx, "talk_mot_idx");
    l.addInt(&NpcMessageXml::talk_mot_no, "talk_mot_no");
    l.addString(&NpcMessageXml::next_message_tag, "next_message_tag");
    std::vector<NpcMessageXml> records;
    if (!readNpcSource(l, sourcePath(folder, "_message"), records))
        return false;
    for (const NpcMessageXml& x : records) {
        FMDataNpcMessage message;
        message.messageId = npcMessageId(x.message_tag);
        message.charaId = npcCharaId(x.chara_tag);
        message.firstVoiceNo = x.first_voice_no;
        message.firstMessage = npcTextId(x.first_message);
        message.secondVoiceNo = x.second_voice_no;
        message.secondMessage = npcTextId(x.second_message);
        message.questId = npcMissionId(x.quest_tag);
        message.choiceId = npcChoiceId(x.choices);
        message.talkMotIdx = x.talk_mot_idx;
        message.talkMotNo = x.talk_mot_no;
        // Blank text gives -1, which ends the chain, as getMessage() returns null for it.
        message.nextMessageId = npcMessageId(x.next_message_tag);
        table[message.messageId] = message;
    }
    return true;
}

// Reads when and where each person appears. The rows go into a vector, not a map, because their
// order matters: FMDataNpcMgr gives a marker to the first entry that passes. Duplicates are kept.
bool FMDataNpcXml::loadOutputXml(int32_t fieldMapId, const char* folder) {
    auto& table = tablesOf(fieldMapId).vecNpcData;
    table.clear();
    NpcSourceLoader source;
    FileXmlLoader& l = source.loader;
    l.addString(&NpcOutputXml::marker_tag, "marker_tag");
    l.addString(&NpcOutputXml::people_tag, "people_tag");
    l.addString(&NpcOutputXml::issue_mission, "issue_mission");
    l.addString(&NpcOutputXml::start_mission, "start_mission");
    l.addString(&NpcOutputXml::end_mission, "end_mission");
    l.addString(&NpcOutputXml::start_ev, "start_ev");
    l.addString(&NpcOutputXml::end_ev, "end_ev");
    // Start and end names alternate, as the index arithmetic below expects.
    bindNpcArray(l, XML_FIELD_STRING, &NpcOutputXml::except,
                 {"ex_start_1st", "ex_end_1st", "ex_start_2nd", "ex_end_2nd", "ex_start_3rd", "ex_end_3rd",
                  "ex_start_4th", "ex_end_4th"});
    l.addInt(&NpcOutputXml::add_week, "add_week");
    l.addInt(&NpcOutputXml::add_time_zone, "add_time_zone");
    l.addInt(&NpcOutputXml::add_weather, "add_weather");
    l.addString(&NpcOutputXml::call_menu, "call_menu");
    l.addString(&NpcOutputXml::c_message_data, "c_message_data");
    l.addString(&NpcOutputXml::target_chara, "target_chara");
    l.addInt(&NpcOutputXml::sense_range, "sense_range");
    l.addFloat(&NpcOutputXml::msg_interval, "msg_interval");
    l.addFloat(&NpcOutputXml::is_loop, "is_loop");
    l.addString(&NpcOutputXml::message_tag, "message_tag");
    l.addInt(&NpcOutputXml::camera_type, "camera_type");
    std::vector<NpcOutputXml> records;
    if (!readNpcSource(l, sourcePath(folder, "_Output"), records))
        return false;
    table.reserve(records.size());
    for (const NpcOutputXml& x : records) {
        FMDataNpcOutput entry;
        entry.markerId = npcMarkerId(x.marker_tag);
        entry.peopleId = npcPeopleId(x.people_tag);
        entry.issueMission = npcMissionId(x.issue_mission);
        // Blank mission tags become -1, which FMDataNpcMgr reads as no limit on that side of the
        // window.
        entry.startMission = npcMissionId(x.start_mission);
        entry.endMission = npcMissionId(x.end_mission);
        entry.startEv = npcEventId(x.start_ev);
        entry.endEv = npcEventId(x.end_ev);
        for (int i = 0; i < 4; ++i) {
            // Window i takes texts 2i and 2i + 1: ex_start_1st and ex_end_1st go to exceptEv[0],
            // ex_start_4th and ex_end_4th (6 and 7) to exceptEv[3].
            entry.exceptEv[i][0] = npcEventId(x.except[2 * i]);
            entry.exceptEv[i][1] = npcEventId(x.except[2 * i + 1]);
        }
        // The three masks are copied as numbers; FMDataNpcMgr tests one bit of each, so a mask of
        // 0 keeps the entry from passing.
        entry.addWeek = x.add_week;
        entry.addTimeZone = x.add_time_zone;
        entry.addWeather = x.add_weather;
        entry.callMenu = npcCallMenuId(x.call_menu);
        entry.cMessageData = npcMessageId(x.c_message_data);
        entry.targetChara = npcCharaId(x.target_chara);
        entry.senseRange = x.sense_range;
        entry.msgInterval = x.msg_interval;
        // A number: "true" reads as 0.
        entry.isLoop = x.is_loop > 0.0f;
        entry.messageId = npcMessageId(x.message_tag);
        entry.cameraType = x.camera_type;
        table.push_back(entry);
    }
    return true;
}

// Reads the mission set first, then each kind of table for all map folders. Stops with false at
// the first file that fails, leaving the tables read so far in place.
bool FMDataNpcXml::loadAllXml() {
    using Reader = bool (FMDataNpcXml::*)(int32_t, const char*);
    const Reader readers[] = {&FMDataNpcXml::loadChoicesXml, &FMDataNpcXml::loadMarkerXml,
                              &FMDataNpcXml::loadPeopleXml, &FMDataNpcXml::loadMessageXml,
                              &FMDataNpcXml::loadOutputXml};
    for (Reader reader : readers)
        if (!(this->*reader)(-1, kMissionFolder))
            return false;
    // The kind is the outer loop, so all maps get their choices before any gets its markers.
    // Stopping midway leaves maps with some tables and not others.
    for (Reader reader : readers) {
        for (const auto& [id, folder] : m_mapNpcFolder) {
            const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
            // Asked before each file so that quitting does not wait for the whole set. It returns
            // true with the tables partly filled, so a caller has to check for a quit itself
            // before using them. Without a framework the reading simply goes on.
            if (framework != nullptr && framework->isQuitRequested())
                return true;
            if (!(this->*reader)(id, folder.c_str()))
                return false;
        }
    }
    return true;
}

// Reads the sources, writes the cache and then loads that cache again, so the tables in use come
// from the same path as on a start from the cache.
bool FMDataNpcXml::buildFromXml() {
    if (!loadAllXml())
        return false;
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    // Needed because loadAllXml() also returns true when it was cut short. Without this test a
    // half-read set would be written as the cache.
    if (framework != nullptr && framework->isQuitRequested())
        return false;
    if (!writeCache())
        return false;
    // The result is kept in a variable so that parseCache() runs even when reading failed; success
    // needs both.
    const bool read = readCacheFile();
    return parseCache() && read;
}
