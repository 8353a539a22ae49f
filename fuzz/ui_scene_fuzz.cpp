// libFuzzer target for UI scene files: the input is parsed as a scene document and built into a
// scene (commands, templates, clones and nested loads included), then walked as a frame walks it
// (animation, input, matrices and colours, dirty primitives), searched by path, cloned and cut.
// Nothing may be read outside the input or the nodes, and no clone chain may grow without end.
#include <cstddef>
#include <cstdint>

#include <tinyxml2.h>

#include "ambrix/file/AXXMLDocument.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ambrix::AXXMLDocument document;
    if (document.parseMemory(data, size) != 0)
        return 0;
    const tinyxml2::XMLElement* element = document.RootElement();
    if (element == nullptr)
        return 0;
    UIDataBase scene;
    scene.reset(false);
    if (!scene.buildFromElement(*element))
        return 0;
    scene.update(1.0f / 60.0f);
    scene.handleInputs(1.0f / 60.0f);
    scene.prepareRender();
    scene.updateDirtyPrims();
    UINode* root = scene.getRoot();
    for (const char* path : {"*", "ROOT", "TOP_ROOT", "../a", "a/b", "*/*/*", "none"})
        UINode::findNode(root, path, -1);
    if (UINode* first = root->getFirstChild()) {
        scene.cloneTree(first, root);
        scene.deleteNode(first);
    }
    scene.dump();
    return 0;
}
