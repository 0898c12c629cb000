#include "shell/KVRFrameWin.h"

#include "platform/Files.h"
#include "platform/gui/HelpViewer.h"
#include "settings/Options.h"
#include "shell/CommandTable.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

namespace {
constexpr const char* kHelpFile = "kalvenor.hlp";
constexpr int kHelpContext = 1;
} // namespace

KVRFrameWin::KVRFrameWin(const Options& options, const QString& caption, QWidget* client)
    : options(options), help(std::make_unique<HelpViewer>()) {
    setWindowTitle(caption);
    setCentralWidget(client);
    setMinimumSize(kWidth, kMinHeight);
    setMaximumSize(kWidth, kMaxHeight);
}

KVRFrameWin::~KVRFrameWin() {
    help->Close();
}

void KVRFrameWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (setUp)
        return;
    setUp = true;
    // A window manager places the window and gives it its frame after it is shown; both
    // are known once it is first exposed.
    windowHandle()->installEventFilter(this);
}

bool KVRFrameWin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        SetUpPlacedWindow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void KVRFrameWin::SetUpPlacedWindow() {
    // The sizes are those of the whole window, its frame included.
    const QSize outer = size();
    const QSize frameMargins = frameGeometry().size() - outer;
    setMinimumSize(QSize(kWidth, kMinHeight) - frameMargins);
    setMaximumSize(QSize(kWidth, kMaxHeight) - frameMargins);
    resize(outer - frameMargins);
    // The chooser is what the student waits for: it is shown first, and the page, empty
    // until a reaction loads, paints once the chooser is up. The start-up request is posted,
    // so that the chooser opens over the shown window.
    setUpdatesEnabled(false);
    QTimer::singleShot(0, this, [this] {
        // Posted before the chooser runs its own loop, which then paints the page. Painted
        // at once: what was marked while painting was off asks for no paint of its own.
        QTimer::singleShot(0, this, [this] {
            setUpdatesEnabled(true);
            repaint();
        });
        if (startupRequest)
            startupRequest();
    });
}

void KVRFrameWin::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        help->Close();
}

void KVRFrameWin::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (sendCommand)
        sendCommand(Cmd::FrameResized);
}

void KVRFrameWin::HelpTopics() {
    help->Open(JoinPath(options.kvr_path, kHelpFile), kHelpContext, this);
}
