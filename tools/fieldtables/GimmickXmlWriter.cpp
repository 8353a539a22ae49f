// Gimmick placement files.
#include "GimmickXmlWriter.h"

#include <cstdio>
#include <cstdlib>

#include "data/tags/TagTables.h"

namespace {

// Turns gimmick records into XML text held in memory and passes it to a TableSink. writeGimmickXml
// calls gimmickXmlDocument, which goes through the records once in the order given and formats
// their fields with the small helpers of the unnamed namespace. Nothing is kept between calls, so
// the output depends on the records and the tag tables alone.
std::string gimmickFloat(float value) {
    char text[32];
    // Nine significant digits are enough for a 32-bit float to read back as exactly the same
    // value; 0.1f comes out as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string gimmickVector(const Vector3& v) {
    return gimmickFloat(v[0]) + "," + gimmickFloat(v[1]) + "," + gimmickFloat(v[2]);
}

std::string gimmickTagName(TagGroup group, int32_t id) { return getTagName(group, id, ""); }

} // namespace

std::string gimmickXmlDocument(const std::vector<FMGimmickProperty>& records) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n";
    for (const FMGimmickProperty& r : records) {
        // A skipped record leaves no element at all, so the document may hold fewer properties
        // than the list has records.
        if (r.fixID < 0)
            continue;
        const std::pair<const char*, std::string> attributes[] = {
            {"fixID", std::to_string(r.fixID)},
            {"gimmickTypeTag", gimmickTagName(TagGroup::GimmickType, r.gimmickTypeTag)},
            {"formTag", gimmickTagName(TagGroup::GimmickForm, r.formTag)},
            {"formParam", gimmickVector(r.formParam)},
            {"position", gimmickVector(r.position)},
            {"rotationY", gimmickFloat(r.rotationY)},
            {"rotX", gimmickFloat(r.rotX)},
            {"iconRatationY", gimmickFloat(r.iconRatationY)},
            {"group", gimmickTagName(TagGroup::GimmickGroup, r.group)},
            {"model", gimmickTagName(TagGroup::Chara, r.model)},
            {"effect", gimmickTagName(TagGroup::FmVisualEffect, r.effect)},
            {"objScale", gimmickVector(r.objScale)},
            {"objRot", gimmickVector(r.objRot)},
            {"icon", gimmickTagName(TagGroup::EmotionIcon, r.icon)},
            {"weather", std::to_string(r.weather)},
            {"rate", std::to_string(r.rate)},
            {"startTZ", gimmickTagName(TagGroup::TimeZone, r.startTZ)},
            {"endTZ", gimmickTagName(TagGroup::TimeZone, r.endTZ)},
            {"startEvent", gimmickTagName(TagGroup::Event, r.startEvent)},
            {"endEvent", gimmickTagName(TagGroup::Event, r.endEvent)},
            {"saveFlag", r.saveFlag ? "true" : "false"},
            {"enumTag", gimmickTagName(TagGroup::GimmickEnum, r.enumTag)},
        };
        text += "  <Property";
        // An attribute whose text is empty is left out rather than written as an empty pair of
        // quotes.
        for (const auto& [name, value] : attributes)
            if (!value.empty())
                text += std::string(" ") + name + "=\"" + value + "\"";
        text += ">\n    <Parameter>";
        // Parameters are numbers here; map-change positions travel as hundredths, written back
        // as the decimal the reader multiplies by 100.
        const bool mapChange = r.gimmickTypeTag == 1 || r.gimmickTypeTag == 3 || r.gimmickTypeTag == 33;
        // Values carry no name or index, so zeros are written too: dropping one would shift those
        // after it.
        for (size_t i = 0; i < r.values.size(); ++i) {
            // Index 5 stays a whole number even for these types.
            const bool hundredths = mapChange && (i == 2 || i == 3 || i == 4 || i == 6 || i == 7);
            char value[32];
            // The sign is written apart because integer division loses it for -99 to -1: -50
            // splits into 0 and 50 and becomes "-0.50". The two-digit padding turns 5 into "0.05",
            // not "0.5".
            if (hundredths)
                std::snprintf(value, sizeof value, "%s%d.%02d", r.values[i] < 0 ? "-" : "", std::abs(r.values[i]) / 100,
                              std::abs(r.values[i]) % 100);
            else
                std::snprintf(value, sizeof value, "%d", r.values[i]);
            text += std::string("<Value>") + value + "</Value>";
        }
        text += "</Parameter>\n  </Property>\n";
    }
    return text + "</Root>\n";
}

// An empty list still stores a document, with an empty root element.
bool writeGimmickXml(TableSink& sink, const std::string& name, const std::vector<FMGimmickProperty>& records) {
    return sink.addTable(name, gimmickXmlDocument(records), false);
}
