// UI animation files: animation names and durations.
#include "ui/UIAnimSet.h"

#include <tinyxml2.h>

#include <algorithm>

#include "ui/UIFile.h"

namespace {

// The latest key of a curve; keys that go back in time or below 0 are dropped, as the curve
// reader drops them.
float curveEndTime(const tinyxml2::XMLElement& curve) {
    float last = 0.0f;
    for (const tinyxml2::XMLElement* key = curve.FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        const float frame = key->FloatAttribute("frame", 0.0f);
        // A key without a time gets it from its frame number.
        const float time = key->FloatAttribute("time", frame * UIAnimSet::kSecondsPerFrame);
        // Keys at 0, 1, 0.5 and 2 seconds give 2: the 0.5 is passed over for being earlier than 1,
        // and a negative first key for being below 0.
        if (time >= last)
            last = time;
    }
    return last;
}

} // namespace

bool UIAnimSet::load(const char* path) {
    if (path == nullptr)
        return false;
    // A file is read once; asking again succeeds without opening it. A file that failed to open is
    // not recorded, so a later call tries it again.
    if (isLoaded(path))
        return true;
    ambrix::AXXMLDocument document;
    const tinyxml2::XMLElement* root = openUiFile(document, path);
    if (root == nullptr)
        return false;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("anim"); element != nullptr;
         element = element->NextSiblingElement("anim")) {
        UIAnim anim;
        if (const char* name = element->Attribute("name"))
            anim.name = name;
        // An animation lasts as long as its longest curve, and 0 seconds if it has no keys.
        for (const tinyxml2::XMLElement* curve = element->FirstChildElement("curve"); curve != nullptr;
             curve = curve->NextSiblingElement("curve"))
            anim.duration = std::max(anim.duration, curveEndTime(*curve));
        // emplace keeps an existing entry, so the first animation loaded under a name wins over
        // later ones.
        m_anims.emplace(anim.name, anim);
    }
    m_loadedPaths.emplace_back(path);
    return true;
}

// The pointer refers to the stored animation and must not be used after clear().
const UIAnim* UIAnimSet::find(const std::string& name) const {
    auto found = m_anims.find(name);
    return found != m_anims.end() ? &found->second : nullptr;
}

void UIAnimSet::clear() {
    m_anims.clear();
    // The paths go too, or load() would report these files as loaded without bringing their
    // animations back.
    m_loadedPaths.clear();
}

bool UIAnimSet::isLoaded(const std::string& path) const {
    return std::find(m_loadedPaths.begin(), m_loadedPaths.end(), path) != m_loadedPaths.end();
}
