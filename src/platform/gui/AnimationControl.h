#pragma once

#include "platform/gui/AnimationControlClip.h"

#include <QImage>
#include <QWidget>

// Shows one chosen frame of a silent AVI clip at a time; the clip never plays by itself.
// A frame is read and converted when it is shown, in any order. The shown frame is painted
// at the top left, unscaled, over white.
class AnimationControl : public QWidget {
    // No Q_OBJECT: nothing here needs the meta-object, and this library is built without moc.
    Q_DISABLE_COPY_MOVE(AnimationControl)

public:
    explicit AnimationControl(QWidget* parent = nullptr);

    // Closes the clip now open, then opens the clip at `path` (a full path) and shows its
    // first frame. False when it cannot be read or its first frame does not decode; no clip
    // is open then. Open(nullptr) only closes the clip now open and returns true. A clip
    // drawn at `pixelRatio` times the size of the frame shown is shown with that many of its
    // pixels to one of the control's, as a scaled screen takes them.
    bool Open(const char* path, qreal pixelRatio = 1.0);

    // Shows frame `frame`; nothing is shown for a frame the clip does not have or that does
    // not decode, or when no clip is open.
    void Seek(unsigned short frame);

    // The frames the clip holds whole, whatever its header claims.
    int FrameCount() const { return clip.FrameCount(); }
    // The frame now shown, in 32-bit colour, or a null image.
    const QImage& ShownFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AviClip clip;
    // The shown frame in the form the screen takes without converting; its memory is
    // reused from frame to frame and from clip to clip.
    QImage image;
    qreal pixelRatio = 1.0;
    int shown = -1;
};
