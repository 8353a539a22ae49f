// The layout system's reader that only tests call: the layout vertex's elements and their count.
#include "LayoutSystemRecords.h"
#include <iterator>

namespace vxgl::scl {

using namespace layoutsystemrecords;

const S_VERTEX_ELEMENT* getLayoutVertexElements(uint32_t* count) {
    if (count != nullptr)
        *count = uint32_t(std::size(kLayoutVertexElements));
    return kLayoutVertexElements;
}

} // namespace vxgl::scl
