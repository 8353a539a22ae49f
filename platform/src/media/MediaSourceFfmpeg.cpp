// The media graph's built-in source backend: FFmpeg demultiplexes the file, decodes its first
// video stream into BGRA pictures (A8R8G8B8 in memory order) and decodes its audio, which is
// dropped. Built only with NERITH_WITH_FFMPEG; otherwise there is no backend. FFmpeg's libraries are
// opened when the backend is first asked for, not at start: they bring in over a hundred shared
// libraries, whose loading would otherwise slow every start of every program that links this layer.
#include "platform/media/MediaGraph.h"

#if NERITH_WITH_FFMPEG

#include "platform/system/Library.h"

#include "../files/FileRefusals.h"
#include "../files/HostPaths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace platform::media {

namespace {

// The FFmpeg functions the backend calls, each with the library that exports it.
#define NERITH_FFMPEG_DECODE_CALLS(X) \
    X(avformat, avformat_open_input) X(avformat, avformat_find_stream_info) \
    X(avformat, av_find_best_stream) X(avformat, av_seek_frame) X(avformat, av_read_frame) \
    X(avformat, avformat_close_input) X(avcodec, av_packet_alloc) X(avcodec, av_packet_free) \
    X(avcodec, av_packet_unref) X(avcodec, avcodec_flush_buffers) X(avcodec, avcodec_receive_frame) \
    X(avcodec, avcodec_send_packet) X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_open2) X(avcodec, avcodec_free_context) \
    X(avutil, av_frame_alloc) X(avutil, av_frame_free) X(avutil, av_frame_unref) X(avutil, av_rescale_q) \
    X(avutil, av_get_bytes_per_sample) \
    X(swscale, sws_getCachedContext) X(swscale, sws_scale) X(swscale, sws_freeContext)

// Each field takes its function's type from the FFmpeg headers, so a call through the table is
// checked like a direct call. The field has the function's own name, hence the global qualifier
// inside decltype.
struct FfmpegCalls {
#define NERITH_FFMPEG_DECLARE(library, name) decltype(&::name) name = nullptr;
    NERITH_FFMPEG_DECODE_CALLS(NERITH_FFMPEG_DECLARE)
#undef NERITH_FFMPEG_DECLARE
};

