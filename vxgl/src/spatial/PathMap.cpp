// Path-map creation through the installed factory, the path engine by default.
#include "vxgl/spatial/PathMap.h"

namespace vxgl {

namespace {
PathMapFactory g_factory = nullptr;
} // namespace

PathMap* createPathMap(IInputStream* stream, const S_PATH_MAP_CREATE& create) {
    if (stream == nullptr)
        return nullptr;
    return g_factory != nullptr ? g_factory(stream, create) : createEnginePathMap(stream, create);
}

void destroyPathMap(PathMap* map) { delete map; }

void setPathMapFactory(PathMapFactory factory) { g_factory = factory; }

} // namespace vxgl
