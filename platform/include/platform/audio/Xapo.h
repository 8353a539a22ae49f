// Audio processing objects as the audio engine runs them in a voice's effect chain: the IXAPO and
// IXAPOParameters interfaces, their records, and the two base classes effects derive from.
// CXAPOParametersBase exchanges parameter blocks between the client and the processing thread
// through three blocks the effect provides, without locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Com.h"

namespace platform {

constexpr IID IID_IXAPO = {0xA90BC001, 0xE897, 0xE897, {0x55, 0xE4, 0x9E, 0x47, 0x00, 0x00, 0x00, 0x00}};
constexpr IID IID_IXAPOParameters = {0xA90BC001, 0xE897, 0xE897, {0x55, 0xE4, 0x9E, 0x47, 0x00, 0x00, 0x00, 0x01}};

constexpr HRESULT XAPO_E_FORMAT_UNSUPPORTED = HRESULT(0x88970001u);

// Registration flags: what must match between input and output, and in-place processing.
constexpr uint32_t XAPO_FLAG_CHANNELS_MUST_MATCH = 0x1;
constexpr uint32_t XAPO_FLAG_FRAMERATE_MUST_MATCH = 0x2;
constexpr uint32_t XAPO_FLAG_BITSPERSAMPLE_MUST_MATCH = 0x4;
constexpr uint32_t XAPO_FLAG_BUFFERCOUNT_MUST_MATCH = 0x8;
constexpr uint32_t XAPO_FLAG_INPLACE_SUPPORTED = 0x10;
constexpr uint32_t XAPO_FLAG_INPLACE_REQUIRED = 0x20;

struct XAPO_REGISTRATION_PROPERTIES {
    static constexpr int kTextLength = 256;
    GUID classId;
    char16_t friendlyName[kTextLength];
    char16_t banner[kTextLength];
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t flags;
    uint32_t minInputBufferCount;
    uint32_t maxInputBufferCount;
    uint32_t minOutputBufferCount;
    uint32_t maxOutputBufferCount;
};

struct XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS {
    const WAVEFORMATEX* pFormat;
    uint32_t MaxFrameCount;
};

enum XAPO_BUFFER_FLAGS : uint32_t { XAPO_BUFFER_SILENT = 0, XAPO_BUFFER_VALID = 1 };

struct XAPO_PROCESS_BUFFER_PARAMETERS {
    void* pBuffer;
    XAPO_BUFFER_FLAGS BufferFlags;
    uint32_t ValidFrameCount;
};

class IXAPO : public IUnknown {
public:
    virtual HRESULT GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) = 0;
    virtual HRESULT IsInputFormatSupported(const WAVEFORMATEX* outputFormat, const WAVEFORMATEX* requestedInput,
                                           WAVEFORMATEX** supportedInput) = 0;
    virtual HRESULT IsOutputFormatSupported(const WAVEFORMATEX* inputFormat, const WAVEFORMATEX* requestedOutput,
                                            WAVEFORMATEX** supportedOutput) = 0;
    virtual HRESULT Initialize(const void* data, uint32_t bytes) = 0;
    virtual void Reset() = 0;
    virtual HRESULT LockForProcess(uint32_t inputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                   uint32_t outputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) = 0;
    virtual void UnlockForProcess() = 0;
    virtual void Process(uint32_t inputCount, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t outputCount,
                         XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool isEnabled) = 0;
    virtual uint32_t CalcInputFrames(uint32_t outputFrames) = 0;
    virtual uint32_t CalcOutputFrames(uint32_t inputFrames) = 0;

protected:
    ~IXAPO() = default;
};

class IXAPOParameters : public IUnknown {
public:
    virtual void SetParameters(const void* parameters, uint32_t bytes) = 0;
    virtual void GetParameters(void* parameters, uint32_t bytes) = 0;

protected:
    ~IXAPOParameters() = default;
};

// Reference counting, registration properties, format checks and the lock state. The last
// Release deletes the object; effects built in their owner's memory override Release.
class CXAPOBase : public IXAPO {
public:
    explicit CXAPOBase(const XAPO_REGISTRATION_PROPERTIES* properties);
    virtual ~CXAPOBase() = default;

    HRESULT QueryInterface(const IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // A copy the caller owns (allocated with new; freed with delete).
    HRESULT GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) override;
    HRESULT IsInputFormatSupported(const WAVEFORMATEX* outputFormat, const WAVEFORMATEX* requestedInput,
                                   WAVEFORMATEX** supportedInput) override;
    HRESULT IsOutputFormatSupported(const WAVEFORMATEX* inputFormat, const WAVEFORMATEX* requestedOutput,
                                    WAVEFORMATEX** supportedOutput) override;
    HRESULT Initialize(const void*, uint32_t) override { return S_OK; }
    void Reset() override {}
    HRESULT LockForProcess(uint32_t inputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                           uint32_t outputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override;
    void UnlockForProcess() override { m_locked = false; }
    uint32_t CalcInputFrames(uint32_t outputFrames) override { return outputFrames; }
    uint32_t CalcOutputFrames(uint32_t inputFrames) override { return inputFrames; }

    bool IsLocked() const { return m_locked; }
    const XAPO_REGISTRATION_PROPERTIES* getRegistrationPropertiesInternal() const { return m_properties; }

protected:
    // The engine's default check: 32-bit float, 1 to 64 channels, 1,000 to 200,000 Hz.
    static HRESULT ValidateFormatDefault(WAVEFORMATEX* format, bool overwrite);

    std::atomic<int32_t> m_references{1};

private:
    const XAPO_REGISTRATION_PROPERTIES* m_properties;
    bool m_locked = false;
};

// Parameters in three blocks of equal size: a client that sets them (consumer effects) or an
// effect that produces them for the client (producers such as meters).
class CXAPOParametersBase : public CXAPOBase, public IXAPOParameters {
public:
    CXAPOParametersBase(const XAPO_REGISTRATION_PROPERTIES* properties, uint8_t* blocks, uint32_t blockBytes,
                        bool producer);

    HRESULT QueryInterface(const IID& iid, void** object) override;
    uint32_t AddRef() override { return CXAPOBase::AddRef(); }
    uint32_t Release() override { return CXAPOBase::Release(); }

    // Consumer: copies the block in (a wrong size is ignored) and publishes it.
    void SetParameters(const void* parameters, uint32_t bytes) override;
    // Consumer: the block last set. Producer: the newest block the effect produced.
    void GetParameters(void* parameters, uint32_t bytes) override;
    virtual void OnSetParameters(const void*, uint32_t) {}

    // Processing thread: the block to read (consumer, the newest set) or to fill (producer).
    uint8_t* BeginProcess();
    // Producer: publishes the block filled since BeginProcess.
    void EndProcess();
    bool ParametersChanged() const { return m_changed; }
    uint32_t parameterBytes() const { return m_blockBytes; }

private:
    uint8_t* block(uint32_t index) const { return m_blocks + size_t(index) * m_blockBytes; }

    static constexpr uint32_t kFresh = 4; // the middle block holds something new
    uint8_t* m_blocks;
    uint32_t m_blockBytes;
    bool m_producer;
    // Three indices in flight: the writer's block, the shared middle (with the fresh bit) and
    // the reader's block. A writer exchanges its block with the middle; a reader takes the middle
    // only when it is fresh.
    uint32_t m_writerBlock = 0;
    std::atomic<uint32_t> m_middle{1};
    uint32_t m_readerBlock = 2;
    uint32_t m_lastSet = 2; // consumer: the block last published by the client
    bool m_changed = false;
};

} // namespace platform
