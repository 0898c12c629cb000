/*
 * Shows clip frames by turning their one-byte colour indices into 32-bit pixels: Open fills the
 * colour table, Seek converts a frame into the image, and painting draws it. A `shown` of -1 means
 * the image holds nothing to show, though its memory stays for reuse.
 */
#include "platform/gui/AnimationControl.h"

#include <QPaintEvent>
#include <QPainter>

AnimationControl::AnimationControl(QWidget* parent) : QWidget(parent) {}

bool AnimationControl::Open(const char* path) {
    // The old clip goes first, so two clips are never held at once.
    clip.Close();
    // Without this reset, Seek(0) could take the new clip's first frame as already shown and keep
    // the old picture.
    shown = -1;
    bool opened = !path;
    if (path && clip.Open(path)) {
        // The clip's colours leave the top byte zero; setting it makes 0x0000FF the opaque
        // 0xFF0000FF.
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = 0xFF000000u | clip.Colours()[i];
        Seek(0);
        opened = shown == 0;
        if (!opened)
            clip.Close();
    }
    update();
    return opened;
}

void AnimationControl::Seek(unsigned short frame) {
    update();
    if (shown == frame)
        return;
    const std::uint8_t* indices = clip.Frame(frame);
    shown = indices ? frame : -1;
    if (!indices)
        return;
    const int width = clip.Width();
    const int height = clip.Height();
    if (image.size() != QSize(width, height))
        image = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The non-const scanLine also detaches the image, so copies taken from ShownFrame keep
        // their picture.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* from = indices + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = colours[from[x]];
    }
}

const QImage& AnimationControl::ShownFrame() const {
    static const QImage none;
    return shown >= 0 ? image : none;
}

void AnimationControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (shown >= 0)
        painter.drawImage(QPoint(0, 0), image);
}
