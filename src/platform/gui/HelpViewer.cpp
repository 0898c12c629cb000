/*
 * Reads a help page, puts its HTML in a text browser inside a window built on first use, and
 * scrolls to a topic. Later calls reuse that window until Close destroys it.
 */
#include "platform/gui/HelpViewer.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Spoken.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

constexpr int kTopTopic = 1;

} // namespace

HelpViewer::HelpViewer() = default;

// Defaulted here, where QWidget is complete, as unique_ptr needs to delete it.
HelpViewer::~HelpViewer() = default;

void HelpViewer::Open(const std::string& path, int topic, QWidget* owner) {
    // Read before the window is touched, so a failed read leaves an open page as it was.
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        ShowMessageBox(owner, "Cannot open the help file " + path, "Help", MsgIcon::Warning);
        return;
    }
    if (!window) {
        window = std::make_unique<QWidget>();
        SetAccessibleRole(window.get(), QAccessible::Window);
        window->setWindowTitle(QStringLiteral("Kalvenor 32 Help"));
        window->resize(640, 480);
        text = new QTextBrowser(window.get());
        text->setAccessibleName(QStringLiteral("Help topics"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        // A window of its own with no button to close it: Escape closes it, as in a dialog.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
        // QWidget::close only hides this window, so the next Open shows it again.
        QObject::connect(close, &QShortcut::activated, window.get(), &QWidget::close);
    }
    // Pictures and other pages named in the file are found beside it.
    text->setSearchPaths(
        {QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath()});
    text->setHtml(DecodeText(*bytes));
    window->show();
    window->raise();
    window->activateWindow();
    // Start from the top, since a reused view may be scrolled; topic 1 stays here, and topic 7
    // goes on to "topic7".
    text->verticalScrollBar()->setValue(0);
    if (topic != kTopTopic)
        text->scrollToAnchor(QStringLiteral("topic%1").arg(topic));
}

void HelpViewer::Close() {
    // The window owns the browser as its child and deletes it.
    text = nullptr;
    window.reset();
}
