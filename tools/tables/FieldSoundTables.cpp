// The field sound map tables and the demo set's emitters.
#include "FieldSoundTables.h"

#include <cstdio>

#include "TableXml.h"

namespace {

// Turns rows of field sound emitters into three XML tables and hands each to a sink under a fixed
// path. Each writer builds its whole document in memory, one element per input row in input order,
// and calls the sink once at the end. Floats pass through one shared formatter, so vectors,
// distances and volumes have the same text form. The demo function at the end supplies fixed rows
// and runs the three writers in turn.
constexpr const char* kPointFile = "Saves/FieldMap/semap/FMSound.xml";
constexpr const char* kLineFile = "Saves/FieldMap/semap/FMSoundLine.xml";
constexpr const char* kTimeFile = "Saves/FieldMap/semap/FMSoundTime.xml";

std::string soundNumber(float value) {
    char text[32];
    // Nine significant digits are enough for a float to read back as the same value: 1500.0f gives
    // "1500", 0.8f gives "0.800000012". The longest results, such as "-1.17549435e-38", fit the
    // buffer easily.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string soundVector(const std::array<float, 3>& v) {
    return soundNumber(v[0]) + "," + soundNumber(v[1]) + "," + soundNumber(v[2]);
}

// The attributes both emitter kinds share after their own.
void setEmitterRange(TableXml& xml, const std::string& seTag, float maxDistance, float minDistance) {
    // Sets attributes on the row opened last, so the caller must have called row() first. Volume
    // stays with the callers because it is optional for points but always written for lines.
    xml.set("seTag", seTag)
        .set("maxDistance", soundNumber(maxDistance))
        .set("minDistance", soundNumber(minDistance));
}

} // namespace

bool writeSoundPointTable(TableSink& sink, const std::vector<SoundPointRowInput>& rows) {
    TableXml xml("FMSound", "Sound");
    for (const SoundPointRowInput& row : rows) {
        xml.row().set("mapTag", row.mapTag).set("objectName", row.objectName);
        // Presence is tested, not value: an offset of {0, 0, 0} is still written, as "0,0,0".
        if (row.offset)
            xml.set("offset", soundVector(*row.offset));
        setEmitterRange(xml, row.seTag, row.maxDistance, row.minDistance);
        // A volume of 0 that is set is likewise written, which keeps it distinct from an absent
        // one.
        if (row.volume)
            xml.set("volume", soundNumber(*row.volume));
    }
    return sink.addTable(kPointFile, xml.text(), false);
}

bool writeSoundLineTable(TableSink& sink, const std::vector<SoundLineRowInput>& rows) {
    TableXml xml("FMSoundLine", "Line");
    for (const SoundLineRowInput& row : rows) {
        xml.row()
            .set("mapTag", row.mapTag)
            .set("objectName", row.objectName)
            .set("startPos", soundVector(row.startPos))
            .set("endPos", soundVector(row.endPos))
            .set("groupNo", row.groupNo);
        setEmitterRange(xml, row.seTag, row.maxDistance, row.minDistance);
        xml.set("volume", soundNumber(row.volume));
    }
    return sink.addTable(kLineFile, xml.text(), false);
}

bool writeSoundTimeTable(TableSink& sink, const std::vector<SoundTimeRowInput>& rows) {
    TableXml xml("FMSoundTime", "Time");
    for (const SoundTimeRowInput& row : rows) {
        xml.row().set("mapTag", row.mapTag);
        for (size_t slot = 0; slot < row.seTags.size(); ++slot) {
            // A skipped slot keeps its number, so later tags don't move up: tags in slots 0 and 2
            // give SeTag1 and SeTag3, with no SeTag2 or Vol2.
            if (row.seTags[slot].empty())
                continue;
            const std::string number = std::to_string(slot + 1);
            xml.set("SeTag" + number, row.seTags[slot]).set("Vol" + number, soundNumber(row.volumes[slot]));
        }
    }
    return sink.addTable(kTimeFile, xml.text(), false);
}

bool writeDemoFieldSoundTables(TableSink& sink) {
    const std::vector<SoundPointRowInput> points = {
        {"FIELDMAP_S01_M_CENTER", "obj_fountain", std::array<float, 3>{0.0f, 50.0f, 0.0f}, "SE_WAVE01",
         1500.0f, 300.0f, 0.8f},
        {"FIELDMAP_S01_M_CENTER", "obj_tree_01", std::nullopt, "SE_WIND01", 1200.0f, 200.0f, 0.5f},
        // A sound at a place of its own, 8 m ahead of the entry point.
        {"FIELDMAP_S01_M_CENTER", "", std::array<float, 3>{0.0f, 100.0f, 800.0f}, "SE_WIND01", 1500.0f, 300.0f,
         0.6f},
        {"FIELDMAP_S02_L_HAP_MAIN", "obj_gate", std::array<float, 3>{0.0f, 0.0f, 100.0f}, "SE_WIND02",
         2000.0f, 400.0f, 0.6f},
    };
    // The two river lines meet at {800, 0, 0} and share group 0, while the brook on the same map
    // has group 1.
    const std::vector<SoundLineRowInput> lines = {
        // A stream across map 0, 15 m ahead of the entry point.
        {"FIELDMAP_S01_M_CENTER",
         "",
         {-500.0f, 0.0f, 1500.0f},
         {500.0f, 0.0f, 1500.0f},
         0,
         "SE_WAVE01",
         1200.0f,
         200.0f,
         0.5f},
        {"FIELDMAP_S02_L_HAP_MAIN",
         "line_river_a",
         {0.0f, 0.0f, 0.0f},
         {800.0f, 0.0f, 0.0f},
         0,
         "SE_WAVE02",
         1000.0f,
         200.0f,
         0.7f},
        {"FIELDMAP_S02_L_HAP_MAIN",
         "line_river_b",
         {800.0f, 0.0f, 0.0f},
         {800.0f, 0.0f, 600.0f},
         0,
         "SE_WAVE02",
         1000.0f,
         200.0f,
         0.7f},
        {"FIELDMAP_S02_L_HAP_MAIN",
         "line_brook",
         {0.0f, 0.0f, 1000.0f},
         {400.0f, 0.0f, 1000.0f},
         1,
         "SE_WAVE02",
         600.0f,
         100.0f,
         0.4f},
    };
    const std::vector<SoundTimeRowInput> times = {
        {"FIELDMAP_S01_M_CENTER",
         {"SE_WIND03", "SE_WIND04", "SE_WIND05", "SE_WIND06"},
         {0.6f, 0.5f, 0.4f, 0.3f}},
        {"FIELDMAP_S02_L_HAP_MAIN", {"SE_WIND07", "", "SE_WIND08", ""}, {0.5f, 0.0f, 0.5f, 0.0f}},
    };
    // The first table the sink refuses ends the chain, so the later ones are not attempted, though
    // earlier ones have already been handed over.
    return writeSoundPointTable(sink, points) && writeSoundLineTable(sink, lines) &&
           writeSoundTimeTable(sink, times);
}
