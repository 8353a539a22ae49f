// The effect base classes.
#include "platform/audio/Xapo.h"

#include <cstring>

namespace platform {

// Gives effects their reference counting, float-only format checks and a parameter hand-over that
// takes no lock. Parameters live in three equal blocks: the writer and the reader each hold one,
// and m_middle carries the index of the third, with kFresh set while it is unread. In a consumer
// effect SetParameters writes and BeginProcess reads; in a producer the processing side writes
// between BeginProcess and EndProcess, and GetParameters reads. The properties are kept by
// pointer, so they must outlive the effect.
CXAPOBase::CXAPOBase(const XAPO_REGISTRATION_PROPERTIES* properties) : m_properties(properties) {}

HRESULT CXAPOBase::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IXAPO || iid == IID_IUnknown) {
        *object = static_cast<IXAPO*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t CXAPOBase::AddRef() { return uint32_t(m_references.fetch_add(1) + 1); }

uint32_t CXAPOBase::Release() {
    // The result is kept in a local because the member is gone after the delete.
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return uint32_t(left);
}

HRESULT CXAPOBase::GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) {
    if (properties == nullptr)
        return E_POINTER;
    *properties = new XAPO_REGISTRATION_PROPERTIES(*m_properties);
    return S_OK;
}

// Even after the format has been rewritten the result is XAPO_E_FORMAT_UNSUPPORTED, so the caller
// learns that its request was not taken as it stood.
HRESULT CXAPOBase::ValidateFormatDefault(WAVEFORMATEX* format, bool overwrite) {
    SampleLayout layout;
    const bool ok = describeFormat(format, &layout) && layout.isFloat;
    if (ok || !overwrite)
        return ok ? S_OK : XAPO_E_FORMAT_UNSUPPORTED;
    format->wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format->wBitsPerSample = 32;
    if (format->nChannels == 0 || format->nChannels > 64)
        format->nChannels = 2;
    if (format->nSamplesPerSec < 1000 || format->nSamplesPerSec > 200000)
        format->nSamplesPerSec = 48000;
    // Derived last, from the corrected fields: 2 channels at 48000 Hz give 8 bytes a frame and
    // 384000 bytes a second.
    format->nBlockAlign = uint16_t(format->nChannels * 4);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    format->cbSize = 0;
    return XAPO_E_FORMAT_UNSUPPORTED;
}

HRESULT CXAPOBase::IsInputFormatSupported(const WAVEFORMATEX*, const WAVEFORMATEX* requestedInput,
                                          WAVEFORMATEX** supportedInput) {
    if (supportedInput != nullptr)
        *supportedInput = nullptr;
    SampleLayout layout;
    return describeFormat(requestedInput, &layout) && layout.isFloat ? S_OK : XAPO_E_FORMAT_UNSUPPORTED;
}

HRESULT CXAPOBase::IsOutputFormatSupported(const WAVEFORMATEX* inputFormat, const WAVEFORMATEX* requestedOutput,
                                           WAVEFORMATEX** supportedOutput) {
    // The input format plays no part in the answer; channel counts and rates are compared only in
    // LockForProcess.
    return IsInputFormatSupported(inputFormat, requestedOutput, supportedOutput);
}

HRESULT CXAPOBase::LockForProcess(uint32_t inputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                  uint32_t outputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    // Exactly one input and one output are accepted, and a second lock fails while the first
    // holds.
    if (m_locked || inputs == nullptr || outputs == nullptr || inputCount != 1 || outputCount != 1)
        return E_FAIL;
    SampleLayout in, out;
    if (!describeFormat(inputs[0].pFormat, &in) || !describeFormat(outputs[0].pFormat, &out) || !in.isFloat ||
        !out.isFloat)
        return XAPO_E_FORMAT_UNSUPPORTED;
    const uint32_t flags = m_properties->flags;
    if ((flags & XAPO_FLAG_CHANNELS_MUST_MATCH) && in.channels != out.channels)
        return XAPO_E_FORMAT_UNSUPPORTED;
    if ((flags & XAPO_FLAG_FRAMERATE_MUST_MATCH) && in.sampleRate != out.sampleRate)
        return XAPO_E_FORMAT_UNSUPPORTED;
    m_locked = true;
    return S_OK;
}

CXAPOParametersBase::CXAPOParametersBase(const XAPO_REGISTRATION_PROPERTIES* properties, uint8_t* blocks,
                                         uint32_t blockBytes, bool producer)
    : CXAPOBase(properties), m_blocks(blocks), m_blockBytes(blockBytes), m_producer(producer) {
    if (m_blocks != nullptr)
        std::memset(m_blocks, 0, size_t(blockBytes) * 3);
}

HRESULT CXAPOParametersBase::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IXAPOParameters) {
        *object = static_cast<IXAPOParameters*>(this);
        AddRef();
        return S_OK;
    }
    // IUnknown is left to the base, so both classes answer it with the same IXAPO pointer.
    return CXAPOBase::QueryInterface(iid, object);
}

void CXAPOParametersBase::SetParameters(const void* parameters, uint32_t bytes) {
    // The call returns nothing, so a producer effect or a wrong size leaves the parameters
    // unchanged without notice.
    if (m_producer || parameters == nullptr || bytes != m_blockBytes)
        return;
    std::memcpy(block(m_writerBlock), parameters, bytes);
    OnSetParameters(parameters, bytes);
    // Noted before the swap changes m_writerBlock, so that GetParameters can return what was set
    // last, even if processing has not picked it up.
    m_lastSet = m_writerBlock;
    // Publishes the filled block and takes the middle one in a single step. With writer 0 and
    // middle 1, the middle becomes 0 marked fresh and the next write goes to 1. The mask is needed
    // because an unread block comes back still marked; its values are then overwritten, so the
    // latest set wins.
    m_writerBlock = m_middle.exchange(m_writerBlock | kFresh) & ~kFresh;
}

void CXAPOParametersBase::GetParameters(void* parameters, uint32_t bytes) {
    if (parameters == nullptr || bytes != m_blockBytes)
        return;
    if (!m_producer) {
        std::memcpy(parameters, block(m_lastSet), bytes);
        return;
    }
    // Swapping without the fresh mark would trade the current block for an older one.
    if (m_middle.load() & kFresh)
        m_readerBlock = m_middle.exchange(m_readerBlock) & ~kFresh;
    std::memcpy(parameters, block(m_readerBlock), bytes);
}

uint8_t* CXAPOParametersBase::BeginProcess() {
    // This block may hold values from an earlier pass, so the effect has to fill all of it before
    // EndProcess publishes it.
    if (m_producer)
        return block(m_writerBlock);
    // The processing side of a consumer effect is its reader.
    m_changed = false;
    if (m_middle.load() & kFresh) {
        m_readerBlock = m_middle.exchange(m_readerBlock) & ~kFresh;
        m_changed = true;
    }
    return block(m_readerBlock);
}

void CXAPOParametersBase::EndProcess() {
    if (!m_producer)
        return;
    m_writerBlock = m_middle.exchange(m_writerBlock | kFresh) & ~kFresh;
}

} // namespace platform
