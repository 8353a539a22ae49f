// The demo set's model files: the demo character's model set "RES:Chara000/chara000.ambrix.gz"
// (the path its character base row names), a container whose "default.g1m" section is a skinned
// box body on two skeletons with one cloth record.
#include <array>
#include <string>
#include <vector>

#include "ContainerWriter.h"
#include "DemoTables.h"
#include "GzBlockWriter.h"
#include "ModelFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kModelArchive = "PACK00_01.PAK";
constexpr const char* kDemoCharacterModelSet = "Data/x64/Chara000/chara000.ambrix.gz";
// Vertex element types and usages of the body's layout.
constexpr uint8_t kFloat3 = 2, kUbyte4 = 5, kUbyte4N = 13;
constexpr uint8_t kPosition = 0, kBlendWeight = 1, kBlendIndices = 2;
constexpr uint32_t kBodyStride = 20;

std::array<float, 12> bone(float y) {
    return {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, y, 0.0f, 1.0f};
}

// A box of half width 0.3 from the feet to 1.6 m, its lower corners on bone 0, its upper ones on
// bone 2.
void addBody(modelfile::Geometry& geometry) {
    modelfile::Bytes vertices;
    for (int corner = 0; corner < 8; ++corner) {
        const bool upper = (corner & 4) != 0;
        vertices.f32((corner & 1) != 0 ? 0.3f : -0.3f)
            .f32(upper ? 1.6f : 0.0f)
            .f32((corner & 2) != 0 ? 0.3f : -0.3f);
        vertices.u8(upper ? 2 : 0).u8(1).u8(0).u8(0);
        vertices.u8(upper ? 192 : 255).u8(upper ? 63 : 0).u8(0).u8(0);
    }
    geometry.vertexBuffers = {{kBodyStride, 0, vertices.data()}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, kFloat3, 0, kPosition, 0},
                       {0, 12, kUbyte4, 0, kBlendIndices, 0},
                       {0, 16, kUbyte4N, 0, kBlendWeight, 0}};
    geometry.layouts = {layout};
    geometry.indexBuffers = {{16, 0, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}}};
    geometry.palettes = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    modelfile::Submesh submesh;
    submesh.words[2] = 0;
    geometry.submeshes = {submesh};
    geometry.materials = {modelfile::Material{}};
    modelfile::MeshEntry body;
    body.name = "body";
    body.submeshes = {0};
    modelfile::MeshGroup skinned;
    skinned.lists[0] = {body};
    modelfile::MeshGroup second = skinned;
    second.skeleton = 1;
    second.kind = 1;
    geometry.meshGroups = {skinned, second};
    geometry.boundsMin[0] = geometry.boundsMin[2] = -0.3f;
    geometry.boundsMax[0] = geometry.boundsMax[2] = 0.3f;
    geometry.boundsMax[1] = 1.6f;
}

std::vector<uint8_t> demoCharacterModel() {
    modelfile::ModelFile file;
    modelfile::Skeleton body;
    body.first = {0, 1, 2};
    body.bones = {bone(0.0f), bone(0.8f), bone(1.5f)};
    modelfile::addSkeleton(file, body);
    modelfile::Skeleton cape;
    cape.first = {0, 1};
    cape.bones = {bone(1.4f), bone(0.9f)};
    modelfile::addSkeleton(file, cape);
    modelfile::Geometry geometry;
    addBody(geometry);
    modelfile::addGeometry(file, geometry);
    // A cape: two points hung from the shoulders, one constraint between them.
    modelfile::ClothRecord cape0;
    cape0.points = {{-0.2f, 1.4f, -0.3f, 1.0f}, {0.2f, 1.4f, -0.3f, 1.0f}};
    cape0.weights = {{1.0f}, {1.0f}};
    cape0.constraints = {{}};
    cape0.indexList1 = {0, 1};
    const std::vector<uint8_t> record = modelfile::clothRecordBytes(file, cape0);
    modelfile::addBlockChunk(file, modelfile::word("ONUN"), modelfile::word("5200"),
                             {modelfile::Block{1, {record}, 0}});
    return modelfile::writeModelFile(file);
}

} // namespace

void writeDemoModels(DemoDataSet& set) {
    std::vector<uint8_t> image;
    std::vector<uint8_t> packed;
    if (!nerithcontainer::buildContainer({{"default.g1m", demoCharacterModel()}}, 1, image) ||
        !gzblock::writeUnpackableContainer(packed, image.data(), image.size())) {
        set.fail("the demo character's model set could not be built");
        return;
    }
    set.addFile(kModelArchive, kDemoCharacterModelSet, packed);
}

} // namespace demodata
