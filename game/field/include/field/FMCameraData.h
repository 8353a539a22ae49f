// The field-map camera data as the field camera reads it: the camera and user-zoom sections of one
// map's parameter file ("Saves/field/<map>.xml"), answered as camera settings at a position.
#pragma once

#include <cstdint>

#include "camera/FieldCameraServices.h"
#include "field/FMFieldCameraData.h"

class FMCameraData : public FieldCameraData {
public:
    // Empty (no areas, a free camera) until load.
    explicit FMCameraData(int32_t fieldMapId);
    // Reads the map's file; false (the data stays empty) when it is missing or not XML. When the
    // published stage holds this map, the file's other sections are applied as well.
    bool load();

    int32_t getFieldMapId() const override { return m_fieldMapId; }
    bool hasAreas() const override { return m_data.hasAreas(); }
    FieldCameraSetting getSetting(const Vector3& position) const override;
    bool isFreeCamera() const override { return m_data.isFreeCamera(); }
    bool isTrackingY() const override { return m_data.isTrackingYVector(); }
    int32_t getZoomMode() const override { return m_data.getZoomMode(); }
    float getUserZoomLimit() const override { return m_data.getRelativeZoomLimit(); }
    Vector3 getBoundaryMin() const override { return m_data.getBoundaryMin(); }
    Vector3 getBoundaryMax() const override { return m_data.getBoundaryMax(); }

    FMFieldCameraData& getData() { return m_data; }

private:
    int32_t m_fieldMapId;
    FMFieldCameraData m_data;
};
