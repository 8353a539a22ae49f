// Fuzzes the stream readers over a memory file: the input is the whole stream. The source chooses
// a reader by the first bytes, opens it, prepares a start, and hands out buffers (decoding Vorbis,
// copying WAV data or passing xWMA packets with their decoded-size table) through up to two loops to
// the end; a description is queried as well.
// Sizes, loop points and chunk walks from the input must never read outside it, and a damaged
// stream must end instead of looping for ever.
#include "vxsl/streams/CVxslStrSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    // The file reads from its own copy so a read past the input shows as an overflow.
    std::vector<uint8_t> copy(data, data + size);
    CVxslStrFile file;
    if (file.openMemory(copy.empty() ? reinterpret_cast<const uint8_t*>("") : copy.data(), uint32_t(size)) != 0)
        return 0;
    S_STREAM_INFO info;
    CVxslStrSource::queryStreamInfo(&file, 0, &info);

    CVxslStrSource source;
    if (source.attach(&file, 0) != 0)
        return 0;
    const uint32_t kind = size > 0 ? data[size - 1] % 3 : 0;
    if (source.prepare({kind, kind == 2 ? 0x3E800000u : 7u}) != 0 && source.prepare({0, 0}) != 0)
        return 0;
    std::vector<uint8_t> buffer(32768);
    S_STREAM_BUFFER_DESC desc;
    int32_t loops = 2;
    uint64_t frames = 0;
    // Without a voice each buffer is produced and then answered with 1 (nothing queued).
    for (int i = 0; i < 256; ++i) {
        desc = S_STREAM_BUFFER_DESC{};
        const platform::HRESULT hr = source.submitNext(nullptr, buffer.data(), uint32_t(buffer.size()), &desc, &loops);
        if (hr < 0 || (desc.flags & VXSL_BUFFER_LAST) != 0 || desc.frames == 0)
            break;
        frames += desc.frames;
    }
    source.detach();
    return frames == 1 ? 1 : 0;
}
