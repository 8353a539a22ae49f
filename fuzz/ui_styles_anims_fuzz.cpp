// libFuzzer target for UI style and animation files: the input is parsed as one document and read
// both as a style file and as an animation file. Every style is asked for each of its answers
// (image lists past their end too) and every animation is evaluated at times before, inside and
// after its keys and written into a node and an image as a controller's binding writes it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <tinyxml2.h>

#include "ambrix/file/AXXMLDocument.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIAnimSet.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/scene/UIStyleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ambrix::AXXMLDocument document;
    if (document.parseMemory(data, size) != 0)
        return 0;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return 0;

    UIStyleTable styles;
    styles.readElement(*root);
    std::vector<const UIStyle*> all;
    styles.getAll(all);
    for (const UIStyle* style : all) {
        const UIStyleImageInterface* image = style->asImage();
        if (image == nullptr)
            image = style->asImageList();
        if (image != nullptr)
            for (int32_t i = -1; i <= image->getLastIndex() + 1; ++i) {
                image->getUvwh(i);
                image->getEdgeMargin(i);
                image->getTextureName(i);
                image->getColor(i);
            }
        if (const UIStyleMenu* menu = style->asMenu())
            (void)menu->dispLines;
    }

    UIAnimSet animations;
    animations.readElement(*root);
    UIDataBase scene;
    scene.reset(true);
    UIImage* target = scene.newImage();
    target->attachTo(scene.getRoot(), true);
    for (const UIAnim* anim : animations.listAll()) {
        UIAnimBindNode binding(target, anim);
        const float duration = anim->getDuration();
        for (float t : {-1.0f, 0.0f, duration * 0.37f, duration * 0.5f, duration, duration + 1.0f}) {
            binding.apply(t, false);
            binding.reverse = !binding.reverse;
            binding.apply(t, true);
        }
    }
    return 0;
}
