// How fast the viewer loads a reaction, how much memory a session of loads keeps, and how
// much a scrolling ticker costs, and how fast a clip padded to hundreds of megabytes opens.
//
// When KVR_BENCH_MEDIA names a folder with the generated media in dib/ and avi/
// (build/media), the generated_media load and the resident memory benchmarks run on them.
// The test_clips benchmarks give every reaction a 15-frame 600 x 300 clip (8-bit run-length,
// 8-bit uncompressed or 24-bit uncompressed) and a 500 x 150 drawing of their own.
#include "catalogue/LList.h"
#include "configs/StartDialog.h"
#include "platform/Files.h"
#include "platform/gui/AnimationControlClip.h"
#include "settings/AppFlags.h"
#include "settings/Options.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/AviWriter.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"
#include "support/TestHome.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

enum class Media { Rle8TestClips, UncompressedTestClips, Uncompressed24BitTestClips, Generated };

const char* GeneratedMediaFolder() {
    const char* folder = std::getenv("KVR_BENCH_MEDIA");
    return folder && FolderExists(JoinPath(folder, "avi")) && FolderExists(JoinPath(folder, "dib"))
               ? folder
               : nullptr;
}

// The main window on a home where every reaction is chosen, shown and ready for keys.
struct Viewer {
    explicit Viewer(Media media) {
        if (media == Media::Generated) {
            home.options->avi_path = JoinPath(GeneratedMediaFolder(), "avi");
            home.options->dib_path = JoinPath(GeneratedMediaFolder(), "dib");
        } else {
            MakeTestMedia(media == Media::Rle8TestClips ? AviCompression::Rle8
                                                        : AviCompression::None,
                          media == Media::Uncompressed24BitTestClips ? 24 : 8);
        }
        for (const Node& p : ls.Reactions())
            ls.ChooseNode(p.fileName.str());
        app.InitMainWindow();
        app.frame->SetStartupRequest({});
        app.flags.startup = false;
        app.frame->show();
        // Under X the page is painted only once the server has exposed the window.
        QElapsedTimer waited;
        waited.start();
        while (!app.frame->windowHandle()->isExposed() && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // The plain-letter keys are shortcuts of the active window.
        app.frame->activateWindow();
        QApplication::setActiveWindow(app.frame);
        QApplication::processEvents();
    }

    void MakeTestMedia(AviCompression compression, int bits) {
        QImage drawing(500, 150, QImage::Format_Indexed8);
        drawing.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 0, 0)});
        drawing.fill(0);
        for (int x = 20; x < 480; ++x)
            drawing.setPixel(x, 75, x % 2 + 1);
        for (const Node& p : ls.Reactions()) {
            const std::string stem = p.fileName.str();
            MakeTestClip(home.folder.file(stem + ".avi"), 15, 600, 300, compression, bits);
            drawing.save(QString::fromStdString(home.folder.file(stem + ".dib")), "BMP");
        }
    }

    // The N key as the student presses it, then the paints the load asked for, as the
    // event loop makes them. False when no other reaction was loaded.
    bool PressN() {
        const std::string before = ls.GimmeRxnFileName();
        QTest::keyClick(app.frame, Qt::Key_N);
        QApplication::processEvents();
        return before != ls.GimmeRxnFileName();
    }

    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
};

// Destroyed by main while the application still exists, as widgets must be.
std::map<Media, std::unique_ptr<Viewer>> viewers;

// The viewer of `media`, the only one whose ticker may run.
Viewer& ViewerWith(Media media) {
    for (auto& [other, viewer] : viewers)
        if (other != media)
            viewer->app.toolbar->ViewDetails(false);
    std::unique_ptr<Viewer>& viewer = viewers[media];
    if (!viewer)
        viewer = std::make_unique<Viewer>(media);
    return *viewer;
}

void BM_LoadReaction(benchmark::State& state, Media media) {
    Viewer& viewer = ViewerWith(media);
    for (auto _ : state)
        if (!viewer.PressN()) {
            state.SkipWithError("the N key loaded no reaction");
            break;
        }
    if (!viewer.boxes.shown.empty())
        state.SkipWithError("a load showed a message box");
}

