/*
 * Adjusts the cloth objects of a set: it overwrites chosen tuning values, closes a sheet into a
 * tube and switches collider groups on or off. overrideClothParameters edits the first object of
 * two cloth kinds through their records, then has each reload its tuning, and passes the sheet to
 * joinRowEnds. enableClothObjects works separately and goes through the objects of every list.
 */
#include "debug/draw/ClothHelpers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/VerletClothObject.h"

namespace {

using WordValue = std::pair<uint32_t, float>;

// Writes float words of the tuning block at blockOffset in the object's record.
void writeTuningWords(vxgl::CClothRecordObject* object, uint32_t blockOffset, std::initializer_list<WordValue> words) {
    auto* record = static_cast<uint8_t*>(object->editRecord());
    // word counts floats, not bytes: word 12 is written 48 bytes into the block. memcpy avoids any
    // alignment demand on the record address.
    for (const auto& [word, value] : words)
        std::memcpy(record + blockOffset + 4u * word, &value, sizeof value);
}

constexpr uint32_t kSkirtColumns = 10;
constexpr uint32_t kSkirtRows = 6;

} // namespace

void overrideClothParameters(vxgl::ClothObjectSet* set) {
    if (set == nullptr)
        return;
    // dynamic_cast gives null for a missing object or one of another class, so that part is
    // skipped and the other still runs.
    if (auto* sheet = dynamic_cast<vxgl::CClothObject*>(set->getObject(vxgl::kClothKindCloth, 0))) {
        writeTuningWords(sheet, vxgl::CClothObject::kTuningOffset,
                         {{0, 3.0f}, {3, 1.0f}, {4, 1.0f}, {5, 2.0f}, {6, 10.0f}, {7, 1.0f}, {12, 2.0f}, {13, 1.0f},
                          {14, 0.5f}});
        sheet->reloadTuning();
        joinRowEnds(sheet, kSkirtColumns, kSkirtRows);
    }
    if (auto* verlet = dynamic_cast<vxgl::CVerletClothObject*>(set->getObject(vxgl::kClothKindVerletCloth, 0))) {
        writeTuningWords(verlet, vxgl::CVerletClothObject::kTuningOffset,
                         {{0, 1.0f}, {6, 2.0f}, {7, 1.0f}, {12, 2.0f}, {13, 1.0f}});
        verlet->reloadTuning();
    }
}

bool joinRowEnds(vxgl::CClothObject* object, uint32_t columns, uint32_t rows) {
    // The product is taken in 64 bits so that large counts can't wrap round and pass the test.
    if (object == nullptr || columns == 0 || uint64_t(columns) * rows > object->pointCount())
        return false;
    vxgl::S_CLOTH_NEIGHBOR* links = object->editNeighbours();
    const Vector4* positions = object->getPositions();
    if (links == nullptr)
        return false;
    for (uint32_t i = 0; i < rows; ++i) {
        // s and e are the first and last point of row i: with 10 columns, row 1 runs from 10 to
        // 19.
        const uint32_t s = columns * i, e = columns * (i + 1) - 1;
        links[s].left = int32_t(e);
        links[e].right = int32_t(s);
        const float dx = positions[e][0] - positions[s][0], dy = positions[e][1] - positions[s][1],
                    dz = positions[e][2] - positions[s][2];
        // The rest length is the gap between the two ends at the time of the call, so the
        // positions should already have the intended shape.
        links[e].restRight = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return true;
}

void enableClothObjects(vxgl::ClothObjectSet* set, vxgl::IModelAttachment* model, bool on) {
    if (set == nullptr)
        return;
    constexpr uint32_t kKind = 1;
    // The loop needs the kind constants to be consecutive. model is used only when switching on;
    // removal goes by kind alone.
    for (int list = vxgl::kClothKindCloth; list <= vxgl::kClothKindSkinned; ++list)
        for (uint32_t i = 0; i < set->getCount(list); ++i) {
            vxgl::CClothBaseObject* object = set->getObject(list, i);
            if (object == nullptr)
                continue;
            if (on)
                object->addColliderGroupsOfKind(model, kKind);
            else
                object->removeColliderGroupsOfKind(kKind);
        }
}
