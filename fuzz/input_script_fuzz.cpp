// Fuzzes the input script parser: any text either parses into steps with strictly rising frames,
// at most the step limit of them, or is refused with a message naming its line. Every wait
// condition is known here, so wait lines are read to their end.
#include <cstdint>
#include <string>

#include "platform/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::setInputWaitCheck([](const char*, void*) { return platform::InputWait::waiting; }, nullptr);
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
    for (const platform::InputScriptStep& step : script.steps)
        if (step.waitRepeat < 0 || step.waitRepeat > step.frame || (step.waitFor[0] != '\0' && step.waitLimit < 1))
            __builtin_trap();
    return 0;
}
