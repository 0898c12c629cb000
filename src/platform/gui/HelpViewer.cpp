#include "platform/gui/HelpViewer.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/AccessiblePart.h"
#include "platform/gui/Spoken.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kTopTopic = 1;
// The help file and each file it names, a hundred times the manual: more is no help file
// and would take all memory to lay out.
constexpr std::uint64_t kMostHelpBytes = std::uint64_t{4} << 20;
constexpr const char* kHelpTextProperty = "helpText";

// A heading or a paragraph of the help, as a screen reader walks it: each block of the
// document with text in it (a heading, a paragraph, a list item, a table cell).
class BlockAccessible final : public AccessiblePart<QTextBrowser>, public QAccessibleTextInterface {
public:
    BlockAccessible(QTextBrowser* browser, int block) : AccessiblePart(browser), block(block) {}

    bool isValid() const override { return owner && Block().isValid(); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Text() : QString();
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRectF laid = owner->document()->documentLayout()->blockBoundingRect(Block());
        const QPoint scrolled(owner->horizontalScrollBar()->value(),
                              owner->verticalScrollBar()->value());
        const QRect shown = laid.toAlignedRect().translated(-scrolled);
        return {owner->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }
    QAccessible::Role role() const override {
        return Block().blockFormat().headingLevel() > 0 ? QAccessible::Heading
                                                        : QAccessible::Paragraph;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invalid = !isValid();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : nullptr;
    }

    // Its text, to read by word or line; nothing in it is selected or edited.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {
        if (isValid())
            owner->ensureCursorVisible();
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QTextBlock Block() const {
        return owner ? owner->document()->findBlockByNumber(block) : QTextBlock();
    }
    QString Text() const { return Block().text().simplified(); }

    int block;
};

// The help's text as a document whose headings and paragraphs a screen reader walks, in
// place of one text without structure. The blocks are found again when the text changes.
class HelpDocumentAccessible final : public QAccessibleWidget {
public:
    explicit HelpDocumentAccessible(QTextBrowser* browser)
        : QAccessibleWidget(browser, QAccessible::Document) {}
    ~HelpDocumentAccessible() override { Forget(); }
    HelpDocumentAccessible(const HelpDocumentAccessible&) = delete;
    HelpDocumentAccessible& operator=(const HelpDocumentAccessible&) = delete;

    int childCount() const override { return static_cast<int>(Blocks().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessible::Id>& blocks = Blocks();
        return index >= 0 && index < static_cast<int>(blocks.size())
                   ? QAccessible::accessibleInterface(blocks[static_cast<std::size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessible::Id>& blocks = Blocks();
        const auto found = std::ranges::find_if(blocks, [child](QAccessible::Id id) {
            return QAccessible::accessibleInterface(id) == child;
        });
        return found == blocks.end() ? -1 : static_cast<int>(found - blocks.begin());
    }

private:
    QTextBrowser* Browser() const { return static_cast<QTextBrowser*>(widget()); }

    const std::vector<QAccessible::Id>& Blocks() const {
        const QTextDocument* document = Browser()->document();
        if (document == readDocument && document->revision() == readRevision)
            return blocks;
        Forget();
        readDocument = document;
        readRevision = document->revision();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (!block.text().trimmed().isEmpty())
                blocks.push_back(QAccessible::registerAccessibleInterface(
                    new BlockAccessible(Browser(), block.blockNumber())));
        return blocks;
    }
    void Forget() const {
        for (QAccessible::Id id : blocks)
            QAccessible::deleteAccessibleInterface(id);
        blocks.clear();
    }

    mutable std::vector<QAccessible::Id> blocks;
    mutable const QTextDocument* readDocument = nullptr;
    mutable int readRevision = -1;
};

QAccessibleInterface* HelpDocumentFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QTextBrowser") && object &&
        object->property(kHelpTextProperty).toBool())
        return new HelpDocumentAccessible(static_cast<QTextBrowser*>(object));
    return nullptr;
}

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

// Defaulted here, where QWidget is complete, as unique_ptr needs to delete it.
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
        window->setWindowTitle(QStringLiteral(KVR_PROGRAM_NAME " Help"));
        window->resize(640, 480);
        static const bool factoryInstalled = [] {
            QAccessible::installFactory(HelpDocumentFactory);
            return true;
        }();
        (void)factoryInstalled;
        text = new HelpText(window.get());
        // Marked before anything asks for its accessible interface, which is made once.
        text->setProperty(kHelpTextProperty, true);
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
    // The window owns the browser as its child and deletes it.
    text = nullptr;
    window.reset();
}
