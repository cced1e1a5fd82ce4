/*
 * Decodes a video container, from a file or a copy in memory, into pictures and stereo float sound
 * with FFmpeg. Both ways of opening fill a Source, whose callbacks feed the demuxer, and then
 * share one probe that is limited in bytes and time. After that next() pulls packets until a
 * picture is ready, passing on the sound it meets on the way, and convert() turns a picture into
 * RGBA. Sound has to be enabled before its packets are read, or they are dropped. The FFmpeg state
 * lives in Impl, and seek() resets the parts that depend on the position.
 */
#include "stage/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace stage {

namespace {

constexpr int kIoBufferSize = 64 * 1024;
// Containers with a header that lists their streams; nothing that can open other files or URLs.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// The worker is the decoding thread: at the book's sizes the decoder's own frame threads cost more
// in hand-over than they save (0.85 ms a 750 x 1334 picture with two, 0.56 ms with one).
constexpr int kDecoderThreads = 1;

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Where the container's bytes come from: a file or a copy in memory, with a budget for the probe.
struct Source {
    // Owned and closed by the destructor; while it is null, reads are served from bytes.
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> bytes;
    std::int64_t size = 0;
    // Follows the position of the file as well, for relative seeks.
    std::int64_t pos = 0;
    std::int64_t budget = -1; // bytes the probe may still read; -1: no limit
    bool overBudget = false;

    ~Source() {
        if (file) std::fclose(file);
    }

    // The read callback of the I/O context. A request is cut to what is left of the budget: with
    // 100 bytes left and 65536 wanted, at most 100 are read; once the budget is down to 0, the
    // next call fails with EFBIG.
    static int read(void* opaque, std::uint8_t* buf, int size) {
        auto* s = static_cast<Source*>(opaque);
        if (s->budget == 0) {
            // Kept as a flag so that openSource can tell this case from a file that is no video.
            s->overBudget = true;
            return AVERROR(EFBIG);
        }
        std::int64_t want = size;
        if (s->budget > 0) want = std::min(want, s->budget);
        std::int64_t got = 0;
        if (s->file) {
            got = static_cast<std::int64_t>(std::fread(buf, 1, static_cast<size_t>(want), s->file));
        } else {
            // At the end size - pos is 0, so nothing is copied and the end of the file is reported
            // below.
            got = std::max<std::int64_t>(0, std::min(want, s->size - s->pos));
            if (got > 0) std::memcpy(buf, s->bytes.data() + s->pos, static_cast<size_t>(got));
        }
        s->pos += got;
        // The test leaves -1 alone, so an unlimited source stays unlimited.
        if (s->budget > 0) s->budget -= got;
        // FFmpeg expects AVERROR_EOF at the end of the data, not 0.
        return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* s = static_cast<Source*>(opaque);
        std::int64_t to = 0;
        // AVSEEK_FORCE is a flag that may be mixed into whence; left in, it would keep the cases
        // from matching.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            // A question about the size, which moves nothing.
            return s->size;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = s->pos + offset;
            break;
        case SEEK_END:
            to = s->size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // The end itself is a valid position: with a size of 1000, 1000 is accepted and the next
        // read reports the end, while 1001 is refused.
        if (to < 0 || to > s->size) return AVERROR(EINVAL);
        if (s->file && fseeko(s->file, static_cast<off_t>(to), SEEK_SET) != 0) return AVERROR(EIO);
        // Changed only after the file has moved, so a refused seek leaves it as it was.
        s->pos = to;
        return to;
    }
};

// A container may not open further files or URLs.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// "1.234 s": where decoding stopped, for the error text.
std::string at(double time) {
    char text[32];
    // The last time is -1 until a picture has come out, so a failure before that reads "0.000 s".
    std::snprintf(text, sizeof text, "%.3f s", time < 0 ? 0.0 : time);
    return text;
}

double seconds(std::int64_t ts, AVRational base) {
    // With a time base of 1/90000 a stamp of 180000 gives 2.0 s.
    return static_cast<double>(ts) * av_q2d(base);
}

} // namespace

