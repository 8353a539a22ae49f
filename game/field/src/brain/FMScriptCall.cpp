// The field's script caller.
#include "field/brain/FMScriptCall.h"

#include <atomic>

namespace {
// Brains think on the world's workers; the caller is installed once on the game thread.
std::atomic<FMScriptCaller> g_fieldScriptCaller{nullptr};
} // namespace

void setFieldScriptCaller(FMScriptCaller caller) { g_fieldScriptCaller.store(caller); }

int32_t callFieldScript(const char* name, std::span<const int32_t> arguments) {
    const FMScriptCaller caller = g_fieldScriptCaller.load();
    if (caller == nullptr || name == nullptr)
        return kScriptCallMissing;
    return caller(name, arguments);
}
