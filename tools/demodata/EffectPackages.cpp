// The effect package list of the demo set and its four resident packages: each package a framework
// container of one effect file (one container holding one particle effect: camera-facing quad
// elements, one of them simulated on the graphics processor, and the spawners that fill them),
// the package's texture set (a texture file of a soft spot and a ring, which the effect's quads
// draw by index) and its mesh set (an effect mesh file of one quad), under RES:effect/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "DemoTables.h"
#include "EffectFileWriter.h"
#include "EffectMeshWriter.h"
#include "ParticleWriter.h"
#include "TextureFileWriter.h"

#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EmitterShape.h"
#include "vxgl/effect/ParticleEmitter.h"

namespace demodata {

namespace {

// The packages the game keeps loaded, each with the effect number of its one effect.
struct DemoPackage {
    int number;
    int effect;
    const char* effectName;
    // The colour (0xRRGGBB) of the package's textures.
    uint32_t tint;
};
constexpr DemoPackage kResidentPackages[] = {
    {0, 1, "001_demo_hit", 0xFFB060},
    {1, 2, "002_demo_step", 0xC0D0FF},
    {100, 100, "100_demo_field", 0x80FFA0},
    {200, 200, "200_demo_battle", 0xFF6050},
};

// Archive holding language-independent resources.
constexpr const char* kEffectResourceArchive = "PACK00_01.PAK";

// Side of the effect textures, in texels.
constexpr uint32_t kEffectTextureSide = 32;

// A square RGBA picture in the package's tint whose opacity follows the distance from the centre
// (0 at the centre, 1 at the edge): a soft spot fades out evenly to its edge, a ring peaks half way
// out.
std::vector<uint8_t> effectTexturePicture(uint32_t tint, bool ring) {
    const uint32_t n = kEffectTextureSide;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const float dx = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(n) * 2.0f - 1.0f;
            const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            const float opacity = ring ? std::max(0.0f, 1.0f - std::fabs(r - 0.6f) * 4.0f) : 1.0f - r;
            uint8_t* texel = &rgba[(size_t(y) * n + x) * 4];
            texel[0] = uint8_t(tint >> 16);
            texel[1] = uint8_t(tint >> 8);
            texel[2] = uint8_t(tint);
            texel[3] = uint8_t(std::lround(opacity * 255.0f));
        }
    return rgba;
}

// The package's texture set: texture 0 the soft spot the quads draw, texture 1 a ring.
std::vector<uint8_t> demoTextureSet(uint32_t tint) {
    texfile::File file;
    for (const bool ring : {false, true})
        file.textures.push_back(
            texfile::makeRgbaTexture(effectTexturePicture(tint, ring), kEffectTextureSide, kEffectTextureSide, true));
    return texfile::writeTextureFile(file);
}

std::string packagePath(int number) {
    char path[32];
    std::snprintf(path, sizeof path, "effect/eff_pack%03d.ambrix", number);
    return path;
}

// One container, one particle effect: the demo particle system, whose sphere emitter feeds a
// spawner of `count` instances a sample into a quad element, a kind-3 container beside it whose
// emitter spawns camera-facing quads where it stands, started by an emitter of its own, and a quad
// element simulated on the graphics processor with an emitter and a spawner of its own, a box
// decal and a spline container whose quads it threads a spline through; it warms up before it is
// first drawn.
std::vector<uint8_t> demoEffectFile(float count) {
    particlefile::ParticleBlock block = particlefile::demoParticleBlock(count);
    // The sphere emitter's particles are camera-facing quads placed where they are emitted, sized
    // by the emitter's parameter 5 (the run's scale): 1.
    block.nodes[0] = particlefile::makeQuadNode(0x20, 24.0f, 24.0f);
    particlefile::EmitterDesc sphere;
    sphere.rate = 60.0f;
    sphere.shapeKind = vxgl::SHAPE_SPHERE_SECTOR;
    sphere.targets = {0};
    sphere.parameters.assign(vxgl::kEmitterParameterCount, 1.0f);
    // Every emitter of the effect follows the effect's placement: it plays where it was started.
    sphere.followsPlacement = true;
    block.emitters[0] = particlefile::makeEmitter(sphere);
    const int32_t container = int32_t(block.nodes.size());
    const int32_t containerSpawner = int32_t(block.generators.size());
    particlefile::ContainerDesc tree;
    tree.children = {container + 1};
    // Each container spawns two quads a second where it stands.
    tree.emitters = {{1, {containerSpawner + 1}, 2.0f}};
    block.nodes.push_back(particlefile::makeContainerNode(tree));
    block.nodes.push_back(particlefile::makeQuadNode(0x20, 40.0f, 40.0f));
    block.generators.push_back(particlefile::makeSpawner(0, container, 1.0f));
    block.generators.push_back(particlefile::makeSpawner(0, container + 1, 1.0f));
    // A quad element simulated on the graphics processor, fed by an emitter and a spawner of its
    // own.
    const int32_t gpuNode = int32_t(block.nodes.size());
    const int32_t gpuSpawner = int32_t(block.generators.size());
    block.nodes.push_back(particlefile::makeQuadNode(0x20 | vxgl::kElementFlagGpu, 16.0f, 16.0f));
    // A collision shape turns on the element's depth-collision pass against the scene's depth.
    particlefile::addSphereCollisionShape(block.nodes.back(), 8.0f);
    block.generators.push_back(particlefile::makeSpawner(0, gpuNode, 4.0f));
    // The ribbon element (node 1) grows trails: an emitter of its own starts three a second, each
    // rising from the emitter's sphere for a second.
    particlefile::TrailDesc ribbon;
    ribbon.capacity = 8;
    ribbon.interval = 0.05f;
    ribbon.fadeRate = 1.0f;
    block.nodes[1] = particlefile::makeMovingTrailNode(4, 0x20, ribbon, 6.0f, 0xFFFFC060u);
    const float rising[3] = {0.0f, 40.0f, 0.0f};
    block.generators[1] = particlefile::makeMovingTrailSpawner(1, 1.0f, rising, 1.0f);
    particlefile::EmitterDesc ribbons;
    ribbons.rate = 3.0f;
    ribbons.shapeKind = vxgl::SHAPE_SPHERE_SECTOR;
    ribbons.targets = {1};
    // Parameter 5 is the run's scale of the ribbons' width.
    ribbons.parameters.assign(vxgl::kEmitterParameterCount, 1.0f);
    ribbons.followsPlacement = true;
    block.emitters.push_back(particlefile::makeEmitter(ribbons));
    // A second emitter starts one container a second.
    particlefile::EmitterDesc trees;
    trees.rate = 1.0f;
    trees.targets = {containerSpawner};
    trees.followsPlacement = true;
    block.emitters.push_back(particlefile::makeEmitter(trees));
    particlefile::EmitterDesc sparks;
    sparks.rate = 8.0f;
    sparks.targets = {gpuSpawner};
    sparks.followsPlacement = true;
    block.emitters.push_back(particlefile::makeEmitter(sparks));
    // A box decal on the ground where the effect plays: one a second, in the package's own soft
    // spot, handed to the display list rather than drawn as a quad.
    const int32_t decalNode = int32_t(block.nodes.size());
    const int32_t decalSpawner = int32_t(block.generators.size());
    particlefile::DecalDesc decal;
    decal.size[0] = 60.0f;
    decal.size[1] = 20.0f;
    decal.size[2] = 60.0f;
    block.nodes.push_back(particlefile::makeDecalNode(0x20, decal));
    block.generators.push_back(particlefile::makeSpawner(0, decalNode, 1.0f));
    particlefile::EmitterDesc decals;
    decals.rate = 1.0f;
    decals.targets = {decalSpawner};
    block.emitters.push_back(particlefile::makeEmitter(decals));
    // A spline container: started once a second, each spawns three quads a second where it stands
    // and builds a spline through up to eight of them.
    const int32_t splineNode = int32_t(block.nodes.size());
    const int32_t splineSpawner = int32_t(block.generators.size());
    particlefile::ContainerDesc spline;
    spline.kind = 8;
    spline.children = {splineNode + 1};
    spline.emitters = {{1, {splineSpawner + 1}, 3.0f}};
    spline.splineCapacity = 8;
    block.nodes.push_back(particlefile::makeContainerNode(spline));
    block.nodes.push_back(particlefile::makeQuadNode(0x20, 12.0f, 12.0f));
    block.generators.push_back(particlefile::makeSpawner(0, splineNode, 1.0f));
    block.generators.push_back(particlefile::makeSpawner(0, splineNode + 1, 1.0f));
    particlefile::EmitterDesc splines;
    splines.rate = 1.0f;
    splines.targets = {splineSpawner};
    block.emitters.push_back(particlefile::makeEmitter(splines));
    // The effect starts a fifth of a second into its life: six steps of 1/30 s run when it is
    // first shown, so its particles are already out when it appears.
    block.warmUpSteps = 6;
    block.warmUpStep = 1.0f / 30.0f;
    effectfile::EffectFile file;
    file.containers.emplace_back();
    file.containers.back().records.push_back(particlefile::buildParticleRecord(block));
    return effectfile::buildEffectFile(file);
}

// The package's mesh set: one quad mesh and one entry drawing all of it.
std::vector<uint8_t> demoMeshFile() {
    effectfile::EffectMeshFile file;
    file.meshes.push_back(effectfile::makeQuadMesh());
    file.entries.push_back(effectfile::EffectMeshEntry{0, file.meshes[0].indexCount, {}, 0, 0});
    std::vector<uint8_t> image;
    effectfile::writeEffectMeshFile(file, image);
    return image;
}

} // namespace

void writeEffectPackages(DemoDataSet& set) {
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EffectPackList>\n";
    for (const DemoPackage& package : kResidentPackages) {
        const std::string path = packagePath(package.number);
        list += "  <Pack no=\"" + std::to_string(package.number) + "\" path=\"" + path + "\">\n";
        list += "    <Effect number=\"" + std::to_string(package.effect) + "\"/>\n  </Pack>\n";

        const std::string stem = "pack" + std::to_string(package.number);
        const std::vector<nerithcontainer::Section> sections = {
            {package.effectName, demoEffectFile(float(package.effect % 8 + 1))},
            {stem + "_shared.g1t", demoTextureSet(package.tint)},
            {stem + "_mesh.bin", demoMeshFile()},
        };
        std::vector<uint8_t> image;
        std::string error;
        if (!nerithcontainer::buildContainer(sections, 1, image, &error)) {
            set.fail("effect package " + stem + ": " + error);
            return;
        }
        set.addFile(kEffectResourceArchive, "Data/x64/" + path, image);
    }
    set.addTable("effect/eff_pack_list.xml", TableForm::Plain, list + "</EffectPackList>\n");
}

} // namespace demodata
