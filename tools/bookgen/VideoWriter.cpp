/*
 * Renders a title card with a moving bar and a synthetic chord, and encodes both into an MP4.
 * Setup runs in a fixed order: muxer, encoders, frame buffers, colour converter, output file,
 * header. One loop then produces, for each picture, the sound up to that picture's end followed by
 * the picture itself, so the two streams stay close together in the file. At the end both encoders
 * are drained before the trailer is written. A single Encoding object owns the libav resources, so
 * an early return releases whatever exists by then.
 */
#include "VideoWriter.h"

#include "Artist.h"
#include "Canvas.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace bookgen {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBarMargin = 40;

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything the encoding holds, freed in one place whatever step fails.
struct Encoding {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // Set once avio_open has succeeded; only then is there a file handle to close.
    bool opened = false;

    ~Encoding() {
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The handle is reached through the context, so it must be closed before the context is
        // freed.
        if (out && opened) avio_closep(&out->pb);
        avformat_free_context(out);
    }

    // Sends a frame (null: the end) and writes every packet it gives.
    int encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int code = avcodec_send_frame(codec, frame);
        if (code < 0) return code;
        // One frame may yield no packet or several, so the encoder is emptied until it asks for
        // more input (EAGAIN) or has ended (EOF). Both are normal outcomes.
        for (;;) {
            code = avcodec_receive_packet(codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
            if (code < 0) return code;
            // Encoders stamp in their own time base, while the muxer may have chosen another for
            // the stream. With a stream base of 1/15360, picture 1 at 30 fps becomes 512.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so the same one
            // can be used for the next round.
            code = av_interleaved_write_frame(out, packet);
            if (code < 0) return code;
        }
    }
};

// The chord of the sound track, faded in and out so it neither clicks nor starts abruptly.
float chord(int channel, std::int64_t i, std::int64_t total) {
    const double t = static_cast<double>(i) / kSampleRate;
    // The smallest of full level, the rise over the first 0.1 s and the fall over the last 0.1 s:
    // at 0.05 s the fade is 0.5.
    const double fade = std::min({1.0, t / 0.1, static_cast<double>(total - i) / kSampleRate / 0.1});
    // Each channel has its own note and both share the one at 277.18 Hz; the amplitudes add up to
    // at most 0.3, well below clipping.
    const double f = channel == 0 ? 220.0 : 330.0;
    const double v = 0.2 * std::sin(2 * M_PI * f * t) + 0.1 * std::sin(2 * M_PI * 277.18 * t);
    return static_cast<float>(std::max(0.0, fade) * v);
}

} // namespace

int VideoWriter::barTop(int frame, int frames, int height) {
    // For a height of 1334 the travel is 1334 - 80 - 40 = 1214 rows. Pictures too low for any
    // travel get 0, which leaves the bar at the margin.
    const int travel = std::max(0, height - 2 * kBarMargin - kBarHeight);
    // Multiplying before dividing keeps rounding from adding up: of 90 pictures the first is at
    // 40, number 45 at 653 and the last at 1254. A single picture would divide by zero, so it
    // takes the start position.
    return kBarMargin + (frames > 1 ? frame * travel / (frames - 1) : 0);
}

