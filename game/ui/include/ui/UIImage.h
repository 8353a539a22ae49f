// An image node of a UI scene (element "image"): which picture of its sprite sheet it shows.
// Drawing the picture is the node renderers' work.
#pragma once

#include <cstdint>

#include "ui/UINode.h"

class UIImage final : public UINode {
public:
    explicit UIImage(UIDataBase* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_IMAGE; }
    void copyFrom(const UINode& source) override;

    // keepSize keeps the node's size instead of taking the picture's own.
    void setImageIndex(int32_t index, bool keepSize) {
        m_imageIndex = index;
        m_keepSize = keepSize;
    }
    int32_t getImageIndex() const { return m_imageIndex; }
    bool keepsSize() const { return m_keepSize; }

    // The image node at a path below from; null when there is none.
    static UIImage* find(UINode* from, const char* path);

private:
    int32_t m_imageIndex = -1;
    bool m_keepSize = false;
};