// What FFmpeg allocates for one decoder, with the progress of decoding. openSource fills it step
// by step and may give up at several points, so the destructor has to cope with members that are
// still null; the free functions it calls accept that.
struct VideoDecoder::Impl {
    // The I/O context holds a bare pointer to this. It outlives the context because members are
    // destroyed after the destructor's body has run.
    std::unique_ptr<Source> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* audioFrame = nullptr;
    // Interleaved stereo, reused from call to call: what the sound callback receives is
    // overwritten by the next piece.
    std::vector<float> resampled;
    // The maximum stands for no deadline.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    double origin = 0;        // the video stream's start, in seconds
    double frameDuration = 0; // from the stream's frame rate, when a picture gives none
    // -1 until the first picture after opening or seeking.
    double lastTime = -1;
    int audioRate = 0;
    double audioNext = -1; // time of the next resampled frame; < 0 until the first one
    // Set once the null packet that makes the decoder give up its held-back pictures has been
    // sent.
    bool videoFlushed = false;
    bool audioFlushed = false;
    bool ended = false;

    ~Impl() {
        sws_freeContext(sws);
        swr_free(&swr);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io) {
            // Closing the format leaves custom I/O alone, so it is freed here, after its last
            // user. The buffer is taken from the context because FFmpeg may have replaced the one
            // it was given.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

void VideoDecoder::FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

VideoDecoder::VideoDecoder() : _impl(std::make_unique<Impl>()) {}

VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& fullPath, std::string& error) {
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    auto source = std::make_unique<Source>();
    source->file = std::fopen(fullPath.c_str(), "rb");
    if (!source->file) {
        error = "cannot open the file";
        return nullptr;
    }
    // The size is measured once; it then limits every seek and answers the demuxer's size queries.
    if (fseeko(source->file, 0, SEEK_END) != 0 || (source->size = ftello(source->file)) < 0 ||
        fseeko(source->file, 0, SEEK_SET) != 0) {
        error = "cannot read the file";
        return nullptr;
    }
    decoder->_impl->source = std::move(source);
    return openSource(std::move(decoder), fullPath, error);
}

std::unique_ptr<VideoDecoder> VideoDecoder::openBytes(const void* data, std::size_t size,
                                                      std::string& error) {
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    auto source = std::make_unique<Source>();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so the caller may free its own after this call. Null or a size of 0
    // leaves an empty source, which reports its end at the first read.
    if (bytes && size > 0) source->bytes.assign(bytes, bytes + size);
    source->size = static_cast<std::int64_t>(source->bytes.size());
    decoder->_impl->source = std::move(source);
    return openSource(std::move(decoder), "memory", error);
}

// The shared second half of opening. It owns the decoder and returns it only when everything is
// set up; an early return destroys it, and Impl frees what was made so far.
std::unique_ptr<VideoDecoder> VideoDecoder::openSource(std::unique_ptr<VideoDecoder> decoder,
                                                       const std::string& name, std::string& error) {
    static std::once_flag quiet;
    // Failures come back as results and are reported by the caller; the library's own lines would
    // go to stderr from any thread.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    Impl& m = *decoder->_impl;
    // Both limits have to stand before avformat_open_input, which already reads through the
    // source.
    m.source->budget = kProbeBytes;
    m.deadline = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(static_cast<std::int64_t>(kProbeSeconds * 1e6));

    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer)
        m.io = avio_alloc_context(buffer, kIoBufferSize, 0, m.source.get(), &Source::read, nullptr,
                                  &Source::seek);
    if (!m.io) {
        // Without a context the buffer still belongs to this function; av_free also takes null.
        av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    m.format = avformat_alloc_context();
    if (!m.format) {
        error = "out of memory";
        return nullptr;
    }
    m.format->pb = m.io;
    m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m.format->io_open = &refuseNestedOpen;
    // FFmpeg polls this during blocking work and gives up when it returns 1. The bare pointer
    // stays good when the unique_ptr is moved, since the decoder itself does not move.
    m.format->interrupt_callback.callback = [](void* opaque) {
        return static_cast<VideoDecoder*>(opaque)->interrupted() ? 1 : 0;
    };
    m.format->interrupt_callback.opaque = decoder.get();
    // Must come from FFmpeg's allocator, because the format context frees the string itself.
    m.format->format_whitelist = av_strdup(kFormats);
    m.format->probesize = kProbeBytes;

    // With the I/O context already set, the name is not opened; it only serves as a hint to the
    // format.
    int code = avformat_open_input(&m.format, name.c_str(), nullptr, nullptr);
    if (code < 0) {
        // A failed open frees the context but leaves our I/O alone.
        m.format = nullptr;
        error = m.source->overBudget ? "the header is larger than the probe allows"
                                     : "not a video this player reads (" + averror(code) + ")";
        return nullptr;
    }

    const AVCodec* videoCodec = nullptr;
    // Picks the stream together with its decoder; a result of 0 or more is the stream's index.
    code = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (code == AVERROR_DECODER_NOT_FOUND) {
        error = "no decoder for its video stream";
        return nullptr;
    }
    if (code < 0 || !videoCodec) {
        error = "no video stream";
        return nullptr;
    }
    decoder->_videoIndex = code;
    AVStream* stream = m.format->streams[code];
    const AVCodecParameters* par = stream->codecpar;
    // No packets are decoded to find out about the streams, so the size has to be in the header
    // already.
    if (par->width <= 0 || par->height <= 0) {
        error = "no picture size in its header";
        return nullptr;
    }
    if (par->width > kMaxSide || par->height > kMaxSide) {
        error = "a picture of " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                " is larger than " + std::to_string(kMaxSide) + " a side";
        return nullptr;
    }
    decoder->_width = par->width;
    decoder->_height = par->height;
    decoder->_codecName = videoCodec->name;

    m.video = avcodec_alloc_context3(videoCodec);
    if (!m.video || avcodec_parameters_to_context(m.video, par) < 0) {
        error = "out of memory";
        return nullptr;
    }
    m.video->pkt_timebase = stream->time_base;
    m.video->thread_count = kDecoderThreads;
    // The size in the header was checked above, but a stream can change it later. This limit is an
    // area, which a long and narrow picture could still meet, so next() checks each side again.
    m.video->max_pixels = static_cast<std::int64_t>(kMaxSide) * kMaxSide;
    // An error in the middle ends the pictures there instead of showing concealed garbage.
    m.video->err_recognition |= AV_EF_EXPLODE;
    if ((code = avcodec_open2(m.video, videoCodec, nullptr)) < 0) {
        error = "its " + decoder->_codecName + " decoder cannot start (" + averror(code) + ")";
        return nullptr;
    }

    // Takes the first sound stream that has a decoder and drops the packets of the others. With
    // video in stream 0, undecodable sound in 1 and AAC in 2, stream 1 is discarded and 2 becomes
    // the sound.
    for (unsigned i = 0; i < m.format->nb_streams; ++i) {
        AVStream* s = m.format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && decoder->_audioIndex < 0 &&
            avcodec_find_decoder(s->codecpar->codec_id))
            decoder->_audioIndex = static_cast<int>(i);
        else if (static_cast<int>(i) != decoder->_videoIndex)
            s->discard = AVDISCARD_ALL;
    }
    // Sound is read only once it is asked for.
    if (decoder->_audioIndex >= 0) m.format->streams[decoder->_audioIndex]->discard = AVDISCARD_ALL;

