// Fuzzes the input script parser: any text either parses into steps with strictly rising frames,
// at most the step limit of them, or is refused with a message naming its line.
#include <cstdint>
#include <string>

#include "platform/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::InputScript script;
    std::string error;
    if (!platform::parseInputScript(text, &script, &error)) {
        if (!script.steps.empty() || error.rfind("line ", 0) != 0)
            __builtin_trap();
        return 0;
    }
    if (script.steps.size() > platform::kMaxInputScriptSteps)
        __builtin_trap();
    for (size_t i = 1; i < script.steps.size(); ++i)
        if (script.steps[i].frame <= script.steps[i - 1].frame)
            __builtin_trap();
    return 0;
}
