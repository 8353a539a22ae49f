// Image nodes.
#include "ui/UIImage.h"

void UIImage::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (source.getKind() == UI_NODE_KIND_IMAGE) {
        const auto& image = static_cast<const UIImage&>(source);
        m_imageIndex = image.m_imageIndex;
        m_keepSize = image.m_keepSize;
    }
}

UIImage* UIImage::find(UINode* from, const char* path) {
    // The kind filter guarantees the node's class.
    return static_cast<UIImage*>(UINode::findNode(from, path, UI_NODE_KIND_IMAGE));
}
