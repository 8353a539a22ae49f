// Reading screen-effect scripts.
#include "camera/effect/ScreenEffectScript.h"

#include <cstdlib>
#include <cstring>

#include "ScreenEffectScriptReader.h"
#include "ambrix/file/AXXMLDocument.h"

namespace {

// Decimal conversion of the attribute's text: malformed text gives 0, an absent attribute the
// fallback.
float screenEffectFloat(const tinyxml2::XMLElement& element, const char* name, float fallback) {
    // strtof takes the leading number and ignores what follows, so "2.5s" reads as 2.5.
    const char* text = element.Attribute(name);
    return text != nullptr ? std::strtof(text, nullptr) : fallback;
}

int32_t screenEffectInt(const tinyxml2::XMLElement& element, const char* name, int32_t fallback) {
    const char* text = element.Attribute(name);
    // Base 10 stops at the first character that is not a digit: "1.9" reads as 1 and "0x10" as 0.
    return text != nullptr ? int32_t(std::strtol(text, nullptr, 10)) : fallback;
}

// Scales are whole percentages, and 0 stands for full size. Malformed text also reads as 0, so it
// ends up at 100 too; negative values pass through.
int32_t screenEffectScale(const tinyxml2::XMLElement& element, const char* name) {
    const int32_t percent = screenEffectInt(element, name, 100);
    return percent == 0 ? 100 : percent;
}

ScreenEffectEntry readScreenEffectEntry(const tinyxml2::XMLElement& element) {
    ScreenEffectEntry entry;
    entry.timing = screenEffectFloat(element, "timing", 0.0f);
    // A missing number becomes -1 here and in se_no, which keeps it apart from a written 0.
    entry.eff_no = screenEffectInt(element, "eff_no", -1);
    entry.pos_x = screenEffectFloat(element, "pos_x", 0.0f);
    entry.pos_y = screenEffectFloat(element, "pos_y", 0.0f);
    entry.move_time = screenEffectFloat(element, "move_time", 0.0f);
    entry.endPosition = Vector3(screenEffectFloat(element, "pos_end_x", 0.0f),
                                screenEffectFloat(element, "pos_end_y", 0.0f), 0.0f);
    entry.scale_x = screenEffectScale(element, "scale_x");
    entry.scale_y = screenEffectScale(element, "scale_y");
    entry.scale_z = screenEffectScale(element, "scale_z");
    entry.rotation = Vector3(screenEffectFloat(element, "rot_x", 0.0f), screenEffectFloat(element, "rot_y", 0.0f),
                             screenEffectFloat(element, "rot_z", 0.0f));
    // The default of 0 lets the player count the entry as done as soon as time has passed its
    // timing; a larger value keeps the instance in the list for longer.
    entry.emit_life = screenEffectFloat(element, "emit_life", 0.0f);
    entry.p_life = screenEffectFloat(element, "p_life", -1.0f);
    // Colour parts are taken as written, with no clamping; left out, they give 128 for r, g and b
    // and 255 for a.
    entry.r = screenEffectInt(element, "r", 128);
    entry.g = screenEffectInt(element, "g", 128);
    entry.b = screenEffectInt(element, "b", 128);
    entry.a = screenEffectInt(element, "a", 255);
    entry.se_no = screenEffectInt(element, "se_no", -1);
    entry.vol = screenEffectFloat(element, "vol", 1.0f);
    entry.pitch = screenEffectFloat(element, "pitch", 0.0f);
    return entry;
}

} // namespace

// Groups are added to what the vector already holds, so both callers empty it first. A group's
// place in the file becomes the index that play expects, which is why a "grp" without any "eff" is
// still added. Elements with other names are skipped and take no index.
void readScreenEffectGroups(const tinyxml2::XMLElement& root, std::vector<ScreenEffectGroup>& groups) {
    for (const tinyxml2::XMLElement* grp = root.FirstChildElement("grp"); grp != nullptr;
         grp = grp->NextSiblingElement("grp")) {
        ScreenEffectGroup group;
        group.pos_x = screenEffectFloat(*grp, "pos_x", 0.0f);
        group.pos_y = screenEffectFloat(*grp, "pos_y", 0.0f);
        group.entries.reserve(32);
        for (const tinyxml2::XMLElement* eff = grp->FirstChildElement("eff"); eff != nullptr;
             eff = eff->NextSiblingElement("eff"))
            group.entries.push_back(readScreenEffectEntry(*eff));
        groups.push_back(std::move(group));
    }
}

bool parseScreenEffectScript(const char* text, size_t length, std::vector<ScreenEffectGroup>& groups) {
    // Clearing comes before parsing, so a false return leaves the vector empty instead of holding
    // the previous script's groups.
    groups.clear();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text, length) != ambrix::AX_XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    // The elements belong to document, so everything needed is copied into groups before it goes
    // out of scope. A root without groups still counts as success.
    readScreenEffectGroups(*root, groups);
    return true;
}