bool VideoWriter::write(const std::string& path, const VideoParams& p, Artist& artist, std::string& error) {
    // YUV 4:2:0 stores colour at half the width and height, hence the even sizes.
    if (p.width <= 0 || p.height <= 0 || p.width % 2 || p.height % 2 || p.fps <= 0 || p.seconds <= 0) {
        error = path + ": a video needs an even size, a frame rate and a length";
        return false;
    }
    av_log_set_level(AV_LOG_ERROR);
    Encoding e;
    int code = avformat_alloc_output_context2(&e.out, nullptr, "mp4", path.c_str());
    if (code < 0 || !e.out) {
        error = path + ": no MP4 muxer (" + averror(code) + ")";
        return false;
    }
    // No library versions or dates in the file: the same bytes on every run.
    e.out->flags |= AVFMT_FLAG_BITEXACT;

    // H.264 where Debian's libavcodec carries libx264, else MPEG-4 part 2.
    const AVCodec* videoCodec = avcodec_find_encoder_by_name("libx264");
    const bool h264 = videoCodec != nullptr;
    if (!videoCodec) videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!videoCodec || !audioCodec) {
        error = path + ": libavcodec has no H.264, MPEG-4 or AAC encoder";
        return false;
    }
    e.video = avcodec_alloc_context3(videoCodec);
    e.audio = avcodec_alloc_context3(audioCodec);
    e.videoStream = avformat_new_stream(e.out, nullptr);
    e.audioStream = avformat_new_stream(e.out, nullptr);
    e.packet = av_packet_alloc();
    e.picture = av_frame_alloc();
    e.sound = av_frame_alloc();
    if (!e.video || !e.audio || !e.videoStream || !e.audioStream || !e.packet || !e.picture || !e.sound) {
        error = path + ": out of memory";
        return false;
    }

    AVCodecContext* v = e.video;
    v->width = p.width;
    v->height = p.height;
    // One tick per picture, so a picture's timestamp is simply its number.
    v->time_base = AVRational{1, p.fps};
    v->framerate = AVRational{p.fps, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    // These tags describe the BT.601 matrix and limited range that swscale uses by default for
    // this conversion; tags that disagree with the pixels would make players show shifted colours.
    v->colorspace = AVCOL_SPC_SMPTE170M;
    v->color_range = AVCOL_RANGE_MPEG;
    v->gop_size = p.fps; // a key picture every second
    v->max_b_frames = 0; // pictures in decoding order: no reordering delay
    // One thread: the encoders' output depends on their thread count.
    v->thread_count = 1;
    v->flags |= AV_CODEC_FLAG_BITEXACT;
    if (h264) {
        av_opt_set(v->priv_data, "preset", "veryfast", 0);
        av_opt_set(v->priv_data, "crf", "20", 0);
    } else {
        // A constant quantiser of 3 instead of a target bit rate; global_quality is given in
        // lambda units, hence the factor.
        v->flags |= AV_CODEC_FLAG_QSCALE;
        v->global_quality = FF_QP2LAMBDA * 3;
    }
    AVCodecContext* a = e.audio;
    // Planar float: each channel has its own array, which the sample loop below relies on.
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = kSampleRate;
    a->time_base = AVRational{1, kSampleRate};
    a->bit_rate = 128000;
    a->thread_count = 1;
    a->flags |= AV_CODEC_FLAG_BITEXACT;
    av_channel_layout_default(&a->ch_layout, 2);
    // MP4 keeps the codec setup in its header instead of repeating it in the stream. The encoders
    // must know this before they are opened.
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) {
        v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Opening comes before copying the parameters, because the encoders produce their setup data
    // while opening.
    if ((code = avcodec_open2(v, videoCodec, nullptr)) < 0 ||
        (code = avcodec_open2(a, audioCodec, nullptr)) < 0 ||
        (code = avcodec_parameters_from_context(e.videoStream->codecpar, v)) < 0 ||
        (code = avcodec_parameters_from_context(e.audioStream->codecpar, a)) < 0) {
        error = path + ": the encoders cannot start (" + averror(code) + ")";
        return false;
    }
    e.videoStream->time_base = v->time_base;
    e.audioStream->time_base = a->time_base;

    e.picture->format = v->pix_fmt;
    e.picture->width = v->width;
    e.picture->height = v->height;
    e.sound->format = a->sample_fmt;
    e.sound->sample_rate = a->sample_rate;
    // The encoder sets its frame size when opened; 1024 serves if it reports none.
    e.sound->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
    av_channel_layout_copy(&e.sound->ch_layout, &a->ch_layout);
    // Format and dimensions must be set by now, since the buffer sizes are derived from them.
    if (av_frame_get_buffer(e.picture, 0) < 0 || av_frame_get_buffer(e.sound, 0) < 0) {
        error = path + ": out of memory";
        return false;
    }
    e.sws = sws_getContext(p.width, p.height, AV_PIX_FMT_RGBA, p.width, p.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!e.sws) {
        error = path + ": no picture converter";
        return false;
    }

    if ((code = avio_open(&e.out->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error = path + ": cannot write (" + averror(code) + ")";
        return false;
    }
    e.opened = true;
    AVDictionary* options = nullptr;
    // The header first, so a player can start before it has the whole file.
    av_dict_set(&options, "movflags", "+faststart", 0);
    code = avformat_write_header(e.out, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (code < 0) {
        error = path + ": cannot write the header (" + averror(code) + ")";
        return false;
    }

    // The still part of the picture: a dark ramp with the title in the middle.
    Canvas background(p.width, p.height);
    background.fillVerticalGradient(Rgba{70, 20, 30, 255}, Rgba{10, 5, 15, 255});
    const int titleHeight = p.height / 4;
    const int titleTop = (p.height - titleHeight) / 2;
    const Canvas title = artist.textImage(p.width, titleHeight, p.title);
    for (int y = 0; y < titleHeight; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Only the alpha of the title image counts; it serves as coverage for a fixed light
            // colour.
            const Rgba ink = title.pixel(x, y);
            if (ink.a) background.blendCoverage(x, titleTop + y, ink.a, Rgba{240, 230, 210, 255});
        }

    const int frames = std::max(1, static_cast<int>(std::lround(p.seconds * p.fps)));
    const std::int64_t samples = static_cast<std::int64_t>(std::llround(p.seconds * kSampleRate));
    std::int64_t written = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // Sound up to the end of this picture, in whole encoder frames.
        const std::int64_t soundUntil =
            std::min<std::int64_t>(samples, (static_cast<std::int64_t>(frame) + 1) * kSampleRate / p.fps);
        // At 30 fps the first picture ends at sample 1600, so with blocks of 1024 two are sent and
        // written reaches 2048. The surplus counts towards the next picture.
        while (written < soundUntil) {
            if (av_frame_make_writable(e.sound) < 0) break;
            // The last block may be partly filled: of 144000 samples the block starting at 143360
            // has 640 left, and the other 384 are silence.
            const int n = static_cast<int>(std::min<std::int64_t>(e.sound->nb_samples, samples - written));
            for (int c = 0; c < 2; ++c) {
                auto* out = reinterpret_cast<float*>(e.sound->data[c]);
                for (int i = 0; i < e.sound->nb_samples; ++i)
                    out[i] = i < n ? chord(c, written + i, samples) : 0.0f;
            }
            // The sound's time base is one sample, so the timestamp is the number of samples sent
            // before.
            e.sound->pts = written;
            written += e.sound->nb_samples;
            if ((code = e.encode(a, e.audioStream, e.sound)) < 0) {
                error = path + ": cannot encode the sound (" + averror(code) + ")";
                return false;
            }
        }

        Canvas canvas = background;
        canvas.fillRect(0, barTop(frame, frames, p.height), p.width, kBarHeight, Rgba{255, 170, 0, 255});
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(e.picture) < 0) {
            error = path + ": out of memory";
            return false;
        }
        const std::uint8_t* planes[1] = {canvas.pixels()};
        const int strides[1] = {p.width * 4};
        sws_scale(e.sws, planes, strides, 0, p.height, e.picture->data, e.picture->linesize);
        e.picture->pts = frame;
        if ((code = e.encode(v, e.videoStream, e.picture)) < 0) {
            error = path + ": cannot encode picture " + std::to_string(frame) + " (" + averror(code) + ")";
            return false;
        }
    }
    // A null frame makes each encoder release what it still holds. Those packets must be in the
    // file before the trailer, which completes the index.
    if ((code = e.encode(v, e.videoStream, nullptr)) < 0 ||
        (code = e.encode(a, e.audioStream, nullptr)) < 0 || (code = av_write_trailer(e.out)) < 0) {
        error = path + ": cannot finish the file (" + averror(code) + ")";
        return false;
    }
    return true;
}

} // namespace bookgen
