#include "platform/gui/Dib.h"

#include "platform/Files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

namespace {

std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// No drawing of the program comes near these; a larger file or picture is damaged or
// hostile, and would take hundreds of megabytes to read.
constexpr std::uint64_t kMostFileBytes = 16u << 20;
constexpr std::int64_t kMostSide = 4096;

// Qt reads a bitmap that is cut short as far as it goes and leaves the rest of its rows
// unwritten, so such a file is refused here, as is one claiming a picture too large. Run-
// length data has no size to check.
bool IsReadableDrawing(std::string_view bytes) {
    constexpr std::uint32_t kCoreHeader = 12;
    if (bytes.size() < 26)
        return false;
    const bool core = Little(bytes, 14, 4) == kCoreHeader;
    if (!core && bytes.size() < 34)
        return false;
    const std::int64_t width = core ? static_cast<std::int16_t>(Little(bytes, 18, 2))
                                    : static_cast<std::int32_t>(Little(bytes, 18, 4));
    const std::int64_t height = core ? static_cast<std::int16_t>(Little(bytes, 20, 2))
                                     : static_cast<std::int32_t>(Little(bytes, 22, 4));
    if (std::max(width, height < 0 ? -height : height) > kMostSide)
        return false;
    const std::uint32_t bits = Little(bytes, core ? 24 : 28, 2);
    const std::uint32_t compression = core ? 0 : Little(bytes, 30, 4);
    constexpr std::uint32_t kPlainRows = 0, kBitFields = 3;
    if (compression != kPlainRows && compression != kBitFields)
        return true;
    const std::uint64_t offset = Little(bytes, 10, 4);
    if (width < 0 || offset > bytes.size())
        return false;
    const std::uint64_t rows = height < 0 ? -height : height;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return rows == 0 || stride <= (bytes.size() - offset) / rows;
}

} // namespace

std::optional<QImage> LoadDib(std::string_view path) {
    const std::optional<std::string> bytes = ReadFileBytes(path, kMostFileBytes);
    if (!bytes || !IsReadableDrawing(*bytes))
        return std::nullopt;
    // The file's bytes, read once and not copied.
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    return image;
}

void BlackAndWhite(const QImage& image, QImage& into) {
    // Each pixel on its own: Qt's monochrome conversion thresholds or dithers, which would
    // turn light colours white.
    const QImage colour = image.convertToFormat(QImage::Format_RGB32);
    if (into.size() != colour.size() || into.format() != QImage::Format_RGB32)
        into = QImage(colour.size(), QImage::Format_RGB32);
    into.setDevicePixelRatio(image.devicePixelRatio());
    constexpr QRgb kWhite = 0xFFFFFFu;
    const int width = colour.width();
    for (int y = 0; y < colour.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(into.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (from[x] & kWhite) == kWhite ? 0xFFFFFFFFu : 0xFF000000u;
    }
}
