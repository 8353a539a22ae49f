// Field camera data: the camera point of a position by area kind, free and fixed lookups, look-at
// modes and the camera section of a parameter file.
#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <string>

#include <tinyxml2.h>

#include "FieldDataTables.h"
#include "data/tags/TagTables.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/world/FMFieldParamFile.h"

namespace {

// Feeds FMFieldCameraData by hand through addArea and addPoint, or from XML through its section
// readers, and checks the record getCameraPoint returns. The position picks an area, the kind of
// the area decides how its points are weighted, and a default record answers when no area applies.
// Positions and lengths given by hand are in world units, while the XML gives metres, 100 units
// each. The free camera flag changes both which positions count as inside and what happens
// outside. The last test runs the generated demo tables through the same reader and lookup.
constexpr float kPi = std::numbers::pi_v<float>;

// Leaves the other fields at their defaults, among them the fov of 22.5 degrees that the blend
// test counts on.
FMCameraPoint cameraPointAt(float x, float y, float z, float length) {
    FMCameraPoint point;
    point.position = Vector3(x, y, z);
    point.length = length;
    return point;
}

TEST(FMFieldCameraDataTest, AxisAreasBlendBetweenTheNearestPoints) {
    FMFieldCameraData data;
    data.addArea(0, Vector3(-100.0f, 0.0f, -100.0f), Vector3(100.0f, 0.0f, 100.0f), FM_CAMERA_AREA_CLOSELY_X);
    data.addPoint(0, 0, cameraPointAt(0.0f, 0.0f, 0.0f, 100.0f));
    FMCameraPoint far = cameraPointAt(10.0f, 0.0f, 0.0f, 200.0f);
    far.fov = 40.0f;
    data.addPoint(0, 1, far);
    // Only x sets the weight in this kind of area: 2.5 of the way from 0 to 10 gives t = 0.25, so
    // the length is 100 + 0.25 * 100 = 125 and the fov 16.875 + 10 = 26.875 degrees. The height of
    // 30 does not matter although the area is flat.
    const FMCameraPoint mid = data.getCameraPoint(Vector3(2.5f, 30.0f, 50.0f));
    EXPECT_EQ(mid.blended, 1);
    EXPECT_FLOAT_EQ(mid.length, 125.0f) << "t = 0.25";
    EXPECT_NEAR(mid.fov, (22.5f * 0.75f + 40.0f * 0.25f) * kPi / 180.0f, 1e-5f) << "angles stored in radians";
    const FMCameraPoint beyond = data.getCameraPoint(Vector3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(beyond.blended, 0) << "past every point: a copy of the nearest";
    EXPECT_FLOAT_EQ(beyond.length, 200.0f);
    // The same rule on the other side: x = -5 lies before the first point, so its length of 100 is
    // copied, not extrapolated.
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(-5.0f, 0.0f, 0.0f)).length, 100.0f);
}

TEST(FMFieldCameraDataTest, FreeAndFixedLookupsDifferAtEdgesAndOutside) {
    FMFieldCameraData data;
    data.addArea(0, Vector3(0.0f, 0.0f, 0.0f), Vector3(100.0f, 0.0f, 100.0f), FM_CAMERA_AREA_VERTEX_LENGTH);
    data.addPoint(0, 0, cameraPointAt(0.0f, 0.0f, 0.0f, 100.0f));
    data.addPoint(0, 1, cameraPointAt(0.0f, 0.0f, 100.0f, 300.0f));

    // Free camera: the edge is inside, a flat area holds every height, VERTEX_LENGTH blends along Z.
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(0.0f, 500.0f, 50.0f)).length, 200.0f);
    // Outside every area: area 0 along Z.
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(-50.0f, 0.0f, 25.0f)).length, 150.0f);

    // From here the same positions are looked up with the fixed camera, which has no fallback to
    // area 0: the point that blended to 100 + 0.25 * 200 = 150 above now yields the default
    // record.
    data.setFreeCamera(false);
    const FMCameraPoint outside = data.getCameraPoint(Vector3(-50.0f, 0.0f, 25.0f));
    // The default record carries its fov as the plain number 22.5, whereas the fov of an area's
    // point comes back in radians.
    EXPECT_FLOAT_EQ(outside.fov, 22.5f) << "the default record";
    EXPECT_FLOAT_EQ(outside.bumper_follow_speed, -1.0f);
    EXPECT_FLOAT_EQ(outside.zoom_time, 2.0f);
    EXPECT_EQ(outside.blended, 0);
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(0.0f, 0.0f, 50.0f)).length, 0.0f) << "the edge is outside";
    // This position is well inside the area, so the length of 0 comes from the area kind and not
    // from the edge rule.
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(50.0f, 0.0f, 50.0f)).length, 0.0f)
        << "VERTEX_LENGTH gives the default for the fixed camera";

    // Without areas even the free camera has no area 0 to fall back on and gets the default
    // record.
    FMFieldCameraData none;
    EXPECT_FALSE(none.hasAreas());
    EXPECT_FLOAT_EQ(none.getCameraPoint(Vector3(0.0f, 0.0f, 0.0f)).fov, 22.5f);
}

