#pragma once

#include "platform/FixedText.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

class Options;
class QPainter;

// The details ticker: scrolls a text sideways as one line or upwards as wrapped lines.
// Each tick is one call of PaintText; every tickDelay ticks the text moves pixelStep
// pixels. Drawing goes to an off-screen surface of the drawing area, which is then
// copied to the window.
class KVRStatic final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVRStatic)

public:
    static constexpr int kLineEntries = 125;

    // Left, top, right and bottom; right and bottom lie just outside the area.
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };

    KVRStatic(QWidget* parent, const Options& options, int x, int y, int width, int height);

    // Takes a new text (at most 249 bytes are kept) and restarts the movement.
    void SetText(const char* text);
    void SetSpeed(int delay);
    // One tick.
    void PaintText();

    // On: runs from the next tick and clears the surface at the next step. Off: stands
    // still, and the picture stays until the window is next painted.
    void SetViewState(bool on);
    bool ViewState() const { return viewState; }

    int XPos() const { return xPos; }
    int YPos() const { return yPos; }
    int TextWidth() const { return textWidth; }
    int PixelStep() const { return pixelStep; }
    int LineHeight() const;
    const std::array<int, kLineEntries>& LineStarts() const { return lineStart; }
    const Rect& DrawRect() const { return drawRect; }
    const QImage& Surface() const { return surface; }
    // Where the drawing area lies in the window, inside the sunken edge.
    QRect DrawArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tick's work: true when the text moved, that is the surface changed.
    bool Step();
    void HorizontalScroll(QPainter& painter);
    void VerticalScroll(QPainter& painter);
    void VerticalParse();
    int Advance(int from, int to) const;
    QColor TextColour() const;
    // Tells a screen reader the details, or that they are covered.
    void Speak();
    QColor Background() const;

    const Options& options;
    bool viewState = false;
    bool clearPending = true;
    std::array<int, kLineEntries> lineStart;
    int pixelStep = 1;
    QImage surface;
    Rect drawRect;
    FixedText<250> text;
    // The text as it is shown; lineStart counts its characters.
    QString shownText;
    // advanceTo[i]: the width of the first i characters, the end measuring as a space.
    std::vector<int> advanceTo;
    int textWidth = 0;
    int xPos = 0;
    int yPos = 0;
    int tickDelay = 1;
    int tickCount = 0;

    // A step asked for a repaint of the drawing area; that paint copies and is no tick.
    bool stepRepaintPending = false;
    // The window shows the surface, not its empty face.
    bool surfaceShown = false;
};
