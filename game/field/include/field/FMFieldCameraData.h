// The camera data of one field map: camera areas (rectangles of the map, each with a few camera
// points) and the look-at, boundary and zoom settings, read from the "camera" and "user_zoom"
// sections of the map's parameter file. The field-map camera asks it every frame for the camera
// point at the player's position: a blend of the points of the area the player stands in.
#pragma once

#include <cstdint>
#include <map>

#include "vxgl/math/Vector.h"

namespace tinyxml2 {
class XMLElement;
}

struct FMCameraPoint {
    float length = 0.0f;
    float radian = 0.0f;
    float heigiht_lower_limit = 0.0f;
    float lookRad = 0.0f;
    float lookRadOffsetMin = 0.0f;
    float lookRadOffsetMax = 0.0f;
    float pitchMax = 0.0f;
    float pitchMin = 0.0f;
    // The default record keeps 22.5 as it stands (it is what the controller gets outside every
    // area); points from the file hold radians.
    float fov = 22.5f;
    Vector3 diffPosition{0.0f};
    Vector3 position{0.0f};
    float bumper_follow_speed = -1.0f;
    float bumper_max_distance = 1.0f;
    float zoom_time = 2.0f;
    float zoom_distance = 0.0f;
    uint8_t blended = 0;
};

// blend(a, b, t): every float and both positions interpolated; the result is marked blended.
FMCameraPoint blendCameraPoints(const FMCameraPoint& a, const FMCameraPoint& b, float t);

enum FMCameraAreaKind : int32_t {
    FM_CAMERA_AREA_CLOSELY_X = 0,
    FM_CAMERA_AREA_CLOSELY_Y = 1,
    FM_CAMERA_AREA_CLOSELY_Z = 2,
    FM_CAMERA_AREA_CLOSELY_XZ = 3,
    FM_CAMERA_AREA_VERTEX_LENGTH = 4,
};

struct FMCameraArea {
    Vector3 topLeft{0.0f};
    Vector3 bottomRight{0.0f};
    int32_t kind = FM_CAMERA_AREA_CLOSELY_X;
    std::map<int32_t, FMCameraPoint> points;
};

class FMFieldCameraData {
public:
    enum LookAtMode : int32_t { LOOK_AT_NONE = 0, LOOK_AT_CENTER = 1, LOOK_AT_PIVOT = 2 };
    enum ZoomMode : int32_t { ZOOM_XZ = 0, ZOOM_Y = 1, ZOOM_XYZ = 2 };

    // Without a map the data starts empty (the parameter file fills it through readCameraSection).
    FMFieldCameraData() = default;

    int32_t getMapNumber() const { return m_mapNumber; }
    void setMapNumber(int32_t mapNumber) { m_mapNumber = mapNumber; }

    FMCameraPoint getCameraPoint(const Vector3& position) const;

    void reset() { m_areas.clear(); }
    bool hasAreas() const { return !m_areas.empty(); }
    void addArea(int32_t index, const Vector3& topLeft, const Vector3& bottomRight, int32_t kind);
    // Angles of point are given in degrees and stored in radians; ignored for an unknown area.
    void addPoint(int32_t area, int32_t index, const FMCameraPoint& pointInDegrees);
    void setLookAt(int32_t mode, const Vector3& position) {
        m_lookAtMode = mode;
        m_lookAtPosition = position;
    }

    // The "camera" section with its areas and points, and the "user_zoom" section.
    void readCameraSection(const tinyxml2::XMLElement* camera);
    void readUserZoomSection(const tinyxml2::XMLElement* userZoom);

    const std::map<int32_t, FMCameraArea>& getAreas() const { return m_areas; }
    int32_t getLookAtMode() const { return m_lookAtMode; }
    const Vector3& getLookAtPosition() const { return m_lookAtPosition; }
    const Vector3& getBoundaryMin() const { return m_boundaryMin; }
    const Vector3& getBoundaryMax() const { return m_boundaryMax; }
    int32_t getZoomMode() const { return m_zoomMode; }
    float getRelativeZoomLimit() const { return m_relativeZoomLimit; }
    bool isFreeCamera() const { return m_freeCamera; }
    void setFreeCamera(bool free) { m_freeCamera = free; }
    bool isTrackingYVector() const { return m_trackingYVector; }
    // The camera section's render values (the render manager takes them when it exists).
    float getBbScale() const { return m_bbScale; }
    bool hasClip() const { return m_hasClip; }
    float getNearClip() const { return m_nearClip; }
    float getFarClip() const { return m_farClip; }

private:
    void lookupFree(const Vector3& p, FMCameraPoint& record) const;
    void lookupFixed(const Vector3& p, FMCameraPoint& record) const;

    int32_t m_mapNumber = -1;
    std::map<int32_t, FMCameraArea> m_areas;
    int32_t m_lookAtMode = LOOK_AT_NONE;
    Vector3 m_lookAtPosition{0.0f};
    Vector3 m_boundaryMin{0.0f};
    Vector3 m_boundaryMax{0.0f};
    int32_t m_zoomMode = ZOOM_XZ;
    float m_relativeZoomLimit = 8.2f * 3.14159265f / 180.0f;
    bool m_freeCamera = true;
    bool m_trackingYVector = false;
    float m_bbScale = 1.0f;
    bool m_hasClip = false;
    float m_nearClip = 0.0f;
    float m_farClip = 0.0f;
};