    // Times are given relative to this: in a stream that starts at 0.5 s, the picture stamped 0.5
    // s has time 0.
    if (stream->start_time != AV_NOPTS_VALUE) m.origin = seconds(stream->start_time, stream->time_base);
    // The container's duration comes first, in units of AV_TIME_BASE; the video stream's own is
    // the fallback.
    if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0)
        decoder->_duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        decoder->_duration = seconds(stream->duration, stream->time_base);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The inverse of the rate: 30000/1001 pictures a second give about 0.0334 s each.
    if (rate.num > 0 && rate.den > 0) m.frameDuration = av_q2d(av_inv_q(rate));

    m.packet = av_packet_alloc();
    m.audioFrame = av_frame_alloc();
    if (!m.packet || !m.audioFrame) {
        error = "out of memory";
        return nullptr;
    }
    // The probe is over: decoding reads the rest of the file at its own pace.
    m.source->budget = -1;
    m.deadline = std::chrono::steady_clock::time_point::max();
    return decoder;
}

// Polled by FFmpeg through the callback set in openSource. After the probe the deadline is the
// maximum, so only the optional _interrupt can stop the work.
bool VideoDecoder::interrupted() {
    if (_interrupt && _interrupt()) return true;
    return std::chrono::steady_clock::now() > _impl->deadline;
}

