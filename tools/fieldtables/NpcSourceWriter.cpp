// The NPC source writers and the cache build.
#include "NpcSourceWriter.h"

#include <cstring>

#include "FieldDataTables.h"
#include "data/tags/TagTables.h"
#include "field/data/FMDataNpcXml.h"

namespace {

// Looks up the tag's name and cuts the prefix off, so "MISSION_X" under the prefix "MISSION_"
// becomes "X". A name that does not begin with the prefix, the empty fallback included, gives an
// empty string, which leaves the column blank instead of writing a wrong tag.
std::string npcSourceTag(TagGroup group, const char* prefix, int32_t id) {
    const char* name = getTagName(group, id, "");
    const size_t length = std::strlen(prefix);
    return std::strncmp(name, prefix, length) == 0 ? std::string(name + length) : std::string();
}

// Nine significant digits are enough to read back exactly the same float; 0.1f is written as
// 0.100000001. Fewer digits could change a value between the tables and their sources.
std::string npcSourceNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// Each helper ties a tag group to the prefix its names carry. The two must agree, since a
// mismatched prefix makes npcSourceTag return empty strings without an error.
std::string markerTag(int32_t id) { return npcSourceTag(TagGroup::NpcMarker, "FIELDMAP_NPC_MARKER_", id); }
std::string peopleTag(int32_t id) { return npcSourceTag(TagGroup::NpcPeople, "FIELDMAP_NPC_PEOPLE_", id); }
std::string messageTag(int32_t id) { return npcSourceTag(TagGroup::NpcMessage, "FIELDMAP_NPC_MESSAGE_", id); }
std::string choiceTag(int32_t id) { return npcSourceTag(TagGroup::NpcChoice, "FIELDMAP_NPC_CHOICE_", id); }
std::string charaTag(int32_t id) { return npcSourceTag(TagGroup::Chara, "CHARA_", id); }
std::string missionTag(int32_t id) { return npcSourceTag(TagGroup::Mission, "MISSION_", id); }
std::string eventTag(int32_t id) { return npcSourceTag(TagGroup::Event, "EVENT_", id); }

// Turns the rows into one document and stores it under the path made from the folder and suffix;
// the result is the sink's own.
bool addNpcSource(TableSink& sink, const char* folder, const char* suffix, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataNpcXml::sourcePath(folder, suffix), fieldTableDocument(rows), true);
}

} // namespace