// The libraries of the major versions the build compiled against, opened once; null when one of
// them or one of its functions is missing, which leaves the build without a backend.
const FfmpegCalls* ffmpegCalls() {
    // The static's initializer runs once, even with concurrent first callers, and its outcome is
    // kept either way: after a failure later calls return null without trying the libraries again.
    static const FfmpegCalls* const loaded = []() -> const FfmpegCalls* {
        static FfmpegCalls calls;
        // The major version belongs in the file name because this code reads FFmpeg's structs
        // directly, with the field offsets of the headers it was built with. A header major of 60,
        // for example, asks for libavformat.so.60. The four variable names must match the library
        // names in the call list, since the resolve macro uses them as handles.
        void* const avformat = LoadLibraryA("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
        void* const avcodec = LoadLibraryA("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
        void* const avutil = LoadLibraryA("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
        void* const swscale = LoadLibraryA("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
        bool complete = true;
// The lookup stands before "&& complete" so that it still runs after an earlier one has failed.
#define NERITH_FFMPEG_RESOLVE(library, name) complete = GetProcAddress(library, #name, calls.name) && complete;
        NERITH_FFMPEG_DECODE_CALLS(NERITH_FFMPEG_RESOLVE)
#undef NERITH_FFMPEG_RESOLVE
        return complete ? &calls : nullptr;
    }();
    return loaded;
}

// The time unit of every position and duration this source hands out: one second is 10,000,000
// units.
constexpr AVRational kHundredNanoseconds = {1, 10'000'000};

// One opened file with its decoders. open() must succeed before the other methods are used; seek()
// and nextFrame() then share the demuxer position, the decoder state, m_packet and m_frame, so
// calls must not overlap.
class FfmpegSource final : public MediaSource {
public:
    explicit FfmpegSource(const FfmpegCalls& ff) : m_ff(ff) {}

    // Also cleans up after an open() that stopped halfway: the members start as null, and each of
    // these FFmpeg calls accepts a null object.
    ~FfmpegSource() override {
        m_ff.sws_freeContext(m_scaler);
        m_ff.av_frame_free(&m_frame);
        m_ff.av_packet_free(&m_packet);
        m_ff.avcodec_free_context(&m_video);
        m_ff.avcodec_free_context(&m_audio);
        m_ff.avformat_close_input(&m_format);
    }

    bool open(const std::string& path) {
        if (m_ff.avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0)
            return false;
        if (m_ff.avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        m_videoIndex = m_ff.av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        m_audioIndex = m_ff.av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        // A missing stream leaves its index negative and does not count as undecodable; only a
        // stream that was found but whose decoder would not open clears m_decodable. The file
        // still opens if the other stream has a decoder.
        if (m_videoIndex >= 0 && !openDecoder(m_videoIndex, &m_video))
            m_decodable = false;
        if (m_audioIndex >= 0 && !openDecoder(m_audioIndex, &m_audio))
            m_decodable = false;
        if (m_video == nullptr && m_audio == nullptr)
            return false;
        m_packet = m_ff.av_packet_alloc();
        m_frame = m_ff.av_frame_alloc();
        if (m_packet == nullptr || m_frame == nullptr)
            return false;
        // The container's duration is in microseconds, so 2,500,000 becomes 25,000,000. Without
        // one, the video stream's own duration is converted from that stream's time base; failing
        // both, the duration stays 0.
        if (m_format->duration > 0)
            m_duration = m_ff.av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kHundredNanoseconds);
        else if (m_videoIndex >= 0 && m_format->streams[m_videoIndex]->duration > 0)
            m_duration = m_ff.av_rescale_q(m_format->streams[m_videoIndex]->duration,
                                      m_format->streams[m_videoIndex]->time_base, kHundredNanoseconds);
        return true;
    }

    uint32_t width() const override { return m_video != nullptr ? uint32_t(m_video->width) : 0; }
    uint32_t height() const override { return m_video != nullptr ? uint32_t(m_video->height) : 0; }
    int64_t duration() const override { return m_duration; }
    bool hasVideo() const override { return m_video != nullptr; }
    bool hasAudio() const override { return m_audio != nullptr; }
    bool allStreamsDecodable() const override { return m_decodable; }
    AudioFormat audioFormat() const override {
        if (m_audio == nullptr)
            return MediaSource::audioFormat();
        // The coded sample depth where the stream records it, else that of the decoded samples.
        const int bits = m_audio->bits_per_raw_sample > 0 ? m_audio->bits_per_raw_sample
                                                          : m_ff.av_get_bytes_per_sample(m_audio->sample_fmt) * 8;
        // Negative values are raised to 0 first, as the unsigned casts would turn them into huge
        // numbers.
        return AudioFormat{uint16_t(std::max(m_audio->ch_layout.nb_channels, 0)), uint32_t(std::max(m_audio->sample_rate, 0)),
                           uint16_t(std::max(bits, 0))};
    }

    bool seek(int64_t time) override {
        if (m_video == nullptr)
            return false;
        const AVStream* stream = m_format->streams[m_videoIndex];
        // The demuxer seeks in the stream's time base: with 1/25, a time of 10,000,000 becomes 25.
        const int64_t target = m_ff.av_rescale_q(time, kHundredNanoseconds, stream->time_base);
        // The backward flag lands on a key frame at or before the target, since decoding can't
        // start between key frames. If that fails, the start of the stream is tried.
        if (m_ff.av_seek_frame(m_format, m_videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
            m_ff.av_seek_frame(m_format, m_videoIndex, 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Flushing discards pictures buffered from the old position and lets a decoder that was
        // already drained accept packets again.
        m_ff.avcodec_flush_buffers(m_video);
        if (m_audio != nullptr)
            m_ff.avcodec_flush_buffers(m_audio);
        // Pictures between the key frame and the requested time still have to be decoded;
        // convert() drops them by this mark.
        m_skipBefore = time;
        m_draining = false;
        return true;
    }

    bool nextFrame(DecodedFrame& frame) override {
        if (m_video == nullptr)
            return false;
        // Takes finished pictures from the decoder first and reads another packet only when it
        // asks for input. One packet may yield no picture or several.
        for (;;) {
            const int received = m_ff.avcodec_receive_frame(m_video, m_frame);
            if (received == 0) {
                if (convert(frame))
                    return true;
                // The picture was dropped, not the stream ended, so the next one is fetched.
                continue;
            }
            if (received == AVERROR_EOF || (received != AVERROR(EAGAIN)))
                return false;
            // A decoder that still wants input after the end was signalled has nothing more to
            // give; without this check the loop would not end.
            if (m_draining)
                return false;
            if (m_ff.av_read_frame(m_format, m_packet) < 0) {
                // A read error counts as the end of the file. The null packet makes the decoder
                // release the pictures it holds back for reordering, which the following rounds
                // collect.
                m_draining = true;
                m_ff.avcodec_send_packet(m_video, nullptr);
                continue;
            }
            if (m_packet->stream_index == m_videoIndex) {
                // The decoder has just reported that it needs input, so it has room for this
                // packet. For the same reason m_frame is empty here and can be lent to the audio
                // decoder below.
                m_ff.avcodec_send_packet(m_video, m_packet);
            } else if (m_packet->stream_index == m_audioIndex && m_audio != nullptr) {
                // No sound card: audio is decoded to keep the stream honest, then dropped.
                if (m_ff.avcodec_send_packet(m_audio, m_packet) == 0)
                    while (m_ff.avcodec_receive_frame(m_audio, m_frame) == 0)
                        m_ff.av_frame_unref(m_frame);
            }
            // Runs for packets of unused streams too, as each successful read hands over a new
            // reference.
            m_ff.av_packet_unref(m_packet);
        }
    }

private:
    bool openDecoder(int index, AVCodecContext** context) {
        const AVCodec* codec = m_ff.avcodec_find_decoder(m_format->streams[index]->codecpar->codec_id);
        if (codec == nullptr)
            return false;
        *context = m_ff.avcodec_alloc_context3(codec);
        if (*context == nullptr ||
            m_ff.avcodec_parameters_to_context(*context, m_format->streams[index]->codecpar) < 0 ||
            m_ff.avcodec_open2(*context, codec, nullptr) < 0) {
            // Also resets the pointer to null, by which the other methods recognise a stream
            // without a decoder.
            m_ff.avcodec_free_context(context);
            return false;
        }
        return true;
    }

    // Turns the picture in m_frame into the caller's frame, or returns false if it is to be
    // skipped. Every path releases m_frame.
    bool convert(DecodedFrame& frame) {
        const AVStream* stream = m_format->streams[m_videoIndex];
        int64_t pts = m_frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : 0;
        // Times count from the stream's first timestamp: with a start of 50, a time base of 1/25
        // and a timestamp of 60, the result is 4,000,000.
        const int64_t start = m_ff.av_rescale_q(pts - (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0),
                                           stream->time_base, kHundredNanoseconds);
        int64_t length = m_frame->pkt_duration > 0 ? m_ff.av_rescale_q(m_frame->pkt_duration, stream->time_base,
                                                               kHundredNanoseconds)
                                               : 0;
        // Without a packet duration the length is one frame period, at 25 frames a second if the
        // average rate is unknown too, which gives 400,000.
        if (length <= 0) {
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : AVRational{25, 1};
            length = m_ff.av_rescale_q(1, av_inv_q(rate), kHundredNanoseconds);
        }
        // The end is exclusive. After a seek to 10,000,000, a picture spanning 9,600,000 to
        // 10,000,000 is dropped and the one starting at 10,000,000 is kept; a picture that spans
        // the requested time is kept as well.
        if (start + length <= m_skipBefore) {
            m_ff.av_frame_unref(m_frame);
            return false;
        }
        const uint32_t w = uint32_t(m_frame->width);
        const uint32_t h = uint32_t(m_frame->height);
        // The context is reused while size and format stay the same and replaced when they change
        // in mid-stream. Source and target sizes are equal, so only the pixel format is converted.
        m_scaler = m_ff.sws_getCachedContext(m_scaler, int(w), int(h), AVPixelFormat(m_frame->format), int(w), int(h),
                                        AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (m_scaler == nullptr) {
            m_ff.av_frame_unref(m_frame);
            return false;
        }
        frame.width = w;
        frame.height = h;
        frame.start = start;
        frame.end = start + length;
        // Rows are packed without padding: 640 by 480 gives a pitch of 2,560 and 1,228,800 bytes.
        // Widening w first keeps the product from being computed in 32 bits.
        frame.pixels.resize(size_t(w) * h * 4);
        uint8_t* planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
        const int pitches[4] = {int(w * 4), 0, 0, 0};
        m_ff.sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, int(h), planes, pitches);
        m_ff.av_frame_unref(m_frame);
        return true;
    }

    const FfmpegCalls& m_ff;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    int64_t m_duration = 0;
    int64_t m_skipBefore = 0;
    bool m_decodable = true;
    bool m_draining = false;
};

std::unique_ptr<MediaSource> openFfmpegSource(const std::string& path) {
    const FfmpegCalls* ff = ffmpegCalls();
    if (ff == nullptr)
        return nullptr;
    // The game names its movies by drive path, as DirectShow takes them; FFmpeg opens host paths.
    std::string hostPath;
    if (!hostPathOfDrivePath(path, hostPath))
        hostPath = path;
    // The file protocol's open would wait for ever on a named pipe and read a device without end.
    struct stat info;
    // A path that can't be examined falls through, and FFmpeg's open decides. Directories are
    // refused without a report.
    if (::stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (!S_ISDIR(info.st_mode))
            reportNotRegularFile(hostPath.c_str(), info.st_mode);
        return nullptr;
    }
    auto source = std::make_unique<FfmpegSource>(*ff);
    if (!source->open(hostPath))
        return nullptr;
    return source;
}

} // namespace

// Asking for the factory is what loads the libraries; openFfmpegSource then gets the same table
// back.
MediaSourceFactory builtInMediaSource() { return ffmpegCalls() != nullptr ? &openFfmpegSource : nullptr; }

} // namespace platform::media

#else

namespace platform::media {

MediaSourceFactory builtInMediaSource() { return nullptr; }

} // namespace platform::media

#endif
