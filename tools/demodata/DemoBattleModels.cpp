// The demo set's battle models: the demo monster's model set "RES:Chara100/chara100.ambrix.gz"
// (the path the monsters' character base row names), a container whose "chara100.g1m" section is
// a four-legged beast of blocks (legs, body and tail, head and horns) on a skeleton of three bones,
// with a second mesh group through which it casts a shadow, beside its texture atlas
// "chara100.g1t", which the model's one material draws.
// Its motion set (kMonsterMotionSet) holds no motions yet: the battle's waits on them end at once,
// as they did for the figure's empty motion sets before.
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "DemoBlocks.h"
#include "DemoTables.h"
#include "GzBlockWriter.h"
#include "ModelFileWriter.h"
#include "TextureFileWriter.h"

namespace demodata {

// Named, not anonymous: the set's writers build as one unit, where the figure's helpers share names.
namespace battlemodels {

constexpr const char* kModelArchive = "PACK00_01.PAK";
constexpr const char* kMonsterModelSet = "Data/x64/Chara100/chara100.ambrix.gz";
// Vertex element types and usages of the layout (the demo figure's: position, normal, texture
// coordinate, blend indices and weights).
constexpr uint8_t kFloat2 = 1, kFloat3 = 2, kUbyte4 = 5, kUbyte4N = 13;
constexpr uint8_t kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kTexCoord = 5;
constexpr uint32_t kStride = 40;
// The beast is drawn below at a reference size (192 long, 122 tall to the horns' tips) and written
// at kBeastScale of it: 67 tall and 106 long, its snout 55 ahead of its origin. A monster's turn
// opens on a close-up whose eye starts 1 m ahead of the monster's body point and pulls back to
// 2.25 m; at the reference size the snout reached that first eye, so the battle opened inside the
// beast's head.
constexpr float kBeastScale = 0.55f;
// The bones in field units (centimetres) at the reference size: the root on the ground, the body
// over the legs, the head in front of the body (the beast faces +z).
constexpr std::array<float, 3> kBonePositions[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 45.0f, 0.0f}, {0.0f, 70.0f, 55.0f}};


// The cells of the beast's texture atlas (DemoBlocks.h) and their colours: a dark purple hide,
// darker legs and tail, pale horns and a reddish snout.
enum MonsterCell : uint32_t { kHide, kLegs, kHorn, kSnout };
constexpr uint32_t kMonsterColours[] = {0x5B3A4E, 0x3F2A36, 0xE3DCC2, 0x8A5A5A};

constexpr DemoBlock kMonsterBlocks[] = {
    atlasBlock({-36.0f, 0.0f, 22.0f}, {-20.0f, 36.0f, 38.0f}, 0, kLegs),   // front legs
    atlasBlock({20.0f, 0.0f, 22.0f}, {36.0f, 36.0f, 38.0f}, 0, kLegs),
    atlasBlock({-36.0f, 0.0f, -44.0f}, {-20.0f, 36.0f, -28.0f}, 0, kLegs), // hind legs
    atlasBlock({20.0f, 0.0f, -44.0f}, {36.0f, 36.0f, -28.0f}, 0, kLegs),
    atlasBlock({-38.0f, 32.0f, -52.0f}, {38.0f, 80.0f, 46.0f}, 1, kHide),  // body
    atlasBlock({-6.0f, 62.0f, -92.0f}, {6.0f, 72.0f, -52.0f}, 1, kLegs),   // tail
    atlasBlock({-24.0f, 50.0f, 46.0f}, {24.0f, 94.0f, 88.0f}, 2, kHide),   // head
    atlasBlock({-10.0f, 54.0f, 88.0f}, {10.0f, 70.0f, 100.0f}, 2, kSnout), // snout
    atlasBlock({-22.0f, 94.0f, 58.0f}, {-12.0f, 122.0f, 68.0f}, 2, kHorn), // horns
    atlasBlock({12.0f, 94.0f, 58.0f}, {22.0f, 122.0f, 68.0f}, 2, kHorn),
};
constexpr float kBoundsMin[3] = {-38.0f, 0.0f, -92.0f};
constexpr float kBoundsMax[3] = {38.0f, 122.0f, 100.0f};

std::array<float, 3> scaled(const std::array<float, 3>& at) {
    return {at[0] * kBeastScale, at[1] * kBeastScale, at[2] * kBeastScale};
}

std::array<float, 12> bone(const std::array<float, 3>& at) {
    return {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, at[0], at[1], at[2], 1.0f};
}

// Four vertices per face with its own normal and texture coordinates, triangles wound clockwise
// seen from outside, as the demo figure's blocks are.

std::vector<uint8_t> monsterModel(const std::string& shader) {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1, 2};
    std::array<std::array<float, 3>, 3> bonePositions;
    for (size_t i = 0; i < bonePositions.size(); ++i)
        bonePositions[i] = scaled(kBonePositions[i]);
    skeleton.bones = {bone(bonePositions[0]), bone(bonePositions[1]), bone(bonePositions[2])};
    modelfile::addSkeleton(file, skeleton);
    // The bones' inverse bind matrices (row-major, translation in the last row): each takes a
    // vertex from model space into its bone's frame.
    std::vector<std::array<float, 16>> inverseBinds;
    for (const std::array<float, 3>& at : bonePositions)
        inverseBinds.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1});
    modelfile::addMatrices(file, inverseBinds);
    modelfile::Geometry geometry;
    std::vector<DemoBlockVertex> faces;
    std::vector<uint32_t> indices;
    std::vector<DemoBlock> blocks(std::begin(kMonsterBlocks), std::end(kMonsterBlocks));
    for (DemoBlock& block : blocks)
        for (int axis = 0; axis < 3; ++axis) {
            block.min[axis] *= kBeastScale;
            block.max[axis] *= kBeastScale;
        }
    appendBlockFaces(blocks, faces, indices);
    const modelfile::Bytes vertices = blockVertexBytes(faces);
    geometry.vertexBuffers = {{kStride, 0, vertices.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0},
                       {0, 12, kFloat3, 0, kNormal, 0},
                       {0, 24, kFloat2, 0, kTexCoord, 0},
                       {0, 32, kUbyte4, 0, kBlendIndices, 0},
                       {0, 36, kUbyte4N, 0, kBlendWeight, 0}};
    geometry.layouts = {layout};
    geometry.indexBuffers = {{16, 0, indices}};
    // Palette entry i is bone i: the root as it stands (it rests at the model's origin), the body
    // and the head through their inverse bind matrices, since the vertices are in model space.
    geometry.palettes = {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}};
    geometry.section1 = {std::array<uint8_t, 64>{}};
    modelfile::Submesh submesh;
    submesh.words[0] = 1;
    submesh.ranges = {{kTriangleList, 0, 0, 0, uint32_t(indices.size())}};
    geometry.submeshes = {submesh};
    // The one material draws texture 0 of the model set's texture (usage 1, the stage texture).
    modelfile::Material material;
    material.textures.push_back({0, 0, 0, 0, 1, 0});
    geometry.materials = {material};
    // Its one parameter set (the submesh's set 0): the model colour and the unlit emissive range.
    geometry.parameterSets = {{modelColourParameter(), emissiveRangeParameter()}};
    modelfile::MeshEntry body;
    body.name = shader;
    body.kind = 1; // skinned: the model object's palette places it
    body.submeshes = {0};
    modelfile::MeshGroup group;
    group.lists[0] = {body};
    // The second group is the one the shadow and light-injection passes draw: the same skinned
    // entry, so the beast casts on the battle ground as the party standing across from it does.
    // Its atlas is opaque everywhere, so it casts through the characters' solid shadow row (the
    // plain depth program), not the alpha-tested one cut-out textures need.
    modelfile::MeshGroup shadow = group;
    shadow.kind = 1;
    shadow.lists[0].front().name = kCharacterSolidShadowMapShader;
    geometry.meshGroups = {group, shadow};
    for (int axis = 0; axis < 3; ++axis) {
        geometry.boundsMin[axis] = kBoundsMin[axis] * kBeastScale;
        geometry.boundsMax[axis] = kBoundsMax[axis] * kBeastScale;
    }
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

