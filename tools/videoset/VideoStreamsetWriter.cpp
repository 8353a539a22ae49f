// Stream-set and demo-movie writers.
#include "VideoStreamsetWriter.h"

#include <cstring>

#if NERITH_WITH_FFMPEG
#include "platform/system/Library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}
#endif

namespace videoset {

namespace {

// Builds two things: a stream-set image in memory, and an ASF movie of a moving-bar pattern, with
// silent audio on request, encoded through FFmpeg. The image is a little-endian header, a table of
// 64-bit entries and the data, appended in that order. The movie writer first gets a table of
// FFmpeg functions resolved at run time, then keeps its FFmpeg objects in one state struct whose
// destructor frees them on every return. Streams and encoders are set up before the container
// header; encoded video, audio and the trailer follow. Without NERITH_WITH_FFMPEG the movie writer
// only reports failure.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

std::vector<uint8_t> writeVideoStreamset(const std::vector<int64_t>& entries, const std::vector<uint8_t>& data,
                                         const StreamsetLayout& layout) {
    // The six words below fill 24 bytes, so a smaller head would make the later resize cut them
    // off.
    const uint32_t head = layout.headSize < 24 ? 24 : layout.headSize;
    // With a head of 32, two entries and 100 data bytes this gives 32 + 16 + 100 = 148.
    const uint64_t total = uint64_t(head) + 8 * entries.size() + data.size();
    std::vector<uint8_t> out;
    putWord(out, 0x47315653);
    putWord(out, layout.version);
    // A negative override selects the computed size; 0 already counts as an override.
    putWord(out, layout.totalSizeOverride >= 0 ? uint32_t(layout.totalSizeOverride) : uint32_t(total));
    putWord(out, layout.headSize);
    putWord(out, 0);
    putWord(out, uint32_t(entries.size()));
    out.resize(head, 0);
    for (int64_t entry : entries) {
        // Low word first makes the entry one little-endian 64-bit value; -1 becomes eight FF
        // bytes.
        putWord(out, uint32_t(uint64_t(entry)));
        putWord(out, uint32_t(uint64_t(entry) >> 32));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The bar is 8 pixels wide, moves 4 pixels a frame and starts again at the left edge: at width
// 320, frame 79 puts it at 316, where the edge clips it, and frame 80 at 0. The background's red
// climbs from 40 to 157 in steps of 3 and repeats every 40 frames. The row has no influence.
void patternColor(uint32_t frame, uint32_t x, uint32_t, uint32_t width, uint8_t rgb[3]) {
    const uint32_t bar = width != 0 ? (frame * 4) % width : 0;
    const bool onBar = x >= bar && x < bar + 8;
    rgb[0] = onBar ? 240 : uint8_t(40 + (frame * 3) % 120);
    rgb[1] = onBar ? 240 : 60;
    rgb[2] = onBar ? 240 : 120;
}

#if NERITH_WITH_FFMPEG

namespace {

// The FFmpeg functions the writer calls, each with the library that exports it. The libraries are
// opened at the first movie written, not with every start of the programs that link this library.
#define NERITH_FFMPEG_ENCODE_CALLS(X) \
    X(avformat, avformat_alloc_output_context2) X(avformat, avformat_new_stream) \
    X(avformat, avformat_write_header) X(avformat, av_interleaved_write_frame) \
    X(avformat, av_write_trailer) X(avformat, avio_open) X(avformat, avio_closep) \
    X(avformat, avformat_free_context) X(avcodec, avcodec_find_encoder) \
    X(avcodec, avcodec_alloc_context3) X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_from_context) X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_send_frame) X(avcodec, avcodec_receive_packet) X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) X(avcodec, av_packet_rescale_ts) X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) X(avutil, av_frame_unref) X(avutil, av_frame_get_buffer) \
    X(avutil, av_channel_layout_default) X(avutil, av_channel_layout_copy)

// Each entry of the list becomes a pointer with the type the FFmpeg headers declare, so calls
// through the table are still checked by the compiler.
struct FfmpegEncodeCalls {
#define NERITH_FFMPEG_DECLARE(library, name) decltype(&::name) name = nullptr;
    NERITH_FFMPEG_ENCODE_CALLS(NERITH_FFMPEG_DECLARE)
#undef NERITH_FFMPEG_DECLARE
};

// The libraries of the major versions the build compiled against, opened once; null when one of
// them or one of its functions is missing.
const FfmpegEncodeCalls* ffmpegEncodeCalls() {
    // The static initialiser runs once, so a failed load is remembered too and later calls return
    // null without another try.
    static const FfmpegEncodeCalls* const loaded = []() -> const FfmpegEncodeCalls* {
        static FfmpegEncodeCalls calls;
        // The three variables must carry the library names used in the call list, because the
        // macro passes those names on as identifiers.
        void* const avformat = platform::LoadLibraryA("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
        void* const avcodec = platform::LoadLibraryA("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
        void* const avutil = platform::LoadLibraryA("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
        bool complete = true;
// The lookup stands before "&& complete" so that it runs for every function, even after one was
// missing.
#define NERITH_FFMPEG_RESOLVE(library, name) complete = platform::GetProcAddress(library, #name, calls.name) && complete;
        NERITH_FFMPEG_ENCODE_CALLS(NERITH_FFMPEG_RESOLVE)
#undef NERITH_FFMPEG_RESOLVE
        return complete ? &calls : nullptr;
    }();
    return loaded;
}

// Owns the contexts, the frame and the packet. The two streams belong to the format context and
// are not freed separately.
struct EncoderState {
    const FfmpegEncodeCalls& ff;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // The FFmpeg free calls accept pointers that are still null, so this works after a failure at
    // any stage. The output must be closed before the format context that holds its handle is
    // freed.
    ~EncoderState() {
        ff.av_packet_free(&packet);
        ff.av_frame_free(&frame);
        ff.avcodec_free_context(&video);
        ff.avcodec_free_context(&audio);
        if (format != nullptr) {
            if (format->pb != nullptr)
                ff.avio_closep(&format->pb);
            ff.avformat_free_context(format);
        }
    }
};

// Moves every packet the encoder has ready into the file. EAGAIN (it wants more input) and EOF (it
// is fully flushed) both end the loop as success. The one packet can be reused because the
// interleaved write takes over its contents and leaves it blank.
bool drain(EncoderState& state, AVCodecContext* codec, AVStream* stream) {
    const FfmpegEncodeCalls& ff = state.ff;
    for (;;) {
        const int received = ff.avcodec_receive_packet(codec, state.packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer may choose its own time base when the header is written. With a 1/25 codec
        // base and a 1/1000 stream base, time 10 becomes 400.
        ff.av_packet_rescale_ts(state.packet, codec->time_base, stream->time_base);
        state.packet->stream_index = stream->index;
        if (ff.av_interleaved_write_frame(state.format, state.packet) < 0)
            return false;
    }
}

// Returns false so that callers can report and leave in one statement; a null error pointer drops
// the message.
bool fail(std::string* error, const char* what) {
    if (error != nullptr)
        *error = what;
    return false;
}

} // namespace

// framesPerSecond must not be 0, since it is a time base denominator and a divisor for the audio
// length.
bool writePatternMovie(const std::string& path, uint32_t width, uint32_t height, uint32_t framesPerSecond,
                       uint32_t frameCount, bool withAudio, std::string* error) {
    const FfmpegEncodeCalls* calls = ffmpegEncodeCalls();
    if (calls == nullptr)
        return fail(error, "FFmpeg's libraries could not be loaded");
    const FfmpegEncodeCalls& ff = *calls;
    EncoderState state{ff};
    // Naming "asf" fixes the container whatever extension the path has.
    if (ff.avformat_alloc_output_context2(&state.format, nullptr, "asf", path.c_str()) < 0 || state.format == nullptr)
        return fail(error, "no ASF muxer");
    const AVCodec* videoCodec = ff.avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (videoCodec == nullptr)
        return fail(error, "no WMV2 encoder");
    state.videoStream = ff.avformat_new_stream(state.format, nullptr);
    state.video = ff.avcodec_alloc_context3(videoCodec);
    if (state.videoStream == nullptr || state.video == nullptr)
        return fail(error, "no video stream");
    state.video->width = int(width);
    state.video->height = int(height);
    state.video->time_base = AVRational{1, int(framesPerSecond)};
    state.video->framerate = AVRational{int(framesPerSecond), 1};
    state.video->pix_fmt = AV_PIX_FMT_YUV420P;
    state.video->gop_size = int(framesPerSecond);
    state.video->bit_rate = 200000;
    // Encoding the same frames gives the same bytes.
    state.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // This flag has to be set before the encoder is opened, as the codec header data is produced
    // then and copied into the stream parameters.
    if (state.format->oformat->flags & AVFMT_GLOBALHEADER)
        state.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (ff.avcodec_open2(state.video, videoCodec, nullptr) < 0 ||
        ff.avcodec_parameters_from_context(state.videoStream->codecpar, state.video) < 0)
        return fail(error, "WMV2 encoder refused the settings");
    state.videoStream->time_base = state.video->time_base;

    if (withAudio) {
        const AVCodec* audioCodec = ff.avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (audioCodec == nullptr)
            return fail(error, "no WMA2 encoder");
        state.audioStream = ff.avformat_new_stream(state.format, nullptr);
        state.audio = ff.avcodec_alloc_context3(audioCodec);
        if (state.audioStream == nullptr || state.audio == nullptr)
            return fail(error, "no audio stream");
        state.audio->sample_rate = 22050;
        state.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ff.av_channel_layout_default(&state.audio->ch_layout, 1);
        state.audio->bit_rate = 32000;
        // One tick per sample, so audio timestamps are plain sample positions.
        state.audio->time_base = AVRational{1, state.audio->sample_rate};
        state.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (state.format->oformat->flags & AVFMT_GLOBALHEADER)
            state.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ff.avcodec_open2(state.audio, audioCodec, nullptr) < 0 ||
            ff.avcodec_parameters_from_context(state.audioStream->codecpar, state.audio) < 0)
            return fail(error, "WMA2 encoder refused the settings");
        state.audioStream->time_base = state.audio->time_base;
    }

    state.format->flags |= AVFMT_FLAG_BITEXACT;
    // Opened only after the encoders accepted their settings, so a refusal there does not create
    // or truncate the file.
    if (ff.avio_open(&state.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail(error, "cannot create the file");
    if (ff.avformat_write_header(state.format, nullptr) < 0)
        return fail(error, "cannot write the header");
    state.frame = ff.av_frame_alloc();
    state.packet = ff.av_packet_alloc();
    if (state.frame == nullptr || state.packet == nullptr)
        return fail(error, "no memory");

    for (uint32_t f = 0; f < frameCount; ++f) {
        // The encoder may still hold the previous picture, so each frame gets a new buffer. Unref
        // also resets the fields, which is why format and size are set again.
        ff.av_frame_unref(state.frame);
        state.frame->format = AV_PIX_FMT_YUV420P;
        state.frame->width = int(width);
        state.frame->height = int(height);
        if (ff.av_frame_get_buffer(state.frame, 0) < 0)
            return fail(error, "no frame buffer");
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t rgb[3];
                patternColor(f, x, y, width, rgb);
                // Integer RGB to limited-range YUV. The bar's 240, 240, 240 gives 52928 / 256 + 16
                // = 222; frame 0's background 40, 60, 120 gives luma 68, u 157 and v 116.
                const int luma = (66 * rgb[0] + 129 * rgb[1] + 25 * rgb[2] + 128) / 256 + 16;
                // Rows are linesize bytes apart, which can be more than the width because of
                // padding.
                state.frame->data[0][y * uint32_t(state.frame->linesize[0]) + x] = uint8_t(luma);
                // Chroma has half the resolution both ways; the top-left pixel of each 2 x 2 block
                // supplies it, without averaging.
                if ((x & 1) == 0 && (y & 1) == 0) {
                    const int u = (-38 * rgb[0] - 74 * rgb[1] + 112 * rgb[2] + 128) / 256 + 128;
                    const int v = (112 * rgb[0] - 94 * rgb[1] - 18 * rgb[2] + 128) / 256 + 128;
                    state.frame->data[1][(y / 2) * uint32_t(state.frame->linesize[1]) + x / 2] = uint8_t(u);
                    state.frame->data[2][(y / 2) * uint32_t(state.frame->linesize[2]) + x / 2] = uint8_t(v);
                }
            }
        }
        state.frame->pts = f;
        if (ff.avcodec_send_frame(state.video, state.frame) < 0 || !drain(state, state.video, state.videoStream))
            return fail(error, "video encoding failed");
    }
    // A null frame tells the encoder that input has ended, so the next drain also gets the packets
    // it held back.
    ff.avcodec_send_frame(state.video, nullptr);
    if (!drain(state, state.video, state.videoStream))
        return fail(error, "video encoding failed");

    if (state.audio != nullptr) {
        // A frame_size of 0 means the encoder takes any length; 1024 is used then.
        const int samples = state.audio->frame_size > 0 ? state.audio->frame_size : 1024;
        // Widened before multiplying to avoid overflow. 45 frames at 30 per second give 33075
        // samples; the loop sends whole blocks, so with 1024 per block it sends 33, or 33792
        // samples.
        const int64_t total = int64_t(state.audio->sample_rate) * frameCount / framesPerSecond;
        for (int64_t at = 0; at < total; at += samples) {
            ff.av_frame_unref(state.frame);
            state.frame->format = state.audio->sample_fmt;
            state.frame->nb_samples = samples;
            if (ff.av_channel_layout_copy(&state.frame->ch_layout, &state.audio->ch_layout) < 0)
                return fail(error, "no audio layout");
            state.frame->sample_rate = state.audio->sample_rate;
            if (ff.av_frame_get_buffer(state.frame, 0) < 0)
                return fail(error, "no audio buffer");
            // Mono planar float has a single plane, and zero bytes are 0.0f, so this is silence.
            std::memset(state.frame->data[0], 0, size_t(samples) * sizeof(float));
            state.frame->pts = at;
            if (ff.avcodec_send_frame(state.audio, state.frame) < 0 || !drain(state, state.audio, state.audioStream))
                return fail(error, "audio encoding failed");
        }
        ff.avcodec_send_frame(state.audio, nullptr);
        if (!drain(state, state.audio, state.audioStream))
            return fail(error, "audio encoding failed");
    }
    // Must follow both flushes, since no packet can be written after the trailer.
    if (ff.av_write_trailer(state.format) < 0)
        return fail(error, "cannot finish the file");
    return true;
}

#else

bool writePatternMovie(const std::string&, uint32_t, uint32_t, uint32_t, uint32_t, bool, std::string* error) {
    if (error != nullptr)
        *error = "built without FFmpeg";
    return false;
}

#endif

} // namespace videoset
