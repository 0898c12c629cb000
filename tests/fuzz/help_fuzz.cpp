// The help viewer on any help file, laid out and painted, in a folder that also holds
// what such a file may name: a picture, another page, a FIFO and a link to a device. The
// FIFO and the device must never be waited on (libFuzzer's -timeout catches a wait).
#include "fuzz/FuzzSupport.h"
#include "fuzz/OffscreenApplication.h"
#include "platform/gui/HelpViewer.h"
#include "support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QTextBrowser>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenApplication();
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    static HelpViewer help;
    static const bool madeNamedFiles = [] {
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(QString::fromStdString(folder.file("drawn.png")));
        folder.write("page.html", "<html><body><p>Another page</p><img src=\"drawn.png\">");
        mkfifo(folder.file("pipe.png").c_str(), 0600);
        symlink("/dev/zero", folder.file("zero.png").c_str());
        return true;
    }();
    (void)madeNamedFiles;

    folder.write("kalvenor.hlp", InputBytes(data, size));
    help.Open(folder.file("kalvenor.hlp"), 1 + static_cast<int>(size % 5), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* text = window->findChild<QTextBrowser*>()) {
            text->document()->size();
            text->viewport()->grab();
        }
    return 0;
}
