// The smallest Qt window program of ours, measured beside the program in the same run so
// that the program's figures can be given as ratios to it: absolute times on a shared
// machine drift from one run to the next.
//
//   kvr_calibration window            one empty main window, until it is ended
//   kvr_calibration text              the window with a menu bar and a label, so that text
//                                     is drawn as in any real program, until it is ended
//   kvr_calibration label SECONDS     the window with a label whose text a 5 ms precise
//                                     timer moves sideways, one pixel a tick; prints one
//                                     line a second: "sample CORE_PERCENT MOVES_PER_SECOND"
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// As long as a details text of the program, in a bold face of the ticker's size.
constexpr char kText[] =
    "Acid-base reactions: the stronger acid gives its proton to the stronger base, and the "
    "equilibrium lies on the side of the weaker acid and the weaker base. Compare the pKa "
    "values of the two acids to tell which side is favoured.";

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A strip of the ticker's size with the label inside it, moved one pixel a tick.
class ScrollingLabel final : public QFrame {
public:
    explicit ScrollingLabel(QWidget* parent) : QFrame(parent), label(this) {
        setGeometry(10, 10, 268, 28);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QFont font = label.font();
        font.setPixelSize(16);
        font.setBold(true);
        label.setFont(font);
        label.setText(QString::fromLatin1(kText));
        label.adjustSize();
        label.move(width(), 4);
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            int x = label.x() - 1;
            if (x < -label.width())
                x = width();
            label.move(x, label.y());
            ++moves;
        });
        timer.start();
    }

    long moves = 0;

private:
    QLabel label;
    QTimer timer;
};

int RunLabel(QMainWindow& window, int seconds) {
    auto* page = new QWidget;
    auto* strip = new ScrollingLabel(page);
    window.setCentralWidget(page);
    window.show();
    // The first second after the show is start-up, which is not what this counts.
    QElapsedTimer clock;
    clock.start();
    int samples = 0;
    double cpuBefore = 0;
    long movesBefore = 0;
    qint64 wallBefore = 0;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        const double cpu = CpuSeconds();
        const qint64 wall = clock.nsecsElapsed();
        if (wallBefore != 0) {
            const double elapsed = (wall - wallBefore) / 1e9;
            std::printf("sample %.3f %.1f\n", 100.0 * (cpu - cpuBefore) / elapsed,
                        (strip->moves - movesBefore) / elapsed);
            std::fflush(stdout);
            if (++samples == seconds)
                QApplication::quit();
        }
        cpuBefore = cpu;
        movesBefore = strip->moves;
        wallBefore = wall;
    });
    sampler.start(1000);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Calibration"));
    window.resize(640, 480);
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) {
        window.show();
        return QApplication::exec();
    }
    if (argc == 2 && std::strcmp(argv[1], "text") == 0) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
        auto* label = new QLabel(QString::fromLatin1(kText));
        label->setWordWrap(true);
        window.setCentralWidget(label);
        window.show();
        return QApplication::exec();
    }
    if (argc == 3 && std::strcmp(argv[1], "label") == 0 && std::atoi(argv[2]) > 0)
        return RunLabel(window, std::atoi(argv[2]));
    std::fprintf(stderr, "usage: kvr_calibration window | text | label SECONDS\n");
    return 2;
}
