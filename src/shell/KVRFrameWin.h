#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class HelpViewer;
class Options;

// The main window: the reaction page as its client and the toolbar on top. Its width
// is fixed and its height held between the least and the greatest.
class KVRFrameWin final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KVRFrameWin)

public:
    static constexpr int kWidth = 640;
    static constexpr int kMaxHeight = 585;
    static constexpr int kMinHeight = 480;

    KVRFrameWin(const Options& options, const QString& caption, QWidget* client);
    ~KVRFrameWin() override;

    // Where the frame's own commands go (the start-up request, the resize command).
    void SetCommandSink(std::function<void(int)> sink) { sendCommand = std::move(sink); }
    void SetStartupRequest(std::function<void()> request) { startupRequest = std::move(request); }

    // Opens the help file of the home folder at its first topic.
    void HelpTopics();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing the main window ends the program, so the help window goes too.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fits the sizes to the frame and posts the start-up request, so that the chooser
    // opens centred on the window where the window manager put it; the window paints once
    // the chooser is up.
    void SetUpPlacedWindow();

    const Options& options;
    std::function<void(int)> sendCommand;
    std::function<void()> startupRequest;
    std::unique_ptr<HelpViewer> help;
    bool setUp = false;
};
