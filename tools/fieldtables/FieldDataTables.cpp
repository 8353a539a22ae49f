// The field XML table writers and the demo set's field data.
#include "FieldDataTables.h"

#include "FieldInfoTables.h"
#include "GimmickXmlWriter.h"
#include "NpcCacheWriter.h"
#include "data/tags/TagTables.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/data/FMDataMarqueeXml.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataNpcXml.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/world/FMFieldParamFile.h"
#include "field/effect/FMVisualEffectTable.h"
#include "field/sky/SkyWeatherTable.h"

namespace {

std::string escapeFieldAttribute(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The demo NPCs' talk camera: the over-the-shoulder shot eased in, which frames the player and the
// NPC side by side (the two-shot, kinds 0 and 1, looks at the NPC from the player's eyes and hides
// the player).
constexpr int32_t kDemoTalkCamera = 2;

// The demo NPCs stand on the first school map with NPC data.
constexpr int32_t kDemoNpcMap = 61;

FMDataNpcTables demoNpcMapTables() {
    FMDataNpcTables tables;
    const char* const markers[] = {"FIELDMAP_NPC_MARKER_FREE_01_00", "FIELDMAP_NPC_MARKER_FREE_01_01",
                                   "FIELDMAP_NPC_MARKER_FREE_01_02"};
    for (int32_t i = 0; i < 3; ++i) {
        FMDataNpcMarker marker;
        marker.markerId = findNpcMarkerTag(markers[i]);
        marker.pos[0] = -2.0f + 2.0f * float(i);
        marker.pos[2] = 4.0f;
        marker.inPos[2] = 10.0f;
        marker.outPos[2] = 10.0f;
        marker.rotateY = 180.0f;
        marker.moveSpeed = 1.0f;
        tables.mapMarkerData[marker.markerId] = marker;

        FMDataNpcPeople people;
        people.peopleId = i;
        people.charaId = 100 + i;
        people.nameId = 10 + i;
        people.talk = true;
        people.partsConfig = 1 + i;
        tables.mapPeopleData[people.peopleId] = people;

        // A two-message talk: the second line follows from the same speaker.
        FMDataNpcMessage message;
        message.messageId = i;
        message.charaId = people.charaId;
        message.firstMessage = i;
        message.nextMessageId = 10 + i;
        tables.mapMessageData[message.messageId] = message;
        FMDataNpcMessage second = message;
        second.messageId = 10 + i;
        second.firstMessage = 10 + i;
        second.nextMessageId = -1;
        tables.mapMessageData[second.messageId] = second;

        FMDataNpcOutput entry;
        entry.markerId = marker.markerId;
        entry.peopleId = people.peopleId;
        entry.addWeek = 0b11111;
        entry.addTimeZone = 0b1111;
        // The third stands there only when it does not rain.
        entry.addWeather = i == 2 ? 0b10011 : 0b11111;
        entry.messageId = message.messageId;
        entry.cMessageData = message.messageId;
        entry.msgInterval = 3.0f;
        entry.cameraType = kDemoTalkCamera;
        tables.vecNpcData.push_back(entry);
    }
    return tables;
}

// The talk partner near the first demo map's entry point: one person to the right of the entry
// (the origin, facing +z) with a two-message talk whose second message asks a two-way choice;
// each option has its own answer.
constexpr int32_t kTalkNpcMessage = 20;

FMDataNpcTables demoEntryMapTables() {
    FMDataNpcTables tables;
    FMDataNpcMarker marker;
    marker.markerId = findNpcMarkerTag("FIELDMAP_NPC_MARKER_FREE_01_00");
    marker.pos[0] = -4.0f;
    marker.pos[2] = -2.0f;
    marker.inPos[0] = -4.0f;
    marker.inPos[2] = -2.0f;
    marker.outPos[0] = -4.0f;
    marker.outPos[2] = -2.0f;
    marker.moveSpeed = 1.0f;
    tables.mapMarkerData[marker.markerId] = marker;

    FMDataNpcPeople people;
    people.peopleId = 0;
    people.charaId = 110;
    people.nameId = 20;
    people.talk = true;
    people.partsConfig = 1;
    tables.mapPeopleData[people.peopleId] = people;

    FMDataNpcChoice choice;
    choice.choiceId = 0;
    choice.choiceStr[0] = 30;
    choice.choiceStr[1] = 31;
    choice.mesChoice[0] = kTalkNpcMessage + 2;
    choice.mesChoice[1] = kTalkNpcMessage + 3;
    tables.mapChoiceData[choice.choiceId] = choice;

    // 20 -> 21 (asks the choice); 22 and 23 answer the two options.
    for (int32_t i = 0; i < 4; ++i) {
        FMDataNpcMessage message;
        message.messageId = kTalkNpcMessage + i;
        message.charaId = people.charaId;
        message.firstMessage = kTalkNpcMessage + i;
        message.secondMessage = kTalkNpcMessage + i;
        message.nextMessageId = i == 0 ? kTalkNpcMessage + 1 : -1;
        message.choiceId = i == 1 ? choice.choiceId : -1;
        tables.mapMessageData[message.messageId] = message;
    }

    FMDataNpcOutput entry;
    entry.markerId = marker.markerId;
    entry.peopleId = people.peopleId;
    entry.addWeek = 0b11111;
    entry.addTimeZone = 0b1111;
    entry.addWeather = 0b11111;
    entry.messageId = kTalkNpcMessage;
    entry.cMessageData = kTalkNpcMessage;
    entry.msgInterval = 3.0f;
    entry.cameraType = kDemoTalkCamera;
    tables.vecNpcData.push_back(entry);
    return tables;
}

} // namespace

std::string fieldTableDocument(const std::vector<FieldTableRow>& rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (const FieldTableRow& row : rows) {
        text += "  <row";
        for (const auto& [name, value] : row)
            if (!value.empty())
                text += " " + name + "=\"" + escapeFieldAttribute(value) + "\"";
        text += "/>\n";
    }
    return text + "</root>\n";
}

bool writeMapControlTables(TableSink& sink, const std::vector<FieldTableRow>& animation,
                           const std::vector<FieldTableRow>& visible, const std::vector<FieldTableRow>& railCamera) {
    return sink.addTable(FMDataMapControlXml::kAnimationFile, fieldTableDocument(animation), false) &&
           sink.addTable(FMDataMapControlXml::kVisibleFile, fieldTableDocument(visible), false) &&
           sink.addTable(FMDataMapControlXml::kRailCameraFile, fieldTableDocument(railCamera), false);
}

bool writeSimpleEventTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataSimpleEventXml::kFile, fieldTableDocument(rows), false);
}

