// The script VM's file guard.
#include "script/ScriptFileGuard.h"

#include <sqstdio.h>

#include <cctype>

#include "ambrix/file/PathAlias.h"

namespace nspSQ {

namespace {

// The hooks in force before the guard: guardedOpen passes allowed names on to them, and
// removeScriptFileGuard puts them back.
SQFileHooks g_inner{};
bool g_installed = false;

// Lower case with '\' turned into '/', so names compare whatever their spelling.
std::string normalised(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An empty prefix matches nothing. Otherwise an alias that expands to no text would have every
// file refused.
bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Finds a ".." component in a name whose separators are already '/'. "a/../b" climbs and "a/..b"
// does not; in "x:../b" the text up to the colon is cut off, leaving "..". The <= lets the last
// component be tested too.
bool climbs(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // A component is what lies between separators or after a drive or alias colon.
        std::string component = name.substr(start, end - start);
        const size_t colon = component.rfind(':');
        if (colon != std::string::npos)
            component = component.substr(colon + 1);
        if (component == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// A refused name gives null, the same as a file that could not be opened.
SQFILE guardedOpen(const SQChar* name, const SQChar* mode) {
    if (name == nullptr || !isScriptFileAllowed(name) || g_inner.open == nullptr)
        return nullptr;
    return g_inner.open(name, mode);
}

} // namespace

// Tests the save data location in both spellings, as the alias and as the folder it expands to.
// Names that climb are refused outright, because a prefix test says nothing about where ".."
// leads.
bool isScriptFileAllowed(const std::string& name) {
    const std::string text = normalised(name);
    if (climbs(text) || startsWith(text, normalised(ambrix::kAliasSaveData)))
        return false;
    const std::string saveFolder = normalised(ambrix::expandPathAlias(ambrix::kAliasSaveData));
    return !startsWith(text, saveFolder);
}

void installScriptFileGuard() {
    // A second install would save guardedOpen as the inner hook, and it would then call itself
    // without end.
    if (g_installed)
        return;
    g_inner = *sqstd_getfilehooks();
    // Starts from a copy so that only open changes and the other hooks stay as they were.
    SQFileHooks guarded = g_inner;
    guarded.open = guardedOpen;
    sqstd_setfilehooks(&guarded);
    g_installed = true;
}

void removeScriptFileGuard() {
    if (!g_installed)
        return;
    sqstd_setfilehooks(&g_inner);
    g_installed = false;
}

} // namespace nspSQ