TEST(FMFieldCameraDataTest, BilinearAreasNeedFourPoints) {
    FMFieldCameraData data;
    data.addArea(0, Vector3(0.0f, 0.0f, 0.0f), Vector3(100.0f, 0.0f, 100.0f), FM_CAMERA_AREA_CLOSELY_XZ);
    // The four points share one position, so the weights can only come from where the lookup lies
    // within the area's rectangle. In the centre each counts a quarter: (0 + 100 + 200 + 300) / 4
    // = 150. The corner at maximum x and minimum z belongs to point 1 alone, hence 100.
    for (int32_t i = 0; i < 4; ++i)
        data.addPoint(0, i, cameraPointAt(0.0f, 0.0f, 0.0f, float(i) * 100.0f));
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(50.0f, 0.0f, 50.0f)).length, 150.0f);
    EXPECT_FLOAT_EQ(data.getCameraPoint(Vector3(100.0f, 0.0f, 0.0f)).length, 100.0f);
    data.addArea(1, Vector3(200.0f, 0.0f, 0.0f), Vector3(300.0f, 0.0f, 100.0f), FM_CAMERA_AREA_CLOSELY_XZ);
    // Lengths 7, 8 and 9 differ, so a result of exactly 7 shows that point 0 was taken and nothing
    // was mixed in.
    for (int32_t i = 0; i < 3; ++i)
        data.addPoint(1, i, cameraPointAt(0.0f, 0.0f, 0.0f, 7.0f + float(i)));
    const FMCameraPoint three = data.getCameraPoint(Vector3(250.0f, 0.0f, 50.0f));
    EXPECT_FLOAT_EQ(three.length, 7.0f) << "three points: a copy of point 0";
    EXPECT_EQ(three.blended, 0);
}

