// The framework's record loader: the list of field bindings a table declares for its record type.
// The record-list operations (XmlRecordList.h) apply the list to every record element.
#pragma once

#include <vector>

#include "data/records/XmlFieldBinding.h"

namespace ambrix {

class AXXmlLoader {
public:
    AXXmlLoader() = default;
    virtual ~AXXmlLoader() = default;
    AXXmlLoader(const AXXmlLoader&) = delete;
    AXXmlLoader& operator=(const AXXmlLoader&) = delete;

    // Calls release. Callers reset once after construction, then add their bindings.
    virtual void reset() { release(); }
    // Clears the binding list: a further load needs its bindings added again.
    virtual void release() { m_bindings.clear(); }

    std::vector<XmlFieldBinding>& bindings() { return m_bindings; }
    const std::vector<XmlFieldBinding>& bindings() const { return m_bindings; }

protected:
    std::vector<XmlFieldBinding> m_bindings;
};

} // namespace ambrix
