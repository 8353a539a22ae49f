// UI scenes against their peers in the same run:
// - building a 500-node scene from its document (parse, then nodes with their attributes, a
//   template copy per row) against tinyxml2 parsing the same text alone; their ratio is what the
//   scene adds to the parse;
// - the world matrices of a 2,000-node tree (local matrix from position, rotation and scale, then
//   the product with the parent's) against a bare loop doing the same compose and multiply over
//   2,000 plain records; their ratio is the cost of the tree walk and the node layout.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "ambrix/file/AXXMLDocument.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "vxgl/math/Matrix4.h"

namespace {

constexpr int kRows = 100;
constexpr int kNodesPerRow = 5;
constexpr int kTreeNodes = 2000;

// 100 rows of 5 nodes: a node with a text, an image and two plain nodes, copied from a template.
const std::string& sceneText() {
    static const std::string text = [] {
        std::string t = "<root camera_fov='30'><node name='templates' visible='false'>"
                        "<node name='row_tpl' pos='0,40,0' color='255,255,255,200'/></node><node name='list'>";
        for (int r = 0; r < kRows; ++r) {
            t += "<node name='row" + std::to_string(r) + "' copy='templates/row_tpl' pos='0," + std::to_string(r * 40) +
                 ",0'>";
            t += "<text name='label' pos='12,4,0' color='240,240,240,255'/><image name='icon' size='32,32'"
                 " rot='0,0,15'/><node name='a' scale='1,1,1'/><node name='b' pivot_enable='true' pivot_pos='4,4,0'/>";
            t += "</node>";
        }
        t += "</node></root>";
        return t;
    }();
    return text;
}

void BM_SceneBuild500Nodes(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        ambrix::AXXMLDocument document;
        document.parseMemory(text.data(), text.size());
        UIDataBase scene;
        scene.reset(false);
        scene.buildFromElement(*document.RootElement());
        benchmark::DoNotOptimize(scene.getRoot());
    }
    UIDataBase counted;
    ambrix::AXXMLDocument document;
    document.parseMemory(text.data(), text.size());
    counted.buildFromElement(*document.RootElement());
    state.counters["nodes"] = double(counted.getNodeCount());
}
BENCHMARK(BM_SceneBuild500Nodes);

void BM_Tinyxml2ParseAlone(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_Tinyxml2ParseAlone);

void BM_WorldMatrices2000Nodes(benchmark::State& state) {
    UIDataBase scene;
    scene.reset(true);
    // Ten chains of 200: each node under the previous one, as deep menus nest.
    for (int chain = 0; chain < 10; ++chain) {
        UINode* parent = scene.getRoot();
        for (int i = 0; i < kTreeNodes / 10; ++i) {
            UINode* node = scene.newNode();
            node->setPosition(Vector3(float(i), 2.0f, 0.5f));
            node->setRotation(Vector3(0.0f, 0.0f, 0.01f * float(i)));
            node->setScale(Vector3(1.001f, 0.999f, 1.0f));
            node->attachTo(parent, true);
            parent = node;
        }
    }
    for (auto _ : state) {
        UINode::updateWorldMatrix(scene.getRoot(), false);
        benchmark::DoNotOptimize(scene.getRoot()->getFirstChild()->getWorldMatrix().at(3, 0));
    }
}
BENCHMARK(BM_WorldMatrices2000Nodes);

void BM_BareMatrixLoop2000(benchmark::State& state) {
    struct Record {
        Vector3 position, rotation, scale;
        int parent;
    };
    std::vector<Record> records;
    for (int chain = 0; chain < 10; ++chain)
        for (int i = 0; i < kTreeNodes / 10; ++i)
            records.push_back({Vector3(float(i), 2.0f, 0.5f), Vector3(0.0f, 0.0f, 0.01f * float(i)),
                               Vector3(1.001f, 0.999f, 1.0f), i == 0 ? -1 : int(records.size()) - 1});
    std::vector<Matrix4> world(records.size());
    for (auto _ : state) {
        for (size_t k = 0; k < records.size(); ++k) {
            Matrix4 local;
            Matrix4::composeScaleEulerTranslation(&local, records[k].scale, records[k].rotation, records[k].position);
            if (records[k].parent < 0)
                world[k] = local;
            else
                Matrix4::multiply(&world[k], local, world[size_t(records[k].parent)]);
        }
        benchmark::DoNotOptimize(world.back().at(3, 0));
    }
}
BENCHMARK(BM_BareMatrixLoop2000);

} // namespace

BENCHMARK_MAIN();