bool writeVisualEffectTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMVisualEffectTable::kFile, fieldTableDocument(rows), false);
}

bool writeNpcPartsConfigTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataNpcPartsConfigXml::kFile, fieldTableDocument(rows), false);
}

bool writeMarqueeTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataMarqueeXml::kFile, fieldTableDocument(rows), true);
}

bool writeSkyWeatherTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(SkyWeatherTable::kFile, fieldTableDocument(rows), false);
}

bool writeDemoFieldDataTables(TableSink& sink) {
    const std::string rooftop = getFieldMapTagName(kDemoNpcMap);
    bool ok = writeMapControlTables(
        sink, {{{"field", rooftop}, {"mainID", "1"}, {"subID", "0"}}},
        {{{"field", rooftop}, {"mainID", "2"}, {"subID", "0"}, {"defaultVisible", "1"}},
         {{"field", rooftop}, {"mainID", "3"}, {"subID", "0"}, {"defaultVisible", "1"}, {"enableCondition", "1"},
          {"weatherBit", "3"}}},
        {{{"field", rooftop}, {"mainID", "4"}, {"subID", "1"}}});
    ok = writeSimpleEventTable(sink, {{{"start", "1"}, {"loop", "2"}, {"end", "3"}, {"loopNum", "2"}},
                                      {{"end", "3"}, {"waitMotionEnd", "1"}}}) &&
         ok;
    ok = writeVisualEffectTable(sink, {{{"index", "0"}, {"no", "1"}, {"offset", "0,1,0"}, {"scale", "1,1,1"},
                                        {"eLife", "1"}, {"pLife", "1"}, {"color", "1,1,1,1"}},
                                       {{"index", "1"}, {"no", "2"}, {"scale", "1,1,1"}, {"color", "1,0.5,0.5,1"}}}) &&
         ok;
    std::vector<FieldTableRow> parts;
    for (int32_t i = 0; i < FMDataNpcPartsConfigXml::kRowCount; ++i)
        parts.push_back({{"skirt", std::to_string(i % 3)},
                         {"shoes", std::to_string(i % 2)},
                         {"attach_glasses", i % 4 == 0 ? "1" : ""},
                         {"hair_color", i >= 55 ? "20,20,20" : "180,120,60"},
                         {"skin_color", "255,220,200"}});
    ok = writeNpcPartsConfigTable(sink, parts) && ok;
    // Where the demo maps' cameras look, 1 m above the player's feet, and their field of view of 30
    // degrees: wide enough that a conversation's shot, 2.2 m from the two speakers, takes in both
    // heads and shoulders.
    constexpr const char* kDemoCameraView = "diffPosition=\"0,1,0\" fov=\"30\"";
    // The demo maps switch the screen-space ambient occlusion on, with the loader's default values.
    constexpr const char* kDemoOcclusion =
        "  <ssao enable=\"true\" radius=\"10\" angleBias=\"10\" contrast=\"5\" maxOcc=\"0.4\" rayNum=\"10\" "
        "stepNum=\"10\" blurSharpness=\"15\" blurSize=\"15\"/>\n";
    // The first demo map: its parameter file (three camera areas, a light, fog, clustered lights and
    // the occlusion; the field takes the fog and lights only where the environment gives no
    // directional light, and this map's environment does) and its gimmick placement file. The
    // first area, the path to the left lantern from 15 m ahead of the entry point on, takes the
    // second's points but lets the player lower the camera to 3 degrees, to look out at the sky.
    // Every point looks down on the player from 20 to 25 degrees (a point without "lookRad" would
    // hold the camera level with the feet, the ground seen edge-on) at the middle of the figure, so
    // the player stands in the middle of the picture.
    const int32_t center = findFieldMapTag("FIELDMAP_S01_M_CENTER");
    const std::string parameters =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
        "  <camera boundary_min=\"-50,0,-50\" boundary_max=\"50,20,50\" free_camera=\"true\">\n"
        "    <area tlPosition=\"-50,0,15\" brPosition=\"0,0,50\" tag=\"FIELDMAP_CAMERA_DATA_CLOSELY_X\">\n"
        "      <point position=\"-40,0,0\" length=\"8\" lookRad=\"20\" pitchMin=\"3\" " + std::string(kDemoCameraView) + "/>\n"
        "      <point position=\"-5,0,0\" length=\"12\" lookRad=\"25\" pitchMin=\"3\" " + kDemoCameraView + "/>\n"
        "    </area>\n"
        "    <area tlPosition=\"-50,0,-50\" brPosition=\"0,0,50\" tag=\"FIELDMAP_CAMERA_DATA_CLOSELY_X\">\n"
        "      <point position=\"-40,0,0\" length=\"8\" lookRad=\"20\" " + kDemoCameraView + "/>\n"
        "      <point position=\"-5,0,0\" length=\"12\" lookRad=\"25\" " + kDemoCameraView + "/>\n"
        "    </area>\n"
        "    <area tlPosition=\"0,0,-50\" brPosition=\"50,0,50\" tag=\"FIELDMAP_CAMERA_DATA_CLOSELY_Z\">\n"
        "      <point position=\"0,0,-40\" length=\"10\" lookRad=\"22\" " + kDemoCameraView + "/>\n"
        "      <point position=\"0,0,40\" length=\"14\" lookRad=\"25\" " + kDemoCameraView + "/>\n"
        "    </area>\n"
        "  </camera>\n"
        "  <fog start=\"20\" end=\"80\"/>\n"
        "  <light ambient=\"0.4,0.4,0.45,1\"><param type=\"PARALLEL\" rot=\"40,30,0\"/>"
        "<param type=\"POINT\" pos=\"0,3,0\" range=\"6\" name=\"fountain\"/></light>\n"
        "  <clustered_forward_light><point pos=\"5,2,5\" radius=\"4\" rgb=\"1,0.8,0.6\"/></clustered_forward_light>\n"
        "  <hdr threshold=\"0.8\"/>\n  <disp_range shadow=\"60\"/>\n" + std::string(kDemoOcclusion) + "</root>\n";
    ok = sink.addTable(FMFieldParamFile::fileName(center), parameters, true) && ok;
    // The second demo map's parameter file: one camera area over the whole map, the camera a little
    // further back towards its far end, and the ambient occlusion; its lights are those of its
    // environment. Without an area the camera would take the default record, whose length is 0.
    // The camera starts looking down at its "lookRad" (the highest pitch), and the player can lower
    // it to 3 degrees, the eye near the ground, to look out over the map at its sky.
    const std::string secondParameters =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
        "  <camera boundary_min=\"-50,0,-50\" boundary_max=\"50,20,50\" free_camera=\"true\">\n"
        "    <area tlPosition=\"-50,0,-50\" brPosition=\"50,0,50\" tag=\"FIELDMAP_CAMERA_DATA_CLOSELY_Z\">\n"
        "      <point position=\"0,0,-40\" length=\"10\" lookRad=\"20\" pitchMin=\"3\" " + std::string(kDemoCameraView) + "/>\n"
        "      <point position=\"0,0,40\" length=\"12\" lookRad=\"25\" pitchMin=\"3\" " + kDemoCameraView + "/>\n"
        "    </area>\n"
        "  </camera>\n" +
        std::string(kDemoOcclusion) + "</root>\n";
    ok = sink.addTable(FMFieldParamFile::fileName(findFieldMapTag("FIELDMAP_S02_L_HAP_MAIN")), secondParameters, true) &&
         ok;
    // Around the entry point (the origin, facing +z): a MIX gimmick a few metres ahead, an item box
    // to the side, a school gate further ahead, a door to map 1 behind, away from the way ahead,
    // and the entrance of the three-floor dungeon (set 4) further to the right. Map 1 has the door
    // back and a save point of its own. The item boxes, the save points, the doors and the making
    // station stand as models of their own (a chest, a save stone, a door in its frame, a
    // workbench with a pot), so a player sees where to press.
    const auto demoGimmick = [](int32_t fixID, const char* type, const Vector3& metres) {
        FMGimmickProperty r;
        r.fixID = fixID;
        r.gimmickTypeTag = findGimmickTypeTag(type);
        r.formTag = findGimmickFormTag("FIELDMAP_GIMMICK_FORM_CYLINDER");
        r.formParam = Vector3(2.0f, 2.0f, 2.0f);
        r.position = metres;
        return r;
    };
    // The doors are used with a button (the prompt shows while the player stands at one), not on
    // entering their range: a player walking past is not taken to the other map unasked. Each
    // faces its map's entry point; the player arrives at the other map's entry point.
    const auto demoDoor = [&](int32_t toMap) {
        FMGimmickProperty r = demoGimmick(1, "FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX", Vector3(-10.0f, 0.0f, -10.0f));
        r.values[0] = toMap;
        r.rotationY = 45.0f;
        r.model = findTag(TagGroup::Chara, kDemoDoorChara);
        return r;
    };
    const FMGimmickProperty door = demoDoor(1);
    FMGimmickProperty box = demoGimmick(2, "FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ", Vector3(-6.5f, 0.0f, -2.0f));
    box.saveFlag = true;
    box.model = findTag(TagGroup::Chara, kDemoItemBoxChara);
    box.values[1] = 0;  // drop group 0 (items 0 and 1)
    box.values[2] = 3;  // three draws, repeats merged
    // The making station: its screens craft items and reinforce fragments.
    FMGimmickProperty mix = demoGimmick(4, "FIELDMAP_GIMMICK_TYPE_MAKING_SYSTEM", Vector3(0.0f, 0.0f, 8.0f));
    mix.model = findTag(TagGroup::Chara, kDemoMakingStationChara);
    FMGimmickProperty entrance = demoGimmick(5, "FIELDMAP_GIMMICK_TYPE_DUNGEON_ENTRANCE", Vector3(12.0f, 0.0f, 0.0f));
    entrance.values[0] = 4;
    // A save point a few metres behind the entry point, between it and the door, a little to the
    // side of the way from the entry point back to it: the save stone's foot stops a walk, and the
    // walks from where the player uses it towards the making station ahead pass beside it.
    FMGimmickProperty savePoint = demoGimmick(6, "FIELDMAP_GIMMICK_TYPE_SAVE_AND_LOAD", Vector3(1.2f, 0.0f, -5.0f));
    savePoint.model = findTag(TagGroup::Chara, kDemoSavePointChara);
    // A second item box beside the save point, one draw from the same group.
    FMGimmickProperty sideBox =
        demoGimmick(7, "FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ", Vector3(-4.5f, 0.0f, -5.5f));
    sideBox.saveFlag = true;
    sideBox.model = box.model;
    sideBox.values[1] = 0;
    sideBox.values[2] = 1;
    // The school gate, 8.5 m to the left of and 14.5 m ahead of the entry point (seen from behind
    // the player at the start), off the playthrough's ways: leaving school through it moves the
    // day on to the night. (It takes the place the message once had among the map's gimmicks, so
    // the map's gimmicks and the seeded run's draws stay as they were.)
    const FMGimmickProperty schoolGate =
        demoGimmick(3, "FIELDMAP_GIMMICK_TYPE_LEAVE_SCHOOL", Vector3(-8.5f, 0.0f, 14.5f));
    ok = writeGimmickXml(sink, gimmickFileName(getFieldMapTagName(center)),
                         {door, box, schoolGate, mix, entrance, savePoint, sideBox}) &&
         ok;
    // Map 1's save point stands 2 m ahead of and 4 m to the left of its entry point, in view as the
    // player arrives and off the way ahead to the lanterns.
    FMGimmickProperty savePointOne = savePoint;
    savePointOne.fixID = 2;
    savePointOne.position = Vector3(-4.0f, 0.0f, 2.0f);
    ok = writeGimmickXml(sink, gimmickFileName(getFieldMapTagName(1)), {demoDoor(center), savePointOne}) && ok;

    FMDataNpcTables mission;
    std::map<int32_t, FMDataNpcTables> maps{{center, demoEntryMapTables()}, {kDemoNpcMap, demoNpcMapTables()}};
    ok = writeNpcCache(sink, mission, maps) && ok;
    // News of the free-time apps from the start of the story; a new talk topic at any time.
    const auto eventName = [](int32_t event) { return std::string(getTagName(TagGroup::Event, event, "")).substr(6); };
    ok = writeMarqueeTable(sink, {{{"FM_MARQUEE_TAG", "CHAT_UPDATE"}, {"sEventTag", eventName(1)}, {"Num", "3"},
                                   {"STRING_ID", std::to_string(kDemoMarqueeTexts[0])}},
                                  {{"FM_MARQUEE_TAG", "JUKEBOX_UPDATE"}, {"sEventTag", eventName(1)}, {"Num", "2"},
                                   {"STRING_ID", std::to_string(kDemoMarqueeTexts[1])}},
                                  {{"FM_MARQUEE_TAG", "TRAIN_GAME_UPDATE"}, {"sEventTag", eventName(1)}, {"Num", "1"},
                                   {"STRING_ID", std::to_string(kDemoMarqueeTexts[2])}},
                                  {{"FM_MARQUEE_TAG", "TALK_MATTER_GET"}, {"Num", "5"},
                                   {"STRING_ID", std::to_string(kDemoMarqueeTexts[3])}}}) &&
         ok;
    // Cloudy from the start until the first event has run; then the calendar's weather.
    ok = writeSkyWeatherTable(sink, {{{"end", "CE01_010"}, {"weather", "WEATHER_CLOUDY"}}}) && ok;
    return writeDemoFieldInfoTables(sink) && ok;
}
