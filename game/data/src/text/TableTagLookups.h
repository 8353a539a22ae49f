// The tag and text lookups the data tables resolve their attributes with, in one place.
// Private to this library.
#pragma once

#include <cstdint>
#include <string>

#include "data/tags/TagForwarders.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"

// The text id of a "STR_" name; -1 for the empty name.
inline int32_t findTableTextId(const std::string& name) { return TextTable::findTextId(name.c_str()); }
// The text of a text id; never null.
inline const char* getTableText(int32_t textId) { return TextTable::getText(textId); }

// Applies a lookup to a text held in a string.
inline int32_t tagOf(int32_t (*lookup)(const char*), const std::string& text) { return lookup(text.c_str()); }
