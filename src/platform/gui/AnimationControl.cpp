#include "platform/gui/AnimationControl.h"

#include <QPaintEvent>
#include <QPainter>

AnimationControl::AnimationControl(QWidget* parent) : QWidget(parent) {}

bool AnimationControl::Open(const char* path, qreal ratio) {
    // The old clip goes first, so two clips are never held at once.
    clip.Close();
    shown = -1;
    pixelRatio = ratio;
    bool opened = !path;
    if (path && clip.Open(path)) {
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
    shown = -1;
    if (frame >= clip.FrameCount())
        return;
    const QSize size(clip.Width(), clip.Height());
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    // The clip writes the frame straight into the image, as the screen takes it.
    if (!image.isNull() &&
        clip.Frame(frame, reinterpret_cast<std::uint32_t*>(image.bits()),
                   static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb)))
        shown = frame;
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
