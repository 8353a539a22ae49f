// Brings tinted field models back to their normal colour. Scripts and gimmicks tint models of the
// map and characters through the models' colour fade; when an event starts, and when the gimmick
// manager asks, every model whose fade still runs is faded back to white, alpha kept. The map's
// candidates are its objects whose names contain "xGL_", collected afresh at each map change so
// the list never holds objects of an earlier map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrix {
class AXModelBase;
}

// A field object of the framework field: its name and its model.
struct FMFieldObjectRef {
    std::string name;
    ambrix::AXModelBase* model = nullptr;
};

// A field character's event-character flags and its model.
struct FMColorFadeCharacter {
    uint32_t flags = 0;
    ambrix::AXModelBase* model = nullptr;
};

class FMColorFadeCore {
public:
    static constexpr uint32_t kCharacterFadeFlag = 0x20000;

    FMColorFadeCore() { m_fadeObjects.reserve(64); }

    void clear() { m_fadeObjects.clear(); }
    // A different map was loaded: its colour-fade objects replace the previous map's.
    void onMapChanged(int32_t map, const std::vector<FMFieldObjectRef>& objects);
    // Fades every still-fading model back to white over seconds (at once for 0 or less).
    void restoreColors(float seconds, const std::vector<FMColorFadeCharacter>& characters);

    const std::vector<ambrix::AXModelBase*>& getFadeObjects() const { return m_fadeObjects; }

private:
    std::vector<ambrix::AXModelBase*> m_fadeObjects;
};

// The published colour fade core over the character core's characters: every still-fading model
// back to white over seconds. Nothing without the core.
void fadeFieldColorsBack(float seconds);
