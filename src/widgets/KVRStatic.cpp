#include "widgets/KVRStatic.h"

#include "platform/TextCodec.h"
#include "platform/gui/Contrast.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Spoken.h"
#include "settings/Options.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace {

// `y` is the top of the character cell, as the ticker places its text.
void DrawCell(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    painter.setPen(colour);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

bool IsBreak(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-');
}

} // namespace

KVRStatic::KVRStatic(QWidget* parent, const Options& options, int x, int y, int width, int height)
    : QFrame(parent), options(options),
      pixelStep(options.PixelStep()), drawRect{0, 0, width - 2, height - 2},
      tickDelay(options.detspeed) {
    lineStart.fill(-1);
    xPos = drawRect.right;
    yPos = drawRect.bottom;
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setGeometry(x, y, width, height);
    // Every pixel is painted here, so a step never makes the parent repaint beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font = MakeFont("staticfont", 20, 8, 700);
    // The wipe redraws the old text in the background colour, which only clears every
    // pixel when glyph edges are not blended. Widths are summed character by character:
    // whole-pixel advances and no kerning make the drawn text exactly that wide.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    setFont(font);
    surface = QImage(drawRect.Width(), drawRect.Height(), QImage::Format_RGB32);
    surface.fill(Background());
    SetAccessibleRole(this, QAccessible::StaticText);
    Speak();
}

void KVRStatic::SetText(const char* newText) {
    xPos = drawRect.right;
    yPos = drawRect.bottom;
    text = newText;
    shownText = DecodeText(text.view());
    // The wrap measures many stretches of the text; each is a difference of two sums.
    const QFontMetrics metrics = fontMetrics();
    advanceTo.assign(1, 0);
    for (const QChar c : shownText)
        advanceTo.push_back(advanceTo.back() + metrics.horizontalAdvance(c));
    advanceTo.push_back(advanceTo.back() + metrics.horizontalAdvance(QLatin1Char(' ')));
    textWidth = Advance(0, static_cast<int>(shownText.size()));
    VerticalParse();
    update();
    Speak();
}

void KVRStatic::Speak() {
    // A screen reader gets the whole text at once, not the stretch now in view.
    Say(this, viewState ? shownText : QString::fromLatin1(kCoveredWords),
        QStringLiteral("Details"));
}

void KVRStatic::SetSpeed(int delay) {
    tickDelay = delay;
    tickCount = 0;
    pixelStep = options.PixelStep();
}

void KVRStatic::PaintText() {
    if (!Step())
        return;
    surfaceShown = true;
    stepRepaintPending = true;
    update(DrawArea());
}

void KVRStatic::SetViewState(bool on) {
    viewState = on;
    if (on)
        clearPending = true;
    Speak();
}

int KVRStatic::LineHeight() const {
    return fontMetrics().height() + 1;
}

QRect KVRStatic::DrawArea() const {
    return QRect(contentsRect().topLeft() + QPoint(drawRect.left, drawRect.top),
                 QSize(drawRect.Width(), drawRect.Height()));
}

void KVRStatic::paintEvent(QPaintEvent* event) {
    // Any paint but the one a step asked for counts as a tick; a step made here needs no
    // further paint, so painting never asks for more painting.
    const bool ownRepaint = stepRepaintPending && DrawArea().contains(event->rect());
    stepRepaintPending = false;
    if (!ownRepaint)
        surfaceShown = Step();
    QPainter painter(this);
    if (surfaceShown)
        painter.drawImage(DrawArea().topLeft(), surface);
    else
        painter.fillRect(DrawArea(), Background());
    drawFrame(&painter);
}

bool KVRStatic::Step() {
    if (!viewState)
        return false;
    if (++tickCount != tickDelay)
        return false;
    tickCount = 0;
    QPainter painter(&surface);
    if (clearPending) {
        painter.fillRect(surface.rect(), Background());
        clearPending = false;
    }
    painter.setFont(font());
    if (options.dScroll == 'H')
        HorizontalScroll(painter);
    else
        VerticalScroll(painter);
    return true;
}

void KVRStatic::HorizontalScroll(QPainter& painter) {
    const int y = drawRect.top + 5;
    DrawCell(painter, xPos + pixelStep, y, shownText, Background());
    DrawCell(painter, xPos, y, shownText, TextColour());
    xPos -= pixelStep;
    if (xPos <= drawRect.left - textWidth - pixelStep)
        xPos = drawRect.right;
}

void KVRStatic::VerticalScroll(QPainter& painter) {
    const int lineHeight = LineHeight();
    const int x = drawRect.left + 1;
    const QColor colour = TextColour();
    int lines = 0;
    for (; lines + 1 < kLineEntries && lineStart[lines + 1] != -1; ++lines) {
        const QString line =
            shownText.mid(lineStart[lines], lineStart[lines + 1] - lineStart[lines]);
        const int dy = lines * lineHeight;
        DrawCell(painter, x, yPos + pixelStep + dy, line, Background());
        DrawCell(painter, x, yPos + dy, line, colour);
    }
    yPos -= pixelStep;
    if (yPos <= drawRect.top - lines * lineHeight - pixelStep)
        yPos = drawRect.bottom;
}

void KVRStatic::VerticalParse() {
    lineStart.fill(-1);
    lineStart[0] = 0;
    int line = 0;
    bool firstWord = true;
    const int available = drawRect.Width() - 2;
    const int space = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int end = static_cast<int>(shownText.size());
    // The table keeps room for the current line's end and the -1 after it.
    for (int j = 0; j <= end && line + 2 < kLineEntries; ++j) {
        if (j < end && !IsBreak(shownText[j]))
            continue;
        const int w = Advance(lineStart[line], j + 1) - space;
        if (w > available && !firstWord) {
            // The line ends at its last break; the words after it are measured again.
            ++line;
            firstWord = true;
            j = lineStart[line] - 1;
        } else if (j == end) {
            lineStart[line + 1] = j;
            return;
        } else if (w > available) {
            // A word too wide for a line stands alone on it.
            lineStart[++line] = j + 1;
        } else {
            lineStart[line + 1] = j + 1;
            firstWord = false;
        }
    }
}

// Width of the characters from `from` up to, not including, `to`; the end of the text
// measures as a space.
int KVRStatic::Advance(int from, int to) const {
    return advanceTo[to] - advanceTo[from];
}

QColor KVRStatic::TextColour() const {
    // The chosen colour where it reads on the scheme's background, else near it.
    return ReadableColour(QColor(options.detR & 0xFF, options.detG & 0xFF, options.detB & 0xFF),
                          Background(), QApplication::palette("QMenu").color(QPalette::WindowText));
}

QColor KVRStatic::Background() const {
    return QApplication::palette("QMenu").color(QPalette::Window);
}
