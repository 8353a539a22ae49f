// Fuzzes the field's placed-light reader and the dynamic point lights made from it. The first byte
// picks the time selection; the rest is the light section. A count past the data must be refused
// without sizing anything by it, every light read must have a positive range and a non-negative
// exponent, and the dynamic list never holds more than 128 lights or more than were read.
#include "FuzzFrameworkSupport.h"

#include "ambrix/field/AXField.h"
#include "ambrix/field/FieldResources.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(false);
    if (size < 1)
        return 0;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, size - 1);
    ambrix::AXResourceLight* lights = ambrix::AXResourceLight::read(&stream, nullptr);
    if (lights == nullptr) {
        if (size - 1 >= 4 && data[1] == 0 && data[2] == 0 && data[3] == 0 && data[4] == 0)
            std::abort();  // a count of 0 always reads
        return 0;
    }
    if (lights->lights.size() > (size - 1) / ambrix::AXResourceLight::kRecordBytes)
        std::abort();
    for (const ambrix::AXFieldLight& light : lights->lights)
        if (!(light.light.position.w() > 0.0f) || light.light.attenuation.y() < 1.0f)
            std::abort();
    ambrix::applyFieldLights(lights, int32_t(data[0] % 4) - 1, Vector3(1.0f, 2.0f, 3.0f));
    const size_t applied = ambrix::getDynamicPointLights().size();
    if (applied > ambrix::AXResourceLight::kMaxDynamicLights || applied > lights->lights.size())
        std::abort();
    ambrix::clearFieldLights();
    lights->release();
    return 0;
}
