// The camera data of one field map: camera areas (rectangles of the map, each with a few camera
// points) and the look-at, boundary and zoom settings, read from the "camera" and "user_zoom"
// sections of the map's parameter file ("Saves/field/<map>.xml"). The field-map camera creates it
// through the field's camera services and asks it every frame for the camera setting at the
// player's position: a blend of the points of the area the player stands in.
#pragma once

#include <cstdint>
#include <map>

#include "camera/FieldCameraServices.h"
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

class FMFieldCameraData : public FieldCameraData {
public:
    enum LookAtMode : int32_t { LOOK_AT_NONE = 0, LOOK_AT_CENTER = 1, LOOK_AT_PIVOT = 2 };

    // Without a map the data starts empty (the parameter file fills it through readCameraSection).
    FMFieldCameraData() = default;
    // The data of a map, loaded at once; a missing file leaves it empty (no areas, a free camera).
    explicit FMFieldCameraData(int32_t mapNumber);

    // Reads the map's file; false (the data stays empty) when it is missing or not XML. When the
    // whole-file load below is installed and takes the map (its stage is up), the file's other
    // sections are applied to that stage as well.
    bool load();

    // The load of the whole parameter file, for a map whose stage is up: it answers whether it
    // took the map, and then how the load went in loaded. The full world installs it while it
    // lives (the file's other sections are the stage's); null takes it away.
    using WholeFileLoad = bool (*)(int32_t mapNumber, FMFieldCameraData& camera, bool& loaded);
    static void setWholeFileLoad(WholeFileLoad load);
    static WholeFileLoad getWholeFileLoad();

    void setMapNumber(int32_t mapNumber) { m_mapNumber = mapNumber; }

    FMCameraPoint getCameraPoint(const Vector3& position) const;

    // ---- what the field-map camera reads ----
    int32_t getFieldMapId() const override { return m_mapNumber; }
    bool hasAreas() const override { return !m_areas.empty(); }
    // The camera point at the position, in the camera's terms.
    FieldCameraSetting getSetting(const Vector3& position) const override;
    bool isFreeCamera() const override { return m_freeCamera; }
    bool isTrackingY() const override { return m_trackingYVector; }
    int32_t getZoomMode() const override { return m_zoomMode; }
    // The relative zoom limit (radians).
    float getUserZoomLimit() const override { return m_relativeZoomLimit; }
    Vector3 getBoundaryMin() const override { return m_boundaryMin; }
    Vector3 getBoundaryMax() const override { return m_boundaryMax; }

    void reset() { m_areas.clear(); }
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
    void setFreeCamera(bool free) { m_freeCamera = free; }
    // The camera section's render values (the render manager takes them when it exists).
    float getBbScale() const { return m_bbScale; }
    bool hasClip() const { return m_hasClip; }
    // The clip a "camera" section that names only one of the two keeps for the other: the
    // render manager's current one.
    void presetClip(float nearClip, float farClip) {
        m_nearClip = nearClip;
        m_farClip = farClip;
    }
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
