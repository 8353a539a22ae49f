// A UTF-8 text value (HUD lines, balloon and choice texts, save-slot descriptions): one standard
// string whose capacity is reserved to 256 bytes when it is made, so texts up to 255 bytes never
// reallocate. The text holds no zero byte.
#pragma once

#include <cstdint>
#include <string>

class StringUtf8 {
public:
    static constexpr size_t kReservedBytes = 256;

    StringUtf8() { m_text.reserve(kReservedBytes); }
    explicit StringUtf8(const char* text) : StringUtf8() { m_text = text != nullptr ? text : ""; }
    explicit StringUtf8(const std::string& text) : StringUtf8(text.c_str()) {}
    virtual ~StringUtf8() = default;
    StringUtf8(const StringUtf8& other) : StringUtf8(other.m_text) {}
    StringUtf8& operator=(const StringUtf8& other) {
        m_text = other.m_text;
        return *this;
    }

    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    size_t byteLength() const { return m_text.size(); }
    size_t capacity() const { return m_text.capacity(); }
    // Characters: each step advances by the sequence length its lead byte announces (a stray
    // continuation byte counts as one character; a sequence cut off at the end still counts).
    int32_t length() const;

private:
    std::string m_text;
};
