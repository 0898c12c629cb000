#include "platform/gui/AnimationControl.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

// A mechanism has a few dozen steps at most; the limits only stop a damaged or hostile clip
// (run-length frames can be a few bytes each) from taking all memory. A clip that reaches
// them stays open with the frames decoded so far.
constexpr std::size_t kMaxFrames = 1000;
constexpr qsizetype kMaxBytes = qsizetype{256} << 20;
constexpr int64_t kMaxPixels = int64_t{4096} * 4096;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Reads a clip from its start to its end without seeking: seeking loses the palette that an
// uncompressed 8-bit clip sends only with its first packet, and can land run-length clips on
// delta frames.
class ClipDecoder {
public:
    // Every frame that decodes, in order; empty when the clip cannot be read at all.
    std::vector<QImage> DecodeAll(const char* path) {
        if (!OpenInput(path))
            return {};
        while (frames.size() < frameLimit) {
            if (av_read_frame(format.get(), packet.get()) < 0) {
                // The end, or a damaged tail: the decoder still holds the last frames.
                if (avcodec_send_packet(decoder.get(), nullptr) >= 0)
                    ReceiveFrames();
                break;
            }
            const bool goOn =
                packet->stream_index != stream ||
                (avcodec_send_packet(decoder.get(), packet.get()) >= 0 && ReceiveFrames());
            av_packet_unref(packet.get());
            // Frames after a damaged one would be shown under the wrong numbers.
            if (!goOn)
                break;
        }
        return std::move(frames);
    }

private:
    bool OpenInput(const char* path) {
        // Only plain files: a clip must not make the demuxer open network or other
        // protocols. The prefix keeps a ':' in the path from naming a protocol.
        const std::string url = std::string("file:") + path;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* opened = nullptr;
        const int result = avformat_open_input(&opened, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (result < 0)
            return false;
        format.reset(opened);
        if (avformat_find_stream_info(format.get(), nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0)
            return false;
        // The clip's own count bounds it too: what a damaged clip resynchronises on after
        // its last frame is no frame of it.
        const int64_t claimed = format->streams[stream]->nb_frames;
        if (claimed > 0 && static_cast<uint64_t>(claimed) < frameLimit)
            frameLimit = static_cast<std::size_t>(claimed);
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder ||
            avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0)
            return false;
        decoder->max_pixels = kMaxPixels;
        frame.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        return frame && packet && avcodec_open2(decoder.get(), codec, nullptr) >= 0;
    }

    // Takes every frame the decoder has ready; false when decoding must stop.
    bool ReceiveFrames() {
        for (;;) {
            const int result = avcodec_receive_frame(decoder.get(), frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            QImage image = Convert(*frame);
            av_frame_unref(frame.get());
            if (image.isNull())
                return false;
            frames.push_back(std::move(image));
            if (frames.size() >= frameLimit)
                return false;
        }
    }

    // A copy of the frame, or a null image past the memory limit. 8-bit frames stay 8-bit
    // with their palette: a quarter of the memory and of the time, and Qt converts the one
    // frame shown when it is painted.
    QImage Convert(const AVFrame& source) {
        const int width = source.width;
        const int height = source.height;
        const bool indexed = source.format == AV_PIX_FMT_PAL8;
        const qsizetype size = qsizetype{width} * height * (indexed ? 1 : 4);
        if (width <= 0 || height <= 0 || size > kMaxBytes - bytes)
            return {};
        QImage image = indexed ? CopyIndexed(source) : CopyConverted(source);
        if (!image.isNull())
            bytes += size;
        return image;
    }

    static QImage CopyIndexed(const AVFrame& source) {
        QImage image(source.width, source.height, QImage::Format_Indexed8);
        if (image.isNull())
            return {};
        // The decoder hands on with every frame the palette that came with the first packet.
        const auto* palette = reinterpret_cast<const uint32_t*>(source.data[1]);
        QList<QRgb> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | palette[i]; // the platform ignores the fourth byte
        image.setColorTable(colours);
        // Bottom-up frames come with a negative line size.
        for (int y = 0; y < source.height; ++y)
            std::memcpy(image.scanLine(y), source.data[0] + std::ptrdiff_t{y} * source.linesize[0],
                        static_cast<std::size_t>(source.width));
        return image;
    }

    QImage CopyConverted(const AVFrame& source) {
        QImage image(source.width, source.height, QImage::Format_RGB32);
        // 0RGB32 is QImage's RGB32 layout with the unused byte written as 255.
        scale.reset(sws_getCachedContext(
            scale.release(), source.width, source.height, static_cast<AVPixelFormat>(source.format),
            source.width, source.height, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr));
        if (image.isNull() || !scale)
            return {};
        uint8_t* const target[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int targetStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(scale.get(), source.data, source.linesize, 0, source.height, target,
                      targetStride) != source.height)
            return {};
        return image;
    }

    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder;
    std::unique_ptr<AVFrame, FrameFreer> frame;
    std::unique_ptr<AVPacket, PacketFreer> packet;
    std::unique_ptr<SwsContext, ScaleFreer> scale;
    int stream = -1;
    std::size_t frameLimit = kMaxFrames;
    qsizetype bytes = 0;
    std::vector<QImage> frames;
};

} // namespace

AnimationControl::AnimationControl(QWidget* parent) : QWidget(parent) {
    // The program keeps no log, and FFmpeg reports much on damaged clips.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

bool AnimationControl::Open(const char* path) {
    // The old clip goes first, so two clips are never held at once.
    frames.clear();
    shown = -1;
    if (path)
        frames = ClipDecoder().DecodeAll(path);
    if (!frames.empty())
        shown = 0;
    update();
    return !path || !frames.empty();
}

void AnimationControl::Seek(unsigned short frame) {
    shown = frame < frames.size() ? frame : -1;
    update();
}

const QImage& AnimationControl::ShownFrame() const {
    static const QImage none;
    return shown >= 0 ? frames[static_cast<std::size_t>(shown)] : none;
}

void AnimationControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (shown >= 0)
        painter.drawImage(QPoint(0, 0), frames[static_cast<std::size_t>(shown)]);
}
