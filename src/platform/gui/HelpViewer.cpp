#include "platform/gui/HelpViewer.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/Spoken.h"

#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdint>
#include <optional>
#include <string>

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
    // Never nothing: for nothing, the document would open the file itself by its name,
    // whatever it is, and so would the layout of a picture for anything but a picture.
    QVariant loadResource(int type, const QUrl& name) override {
        const std::optional<std::string> bytes = ReadNamed(name);
        const QByteArray data =
            bytes ? QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())) : QByteArray();
        if (type == QTextDocument::ImageResource) {
            QImage picture = QImage::fromData(data);
            if (picture.isNull()) { // a picture that cannot be shown takes no room
                picture = QImage(1, 1, QImage::Format_ARGB32);
                picture.fill(Qt::transparent);
            }
            return picture;
        }
        if (type == QTextDocument::HtmlResource)
            return DecodeText(bytes.value_or(std::string()));
        return data;
    }

private:
    // The file a name in the help file stands for, beside it unless named whole; nothing
    // for what is not a regular file within the bound, or not on this machine.
    std::optional<std::string> ReadNamed(const QUrl& name) const {
        if (!name.isRelative() && !name.isLocalFile())
            return std::nullopt;
        const std::string file =
            QFile::encodeName(name.isLocalFile() ? name.toLocalFile() : name.path()).toStdString();
        if (file.empty())
            return std::nullopt;
        return ReadFileBytes(file.front() == '/' ? file : folder + file, kMostHelpBytes);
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
