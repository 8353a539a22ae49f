// Field camera data: the areas and points of a map and the camera point at a position.
#include "field/camera/FMFieldCameraData.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include <tinyxml2.h>

#include "ambrix/file/XmlElementUtil.h"
#include "field/data/FMFieldParamDocument.h"

namespace {

// Installed by the full world while it lives.
FMFieldCameraData::WholeFileLoad g_wholeFileLoad = nullptr;

constexpr float kCameraPi = std::numbers::pi_v<float>;
constexpr float kCameraDegToRad = kCameraPi / 180.0f;
// Factor from the lengths in the map file to the units kept in memory: a length of 10 is stored as
// 1000.
constexpr float kCameraMetres = 100.0f;

float cameraLength(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Clears the other two components, so the length of a difference between two such vectors is the
// distance along that axis alone.
Vector3 cameraAxisOnly(const Vector3& v, int axis) {
    Vector3 q(0.0f, 0.0f, 0.0f);
    q[axis] = v[axis];
    return q;
}

// Brings an angle into the range from -pi up to but not including pi. 3.5 pi goes to 1.5 pi and
// then to -0.5 pi; pi itself becomes -pi.
float wrapCameraAngle(float angle) {
    while (angle >= kCameraPi)
        angle -= 2.0f * kCameraPi;
    while (angle < -kCameraPi)
        angle += 2.0f * kCameraPi;
    return angle;
}

// Angle in the XZ plane from one point to another, ignoring height: plus x is 0, minus z is pi/2,
// plus z is -pi/2. When the two points coincide in the plane there is no direction, and the
// current angle is returned.
float yawToward(const Vector3& from, const Vector3& to, float current) {
    const float dx = to[0] - from[0];
    const float dz = to[2] - from[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length == 0.0f)
        return current;
    if (dx == 0.0f)
        return dz > 0.0f ? -kCameraPi / 2 : kCameraPi / 2;
    // Handled apart from atan2 because of the sign of zero: for a target straight along minus x,
    // -dz would be a negative zero and atan2 would give -pi, where this gives pi.
    if (dz == 0.0f)
        return dx > 0.0f ? 0.0f : kCameraPi;
    return std::atan2(-dz / length, dx / length);
}

// Picks one point on each side of p along the axis and blends them by p's place between them. With
// points at 200 and 600 and p at 300, dl is 100, du is 300 and t is 0.25, so the lower point
// counts three quarters. The record is left as it came in when the area has no points.
void blendAlongAxis(const FMCameraArea& area, const Vector3& p, int axis, FMCameraPoint& record) {
    const Vector3 q = cameraAxisOnly(p, axis);
    const FMCameraPoint* lower = nullptr;
    const FMCameraPoint* upper = nullptr;
    float lowerDistance = 0.0f;
    float upperDistance = 0.0f;
    for (const auto& [index, point] : area.points) {
        const float d = cameraLength(q - point.position);
        // The comparison is strict, so a point level with p counts as the upper one. Then du is 0
        // and t is 1, which yields exactly that point.
        if (q[axis] > point.position[axis]) {
            if (lower == nullptr || d < lowerDistance) {
                lower = &point;
                lowerDistance = d;
            }
        } else if (upper == nullptr || d < upperDistance) {
            upper = &point;
            upperDistance = d;
        }
    }
    // With points on one side only, the chosen one is copied whole, so there is no extrapolation
    // past the outermost points.
    if (lower == nullptr || upper == nullptr) {
        if (lower != nullptr || upper != nullptr)
            record = lower != nullptr ? *lower : *upper;
        return;
    }
    const float dl = cameraLength(q - cameraAxisOnly(lower->position, axis));
    const float du = cameraLength(q - cameraAxisOnly(upper->position, axis));
    const float sum = dl + du;
    record = blendCameraPoints(*lower, *upper, sum > 0.0f ? dl / sum : 0.0f);
}

// Blends four corner points, first along x and then along z. The container's order matters: the
// first two lie on the topLeft z edge, the last two on the bottomRight z edge. For corners (0, 0)
// and (400, 200) in x and z and p at (100, 50), u and v are both 0.25, and the weights are 0.5625,
// 0.1875, 0.1875 and 0.0625.
void blendBilinear(const FMCameraArea& area, const Vector3& p, FMCameraPoint& record) {
    const Vector3& tl = area.topLeft;
    const Vector3& br = area.bottomRight;
    // The scheme needs exactly four points and an area with width and depth, which also keeps the
    // divisions below away from zero. Otherwise the first point is used as it is, or the record
    // stays unchanged if there is none.
    if (area.points.size() != 4 || !(br[0] > tl[0]) || !(br[2] > tl[2])) {
        if (!area.points.empty())
            record = area.points.begin()->second;
        return;
    }
    auto it = area.points.begin();
    const FMCameraPoint& p0 = (it++)->second;
    const FMCameraPoint& p1 = (it++)->second;
    const FMCameraPoint& p2 = (it++)->second;
    const FMCameraPoint& p3 = it->second;
    // Only the low side is clamped here. The upper side relies on the callers, which pick an area
    // that contains p, so u and v do not exceed 1.
    const float u = p[0] > tl[0] ? (p[0] - tl[0]) / (br[0] - tl[0]) : 0.0f;
    const float v = p[2] > tl[2] ? (p[2] - tl[2]) / (br[2] - tl[2]) : 0.0f;
    record = blendCameraPoints(blendCameraPoints(p0, p1, u), blendCameraPoints(p2, p3, u), v);
}

// Returns the position of the tag in kTags, so the order of that table has to agree with the
// FM_CAMERA_AREA_ constants. lookupFixed also uses the first three kinds directly as axis numbers.
// A missing or unknown tag counts as CLOSELY_X.
int32_t cameraAreaKind(const char* tag) {
    static const char* const kTags[] = {"CLOSELY_X", "CLOSELY_Y", "CLOSELY_Z", "CLOSELY_XZ", "VERTEX_LENGTH"};
    // The map files write the tag with the camera-data prefix; a bare tag text is taken as well.
    constexpr const char* kPrefix = "FIELDMAP_CAMERA_DATA_";
    if (tag == nullptr)
        return FM_CAMERA_AREA_CLOSELY_X;
    if (std::strncmp(tag, kPrefix, std::strlen(kPrefix)) == 0)
        tag += std::strlen(kPrefix);
    for (int32_t kind = 0; kind < 5; ++kind)
        if (std::strcmp(tag, kTags[kind]) == 0)
            return kind;
    return FM_CAMERA_AREA_CLOSELY_X;
}

} // namespace

// Linear mix in which t = 0 gives a and t = 1 gives b: lengths of 1000 and 2000 at t = 0.25 give
// 1250. Angles are mixed as plain numbers, without wrapping. A new field of the point must be
// added here, or it keeps its default in blended results.
FMCameraPoint blendCameraPoints(const FMCameraPoint& a, const FMCameraPoint& b, float t) {
    const auto mix = [t](float x, float y) { return (1.0f - t) * x + t * y; };
    FMCameraPoint r;
    r.length = mix(a.length, b.length);
    r.radian = mix(a.radian, b.radian);
    r.heigiht_lower_limit = mix(a.heigiht_lower_limit, b.heigiht_lower_limit);
    r.lookRad = mix(a.lookRad, b.lookRad);
    r.lookRadOffsetMin = mix(a.lookRadOffsetMin, b.lookRadOffsetMin);
    r.lookRadOffsetMax = mix(a.lookRadOffsetMax, b.lookRadOffsetMax);
    r.pitchMax = mix(a.pitchMax, b.pitchMax);
    r.pitchMin = mix(a.pitchMin, b.pitchMin);
    r.fov = mix(a.fov, b.fov);
    for (int i = 0; i < 3; ++i) {
        r.diffPosition[i] = mix(a.diffPosition[i], b.diffPosition[i]);
        r.position[i] = mix(a.position[i], b.position[i]);
    }
    r.bumper_follow_speed = mix(a.bumper_follow_speed, b.bumper_follow_speed);
    r.bumper_max_distance = mix(a.bumper_max_distance, b.bumper_max_distance);
    r.zoom_time = mix(a.zoom_time, b.zoom_time);
    r.zoom_distance = mix(a.zoom_distance, b.zoom_distance);
    // Marks a mixed record, as opposed to a stored point, which addPoint marks with 0. getSetting
    // hands the mark on as flag.
    r.blended = 1;
    return r;
}

// Using an index again replaces the bounds and the kind but keeps the points already added to that
// area.
void FMFieldCameraData::addArea(int32_t index, const Vector3& topLeft, const Vector3& bottomRight, int32_t kind) {
    FMCameraArea& area = m_areas[index];
    area.topLeft = topLeft;
    area.bottomRight = bottomRight;
    area.kind = kind;
}

// Expects angles in degrees and stores radians, so a point read back from an area must not be
// passed in again. The area has to be added first; a point for an unknown area is dropped.
void FMFieldCameraData::addPoint(int32_t area, int32_t index, const FMCameraPoint& degrees) {
    const auto it = m_areas.find(area);
    if (it == m_areas.end())
        return;
    FMCameraPoint point = degrees;
    // The field of view is an angle too: the file's default of 22.5 is stored as about 0.393.
    for (float* angle : {&point.radian, &point.lookRad, &point.lookRadOffsetMin, &point.lookRadOffsetMax,
                         &point.pitchMax, &point.pitchMin, &point.fov})
        *angle *= kCameraDegToRad;
    point.blended = 0;
    it->second.points[index] = point;
}

// The first area that contains p decides, so with overlapping areas their order matters. The
// bounds are inclusive here, unlike in lookupFixed.
void FMFieldCameraData::lookupFree(const Vector3& p, FMCameraPoint& record) const {
    for (const auto& [index, area] : m_areas) {
        const Vector3& tl = area.topLeft;
        const Vector3& br = area.bottomRight;
        // Height is tested only if the area has a vertical extent. Areas whose two corners share
        // the same y, as the file's defaults do, match at every height.
        const bool inside = tl[0] <= p[0] && p[0] <= br[0] && tl[2] <= p[2] && p[2] <= br[2] &&
                            (br[1] <= tl[1] || (tl[1] <= p[1] && p[1] <= br[1]));
        if (!inside)
            continue;
        // Kinds not named in this chain, CLOSELY_Z and VERTEX_LENGTH, end in the blend along z.
        if (area.kind == FM_CAMERA_AREA_CLOSELY_X)
            blendAlongAxis(area, p, 0, record);
        else if (area.kind == FM_CAMERA_AREA_CLOSELY_Y)
            blendAlongAxis(area, p, 1, record);
        else if (area.kind == FM_CAMERA_AREA_CLOSELY_XZ)
            blendBilinear(area, p, record);
        else
            blendAlongAxis(area, p, 2, record);
        return;
    }
    // Outside all areas the camera still needs values, so area 0 is used along z, whatever its own
    // kind is. Without an area 0 the record keeps its defaults.
    if (const auto first = m_areas.find(0); first != m_areas.end())
        blendAlongAxis(first->second, p, 2, record);
}

// Stricter than lookupFree: a position on the border is outside, height is not tested and there is
// no fallback area, so a position in no area leaves the record at its defaults.
void FMFieldCameraData::lookupFixed(const Vector3& p, FMCameraPoint& record) const {
    for (const auto& [index, area] : m_areas) {
        const Vector3& tl = area.topLeft;
        const Vector3& br = area.bottomRight;
        if (!(tl[0] < p[0] && p[0] < br[0] && tl[2] < p[2] && p[2] < br[2]))
            continue;
        // The kinds X, Y and Z are 0, 1 and 2 and serve as the axis index. A VERTEX_LENGTH area
        // matches neither branch, so the record stays as it was and the search still ends.
        if (area.kind <= FM_CAMERA_AREA_CLOSELY_Z)
            blendAlongAxis(area, p, area.kind, record);
        else if (area.kind == FM_CAMERA_AREA_CLOSELY_XZ)
            blendBilinear(area, p, record);
        return;
    }
}

// The areas supply the whole record first; a look-at mode then replaces just its yaw, so distance,
// pitch and the rest still come from the map's points.
FMCameraPoint FMFieldCameraData::getCameraPoint(const Vector3& position) const {
    FMCameraPoint record;
    if (m_freeCamera)
        lookupFree(position, record);
    else
        lookupFixed(position, record);
    // The two modes differ by half a turn. With the look-at point straight along plus x, yawToward
    // gives 0, so the yaw is -pi/2 for the centre mode and pi/2 for the pivot mode.
    if (m_lookAtMode == LOOK_AT_CENTER)
        record.radian = wrapCameraAngle(yawToward(position, m_lookAtPosition, record.radian) - kCameraPi / 2);
    else if (m_lookAtMode == LOOK_AT_PIVOT)
        record.radian = wrapCameraAngle(yawToward(position, m_lookAtPosition, record.radian) - kCameraPi / 2 + kCameraPi);
    return record;
}

void FMFieldCameraData::readCameraSection(const tinyxml2::XMLElement* camera) {
    using namespace XmlElementUtil;
    if (camera == nullptr)
        return;
    // Marks an attribute the file does not have. Zero could not serve, since the origin is a valid
    // look-at point.
    const Vector3 absent(FLT_MAX, FLT_MAX, FLT_MAX);
    const Vector3 center = getVector3(camera, "center_position", absent);
    if (center[0] != FLT_MAX)
        setLookAt(LOOK_AT_CENTER, center * kCameraMetres);
    // Read after the centre, so in a file that has both, the pivot's setLookAt call is the later
    // one.
    const Vector3 pivot = getVector3(camera, "pivot_position", absent);
    if (pivot[0] != FLT_MAX)
        setLookAt(LOOK_AT_PIVOT, pivot * kCameraMetres);
    m_boundaryMin = getVector3(camera, "boundary_min", Vector3(0.0f, 0.0f, 0.0f)) * kCameraMetres;
    m_boundaryMax = getVector3(camera, "boundary_max", Vector3(0.0f, 0.0f, 0.0f)) * kCameraMetres;
    // A text other than these three leaves m_zoomMode as it was.
    const char* zoom = getString(camera, "zoom_mode", "XZ");
    if (std::strcmp(zoom, "XZ") == 0)
        m_zoomMode = ZOOM_XZ;
    else if (std::strcmp(zoom, "Y") == 0)
        m_zoomMode = ZOOM_Y;
    else if (std::strcmp(zoom, "XYZ") == 0)
        m_zoomMode = ZOOM_XYZ;
    m_freeCamera = getBool(camera, "free_camera", true);
    m_trackingYVector = getBool(camera, "tracking_y_vector", false);
    m_bbScale = xmlFloatAttribute(camera, "bb_scale", 1.0f);
    // One attribute is enough to switch the map's own clip distances on; the other one then keeps
    // the value the member already has.
    if (getAttribute(camera, "nearClip") != nullptr || getAttribute(camera, "farClip") != nullptr) {
        m_hasClip = true;
        m_nearClip = xmlFloatAttribute(camera, "nearClip", m_nearClip);
        m_farClip = xmlFloatAttribute(camera, "farClip", m_farClip);
    }
    // Areas are numbered by their order in the file. Reordering them changes which one wins an
    // overlap, and which one is area 0, the fallback of lookupFree.
    int32_t areaIndex = 0;
    for (const tinyxml2::XMLElement* area = camera->FirstChildElement("area"); area != nullptr;
         area = area->NextSiblingElement("area"), ++areaIndex) {
        // An area without corners spans 40000 units to each side of the origin in x and z. Its y
        // bounds are both 0, which lookupFree takes as no height limit.
        addArea(areaIndex, getVector3(area, "tlPosition", Vector3(-400.0f, 0.0f, -400.0f)) * kCameraMetres,
                getVector3(area, "brPosition", Vector3(400.0f, 0.0f, 400.0f)) * kCameraMetres,
                cameraAreaKind(getString(area, "tag", "FIELDMAP_CAMERA_DATA_CLOSELY_X")));
        int32_t pointIndex = 0;
        for (const tinyxml2::XMLElement* e = area->FirstChildElement("point"); e != nullptr;
             e = e->NextSiblingElement("point"), ++pointIndex) {
            FMCameraPoint point;
            point.diffPosition = getVector3(e, "diffPosition", Vector3(0.0f, 0.0f, 0.0f)) * kCameraMetres;
            point.position = getVector3(e, "position", Vector3(0.0f, 0.0f, 0.0f)) * kCameraMetres;
            point.length = xmlFloatAttribute(e, "length", 10.0f) * kCameraMetres;
            // The angles stay in degrees in this loop; addPoint converts them. Converting here as
            // well would shrink them twice.
            point.radian = xmlFloatAttribute(e, "radian", 0.0f);
            point.heigiht_lower_limit = xmlFloatAttribute(e, "heigiht_lower_limit", 0.0f);
            point.lookRad = xmlFloatAttribute(e, "lookRad", 0.0f);
            point.lookRadOffsetMin = xmlFloatAttribute(e, "lookRadOffsetMin", -10.0f);
            point.lookRadOffsetMax = xmlFloatAttribute(e, "lookRadOffsetMax", 10.0f);
            // Both pitch limits fall back to lookRad, so lookRad has to be read before them. With
            // lookRad at 20 and neither attribute present, the two limits are 20 as well.
            point.pitchMax = xmlFloatAttribute(e, "pitchMax", point.lookRad);
            point.pitchMin = xmlFloatAttribute(e, "pitchMin", point.lookRad);
            point.fov = xmlFloatAttribute(e, "fov", 22.5f);
            point.bumper_follow_speed = xmlFloatAttribute(e, "bumper_follow_speed", -1.0f);
            point.bumper_max_distance = xmlFloatAttribute(e, "bumper_max_distance", 1.0f) * kCameraMetres;
            point.zoom_time = xmlFloatAttribute(e, "zoom_time", 2.0f);
            point.zoom_distance = xmlFloatAttribute(e, "zoom_distance", 0.0f) * kCameraMetres;
            addPoint(areaIndex, pointIndex, point);
        }
    }
}

// Without the section the limit keeps its present value. With the section but no attribute it
// becomes 8.2 degrees, about 0.143 radians.
void FMFieldCameraData::readUserZoomSection(const tinyxml2::XMLElement* userZoom) {
    if (userZoom != nullptr)
        m_relativeZoomLimit = xmlFloatAttribute(userZoom, "relative_limit", 8.2f) * kCameraDegToRad;
}

// Loads at once. The result of load is not reported, so a map whose file cannot be read still
// yields a usable object holding reset data.
FMFieldCameraData::FMFieldCameraData(int32_t mapNumber) : m_mapNumber(mapNumber) { load(); }

// The hook is shared by all instances; null takes it out, and load then reads just the camera
// sections itself.
void FMFieldCameraData::setWholeFileLoad(WholeFileLoad load) { g_wholeFileLoad = load; }

FMFieldCameraData::WholeFileLoad FMFieldCameraData::getWholeFileLoad() { return g_wholeFileLoad; }

bool FMFieldCameraData::load() {
    // With the map's stage loaded the whole file applies: its other sections go to the stage and
    // the clustered lights to the frame's point-light list of the render resources.
    bool loaded = false;
    // The hook's return value says whether it took the request over, while loaded says how the
    // load went. If it declines, the camera sections are read here.
    if (g_wholeFileLoad != nullptr && g_wholeFileLoad(m_mapNumber, *this, loaded))
        return loaded;
    // Cleared before the file is read, so a failed reload leaves reset data and not the previous
    // areas.
    reset();
    tinyxml2::XMLDocument document;
    if (!readFieldParamDocument(m_mapNumber, document))
        return false;
    readCameraSection(document.RootElement()->FirstChildElement("camera"));
    readUserZoomSection(document.RootElement()->FirstChildElement("user_zoom"));
    return true;
}

// Translates the file's names into the camera's: radian becomes yaw, lookRad becomes pitch. No
// units change here, since addPoint has already made the angles radians and the lengths were
// scaled on reading.
FieldCameraSetting FMFieldCameraData::getSetting(const Vector3& position) const {
    const FMCameraPoint p = getCameraPoint(position);
    FieldCameraSetting s;
    s.distance = p.length;
    s.yaw = p.radian;
    s.heightLowerLimit = p.heigiht_lower_limit;
    s.pitch = p.lookRad;
    s.pitchOffsetMin = p.lookRadOffsetMin;
    s.pitchOffsetMax = p.lookRadOffsetMax;
    s.pitchMax = p.pitchMax;
    s.pitchMin = p.pitchMin;
    s.fov = p.fov;
    s.targetOffset = p.diffPosition;
    s.position = p.position;
    s.bumperFollowSpeed = p.bumper_follow_speed;
    s.bumperMaxDistance = p.bumper_max_distance;
    s.zoomTime = p.zoom_time;
    s.zoomDistance = p.zoom_distance;
    s.flag = p.blended;
    return s;
}
