// Reading the skin-string folders and keeping the controller list.
#include "data/character/SkinStringXml.h"

#include <algorithm>

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"
#include "data/files/DataFolderListing.h"
#include "data/character/SkinStringController.h"
#include "data/tags/TagTables.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Loads collision shapes and chain parameters for each character folder and keeps the list of live
// controllers. The files are read into plain records, shapes are converted and grouped by id, and
// the result is stored under the character base tag. After a full load the controllers are told to
// rebuild, because their chains point into the stored shapes. Controllers enter and leave the list
// themselves and are not owned here.
DataTableHolder<SkinStringXml> g_skinStringTable;

constexpr const char* kPlaneType = "PLANE";

// One element of "collision.xml" as written.
struct SkinStringCollisionRecord {
    int32_t group = 0;
    int32_t bone = 0;
    float position[3] = {};
    float radius[3] = {};
    float rotation[3] = {};  // degrees
    std::string type;
};

void bindCollision(FileXmlLoader& loader) {
    using R = SkinStringCollisionRecord;
    // Clears earlier bindings, since one loader serves first for shapes and then for parameters.
    loader.reset();
    loader.addInt(&R::group, "group_id");
    loader.addInt(&R::bone, "bone_id");
    bindArray(loader, XML_FIELD_FLOAT, &R::position, {"pos_x", "pos_y", "pos_z"});
    bindArray(loader, XML_FIELD_FLOAT, &R::radius, {"radius_x", "radius_y", "radius_z"});
    bindArray(loader, XML_FIELD_FLOAT, &R::rotation, {"rotate_x", "rotate_y", "rotate_z"});
    loader.addString(&R::type, "type");
}

void bindParam(FileXmlLoader& loader) {
    using P = SkinStringParam;
    loader.reset();
    loader.addInt(&P::headBone, "head_bone_id");
    loader.addInt(&P::tailBone, "tail_bone_id");
    loader.addFloat(&P::resetPower, "reset_power");
    loader.addFloat(&P::weight, "weight");
    loader.addFloat(&P::maxAngle, "max_angle");
    loader.addFloat(&P::limitSpeed, "limit_speed");
    loader.addFloat(&P::speedScale, "speed_scale");
    loader.addFloat(&P::windScale, "wind_scale");
    loader.addFloat(&P::windNoisy, "wind_noisy");
    // Fills the array of group ids from numbered attributes; SkinStringChain::create skips the
    // negative ones.
    bindArray(loader, XML_FIELD_ID, &P::collisionGroups, "collision_group_id_%02d");
}

// "PLANE" in any letter case (ASCII) names a plane.
bool isPlaneType(const std::string& type) {
    // Equal lengths are needed before the loop, which indexes kPlaneType by positions in type.
    if (type.size() != std::char_traits<char>::length(kPlaneType))
        return false;
    for (size_t i = 0; i < type.size(); ++i) {
        const char c = type[i];
        if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != kPlaneType[i])
            return false;
    }
    return true;
}

SkinStringShape makeShape(const SkinStringCollisionRecord& record) {
    SkinStringShape shape;
    shape.group = record.group;
    shape.bone = record.bone;
    for (int i = 0; i < 3; ++i) {
        shape.position[i] = record.position[i];
        shape.radius[i] = record.radius[i];
        // The file gives degrees while the matrix code takes radians: 90 becomes about 1.571.
        shape.rotation[i] = record.rotation[i] * kDegToRad;
    }
    // Every type other than plane, an empty one included, becomes an ellipsoid.
    shape.kind = isPlaneType(record.type) ? SkinStringShape::kPlane : SkinStringShape::kEllipsoid;
    return shape;
}

} // namespace

void SkinStringCharaData::load(const std::string& folder) {
    FileXmlLoader loader;
    bindCollision(loader);
    std::vector<SkinStringCollisionRecord> records;
    // The groups hold pointers into m_shapes, so they are emptied along with it.
    m_groups.clear();
    m_shapes.clear();
    const bool haveShapes = loadPlainXmlRecords(loader, (folder + "/" + kCollisionFile).c_str(), records);
    loader.release();
    if (!haveShapes)
        return;
    m_shapes.reserve(records.size());
    for (const SkinStringCollisionRecord& record : records)
        m_shapes.push_back(makeShape(record));
    // Addresses are taken only once all shapes are in place, because a vector that grows moves its
    // elements. m_shapes must not be changed after this without building the groups again.
    for (const SkinStringShape& shape : m_shapes)
        m_groups[shape.group].push_back(&shape);

    bindParam(loader);
    m_params.clear();
    // A failed read may leave some records behind; clearing them means the parameters are taken
    // whole or not at all.
    if (!loadPlainXmlRecords(loader, (folder + "/" + kParamFile).c_str(), m_params))
        m_params.clear();
    loader.release();
}

SkinStringXml* SkinStringXml::createInstance() { return g_skinStringTable.get(); }
void SkinStringXml::releaseInstance() { g_skinStringTable.release(); }

SkinStringXml::~SkinStringXml() { clear(); }

void SkinStringXml::loadAll() {
    clear();
    for (const std::string& name : listSubfolders(kFolder)) {
        const int32_t tag = findCharaBaseTag(("CHARA_BASE_" + name).c_str());
        // Folders with the same tag share one entry, and the shapes of the later folder replace
        // those of the earlier one.
        std::unique_ptr<SkinStringCharaData>& data = m_charas[tag];
        if (data == nullptr)
            data = std::make_unique<SkinStringCharaData>();
        data->load(std::string(kFolder) + "/" + name);
    }
    // The chains point into the shapes just replaced: every controller builds its chains again.
    for (SkinStringController* controller : std::vector<SkinStringController*>(m_controllers))
        controller->rebuildChains();
}

// Frees the shapes that existing chains still point to. After a call outside loadAll(), chains
// must be rebuilt before they are updated again.
void SkinStringXml::clear() { m_charas.clear(); }

const SkinStringCharaData* SkinStringXml::findCharaData(int32_t charaBase) const {
    const auto found = m_charas.find(charaBase);
    return found != m_charas.end() ? found->second.get() : nullptr;
}

// Several controllers may drive the same model, so the search goes on after a match. A null model
// is refused, or it would match controllers that have none.
void SkinStringXml::resetSkinStrings(vxgl::CModelObject* modelObject) {
    SkinStringXml* table = getInstance();
    if (table == nullptr || modelObject == nullptr)
        return;
    for (SkinStringController* controller : std::vector<SkinStringController*>(table->m_controllers))
        if (controller->getModelObject() == modelObject)
            controller->resetStrings();
}

void SkinStringXml::addController(SkinStringController* controller) {
    // Removing first keeps a controller from being listed twice, and so from being rebuilt twice.
    removeController(controller);
    m_controllers.push_back(controller);
}

// Removing a controller that is not listed does nothing; addController relies on that.
void SkinStringXml::removeController(SkinStringController* controller) {
    const auto found = std::find(m_controllers.begin(), m_controllers.end(), controller);
    if (found != m_controllers.end())
        m_controllers.erase(found);
}