// Builds the rows of all five documents first and stores them only at the end. Each row is a list
// of column name and text pairs, so ids become tags, floats go through npcSourceNumber and
// integers through to_string.
bool writeNpcSources(TableSink& sink, const char* folder, const FMDataNpcTables& tables) {
    std::vector<FieldTableRow> choices;
    // The tag comes from the id inside the record, not from the map key; the marker, people and
    // message loops do the same.
    for (const auto& [key, r] : tables.mapChoiceData)
        choices.push_back({{"choice_tag", choiceTag(r.choiceId)},
                           {"mes_choice1", messageTag(r.mesChoice[0])},
                           {"mes_choice2", messageTag(r.mesChoice[1])},
                           {"mes_choice3", messageTag(r.mesChoice[2])}});
    std::vector<FieldTableRow> markers;
    for (const auto& [key, r] : tables.mapMarkerData) {
        // A negative field map id means no map and leaves the column empty. Other ids keep their
        // full tag name, unlike the tags that lose their prefix.
        FieldTableRow row{{"marker_tag", markerTag(r.markerId)},
                          {"fieldmap_tag", r.fieldMapId < 0 ? std::string() : getFieldMapTagName(r.fieldMapId)}};
        // The names stand in three groups of three, so axis i is found at i, 3 + i and 6 + i: for
        // i = 1 these are i_pos_y, pos_y and o_pos_y. Reordering the list would put coordinates
        // under the wrong columns.
        const char* names[] = {"i_pos_x", "i_pos_y", "i_pos_z", "pos_x", "pos_y", "pos_z", "o_pos_x", "o_pos_y", "o_pos_z"};
        for (int i = 0; i < 3; ++i) {
            row.emplace_back(names[i], npcSourceNumber(r.inPos[i]));
            row.emplace_back(names[3 + i], npcSourceNumber(r.pos[i]));
            row.emplace_back(names[6 + i], npcSourceNumber(r.outPos[i]));
        }
        row.emplace_back("i_rotate_y", npcSourceNumber(r.inRotateY));
        row.emplace_back("rotate_y", npcSourceNumber(r.rotateY));
        row.emplace_back("o_rotate_y", npcSourceNumber(r.outRotateY));
        row.emplace_back("move_speed", npcSourceNumber(r.moveSpeed));
        row.emplace_back("move_mot_idx", std::to_string(r.moveMotIdx));
        row.emplace_back("move_mot_no", std::to_string(r.moveMotNo));
        markers.push_back(row);
    }
    std::vector<FieldTableRow> people;
    // The script and attach_oid are already text and are passed on unchanged; the other columns
    // are converted.
    for (const auto& [key, r] : tables.mapPeopleData) {
        FieldTableRow row{{"people_tag", peopleTag(r.peopleId)},
                          {"chara_tag", charaTag(r.charaId)},
                          {"name_tag", npcSourceTag(TagGroup::Name, "NAME_", r.nameId)},
                          {"mot_idx", std::to_string(r.motIdx)},
                          {"init_mot_no", std::to_string(r.initMotNo)},
                          {"attach_chara", charaTag(r.attachChara)},
                          {"attach_mot", std::to_string(r.attachMot)},
                          {"attach_oid", r.attachOid},
                          {"eff_no", std::to_string(r.effNo)},
                          {"eff_index", std::to_string(r.effIndex)},
                          {"script", r.script},
                          {"parts_config_tag",
                           npcSourceTag(TagGroup::FmNpcParts, "FM_NPC_PARTS_CONFIG_", r.partsConfig)}};
        const char* axes = "xyz";
        // Column names are put together from a stem and one letter, and colours take theirs from
        // "rgb" with the same index. For i = 2 the columns are off_z, rot_z, eff_off_z,
        // eff_scale_z and eff_b.
        for (int i = 0; i < 3; ++i) {
            row.emplace_back(std::string("off_") + axes[i], npcSourceNumber(r.offset[i]));
            row.emplace_back(std::string("rot_") + axes[i], npcSourceNumber(r.rotation[i]));
            row.emplace_back(std::string("eff_off_") + axes[i], npcSourceNumber(r.effOffset[i]));
            row.emplace_back(std::string("eff_scale_") + axes[i], npcSourceNumber(r.effScale[i]));
            row.emplace_back(std::string("eff_") + "rgb"[i], npcSourceNumber(r.effColor[i]));
        }
        // These switches are written as the words true and false, while is_loop in the appearance
        // entries is written as 1 or 0.
        const std::pair<const char*, bool> flags[] = {{"no_gravity", r.noGravity}, {"no_collision", r.noCollision},
                                                      {"no_turn", r.noTurn},       {"no_turn_neck", r.noTurnNeck},
                                                      {"rigor", r.rigor},          {"talk", r.talk},
                                                      {"always_move", r.alwaysMove}};
        for (const auto& [name, set] : flags)
            row.emplace_back(name, set ? "true" : "false");
        people.push_back(row);
    }
    std::vector<FieldTableRow> messages;
    // Rows refer to other rows by tag: choices names a row of the choices document and
    // next_message_tag another message. An id without a matching tag name leaves the reference
    // empty.
    for (const auto& [key, r] : tables.mapMessageData)
        messages.push_back({{"message_tag", messageTag(r.messageId)},
                            {"chara_tag", charaTag(r.charaId)},
                            {"first_voice_no", std::to_string(r.firstVoiceNo)},
                            {"second_voice_no", std::to_string(r.secondVoiceNo)},
                            {"quest_tag", missionTag(r.questId)},
                            {"choices", choiceTag(r.choiceId)},
                            {"talk_mot_idx", std::to_string(r.talkMotIdx)},
                            {"talk_mot_no", std::to_string(r.talkMotNo)},
                            {"next_message_tag", messageTag(r.nextMessageId)}});
    std::vector<FieldTableRow> entries;
    // An entry joins a marker and a person by their tags, which are made by the same helpers as in
    // the marker and people documents, so the references match those rows.
    for (const FMDataNpcOutput& e : tables.vecNpcData) {
        FieldTableRow row{{"marker_tag", markerTag(e.markerId)},
                          {"people_tag", peopleTag(e.peopleId)},
                          {"issue_mission", missionTag(e.issueMission)},
                          {"start_mission", missionTag(e.startMission)},
                          {"end_mission", missionTag(e.endMission)},
                          {"start_ev", eventTag(e.startEv)},
                          {"end_ev", eventTag(e.endEv)}};
        // Each of the four exception windows is a start and end pair: exceptEv[0] fills
        // ex_start_1st and ex_end_1st, exceptEv[3] the 4th pair.
        const char* windows[] = {"1st", "2nd", "3rd", "4th"};
        for (int i = 0; i < 4; ++i) {
            row.emplace_back(std::string("ex_start_") + windows[i], eventTag(e.exceptEv[i][0]));
            row.emplace_back(std::string("ex_end_") + windows[i], eventTag(e.exceptEv[i][1]));
        }
        // The week, time zone and weather values are written in decimal, though the debug listing
        // shows them in hexadecimal: 0x1f there is 31 here.
        row.emplace_back("add_week", std::to_string(e.addWeek));
        row.emplace_back("add_time_zone", std::to_string(e.addTimeZone));
        row.emplace_back("add_weather", std::to_string(e.addWeather));
        row.emplace_back("call_menu", npcSourceTag(TagGroup::FmCallMenu, "FM_CALLMENU_", e.callMenu));
        row.emplace_back("c_message_data", messageTag(e.cMessageData));
        row.emplace_back("target_chara", charaTag(e.targetChara));
        row.emplace_back("sense_range", std::to_string(e.senseRange));
        row.emplace_back("msg_interval", npcSourceNumber(e.msgInterval));
        row.emplace_back("is_loop", e.isLoop ? "1" : "0");
        row.emplace_back("message_tag", messageTag(e.messageId));
        row.emplace_back("camera_type", std::to_string(e.cameraType));
        entries.push_back(row);
    }
    // Storing stops at the first document the sink refuses. Documents stored before it are not
    // taken back, so a false result can leave a folder with only some of its five.
    return addNpcSource(sink, folder, "_Choices", choices) && addNpcSource(sink, folder, "_marker", markers) &&
           addNpcSource(sink, folder, "_people", people) && addNpcSource(sink, folder, "_message", messages) &&
           addNpcSource(sink, folder, "_Output", entries);
}

// Stores the mission set first, then the map sets in ascending map id, and gives up at the first
// failure with the earlier folders already handed to the sink.
bool writeAllNpcSources(TableSink& sink, const FMDataNpcXml& owner, const FMDataNpcTables& mission,
                        const std::map<int32_t, FMDataNpcTables>& maps) {
    if (!writeNpcSources(sink, FMDataNpcXml::kMissionFolder, mission))
        return false;
    for (const auto& [id, tables] : maps) {
        // The owner supplies the folder name for a map id. A set whose id has no folder fails the
        // whole call instead of being skipped, while a folder without a set in maps is simply not
        // written.
        const auto folder = owner.getNpcFolders().find(id);
        if (folder == owner.getNpcFolders().end() || !writeNpcSources(sink, folder->second.c_str(), tables))
            return false;
    }
    return true;
}
