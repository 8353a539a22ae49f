// The script reader shared by the player's file load and the text parser. Private to this library.
#pragma once

#include <vector>

#include "camera/effect/ScreenEffectScript.h"

namespace tinyxml2 {
class XMLElement;
}

// Appends one group per "grp" child of root, in file order, each with its "eff" children.
void readScreenEffectGroups(const tinyxml2::XMLElement& root, std::vector<ScreenEffectGroup>& groups);
