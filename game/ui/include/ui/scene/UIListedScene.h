// A scene as the registry of live scenes walks it each frame: it rebuilds the primitives of its
// changed nodes and tells how many nodes and animations it holds. Scenes implement it and list
// themselves, so the registry knows nothing else of them.
#pragma once

#include <cstddef>

class UIListedScene {
public:
    // Rebuilds the primitives of the changed nodes (nothing without a root).
    virtual void updateDirtyPrims() = 0;
    virtual size_t getNodeCount() const = 0;
    virtual size_t getAnimationCount() const = 0;

protected:
    ~UIListedScene() = default;
};
