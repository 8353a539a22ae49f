// The panes of a field icon.
#include "field/FMIconPane.h"

#include <cstdio>

namespace {

// Builds the names of a field icon's panes from its kind and closes the icon on request. Kinds are
// padded to two digits, so kind 7 gives "fld_gim_07" and, with phase "in", "Tag_fld_gim_07_in".
// Formats without a phase simply ignore the extra argument.
std::string formatIconPaneName(const char* format, int32_t kind, const char* phase = "") {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, kind, phase);
    return buffer;
}

} // namespace

std::string FMIconPane::paneName(int32_t kind) { return formatIconPaneName("fld_gim_%02d", kind); }

std::string FMIconPane::anchorName(int32_t kind) { return formatIconPaneName("Null_gim_%02d", kind); }

std::string FMIconPane::animationName(int32_t kind, const char* phase) {
    return formatIconPaneName("Tag_fld_gim_%02d_%s", kind, phase);
}

void FMIconPane::close(int32_t request) {
    if (isShown())
        hide();
    // The request is stored even when the pane was already hidden.
    m_closeRequest = request;
}
