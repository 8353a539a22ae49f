// Writes screen-effect scripts ("Saves/ez_eff_player/*.xml"): a root element holding "grp"
// elements, each with its "eff" elements. Only the attributes a record sets are written, so the
// reader's defaults fill the rest.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nerithscreeneffect {

struct ScriptEffect {
    // Attribute name and its text, in the order written ("timing", "eff_no", "pos_x", ...).
    std::vector<std::pair<std::string, std::string>> attributes;

    ScriptEffect& set(const std::string& name, const std::string& value);
    ScriptEffect& set(const std::string& name, int value);
    ScriptEffect& set(const std::string& name, float value);
};

struct ScriptGroup {
    std::optional<float> posX;
    std::optional<float> posY;
    std::vector<ScriptEffect> effects;
};

// The document text, root element "root".
std::string writeScreenEffectScript(const std::vector<ScriptGroup>& groups);

} // namespace nerithscreeneffect
