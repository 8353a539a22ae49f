// The placed rain effects of a map: reading and writing their file, showing them and the editing
// operations.
#include "field/sky/SkyEffectSet.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/file/AXXMLDocument.h"
#include "camera/effect/EffectManager.h"
#include "data/records/FileXmlLoader.h"
#include "field/data/FMDataInformation.h"
#include "field/effect/FMEffectCore.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Three comma-separated floats into x, y and z; parts that are missing or not numbers stay 0.
Vector4 skyEffectVector(const char* text) {
    Vector4 out(0.0f, 0.0f, 0.0f, 0.0f);
    if (text == nullptr)
        return out;
    const char* cursor = text;
    // The loop also ends at the end of the text, so "1,2" gives 1, 2 and leaves z at 0, while
    // anything after a third value is ignored.
    for (int i = 0; i < 3 && *cursor != '\0'; ++i) {
        char* end = nullptr;
        const float value = std::strtof(cursor, &end);
        // strtof leaves end equal to cursor when it finds no number. The part then keeps its 0 and
        // the skip below still moves on to the next comma, so "1,x,3" gives 1, 0, 3.
        if (end != cursor)
            out[i] = value;
        cursor = end;
        // Passes over whatever trails the number, so "1.5m,2" reads as 1.5 and 2. Stopping at the
        // terminator keeps the cursor inside the text.
        while (*cursor != '\0' && *cursor != ',')
            ++cursor;
        if (*cursor == ',')
            ++cursor;
    }
    return out;
}

// The form that skyEffectVector reads back. Two decimals are kept, so 1.234 is written as 1.23 and
// a save followed by a load rounds the values; w is not written.
std::string skyEffectVectorText(const Vector4& v) {
    // Room for three of the longest floats "%0.2f" prints (about 48 characters each).
    char text[160];
    std::snprintf(text, sizeof text, "%0.2f,%0.2f,%0.2f", double(v.x()), double(v.y()), double(v.z()));
    return text;
}

Vector3 xyz(const Vector4& v) {
    return Vector3(v.x(), v.y(), v.z());
}

// Null while there is no effect core. The three IfCore methods rely on this to do nothing in that
// case.
EffectManager* skyCoreEffects() {
    const FMEffectCore* core = FMEffectCore::getInstance();
    return core != nullptr ? core->getEffectManager() : nullptr;
}

} // namespace

// An empty result means that the map has no record or its record has no name; load tests for it
// before it touches the file system.
std::string SkyEffectSet::filePath(int32_t map) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMMapRecord* record = info != nullptr ? info->getMapInfo(map) : nullptr;
    if (record == nullptr || record->name.empty())
        return {};
    return std::string(kFolder) + record->name + ".xml";
}

bool SkyEffectSet::load(int32_t map) {
    // Cleared before anything can fail, so a map without a readable file ends up with no records
    // instead of those of the map before. Effects already running are not touched here.
    m_records.clear();
    const std::string path = filePath(map);
    if (path.empty())
        return false;
    FileXmlLoader loader;
    if (!loader.load(path.c_str()) || loader.textBuffer() == nullptr)
        return false;
    const ByteBuffer* text = loader.textBuffer();
    // The length is passed along with the pointer, so the buffer needs no terminating zero.
    return parse(std::string(reinterpret_cast<const char*>(text->data()), text->size()));
}

// Replaces the records with those in the text. A root without effect elements is a success with an
// empty set; only text that does not parse or has no root returns false. The root's name is not
// checked.
bool SkyEffectSet::parse(const std::string& text) {
    m_records.clear();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text.data(), text.size()) != ambrix::AX_XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("effect"); element != nullptr;
         element = element->NextSiblingElement("effect")) {
        SkyEffectRecord record;
        record.effectId = element->IntAttribute("eff_no", 0);
        // Attribute returns null when the attribute is absent, which skyEffectVector turns into a
        // zero vector.
        record.position = skyEffectVector(element->Attribute("pos"));
        record.rotation = skyEffectVector(element->Attribute("rot"));
        record.scale = skyEffectVector(element->Attribute("scale"));
        m_records.push_back(record);
    }
    return true;
}

