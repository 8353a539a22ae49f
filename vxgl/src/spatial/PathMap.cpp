// Path-map creation through the installed factory.
#include "vxgl/spatial/PathMap.h"

namespace vxgl {

namespace {
PathMapFactory g_factory = nullptr;
} // namespace

PathMap* createPathMap(IInputStream* stream, const S_PATH_MAP_CREATE& create) {
    return g_factory != nullptr && stream != nullptr ? g_factory(stream, create) : nullptr;
}

void destroyPathMap(PathMap* map) { delete map; }

void setPathMapFactory(PathMapFactory factory) { g_factory = factory; }

} // namespace vxgl
