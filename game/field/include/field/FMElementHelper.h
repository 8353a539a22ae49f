// The field-element object: state the field's event-character commands share with the script
// host. The replace-tag flag is set by the script host's macro functions and read and cleared by
// the event character commands; it is reset when the map changes and when the field mode ends.
#pragma once

#include <cstdint>

class FMElementHelper {
public:
    int32_t getReplaceTag() const { return m_replaceTag; }
    void setReplaceTag(int32_t value) { m_replaceTag = value; }

private:
    int32_t m_replaceTag = 0;
};