// Opens the sound decoder and a resampler to stereo floats at the given rate. m.audio is set only
// when both are ready, so after a failure the pictures still decode and the call may be repeated.
bool VideoDecoder::enableAudio(int sampleRate) {
    Impl& m = *_impl;
    if (_audioIndex < 0 || sampleRate <= 0) return false;
    // A second call builds nothing: it succeeds only for the rate that is already set.
    if (m.audio) return m.audioRate == sampleRate;
    AVStream* stream = m.format->streams[_audioIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx || avcodec_parameters_to_context(ctx, stream->codecpar) < 0 ||
        avcodec_open2(ctx, codec, nullptr) < 0 || ctx->sample_rate <= 0 || ctx->ch_layout.nb_channels <= 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    ctx->pkt_timebase = stream->time_base;
    AVChannelLayout in;
    // Some streams give a number of channels but no layout. The resampler needs one, so the usual
    // layout for that number is taken, such as stereo for 2.
    if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, ctx->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &ctx->ch_layout) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int code = swr_alloc_set_opts2(&m.swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &in, ctx->sample_fmt,
                                         ctx->sample_rate, 0, nullptr);
    // The resampler has its own copy by now, so this one is released before the result is looked
    // at.
    av_channel_layout_uninit(&in);
    if (code < 0 || swr_init(m.swr) < 0) {
        swr_free(&m.swr);
        avcodec_free_context(&ctx);
        return false;
    }
    m.audio = ctx;
    m.audioRate = sampleRate;
    // Lifts the discard set in openSource, so the demuxer hands out sound packets from here on.
    stream->discard = AVDISCARD_DEFAULT;
    return true;
}

// Ends decoding with a text: next() answers Error from then on, until seek() clears it. Only a
// negative code adds FFmpeg's own words.
bool VideoDecoder::fail(const std::string& what, int code) {
    _error = what + (code < 0 ? " (" + averror(code) + ")" : std::string());
    _impl->ended = true;
    return false;
}

// Resamples one decoded frame and passes it on with its time. A null frame draws out what the
// resampler still holds.
void VideoDecoder::emitAudio(const AudioCallback& audio, AVFrame* frame) {
    Impl& m = *_impl;
    if (!m.swr) return;
    // An upper bound that counts the samples still buffered in the resampler. From 44100 to 48000
    // Hz a frame of 1024 makes about 1115; the true number is what swr_convert returns.
    const int capacity = swr_get_out_samples(m.swr, frame ? frame->nb_samples : 0);
    if (capacity <= 0) return;
    m.resampled.resize(static_cast<size_t>(capacity) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(m.resampled.data());
    const int got = swr_convert(m.swr, &out, capacity,
                                frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                frame ? frame->nb_samples : 0);
    if (got <= 0) return;
    // A broken stream may decode to samples that are not numbers; they would poison the whole mix.
    for (size_t i = 0; i < static_cast<size_t>(got) * 2; ++i)
        if (!std::isfinite(m.resampled[i])) m.resampled[i] = 0.0f;
    // Only the first piece takes its time from the stream. Later ones count output frames, so
    // uneven stamps open no gaps: at 48000 Hz, 480 frames move the time on by 0.01 s.
    if (m.audioNext < 0) {
        const AVStream* stream = m.format->streams[_audioIndex];
        const std::int64_t ts = frame ? frame->best_effort_timestamp : AV_NOPTS_VALUE;
        // Sound from before the video stream's start gets time 0, not a negative one.
        m.audioNext = ts != AV_NOPTS_VALUE ? std::max(0.0, seconds(ts, stream->time_base) - m.origin) : 0.0;
    }
    if (audio) audio(m.resampled.data(), got, m.audioNext);
    m.audioNext += static_cast<double>(got) / m.audioRate;
}

void VideoDecoder::drainAudio(const AudioCallback& audio) {
    Impl& m = *_impl;
    // Needing more input, the end and an error all just leave the loop, so trouble in the sound
    // does not stop the pictures.
    while (avcodec_receive_frame(m.audio, m.audioFrame) >= 0) {
        emitAudio(audio, m.audioFrame);
        av_frame_unref(m.audioFrame);
    }
}

// Gives the next picture, feeding the decoder packets for as long as it asks for more. The sound
// callback runs inside this call, on the same thread, and may be called several times or not at
// all before a picture comes back.
VideoDecoder::Status VideoDecoder::next(Picture& picture, const AudioCallback& audio) {
    Impl& m = *_impl;
    // Once ended, each further call repeats the same answer without touching the decoder.
    if (m.ended) return _error.empty() ? Status::End : Status::Error;
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!frame) {
        fail("out of memory", 0);
        return Status::Error;
    }
    for (;;) {
        // Receiving comes before reading, since the decoder may still hold pictures from earlier
        // packets.
        int code = avcodec_receive_frame(m.video, frame.get());
        if (code >= 0) {
            if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide ||
                frame->height > kMaxSide) {
                fail("a picture of " + std::to_string(frame->width) + "x" + std::to_string(frame->height), 0);
                return Status::Error;
            }
            const AVStream* stream = m.format->streams[_videoIndex];
            const std::int64_t ts = frame->best_effort_timestamp;
            double duration =
                frame->pkt_duration > 0 ? seconds(frame->pkt_duration, stream->time_base) : m.frameDuration;
            double time =
                ts != AV_NOPTS_VALUE ? seconds(ts, stream->time_base) - m.origin : m.lastTime + duration;
            // Time never runs backwards, whatever the stamps say.
            if (m.lastTime >= 0 && time < m.lastTime) time = m.lastTime;
            m.lastTime = time;
            picture.time = time;
            picture.duration = std::max(0.0, duration);
            picture.frame = std::move(frame);
            return Status::Picture;
        }
        if (code == AVERROR_EOF) {
            // The sound is drained once, after the last picture: first the frames left in the
            // decoder, then the tail in the resampler, which belongs behind them.
            if (m.audio && !m.audioFlushed) {
                m.audioFlushed = true;
                avcodec_send_packet(m.audio, nullptr);
                drainAudio(audio);
                emitAudio(audio, nullptr);
            }
            m.ended = true;
            return Status::End;
        }
        if (code != AVERROR(EAGAIN)) {
            fail("decoding stopped at " + at(m.lastTime), code);
            return Status::Error;
        }
        // The file is used up and the decoder still wants input, so no more pictures can come;
        // reading on would not end.
        if (m.videoFlushed) {
            m.ended = true;
            return Status::End;
        }

        code = av_read_frame(m.format, m.packet);
        if (code == AVERROR_EOF) {
            m.videoFlushed = true;
            // A null packet switches the decoder to draining; the loop then collects the pictures
            // it held back.
            avcodec_send_packet(m.video, nullptr);
            continue;
        }
        if (code < 0) {
            fail("reading stopped at " + at(m.lastTime), code);
            return Status::Error;
        }
        if (m.packet->stream_index == _videoIndex) {
            code = avcodec_send_packet(m.video, m.packet);
            // The packet is released in every branch, before any return, so that its data does not
            // leak when the next one is read into it.
            av_packet_unref(m.packet);
            if (code < 0 && code != AVERROR(EAGAIN)) {
                fail("decoding stopped at " + at(m.lastTime), code);
                return Status::Error;
            }
        } else if (m.audio && m.packet->stream_index == _audioIndex) {
            // A broken sound packet is skipped; the pictures go on.
            if (avcodec_send_packet(m.audio, m.packet) >= 0) drainAudio(audio);
            av_packet_unref(m.packet);
        } else {
            av_packet_unref(m.packet);
        }
    }
}

