#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

// Shows one chosen frame of a silent AVI clip at a time; the clip never plays by itself.
// Every frame is decoded when the clip opens, so frames can be shown in any order by lookup.
// The shown frame is painted at the top left, unscaled, over white.
class AnimationControl : public QWidget {
    // No Q_OBJECT: nothing here needs the meta-object, and this library is built without moc.
    Q_DISABLE_COPY_MOVE(AnimationControl)

public:
    explicit AnimationControl(QWidget* parent = nullptr);

    // Closes the clip now open, then opens the clip at `path` (a full path) and shows its
    // first frame. False when it cannot be read or no frame of it decodes; no clip is open
    // then. Open(nullptr) only closes the clip now open and returns true.
    bool Open(const char* path);

    // Shows frame `frame`; nothing is shown for a frame the clip does not have or when no
    // clip is open.
    void Seek(unsigned short frame);

    // The frames that really decoded, whatever the clip's header claims.
    int FrameCount() const { return static_cast<int>(frames.size()); }
    // The frame now shown (8-bit with its palette for a palette clip), or a null image.
    const QImage& ShownFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QImage> frames;
    int shown = -1;
};