// Element and attribute names have to match the ones parse looks up, or a saved file would load
// with zeros or without its effects.
std::string SkyEffectSet::toXml() const {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("root");
    // NewElement only creates a node owned by the document. It is printed only once it has been
    // linked into the tree, as here and at the end of the loop.
    document.InsertEndChild(root);
    for (const SkyEffectRecord& record : m_records) {
        tinyxml2::XMLElement* element = document.NewElement("effect");
        char id[16];
        std::snprintf(id, sizeof id, "%d", record.effectId);
        element->SetAttribute("eff_no", id);
        element->SetAttribute("pos", skyEffectVectorText(record.position).c_str());
        element->SetAttribute("rot", skyEffectVectorText(record.rotation).c_str());
        element->SetAttribute("scale", skyEffectVectorText(record.scale).c_str());
        root->InsertEndChild(element);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

// Writes to the folder given by the caller, not to kFolder which load reads from. The folder comes
// without a closing slash, since one is added here.
bool SkyEffectSet::save(int32_t map, const std::string& folder) const {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMMapRecord* record = info != nullptr ? info->getMapInfo(map) : nullptr;
    if (folder.empty() || record == nullptr || record->name.empty())
        return false;
    std::ofstream out(folder + "/" + record->name + ".xml", std::ios::binary | std::ios::trunc);
    const std::string text = toXml();
    out.write(text.data(), std::streamsize(text.size()));
    // A failed open is reported here too: the stream stays in its failed state and the write does
    // not clear it.
    return bool(out);
}

// Starts one effect for each record. The old ones are stopped first, so calling this again after
// editing does not leave two copies running.
void SkyEffectSet::spawnAll(EffectManager* effects) {
    stopAll(effects);
    if (effects == nullptr)
        return;
    for (const SkyEffectRecord& record : m_records) {
        const int32_t handle = effects->createEffect(record.effectId);
        if (handle != -1) {
            // Records hold metres and degrees, while the manager is given world units and radians.
            // A rotation of 90 is handed over as about 1.571.
            effects->setEffectPosition(handle, xyz(record.position) * kUnitsPerMetre);
            effects->setEffectRotation(handle,
                                       Vector3(degToRad(record.rotation.x()), degToRad(record.rotation.y()),
                                               degToRad(record.rotation.z())));
            effects->setEffectScale(handle, xyz(record.scale));
        }
        // A failed creation is stored as -1 instead of being skipped, because updateTransforms
        // pairs handle i with record i.
        m_handles.push_back(handle);
    }
}

// The handles are forgotten even when the manager is null, so the list never outlives a call to
// this method.
void SkyEffectSet::stopAll(EffectManager* effects) {
    if (effects != nullptr)
        for (int32_t handle : m_handles)
            if (handle != -1)
                effects->killEffect(handle);
    m_handles.clear();
}

void SkyEffectSet::updateTransforms(EffectManager* effects) {
    if (effects == nullptr)
        return;
    // The two lists can differ in length, as addAtGround and removeLast change only the records.
    // The shorter one sets the limit, and a record added since the last spawnAll has no handle to
    // move yet.
    for (size_t i = 0; i < m_handles.size() && i < m_records.size(); ++i) {
        const SkyEffectRecord& record = m_records[i];
        effects->setEffectPosition(m_handles[i], xyz(record.position) * kUnitsPerMetre);
        effects->setEffectRotation(m_handles[i],
                                   Vector3(degToRad(record.rotation.x()), degToRad(record.rotation.y()),
                                           degToRad(record.rotation.z())));
        effects->setEffectScale(m_handles[i], xyz(record.scale));
    }
}

void SkyEffectSet::spawnIfCore() {
    if (EffectManager* effects = skyCoreEffects())
        spawnAll(effects);
}

void SkyEffectSet::stopIfCore() {
    if (EffectManager* effects = skyCoreEffects())
        stopAll(effects);
}

void SkyEffectSet::updateIfCore() {
    if (EffectManager* effects = skyCoreEffects())
        updateTransforms(effects);
}

// Takes a point in world units and appends a record in metres. Nothing is started here; the new
// effect appears with the next spawnAll. Without a scene or a hit below the point, the record
// stays at the point itself and is not turned.
void SkyEffectSet::addAtGround(const Vector3& p, ambrix::AXCollisionScene* scene) {
    SkyEffectRecord record;
    record.effectId = kGroundEffect;
    record.position =
        Vector4(p.getX() / kUnitsPerMetre, p.getY() / kUnitsPerMetre, p.getZ() / kUnitsPerMetre, 0.0f);
    const ambrix::AXCollisionHit hit =
        scene != nullptr ? scene->castRay(ambrix::AXCollisionRay{p, Vector3(0.0f, -1.0f, 0.0f)},
                                          kGroundRayLength, ~uint64_t(0))
                         : ambrix::AXCollisionHit{};
    if (hit.hit != 0) {
        // The lift is added along the surface normal before the conversion, so kGroundLift is in
        // world units.
        Vector3 placed = (hit.position + hit.normal * kGroundLift) * (1.0f / kUnitsPerMetre);
        record.position = Vector4(placed.x(), placed.y(), placed.z(), 0.0f);
        Vector3 up = hit.normal;
        // Builds a frame whose Y axis is the surface normal. On flat ground up is (0,1,0), forward
        // becomes (0,0,1) and side (1,0,0), which is no tilt at all.
        Vector3 forward = Vector3::cross(Vector3(1.0f, 0.0f, 0.0f), up);
        // A normal along x gives no frame: the effect keeps no rotation.
        if (up.length() > 0.0f && forward.length() > 0.0f) {
            up.normalize();
            forward.normalize();
            Vector3 side = Vector3::cross(up, forward);
            const Matrix4 frame(
                Vector4(side.x(), side.y(), side.z(), 0.0f), Vector4(up.x(), up.y(), up.z(), 0.0f),
                Vector4(forward.x(), forward.y(), forward.z(), 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
            // The turn is a whole multiple of 10 degrees, so effects placed one after another do
            // not all face the same way.
            const float turn = degToRad(float(randInt(36) * 10));
            Matrix4 turned;
            Matrix4::multiply(&turned, Matrix4::makeRotationY(turn), frame);
            Vector3 angles(0.0f);
            Matrix4::toEulerAngles(&angles, turned);
            // Back to degrees, the unit of the file and the one spawnAll converts from.
            record.rotation = Vector4(radToDeg(angles.x()), radToDeg(angles.y()), radToDeg(angles.z()), 0.0f);
        }
    }
    m_records.push_back(record);
}

void SkyEffectSet::removeLast() {
    // pop_back on an empty vector is undefined, hence the test. The effect of a removed record
    // keeps running until the next stopAll or spawnAll.
    if (!m_records.empty())
        m_records.pop_back();
}
