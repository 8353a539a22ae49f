// Fuzzes the screen-effect script reader: any text either gives groups whose entries keep their
// scales away from 0, or none; a player without a script refuses every start and steps nothing.
#include <cstdint>
#include <vector>

#include "FuzzFrameworkSupport.h"
#include "camera/effect/ScreenEffectPlayer.h"
#include "camera/effect/ScreenEffectScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(false);
    std::vector<ScreenEffectGroup> groups;
    if (!parseScreenEffectScript(reinterpret_cast<const char*>(data), size, groups) && !groups.empty())
        __builtin_trap();
    for (const ScreenEffectGroup& group : groups)
        for (const ScreenEffectEntry& entry : group.entries)
            if (entry.scale_x == 0 || entry.scale_y == 0 || entry.scale_z == 0)
                __builtin_trap();
    ScreenEffectPlayer player;
    const int32_t id = player.play(0, Vector3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f, Vector3(0.0f, 0.0f, 0.0f));
    if (id != -1)
        __builtin_trap();  // the player loaded nothing
    player.update(1.0f / 60.0f);
    return 0;
}
