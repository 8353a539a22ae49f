// The screen-effect script writer.
#include "ScreenEffectScriptWriter.h"

#include <cstdio>

namespace nerithscreeneffect {

namespace {

// Turns groups of effects into an XML script, where callers chain set calls on an effect and then
// pass the groups to the writer. Numbers become text as soon as they are set, so the writer only
// joins strings. Floats keep six significant digits: 0.1f gives 0.1, and 1234567 gives
// 1.23457e+06.
std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

} // namespace

ScriptEffect& ScriptEffect::set(const std::string& name, const std::string& value) {
    // Appends without looking for the name, so the order of calls is the order in the file.
    attributes.emplace_back(name, value);
    return *this;
}

ScriptEffect& ScriptEffect::set(const std::string& name, int value) { return set(name, std::to_string(value)); }

ScriptEffect& ScriptEffect::set(const std::string& name, float value) { return set(name, floatText(value)); }

std::string writeScreenEffectScript(const std::vector<ScriptGroup>& groups) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    for (const ScriptGroup& group : groups) {
        out += "  <grp";
        // Tests whether a value is present, not whether it is nonzero: a position of 0 is still
        // written as pos_x="0".
        if (group.posX)
            out += " pos_x=\"" + floatText(*group.posX) + "\"";
        if (group.posY)
            out += " pos_y=\"" + floatText(*group.posY) + "\"";
        out += ">\n";
        for (const ScriptEffect& effect : group.effects) {
            out += "    <eff";
            for (const auto& [name, value] : effect.attributes)
                out += " " + name + "=\"" + value + "\"";
            out += "/>\n";
        }
        out += "  </grp>\n";
    }
    out += "</root>\n";
    return out;
}

} // namespace nerithscreeneffect
