/*
 * Resets a record to an id, a truncated, zero-terminated name and at most one value, where -1
 * means none.
 */
#include "ambrix/render/RenderUtilities.h"

#include <cstring>

namespace ambrix {

void NamedValueList::init(int32_t id_, const char* name_, int32_t value) {
    id = id_;
    std::memset(name, 0, sizeof name);
    if (name_ != nullptr)
        std::strncpy(name, name_, sizeof name - 1);
    values.clear();
    if (value != -1)
        values.push_back(value);
    word = 0;
}

} // namespace ambrix
