// The bounds-checked row access every table's getters share. Private to this library.
#pragma once

#include <cstdint>
#include <vector>

// The row at index, or null outside the table.
template <class T>
const T* tableRowAt(const std::vector<T>& rows, int32_t index) {
    return index >= 0 && index < int32_t(rows.size()) ? &rows[size_t(index)] : nullptr;
}
