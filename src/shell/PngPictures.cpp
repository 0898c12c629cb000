/*
 * Turns a deck's drawings and clip frames into PNG bytes held in memory. Drawings go through
 * LoadDib and clips through AviClip, and both end in the same encoder. The question picture takes
 * one of two routes: the drawing with its product areas painted over, or the clip's first frame
 * when no areas are given. Failures come back as an empty optional or an empty vector, with no
 * message.
 */
#include "shell/PngPictures.h"

#include "platform/gui/AnimationControlClip.h"
#include "platform/gui/Dib.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    // One buffer serves all the frames, since each is encoded before the next overwrites it. It is
    // null when the clip's size is zero or cannot be allocated.
    QImage frame(clip.Width(), clip.Height(), QImage::Format_RGB32);
    if (frame.isNull())
        return {};
    std::vector<std::string> pngs;
    // One frame that fails to decode or encode discards those already done, so a caller never gets
    // a shortened list from a failure.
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

// A panel with a "?" drawn as strokes: the command line exports without a window system,
// where no font can be had.
void PaintCover(QPainter& painter, const QRect& area) {
    if (area.isEmpty())
        return;
    painter.fillRect(area, QColor(0xE0, 0xE0, 0xE0));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    // The mark scales with the shorter side: a 100 by 50 area gives a size of 30 and a unit of
    // 7.5.
    const double size = std::min(area.width(), area.height()) * 0.6;
    const QPointF centre = QRectF(area).center();
    const double unit = size / 4;
    QPainterPath mark;
    mark.arcMoveTo(QRectF(centre.x() - unit, centre.y() - 2 * unit, 2 * unit, 2 * unit), 160);
    // Sweeping 250 degrees clockwise from 160 ends at -90, the bottom of the circle, which is the
    // area's centre, so the stem drops straight down from there.
    mark.arcTo(QRectF(centre.x() - unit, centre.y() - 2 * unit, 2 * unit, 2 * unit), 160, -250);
    mark.lineTo(centre.x(), centre.y() + 0.6 * unit);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(1.5, unit * 0.45), Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    const double dot = std::max(1.0, unit * 0.3);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(centre.x(), centre.y() + 1.5 * unit), dot, dot);
}

} // namespace

std::optional<std::string> PngPictures::Drawing(const std::string& path) {
    const std::optional<QImage> drawing = LoadDib(path);
    return drawing ? Png(*drawing) : std::nullopt;
}

std::vector<std::string> PngPictures::Frames(const std::string& path) {
    return ClipFrames(path, std::numeric_limits<int>::max());
}

std::optional<std::string> PngPictures::Question(const std::string& drawingPath,
                                                 const ProductAreas& products,
                                                 const std::string& clipPath) {
    if (products.areas.empty()) {
        std::vector<std::string> first = ClipFrames(clipPath, 1);
        if (first.empty())
            return std::nullopt;
        return std::move(first.front());
    }
    std::optional<QImage> drawing = LoadDib(drawingPath);
    if (!drawing)
        return std::nullopt;
    // QPainter cannot paint on an indexed image, so the drawing is converted first.
    QImage question = drawing->convertToFormat(QImage::Format_RGB32);
    QPainter painter(&question);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping to the picture leaves an area wholly outside it empty, and PaintCover skips that.
    for (const ProductAreas::Area& area : products.areas)
        PaintCover(
            painter,
            QRect(area.left, area.top, area.width, area.height).intersected(question.rect()));
    painter.end();
    return Png(question);
}
