// Light records and the rebuilding of the engine light record from them.
#include "ambrix/render/LightObject.h"

#include "ambrix/curve/ColorConversion.h"

namespace ambrix {

namespace {

// Stores light records by key and mirrors the latest written one into m_engine, the single engine
// record. Each setter writes its record first and the engine fields second, so the last call
// decides what m_engine holds, whatever its key. Records keep colours as passed; the HSV setters
// convert only the copies bound for m_engine.
constexpr int32_t kRecordLightKind = 4;

Vector4 lightRecordHsv(const Vector4& hsv) {
    Vector4 rgb;
    hsvToRgb(rgb, hsv);
    return rgb;
}

} // namespace

// The colours change places: color2 goes to slot 0 and color1 to slot 1, and their own w is
// overwritten. With paramD 0.7 and paramE 4, colors[0].w ends as 4 and colors[1].w as 0.7.
void LightObject::applyLightRecord(float paramA, float paramB, const Vector4& color1, const Vector4& color2,
                                   float paramD, float paramE) {
    m_engine.kind = kRecordLightKind;
    m_engine.params[0] = paramA;
    m_engine.params[1] = paramB;
    m_engine.params[2] = 0.0f;
    m_engine.colors[0] = color2;
    m_engine.colors[0].setW(paramE);
    m_engine.colors[1] = color1;
    m_engine.colors[1].setW(paramD);
    m_engine.firstVector.set(0.0f, 0.0f, 0.0f, 1.0f);
}

LightRecord& LightObject::storeFields(int32_t key, float paramA, float paramB, const Vector4& color1,
                                      const Vector4& color2, float paramD, float paramE, float paramC) {
    // A new record starts from the default, whose vector is (0, 0, 0, 1); an old one keeps tag and vector.
    LightRecord& record = m_records[key];
    record.start = paramA;
    record.end = paramB;
    record.ambient = paramC;
    record.mieG = paramD;
    record.rayleighPow = paramE;
    record.mieRGB = color1;
    record.rayleighRGB = color2;
    return record;
}

// paramC reaches only the record's ambient; the engine's params[2] is set to 0 whatever its value.
void LightObject::setLightRecord(int32_t key, float paramA, float paramB, const Vector4& color1,
                                 const Vector4& color2, float paramD, float paramE, float paramC) {
    storeFields(key, paramA, paramB, color1, color2, paramD, paramE, paramC);
    applyLightRecord(paramA, paramB, color1, color2, paramD, paramE);
}

void LightObject::setLightRecordHsv(int32_t key, float paramA, float paramB, const Vector4& color1,
                                    const Vector4& color2, float paramD, float paramE, float paramC) {
    storeFields(key, paramA, paramB, color1, color2, paramD, paramE, paramC);
    applyLightRecord(paramA, paramB, lightRecordHsv(color1), lightRecordHsv(color2), paramD, paramE);
}

void LightObject::setLightRecordWhole(int32_t key, const LightRecord& record) {
    m_records[key] = record;
    applyLightRecord(record.start, record.end, lightRecordHsv(record.mieRGB), lightRecordHsv(record.rayleighRGB),
                     record.mieG, record.rayleighPow);
}

// Takes the record's colours as RGB already, where setLightRecordWhole reads the same two fields
// as HSV.
void LightObject::setParallelLight(int32_t key, const LightRecord& record) {
    m_records[key] = record;
    applyLightRecord(record.start, record.end, record.mieRGB, record.rayleighRGB, record.mieG, record.rayleighPow);
}

// Leaves params[2] and the colours of m_engine as the previous call set them.
void LightObject::setLightRecordSimple(int32_t key, int32_t tag, float paramA, float paramB, const Vector4& vector) {
    LightRecord& record = m_records[key];
    record.kind = tag;
    record.start = paramA;
    record.end = paramB;
    record.color = vector;
    m_engine.firstVector = vector;
    m_engine.kind = tag;
    m_engine.params[0] = paramA;
    m_engine.params[1] = paramB;
}

// An unknown key gains a default record here, and edits through the reference do not reach
// m_engine.
LightRecord& LightObject::getLightRecord(int32_t key) {
    return m_records[key];
}

} // namespace ambrix