// Tags are read with or without the camera-data prefix; anything else is CLOSELY_X.
TEST(FMFieldCameraDataTest, AreaTagsWithAndWithoutThePrefix) {
    // The last three rows fix how strict the match is: the prefix alone names no kind, a longer
    // tag does not match by its beginning, and case counts.
    const struct {
        const char* tag;
        int32_t kind;
    } cases[] = {
        {"FIELDMAP_CAMERA_DATA_CLOSELY_Z", FM_CAMERA_AREA_CLOSELY_Z},
        {"CLOSELY_Z", FM_CAMERA_AREA_CLOSELY_Z},
        {"CLOSELY_XZ", FM_CAMERA_AREA_CLOSELY_XZ},
        {"FIELDMAP_CAMERA_DATA_VERTEX_LENGTH", FM_CAMERA_AREA_VERTEX_LENGTH},
        {"VERTEX_LENGTH", FM_CAMERA_AREA_VERTEX_LENGTH},
        {"CLOSELY_Y", FM_CAMERA_AREA_CLOSELY_Y},
        {"FIELDMAP_CAMERA_DATA_", FM_CAMERA_AREA_CLOSELY_X},
        {"FIELDMAP_CAMERA_DATA_CLOSELY_ZZ", FM_CAMERA_AREA_CLOSELY_X},
        {"closely_z", FM_CAMERA_AREA_CLOSELY_X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string xml = std::string("<camera><area tag=\"") + c.tag + "\"/></camera>";
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        FMFieldCameraData data;
        // The root element is itself the camera section here, so it is passed directly. The area
        // has no points, which is enough for reading its kind.
        data.readCameraSection(document.RootElement());
        ASSERT_EQ(data.getAreas().size(), 1u);
        EXPECT_EQ(data.getAreas().at(0).kind, c.kind);
    }
}

TEST(FMFieldCameraDataTest, CameraSectionWithLookAtAndUnits) {
    tinyxml2::XMLDocument document;
    // Leaves out many attributes on purpose: the first point has no pitch, the second no length,
    // and the last two areas no corners or points, so the defaults are checked along with the unit
    // conversion.
    ASSERT_EQ(document.Parse("<p><camera center_position=\"1,0,0\" pivot_position=\"0,0,2\" zoom_mode=\"Y\""
                             " free_camera=\"FALSE\" boundary_max=\"3,4,5\">"
                             "<area tlPosition=\"-1,0,-1\" brPosition=\"1,0,1\">"
                             "<point position=\"-1,0,0\" length=\"2\" lookRad=\"90\"/>"
                             "<point position=\"1,0,0\" fov=\"45\" bumper_max_distance=\"2\"/></area>"
                             "<area tag=\"FIELDMAP_CAMERA_DATA_CLOSELY_Z\"/><area tag=\"UNKNOWN\"/></camera>"
                             "<user_zoom relative_limit=\"90\"/></p>"),
              tinyxml2::XML_SUCCESS);
    FMFieldCameraData data;
    data.readCameraSection(document.RootElement()->FirstChildElement("camera"));
    // The user zoom is a sibling of the camera element, not a child, and has its own reader.
    data.readUserZoomSection(document.RootElement()->FirstChildElement("user_zoom"));
    EXPECT_EQ(data.getLookAtMode(), FMFieldCameraData::LOOK_AT_PIVOT) << "the pivot is read last and wins";
    EXPECT_FLOAT_EQ(data.getLookAtPosition()[2], 200.0f);
    EXPECT_EQ(data.getZoomMode(), FieldCameraData::ZOOM_Y);
    EXPECT_FALSE(data.isFreeCamera());
    EXPECT_FLOAT_EQ(data.getBoundaryMax()[1], 400.0f);
    EXPECT_NEAR(data.getUserZoomLimit(), kPi / 2, 1e-6f);
    ASSERT_EQ(data.getAreas().size(), 3u);
    EXPECT_EQ(data.getAreas().at(1).kind, FM_CAMERA_AREA_CLOSELY_Z);
    EXPECT_EQ(data.getAreas().at(2).kind, FM_CAMERA_AREA_CLOSELY_X) << "an unknown tag is CLOSELY_X";
    const FMCameraArea& area = data.getAreas().at(0);
    EXPECT_FLOAT_EQ(area.topLeft[0], -100.0f);
    const FMCameraPoint& first = area.points.at(0);
    EXPECT_FLOAT_EQ(first.length, 200.0f);
    EXPECT_NEAR(first.pitchMax, kPi / 2, 1e-6f) << "pitch defaults to the point's lookRad";
    // The point gives no offset, so this is the default of -10 degrees, converted to radians as
    // well.
    EXPECT_NEAR(first.lookRadOffsetMin, -10.0f * kPi / 180.0f, 1e-6f);
    EXPECT_FLOAT_EQ(area.points.at(1).bumper_max_distance, 200.0f);
    EXPECT_FLOAT_EQ(area.points.at(1).length, 1000.0f) << "length defaults to 10 m";

    // Around the pivot at (0, 0, 200): from (0, 0, 0) the pivot lies along +z, yaw -pi/2; the
    // camera turns to yaw - 90 + 180 degrees.
    const FMCameraPoint looking = data.getCameraPoint(Vector3(0.0f, 0.0f, 0.0f));
    // In numbers: -90 - 90 + 180 = 0 degrees.
    EXPECT_NEAR(looking.radian, 0.0f, 1e-5f);
    // setLookAt takes world units, so 100 here is the same place as the center_position of 1 in
    // the XML, which the pivot had overridden.
    data.setLookAt(FMFieldCameraData::LOOK_AT_CENTER, Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_NEAR(data.getCameraPoint(Vector3(0.0f, 0.0f, 0.0f)).radian, -kPi / 2, 1e-5f);
}

// Every demo map's parameter file gives the camera a length where the player enters; without a
// camera area the lookup keeps the default record, whose length of 0 puts the eye on its target.
TEST(FMFieldCameraDataTest, EveryDemoMapGivesTheCameraADistanceAtItsEntry) {
    // Keeps the generated tables in memory by path, so the test needs no files on disk. Returning
    // true reports each table as stored.
    class CapturingSink final : public TableSink {
    public:
        bool addTable(const std::string& path, const std::string& text, bool) override {
            tables[path] = text;
            return true;
        }
        std::map<std::string, std::string> tables;
    } sink;
    ASSERT_TRUE(writeDemoFieldDataTables(sink));
    for (const char* tag : {"FIELDMAP_S01_M_CENTER", "FIELDMAP_S02_L_HAP_MAIN"}) {
        // The lookup works only if the generator writes under the same name that fileName builds
        // for the map, so a mismatch fails here before any parsing.
        const auto table = sink.tables.find(FMFieldParamFile::fileName(findFieldMapTag(tag)));
        ASSERT_NE(table, sink.tables.end()) << tag;
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(table->second.c_str()), tinyxml2::XML_SUCCESS) << tag;
        const tinyxml2::XMLElement* camera = document.RootElement()->FirstChildElement("camera");
        ASSERT_NE(camera, nullptr) << tag;
        FMFieldCameraData data;
        data.readCameraSection(camera);
        // The default record's length of 0 cannot pass this bound, so an area with a usable point
        // must cover the origin or be the fallback of the free camera.
        EXPECT_GT(data.getCameraPoint(Vector3(0.0f, 0.0f, 0.0f)).length, 500.0f) << tag;
    }
}

} // namespace
