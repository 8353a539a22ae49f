// The post-effect system's creator chain: the built-in functor creators linked in table order when
// the system starts, unlinked when it is released, and looked up by type id when a package asks
// for a functor. The rest of the post-effect system (packages, passes) is not here yet.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctorCreator.h"

namespace vxgl {

class CPostEffectSystem {
public:
    // Links each built-in creator, in table order, at the tail of the chain unless it is in the
    // chain already (so a second start links nothing twice).
    void initialize();
    // Unlinks the built-in creators (next = null) and empties the chain.
    void release();

    IPostEffectFunctorCreator* getHead() const { return m_head; }
    // The first creator of the chain that answers a size for the id; null when none does.
    IPostEffectFunctorCreator* findCreator(int32_t typeId) const;

private:
    IPostEffectFunctorCreator* m_head = nullptr;
};

} // namespace vxgl