double Max(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}
double Min(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Figures of single runs, with their median and their worst over the repetitions.
void Repeated(benchmark::internal::Benchmark* benchmark, int repetitions) {
    benchmark->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", Max)
        ->ComputeStatistics("min", Min);
}

void RepeatedLoads(benchmark::internal::Benchmark* benchmark) {
    Repeated(benchmark, 200);
    benchmark->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_LoadReaction, rle8_test_clips, Media::Rle8TestClips)->Apply(RepeatedLoads);
BENCHMARK_CAPTURE(BM_LoadReaction, uncompressed_test_clips, Media::UncompressedTestClips)
    ->Apply(RepeatedLoads);
BENCHMARK_CAPTURE(BM_LoadReaction, uncompressed_24_bit_test_clips,
                  Media::Uncompressed24BitTestClips)
    ->Apply(RepeatedLoads);

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Resident memory after 100 and after 1,000 loads of the generated media, each counted up
// to the end of a round of the reactions (102 and 1,020 for 34) so that the same clip is
// open at both: the clips' frames alone differ by up to 2.5 MB. Meant to run in a process
// of its own (--benchmark_filter), so that no other viewer adds to it.
void BM_ResidentMemory(benchmark::State& state) {
    Viewer& viewer = ViewerWith(Media::Generated);
    const int reactions = viewer.ls.NumberOfReactions();
    const int first = (100 + reactions - 1) / reactions * reactions;
    const int last = (1000 + reactions - 1) / reactions * reactions;
    double afterFirst = 0;
    double afterLast = 0;
    for (auto _ : state) {
        for (int load = 1; load <= last; ++load) {
            viewer.PressN();
            if (load == first)
                afterFirst = ResidentMegabytes();
        }
        afterLast = ResidentMegabytes();
    }
    if (!viewer.boxes.shown.empty())
        state.SkipWithError("a load showed a message box");
    state.counters["first_loads"] = first;
    state.counters["last_loads"] = last;
    state.counters["rss_after_first_mb"] = afterFirst;
    state.counters["rss_after_last_mb"] = afterLast;
    state.counters["growth_mb"] = afterLast - afterFirst;
}

Media TickerMedia() {
    return GeneratedMediaFolder() ? Media::Generated : Media::Rle8TestClips;
}

// The ticker showing the details of ah_acbas at its fastest (a step every tick).
KVRStatic* FastTicker(Viewer& viewer) {
    KVRStatic* ticker = viewer.app.toolbar->ticker();
    viewer.home.options->detspeed = 1;
    ticker->SetSpeed(1);
    ticker->SetText(viewer.ls.GetDetails("ah_acbas"));
    return ticker;
}

void BM_TickerStep(benchmark::State& state) {
    Viewer& viewer = ViewerWith(TickerMedia());
    KVRStatic* ticker = FastTicker(viewer);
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

// One second of the event loop with the ticker scrolling on its 5 ms ticks, or standing
// still: the share of one core the process took, and the ticks and steps it made.
void BM_TickerCoreShare(benchmark::State& state, bool scrolling) {
    Viewer& viewer = ViewerWith(TickerMedia());
    KVRGadgetWindow* toolbar = viewer.app.toolbar;
    KVRStatic* ticker = FastTicker(viewer);
    long ticks = 0;
    long steps = 0;
    toolbar->SetTickHandler([&] {
        const QPoint before(ticker->XPos(), ticker->YPos());
        viewer.app.DetTimer();
        ++ticks;
        steps += QPoint(ticker->XPos(), ticker->YPos()) != before;
    });
    toolbar->ViewDetails(scrolling);
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double cpu = CpuSeconds() - cpuBefore;
        state.counters["core_share_percent"] = 100.0 * cpu / seconds;
        state.counters["ticks_per_second"] = ticks / seconds;
        state.counters["steps_per_second"] = steps / seconds;
        if (steps > 0)
            state.counters["cpu_us_per_step"] = 1e6 * cpu / steps;
    }
    toolbar->ViewDetails(false);
    toolbar->SetTickHandler([app = &viewer.app] { app->DetTimer(); });
}
void RepeatedSeconds(benchmark::internal::Benchmark* benchmark) {
    Repeated(benchmark, 5);
    benchmark->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_TickerCoreShare, scrolling, true)->Apply(RepeatedSeconds);
BENCHMARK_CAPTURE(BM_TickerCoreShare, stopped, false)->Apply(RepeatedSeconds);

// The start-up chooser over a USER.CFG of many names: reading, sorting and listing them.
void BM_ChooserWithManyNames(benchmark::State& state) {
    TestHome home;
    std::string config;
    for (int i = 0; i < state.range(0); ++i)
        config += ":Name " + std::to_string((i * 7919) % state.range(0)) + "\r\nah_acbas;\r\n";
    home.folder.write("USER.CFG", config);
    LList ls(*home.options);
    AppFlags flags;
    for (auto _ : state) {
        StartDialog dialog(nullptr, *home.options, ls, flags);
        dialog.show();
    }
    state.counters["names"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ChooserWithManyNames)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opening a clip of 10 run-length frames padded with zeros to 256 MiB (a sparse file), its
// RIFF header claiming 4 GiB, as a damaged clip may be: its chunks are walked up to their
// bound, out of blocks of the file.
void BM_OpenPaddedClip(benchmark::State& state) {
    TempFolder folder;
    std::string clip =
        WriteAvi(TestClipFrames(10, 64, 32), 64, 32, TestClipPalette(), AviCompression::Rle8);
    for (int i = 0; i < 4; ++i)
        clip[4 + i] = '\xFF';
    folder.write("padded.avi", clip);
    const std::string path = folder.file("padded.avi");
    if (!QFile::resize(QString::fromStdString(path), qint64{256} << 20)) {
        state.SkipWithError("the clip could not be padded");
        return;
    }
    AviClip reader;
    for (auto _ : state)
        if (!reader.Open(path.c_str())) {
            state.SkipWithError("the padded clip did not open");
            break;
        }
}
BENCHMARK(BM_OpenPaddedClip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    if (GeneratedMediaFolder()) {
        benchmark::RegisterBenchmark("BM_LoadReaction/generated_media", BM_LoadReaction,
                                     Media::Generated)
            ->Apply(RepeatedLoads);
        benchmark::RegisterBenchmark("BM_ResidentMemory", BM_ResidentMemory)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    viewers.clear();
    return 0;
}
