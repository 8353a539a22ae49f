// The field's script calls.
#include "field/brain/FMScriptCall.h"

#include <mutex>

namespace {

// Passes the field's script requests on to a host made of callbacks. One lock guards the host and
// is held for the whole of each call, so another thread waits until a running script has returned.
FMScriptHost g_fieldScriptHost;
// A script may call back into the field and from there into another script, so the lock is
// recursive.
std::recursive_mutex g_fieldScriptLock;

} // namespace

void setFieldScriptHost(const FMScriptHost& host) {
    const std::lock_guard<std::recursive_mutex> hold(g_fieldScriptLock);
    g_fieldScriptHost = host;
}

int32_t callFieldScript(const char* name, std::span<const int32_t> arguments) {
    const std::lock_guard<std::recursive_mutex> hold(g_fieldScriptLock);
    // A missing callback or name is answered with kScriptCallMissing, so callers need not check
    // for a host first.
    if (g_fieldScriptHost.callFunction == nullptr || name == nullptr)
        return kScriptCallMissing;
    return g_fieldScriptHost.callFunction(name, arguments);
}

int32_t runFieldScriptFor(bool& activeScript, const char* name) {
    const std::lock_guard<std::recursive_mutex> hold(g_fieldScriptLock);
    if (g_fieldScriptHost.runScript == nullptr || name == nullptr || name[0] == '\0')
        return kScriptCallMissing;
    // The old value is put back instead of false, because scripts can nest: an inner run finds
    // true and restores true, and the flag falls when the outer run ends.
    const bool wasActive = activeScript;
    activeScript = true;
    const int32_t answer = g_fieldScriptHost.runScript(name);
    activeScript = wasActive;
    return answer;
}

int32_t loadFieldScript(const char* name) {
    const std::lock_guard<std::recursive_mutex> hold(g_fieldScriptLock);
    if (g_fieldScriptHost.loadScript == nullptr || name == nullptr || name[0] == '\0')
        return kScriptCallMissing;
    return g_fieldScriptHost.loadScript(name);
}

void releaseFieldTransientScripts() {
    const std::lock_guard<std::recursive_mutex> hold(g_fieldScriptLock);
    if (g_fieldScriptHost.releaseTransient != nullptr)
        g_fieldScriptHost.releaseTransient();
}
