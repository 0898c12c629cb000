#pragma once

#include <memory>
#include <string>

class HelpText;
class QWidget;

// Shows the program's HTML help file in a window of its own.
class HelpViewer final {
public:
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Opens `path` scrolled to the topic's anchor ("topic<n>"; topic 1 is the top of the
    // file). A file that cannot be read is reported by the viewer in a box owned by
    // `owner`, and nothing more happens.
    void Open(const std::string& path, int topic, QWidget* owner);

    // Closes the help window, if one is open.
    void Close();

private:
    // A window of its own around the text, so that a screen reader meets a window with
    // the help in it, not a bare text.
    std::unique_ptr<QWidget> window;
    HelpText* text = nullptr;
};