// Writes _width * _height * 4 bytes, rows from the top and without padding, so rgba needs room for
// that: 4,002,000 bytes for 750 x 1334. A picture whose size differs from the header's is scaled
// to it.
bool VideoDecoder::convert(const Picture& picture, std::uint8_t* rgba) {
    Impl& m = *_impl;
    const AVFrame* f = picture.frame.get();
    if (!f || !rgba) return false;
    // Reuses the context while size and format stay the same and replaces it when they change, so
    // the result has to be stored back.
    m.sws = sws_getCachedContext(m.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), _width,
                                 _height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.sws) return false;
    // The stream's own matrix and range, when it names them; BT.601 otherwise.
    const int matrix = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int fullRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output is full range. 1 << 16 is 1.0 in 16.16 fixed point, which leaves contrast and
    // saturation as they are.
    sws_setColorspaceDetails(m.sws, sws_getCoefficients(matrix), fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
    int strides[4] = {_width * 4, 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than the full height counts as a
    // failure.
    return sws_scale(m.sws, f->data, f->linesize, 0, f->height, planes, strides) == _height;
}

// Goes to a key picture at or before the time, so next() may first return earlier pictures, which
// the caller has to skip. It also revives a decoder that has ended or failed.
bool VideoDecoder::seek(double to) {
    Impl& m = *_impl;
    const AVStream* stream = m.format->streams[_videoIndex];
    // Back to the stream's own clock: 2 s with an origin of 0.5 s and a time base of 1/90000 is
    // stamp 225000.
    const std::int64_t ts = static_cast<std::int64_t>((to + m.origin) / av_q2d(stream->time_base));
    if (av_seek_frame(m.format, _videoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops pictures held from the old position. A decoder that was drained also takes no new
    // packets until it is flushed.
    avcodec_flush_buffers(m.video);
    if (m.audio) {
        avcodec_flush_buffers(m.audio);
        // Starting the resampler again drops the sound it buffered before the jump.
        swr_init(m.swr);
    }
    // Makes the next piece of sound take its time from the stream again.
    m.audioNext = -1;
    m.lastTime = -1;
    m.videoFlushed = m.audioFlushed = m.ended = false;
    _error.clear();
    return true;
}

} // namespace stage
