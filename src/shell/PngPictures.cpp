#include "shell/PngPictures.h"

#include "platform/gui/AnimationControlClip.h"
#include "platform/gui/Dib.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

std::optional<std::string> Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image))
        return std::nullopt;
    return bytes.toStdString();
}

// The first `count` frames of the clip, or as many as it holds; empty when it cannot be
// read.
std::vector<std::string> ClipFrames(const std::string& path, int count) {
    AviClip clip;
    if (!clip.Open(path.c_str()))
        return {};
    QImage frame(clip.Width(), clip.Height(), QImage::Format_RGB32);
    if (frame.isNull())
        return {};
    std::vector<std::string> pngs;
    for (int k = 0; k < std::min(count, clip.FrameCount()); ++k) {
        std::optional<std::string> png;
        // The reader writes the frame straight into the image, as the page shows it.
        if (!clip.Frame(k, reinterpret_cast<std::uint32_t*>(frame.bits()),
                        static_cast<std::size_t>(frame.bytesPerLine()) / sizeof(QRgb)) ||
            !(png = Png(frame)))
            return {};
        pngs.push_back(std::move(*png));
    }
    return pngs;
}

} // namespace

std::optional<std::string> PngPictures::Drawing(const std::string& path) {
    const std::optional<QImage> drawing = LoadDib(path);
    return drawing ? Png(*drawing) : std::nullopt;
}

std::vector<std::string> PngPictures::Frames(const std::string& path) {
    return ClipFrames(path, std::numeric_limits<int>::max());
}

std::optional<std::string> PngPictures::Question(const std::string& /*drawingPath*/,
                                                 const std::string& clipPath) {
    std::vector<std::string> first = ClipFrames(clipPath, 1);
    if (first.empty())
        return std::nullopt;
    return std::move(first.front());
}
