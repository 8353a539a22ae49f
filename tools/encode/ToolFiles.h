// Whole-file reads and writes of the codec tools.
#pragma once

#include <string>

#include "data/ByteBuffer.h"

// Reads the whole file into buffer; false (with a message on stderr) when it cannot.
bool readWholeFile(const std::string& path, ByteBuffer& buffer);
// Writes size bytes to path, replacing it; false (with a message on stderr) when it cannot.
bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size);