std::vector<uint8_t> monsterTexture() {
    texfile::File file;
    file.textures.push_back(texfile::makeColourTexture(demoAtlasTexels(kMonsterColours), kDemoAtlasSize, kDemoAtlasSize, false));
    return texfile::writeTextureFile(file);
}

bool addContainer(DemoDataSet& set, const std::string& path, const char* section, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    if (!nerithcontainer::buildContainer({{section, bytes}, {"chara100.g1t", monsterTexture()}}, 1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size()))
        return false;
    set.addFile(kModelArchive, path, packed);
    return true;
}

void writeAll(DemoDataSet& set) {
    // A name of its own: sections enter the resource cache by name alone, and under the figure's
    // "default.g1m" the monster would be given the figure's model.
    if (!addContainer(set, kMonsterModelSet, "chara100.g1m", monsterModel(kCharacterShader))) {
        set.fail("the demo monster's model set could not be built");
        return;
    }
}

} // namespace battlemodels

std::vector<uint8_t> demoMonsterModel(const std::string& shader) { return battlemodels::monsterModel(shader); }

std::vector<uint8_t> demoMonsterTexture() { return battlemodels::monsterTexture(); }

void writeDemoBattleModels(DemoDataSet& set) { battlemodels::writeAll(set); }

} // namespace demodata
