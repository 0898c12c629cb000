#include "platform/gui/Dib.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

std::optional<QImage> LoadDib(std::string_view path) {
    const QByteArray name(path.data(), static_cast<qsizetype>(path.size()));
    // The format is named: Qt takes the ".dib" suffix for a headerless bitmap.
    QImageReader reader(QFile::decodeName(name), "bmp");
    QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage BlackAndWhite(const QImage& image) {
    // Each pixel on its own: Qt's monochrome conversion thresholds or dithers, which would
    // turn light colours white.
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    constexpr QRgb kWhite = 0xFFFFFFu;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = (line[x] & kWhite) == kWhite ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return result;
}
