// Loading the event shadow sets and laying one over the scene's values.
#include "data/story/EventShadowParamTable.h"

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"

namespace {

DataTableHolder<EventShadowParamTable> g_shadowParamTable;

} // namespace

// The position in this list is the index into EventShadowParam::values, and apply copies by that
// same index into EventShadowValues. Moving a name therefore sends its value to another setting.
const char* const EventShadowParamTable::kAttributes[kEventShadowValueCount] = {
    "ShadowCascadeStart",
    "ShadowCascade2Start",
    "ShadowCascade3Start",
    "ShadowEraseFarStart",
    "ShadowEraseFarEnd",
    "ShadowLightSize",
    "ShadowMaxSampleRadius",
    "ShadowSampleNum",
    "ShadowExponent",
    "ShadowExponentBlurSize",
    "ShadowSlopeBias",
    "BiasForShadowBiasAccessory",
    "ShadowCascade1SlopeBias",
    "BiasForShadowCascade1BiasAccessory",
    "ShadowCascade2SlopeBias",
    "BiasForShadowCascade2BiasAccessory",
    "ShadowCascade3SlopeBias",
    "BiasForShadowCascade3BiasAccessory",
};

EventShadowParamTable* EventShadowParamTable::getInstance() { return g_shadowParamTable.get(); }
void EventShadowParamTable::releaseInstance() { g_shadowParamTable.release(); }

bool EventShadowParamTable::loadAll() { return load(); }

bool EventShadowParamTable::load() {
    m_loader.release();
    bindArray(m_loader, XML_FIELD_FLOAT_UNSET, &EventShadowParam::values, kAttributes);
    // A file that cannot be loaded still counts as success, and the sets of an earlier load stay
    // in place.
    if (!m_loader.loadEncoded(kFile)) {
        m_loader.release();
        return true;
    }
    std::vector<EventShadowParam> parsed;
    const ByteBuffer* text = m_loader.textBuffer();
    // The text lies in the loader's own buffer, so the loader is released only after the parse.
    const bool ok = parseXmlRecords(m_loader, text->data(), text->size(), parsed);
    m_loader.release();
    // The old sets are replaced even when the parse failed; only the return value tells the
    // caller.
    m_params = std::move(parsed);
    return ok;
}

// Returns a changed copy. With three sets loaded, set 2 is the last usable one; 3 or -1 gives
// current back unchanged.
EventShadowValues EventShadowParamTable::apply(int32_t set, const EventShadowValues& current) const {
    EventShadowValues result = current;
    if (set < 0 || size_t(set) >= m_params.size())
        return result;
    const EventShadowParam& param = m_params[size_t(set)];
    for (int i = 0; i < kEventShadowValueCount; ++i) {
        // A NaN counts as given.
        if (param.values[i] != kXmlFloatUnset)
            result[size_t(i)] = param.values[i];
    }
    return result;
}
