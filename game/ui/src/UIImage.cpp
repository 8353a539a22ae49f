// Image nodes.
#include "ui/UIImage.h"

#include <cstdio>

#include <tinyxml2.h>

#include "ui/UIDataBase.h"

// Copies and loads the state that an image node adds to a plain node. Both methods pair with their
// UINode namesakes: copyFrom runs the base copy first and takes the image fields only from another
// image node, while loadXml reads its own attributes first and leaves children and cloning to the
// base.
void UIImage::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (source.getKind() == UI_NODE_KIND_IMAGE) {
        const auto& image = static_cast<const UIImage&>(source);
        m_imageIndex = image.m_imageIndex;
        m_keepSize = image.m_keepSize;
        m_width = image.m_width;
        m_height = image.m_height;
        m_imageOffset = image.m_imageOffset;
        m_sourceRect = image.m_sourceRect;
        m_scrollOffset = image.m_scrollOffset;
        m_addressU = image.m_addressU;
        m_addressV = image.m_addressV;
        m_style = image.m_style;
    }
}

void UIImage::loadXml(UIDataBase& scene, const tinyxml2::XMLElement& element) {
    if (const char* size = element.Attribute("size")) {
        // Both numbers must parse and be non-negative: "64,32" sets the size, while "64" alone
        // leaves it as it was.
        float width = m_width, height = m_height;
        if (std::sscanf(size, "%f,%f", &width, &height) == 2 && width >= 0.0f && height >= 0.0f)
            setSize(width, height);
    }
    m_imageIndex = element.IntAttribute("image", m_imageIndex);
    if (const char* name = element.Attribute("style")) {
        // Without the attribute a copied style stays; a name found in neither table ends up at
        // "default_image".
        m_style = scene.findImageStyle(name);
        if (m_style == nullptr)
            m_style = scene.findImageListStyle(name);
    }
    if (m_style == nullptr)
        m_style = scene.findImageStyle("default_image");
    UINode::loadXml(scene, element);
}

UIImage* UIImage::find(UINode* from, const char* path) {
    // The kind filter guarantees the node's class.
    return static_cast<UIImage*>(UINode::findNode(from, path, UI_NODE_KIND_IMAGE));
}
