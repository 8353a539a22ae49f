// The list of live caption modes.
#include "camera/TelopList.h"

#include <algorithm>

namespace {
TelopList& liveTelopModes() {
    static TelopList modes;
    return modes;
}
} // namespace

const TelopList& getTelopList() { return liveTelopModes(); }

void addTelop(EventTelopGameMode* mode) { liveTelopModes().push_back(mode); }

bool removeTelop(EventTelopGameMode* mode) {
    TelopList& modes = liveTelopModes();
    const auto it = std::find(modes.begin(), modes.end(), mode);
    if (it == modes.end())
        return false;
    modes.erase(it);
    // The list outlives the heaps the modes live in: its storage goes with the last mode.
    if (modes.empty())
        TelopList().swap(modes);
    return true;
}
