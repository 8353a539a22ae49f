// The render manager's light object: the engine light record and the table of light records
// keyed by an integer from which writers rebuild it. Writers (the environment's
// parallel light, the battle field, the UI model, the field's light loader) store a record and the
// engine record is rebuilt from it at once. Game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "ambrix/render/ScatteringParam.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

// A light record: kind (the tag of the simple setter), five values, two colours (RGB, or HSV
// for the HSV setters) and a vector (0, 0, 0, 1 unless the simple setter wrote one). The
// scattering fog the environment, the battle field, the UI model and the field's settings
// store is such a record, so the table holds one type under both sets of names:
// kind = tag, start and end = the two applied values, ambient = the value kept but not applied,
// mieG and rayleighPow = the fourth components of the applied first and second colours,
// mieRGB and rayleighRGB = the two colours, color = the vector.
using LightRecord = ScatteringParam;

// The engine side, kept as the writers leave it. Nothing draws from it yet: the scene's lights
// come from the light set and the scattering fog from the records themselves.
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
    // Null for a key never stored; adds nothing.
    const LightRecord* findLightRecord(int32_t key) const {
        const auto found = m_records.find(key);
        return found != m_records.end() ? &found->second : nullptr;
    }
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
