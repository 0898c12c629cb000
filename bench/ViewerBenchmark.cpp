// How fast the viewer loads a reaction and how much a scrolling ticker costs.
#include "catalogue/LList.h"
#include "settings/Options.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/AviWriter.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A home whose every reaction has a 15-frame clip of 600 x 300 and a 500 x 150 drawing.
struct Viewer {
    explicit Viewer(AviCompression compression) {
        QImage drawing(500, 150, QImage::Format_Indexed8);
        drawing.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 0, 0)});
        drawing.fill(0);
        for (int x = 20; x < 480; ++x)
            drawing.setPixel(x, 75, x % 2 + 1);
        for (const Node& p : ls.Reactions()) {
            const std::string stem = p.fileName.str();
            MakeTestClip(home.folder.file(stem + ".avi"), 15, 600, 300, compression);
            drawing.save(QString::fromStdString(home.folder.file(stem + ".dib")), "BMP");
            ls.ChooseNode(stem);
        }
        app.InitMainWindow();
        app.frame->SetStartupRequest({});
        app.flags.startup = false;
        app.frame->show();
        QApplication::processEvents();
    }

    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
};

Viewer& ViewerWith(AviCompression compression) {
    static Viewer rle(AviCompression::Rle8);
    static Viewer raw(AviCompression::None);
    return compression == AviCompression::Rle8 ? rle : raw;
}

void LoadReaction(benchmark::State& state, AviCompression compression) {
    Viewer& viewer = ViewerWith(compression);
    for (auto _ : state) {
        viewer.app.OpenNextRxn();
        // Paints what the load invalidated, as the event loop does.
        QApplication::processEvents();
    }
    if (!viewer.boxes.shown.empty())
        state.SkipWithError("a load showed a message box");
}

void BM_LoadRle8Reaction(benchmark::State& state) {
    LoadReaction(state, AviCompression::Rle8);
}
void BM_LoadUncompressedReaction(benchmark::State& state) {
    LoadReaction(state, AviCompression::None);
}

double Max(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

BENCHMARK(BM_LoadRle8Reaction)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUncompressedReaction)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", Max)
    ->Unit(benchmark::kMillisecond);

void BM_TickerStep(benchmark::State& state) {
    Viewer& viewer = ViewerWith(AviCompression::Rle8);
    KVRStatic* ticker = viewer.app.toolbar->ticker();
    viewer.home.options->detspeed = 1;
    ticker->SetSpeed(1);
    ticker->SetText(viewer.ls.GetDetails("ah_acbas"));
    viewer.app.toolbar->ViewDetails(true);
    for (auto _ : state) {
        ticker->PaintText();
        ticker->repaint(ticker->DrawArea());
    }
    viewer.app.toolbar->ViewDetails(false);
}
BENCHMARK(BM_TickerStep)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the program takes while the ticker scrolls at 5 ms ticks, and
// while it stands still.
void CoreShare(benchmark::State& state, bool scrolling) {
    // Loading reactions started the tickers; only one may run here.
    ViewerWith(AviCompression::None).app.toolbar->ViewDetails(false);
    Viewer& viewer = ViewerWith(AviCompression::Rle8);
    viewer.home.options->detspeed = 1;
    viewer.app.toolbar->ticker()->SetSpeed(1);
    viewer.app.toolbar->ViewDetails(scrolling);
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["core_share_percent"] =
            100.0 * (CpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
    }
    viewer.app.toolbar->ViewDetails(false);
}
void BM_CoreShareWhileScrolling(benchmark::State& state) {
    CoreShare(state, true);
}
void BM_CoreShareWhileStopped(benchmark::State& state) {
    CoreShare(state, false);
}
BENCHMARK(BM_CoreShareWhileScrolling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreShareWhileStopped)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
