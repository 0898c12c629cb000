#include "platform/gui/HelpViewer.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Spoken.h"

#include <QFile>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdint>

namespace {

constexpr int kTopTopic = 1;
// The help file and each file it names, a hundred times the manual: more is no help file
// and would take all memory to lay out.
constexpr std::uint64_t kMostHelpBytes = std::uint64_t{4} << 20;

} // namespace

// The help text, which reads the pictures and pages the help file names itself: only
// regular files beside the help file (or named by their whole path), bounded as the help
// file is, so that a FIFO or a device named there cannot hold the window.
class HelpText final : public QTextBrowser {
public:
    explicit HelpText(QWidget* parent) : QTextBrowser(parent) {}

    // The folder the help file is in, as the system's bytes, with its slash.
    std::string folder;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (!name.isRelative() && !name.isLocalFile())
            return {};
        const QString file = name.isLocalFile() ? name.toLocalFile() : name.path();
        if (file.isEmpty())
            return {};
        const std::string bytesOfName = QFile::encodeName(file).toStdString();
        const auto bytes = ReadFileBytes(
            bytesOfName.front() == '/' ? bytesOfName : folder + bytesOfName, kMostHelpBytes);
        if (!bytes)
            return {};
        if (type == QTextDocument::HtmlResource)
            return DecodeText(*bytes);
        return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
};

HelpViewer::HelpViewer() = default;

HelpViewer::~HelpViewer() = default;

void HelpViewer::Open(const std::string& path, int topic, QWidget* owner) {
    const auto bytes = ReadFileBytes(path, kMostHelpBytes);
    if (!bytes) {
        ShowMessageBox(owner, "Cannot open the help file " + path, "Help", MsgIcon::Warning);
        return;
    }
    if (!window) {
        window = std::make_unique<QWidget>();
        SetAccessibleRole(window.get(), QAccessible::Window);
        window->setWindowTitle(QStringLiteral("Kalvenor 32 Help"));
        window->resize(640, 480);
        text = new HelpText(window.get());
        text->setAccessibleName(QStringLiteral("Help topics"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        // A window of its own with no button to close it: Escape closes it, as in a dialog.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
        QObject::connect(close, &QShortcut::activated, window.get(), &QWidget::close);
    }
    // Pictures and other pages named in the file are found beside it.
    text->folder = path.substr(0, path.rfind('/') + 1);
    text->setHtml(DecodeText(*bytes));
    window->show();
    window->raise();
    window->activateWindow();
    text->verticalScrollBar()->setValue(0);
    if (topic != kTopTopic)
        text->scrollToAnchor(QStringLiteral("topic%1").arg(topic));
}

void HelpViewer::Close() {
    text = nullptr;
    window.reset();
}
