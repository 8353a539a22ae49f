// The render manager's light object: the engine light record the scene lights with, and the table
// of light records keyed by an integer from which writers rebuild it. Writers (the environment's
// parallel light, the battle field, the UI model, the field's light loader) store a record and the
// engine record is rebuilt from it at once. Game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "vxgl/math/Vector.h"

namespace ambrix {

struct LightRecord {
    int32_t tag = 4;
    float paramA = 0.0f;
    float paramB = 0.0f;
    // Kept, not applied.
    float paramC = 0.0f;
    // Fourth components of the applied first and second colours.
    float paramD = 0.0f;
    float paramE = 0.0f;
    // RGB, or HSV for the HSV setters.
    Vector4 color1{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 color2{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 vector{0.0f, 0.0f, 0.0f, 1.0f};
};

// The engine side: what the scene's lighting reads.
struct EngineLightRecord {
    Vector4 firstVector{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t kind = 0;
    float params[3] = {};
    Vector4 colors[2] = {Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f)};
};

class LightObject {
public:
    void setLightRecord(int32_t key, float paramA, float paramB, const Vector4& color1, const Vector4& color2,
                        float paramD, float paramE, float paramC);
    // As setLightRecord, but both colours are applied converted from HSV (the record keeps them).
    void setLightRecordHsv(int32_t key, float paramA, float paramB, const Vector4& color1, const Vector4& color2,
                           float paramD, float paramE, float paramC);
    // Stores the whole record and applies it with HSV conversion.
    void setLightRecordWhole(int32_t key, const LightRecord& record);
    // The environment's parallel light: stores the whole record and applies it as RGB.
    void setParallelLight(int32_t key, const LightRecord& record);
    // Sets tag, paramA, paramB and vector (a new record leaves its other fields default), then the
    // engine record's first vector, kind and first two parameters.
    void setLightRecordSimple(int32_t key, int32_t tag, float paramA, float paramB, const Vector4& vector);
    // A missing key gets a default record first.
    LightRecord& getLightRecord(int32_t key);
    int32_t getLightRecordCount() const { return int32_t(m_records.size()); }

    const EngineLightRecord& getEngineRecord() const { return m_engine; }

private:
    void applyLightRecord(float paramA, float paramB, const Vector4& color1, const Vector4& color2, float paramD,
                          float paramE);
    LightRecord& storeFields(int32_t key, float paramA, float paramB, const Vector4& color1, const Vector4& color2,
                             float paramD, float paramE, float paramC);

    EngineLightRecord m_engine;
    std::map<int32_t, LightRecord> m_records;
};

} // namespace ambrix
