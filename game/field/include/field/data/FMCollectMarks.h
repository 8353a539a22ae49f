// The saved states of a map's gather points, which the collection table reads and writes as it
// chooses points: -1 for a point without a mark. The field's gimmicks keep them.
#pragma once

#include <cstdint>

class FMCollectMarks {
public:
    virtual int32_t getCollectMark(int32_t mapId, int32_t key) const = 0;
    virtual void setCollectMark(int32_t mapId, int32_t key, int32_t value) = 0;

protected:
    ~FMCollectMarks() = default;
};
