// printf-style formatting of text-table strings. The formats are data (text tables read from
// files), so every conversion is checked against the kind of the argument it would consume before
// anything is formatted: a format that asks for more arguments than given, for another kind, for
// "%n" or "%p", or for a "*" or oversized width or precision is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct TextFormatArg {
    enum Kind : uint8_t { Int, Float, String };

    TextFormatArg(int32_t value) : kind(Int), integer(value) {}
    TextFormatArg(int64_t value) : kind(Int), integer(value) {}
    TextFormatArg(uint32_t value) : kind(Int), integer(int64_t(value)) {}
    TextFormatArg(double value) : kind(Float), real(value) {}
    TextFormatArg(float value) : kind(Float), real(double(value)) {}
    TextFormatArg(const char* value) : kind(String), text(value) {}
    TextFormatArg(const std::string& value) : kind(String), text(value.c_str()) {}

    Kind kind;
    int64_t integer = 0;
    double real = 0.0;
    const char* text = nullptr;
};

// Widths and precisions above this are refused: no text line needs them.
inline constexpr int32_t kTextFormatMaxWidth = 255;

// Formats into *out, cut to `limit` bytes (whole UTF-8 characters are not kept apart: the layout
// draws a cut character as the fallback glyph). False, with *out untouched, when the format does
// not match the arguments. Arguments past the last conversion are ignored, as printf does.
bool formatTextChecked(const char* format, std::span<const TextFormatArg> args, std::string* out, size_t limit);
