// A field stage with a collision scene for the field tests: a collision engine on a counting heap,
// one scene published through the stage in the field-object registry, and builders of ground
// boxes, slopes, walls, height fields and flat collision meshes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "CollisionImageWriter.h"
#include "HeightFieldImageWriter.h"
#include "ambrix/field/AXCollisionScene.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace fieldtest {

class CountingCollisionHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++blocks;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    // The engine system a root makes for itself is allocated this way.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        --blocks;
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    std::atomic<int64_t> blocks{0};
};

class FieldCollisionWorld {
public:
    FieldCollisionWorld() {
        // Without an engine system the root makes one over the heap, with no file device.
        vxgl::S_COLLISION_ENGINE_SETTINGS settings;
        settings.systemFileDevice.flags = 0;
        root = vxgl::createCollisionEngine(&heap, 1, &settings, 64, false);
        if (root == nullptr)
            return;
        scene = std::make_unique<ambrix::AXCollisionScene>();
        if (!scene->initialize()) {
            scene.reset();
            return;
        }
        stage.collisionScene = scene.get();
        FMGlobal::setStage(&stage);
    }
    ~FieldCollisionWorld() {
        FMGlobal::unsetStage();
        scene.reset();
        if (root != nullptr)
            root->release();
    }
    bool ready() const { return scene != nullptr; }

    // A flat box whose top lies at topY, 1000 units across, in the terrain's group.
    ambrix::AXCollisionBody* addGround(float topY, uint64_t group = 1) {
        return addBox(Vector3(0.0f, topY - 50.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(500.0f, 50.0f, 500.0f), group);
    }
    // A box slab turned about z by degrees, its top face passing through (0, 0, 0) at x = 0.
    ambrix::AXCollisionBody* addSlope(float degrees, uint64_t group = 1) {
        const float radians = degrees * 0.017453292f;
        const float half = 50.0f;
        // The centre sits half a thickness below the top face, along the face's normal.
        const Vector3 centre(half * std::sin(radians), -half * std::cos(radians), 0.0f);
        return addBox(centre, Vector3(0.0f, 0.0f, radians), Vector3(2000.0f, half, 2000.0f), group);
    }
    ambrix::AXCollisionBody* addBox(const Vector3& centre, const Vector3& rotation, const Vector3& half,
                                    uint64_t group) {
        ambrix::AXCollisionBody* body = scene->createBoxBody(centre, rotation, half, group);
        if (body != nullptr)
            body->activate();
        scene->step();
        return body;
    }
    // A field collision mesh: a flat square at height y reaching half units every way from the
    // origin, as a map's scene carries its floor (group 2, as the stage registers it).
    ambrix::AXCollisionBody* addFloorMesh(float y, float half) {
        const std::vector<vxgl::S_BVH_NODE> nodes = {
            nerithcollision::makeBvhNode({half, y, half}, {-half, y, -half}, 0, vxgl::S_BVH_NODE::kLeafDistance, 2, 0)};
        const std::vector<nerithcollision::HullPoint> corners = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
        const std::vector<uint8_t> file = nerithcollision::buildCollisionFileImage(
            1, {}, nerithcollision::buildBvhImage(nodes, {0, 1, 2, 0, 2, 3}, corners));
        ambrix::AXCollisionBody* body = scene->addCollisionMesh(file.data(), file.size(), 2);
        scene->step();
        return body;
    }
    // A height field over 0..cells*size on x and z with the heights of a function of x.
    template <class HeightOfX> ambrix::AXCollisionBody* addHeightField(uint16_t cells, float size, HeightOfX heightOf) {
        nerithcollision::HeightFieldGrid grid;
        grid.cellsX = cells;
        grid.cellsZ = cells;
        grid.cellSize = size;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                grid.heights.push_back(heightOf(float(x) * size));
        const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
        vxgl::CHeightField* field = vxgl::CHeightField::createFromImage(image.data(), image.size(), &heap);
        if (field == nullptr)
            return nullptr;
        ambrix::AXCollisionBody* body = scene->createTerrainBody(field);
        field->release();
        scene->step();
        return body;
    }

    CountingCollisionHeap heap;
    vxgl::CCollisionEngine* root = nullptr;
    std::unique_ptr<ambrix::AXCollisionScene> scene;
    FMStage stage;
};

} // namespace fieldtest
