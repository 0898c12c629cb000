#include "catalogue/LList.h"
#include "platform/gui/Contrast.h"
#include "settings/Options.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/AviWriter.h"
#include "support/MessageRecorder.h"
#include "support/PagePart.h"
#include "support/RunningApp.h"
#include "support/TestHome.h"
#include "widgets/KVRGadgetWindow.h"
#include "widgets/KVRStatic.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two of Alcohols in the catalogue's order; ah_ashft has 10 frames.
constexpr const char* kFirst = "ah_ashft";
constexpr const char* kSecond = "ah_hshft";

// A dark scheme as a desktop sets it: light text on dark grey.
QPalette DarkScheme() {
    QPalette dark;
    const QColor window(0x2d, 0x2d, 0x2d), text(0xe8, 0xe8, 0xe8), base(0x1e, 0x1e, 0x1e);
    for (const auto& [role, colour] : {std::pair{QPalette::Window, window},
                                       {QPalette::WindowText, text},
                                       {QPalette::Base, base},
                                       {QPalette::AlternateBase, window},
                                       {QPalette::Text, text},
                                       {QPalette::Button, QColor(0x3a, 0x3a, 0x3a)},
                                       {QPalette::ButtonText, text},
                                       {QPalette::ToolTipBase, base},
                                       {QPalette::ToolTipText, text},
                                       {QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4)},
                                       {QPalette::HighlightedText, Qt::white}})
        dark.setColor(role, colour);
    return dark;
}

// The application's palette for as long as it lives.
class SchemeScope {
public:
    explicit SchemeScope(bool darkScheme) : previous(QApplication::palette()) {
        if (darkScheme)
            QApplication::setPalette(DarkScheme());
    }
    ~SchemeScope() { QApplication::setPalette(previous); }
    SchemeScope(const SchemeScope&) = delete;
    SchemeScope& operator=(const SchemeScope&) = delete;

private:
    QPalette previous;
};

class PageFixture {
protected:
    explicit PageFixture(bool darkScheme = false) : scheme(darkScheme) {
        // The drawings and the clips in folders of their own, each with its words.
        for (const char* folder : {"dib", "avi"})
            QDir(QString::fromStdString(home.folder.path())).mkdir(QLatin1String(folder));
        home.options->dib_path = home.folder.file("dib");
        home.options->avi_path = home.folder.file("avi");
    }

    void Start() { ShowWithoutChooser(app); }

    // A drawing and a clip of 10 frames; their words when there are any.
    void Media(const char* stem, const std::string& drawingWords, const std::string& captions) {
        QImage drawing(500, 150, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        QPainter(&drawing).fillRect(20, 20, 100, 10, Qt::black);
        ASSERT_TRUE(drawing.save(QString::fromStdString(File("dib", stem, ".dib")), "BMP"));
        ASSERT_TRUE(MakeTestClip(File("avi", stem, ".avi"), 10, 600, 300, AviCompression::Rle8));
        if (!drawingWords.empty())
            home.folder.write(std::string("dib/") + stem + ".txt", drawingWords);
        if (!captions.empty())
            home.folder.write(std::string("avi/") + stem + ".txt", captions);
    }

    std::string File(const char* folder, const char* stem, const char* suffix) const {
        return home.folder.file(std::string(folder) + "/" + stem + suffix);
    }

    void LoadFirst(std::initializer_list<const char*> stems) {
        for (const char* stem : stems)
            ls.ChooseNode(stem);
        ls.bookmark = ls.tail;
        app.OpenNextRxn();
        QApplication::processEvents();
    }

    SchemeScope scheme;
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
};

// Contrast of the pixel that stands out most from the commonest colour of `area`: the
// text's own colour against what it is drawn on, wherever glyph edges are blended.
double TextContrast(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QColor background(std::ranges::max_element(counts, {}, [](const auto& entry) {
                                return entry.second;
                            })->first);
    double most = 1;
    for (const auto& [rgb, count] : counts)
        most = std::max(most, ContrastRatio(QColor(rgb), background));
    return most;
}

struct ContrastCase {
    bool darkScheme;
    const char* colourName;
    QColor colour;
    friend void PrintTo(const ContrastCase& c, std::ostream* out) {
        *out << c.colourName << (c.darkScheme ? " in a dark scheme" : " in a light scheme");
    }
};

class PageContrastTest : public PageFixture, public ::testing::TestWithParam<ContrastCase> {
protected:
    PageContrastTest() : PageFixture(GetParam().darkScheme) {}
};

// Every text of the page and the details ticker, in the name and details colours the
// options dialog offers, measured on the shown window.
TEST_P(PageContrastTest, EveryTextReadsAgainstWhatItIsDrawnOn) {
    const ContrastCase& c = GetParam();
    Options& options = *home.options;
    options.rxngrpR = options.detR = c.colour.red();
    options.rxngrpG = options.detG = c.colour.green();
    options.rxngrpB = options.detB = c.colour.blue();
    Media(kFirst, "", "");
    Start();
    LoadFirst({kFirst});
    KVRStatic* ticker = app.toolbar->ticker();
    for (int i = 0; i < 150; ++i)
        ticker->PaintText();
    QApplication::processEvents();

    // The window as the screen shows it; the areas are the page's and the ticker's.
    const QImage window = app.frame->grab().toImage();
    const auto onPage = [this](QRect area) {
        return (area & app.mainDialog->rect())
            .translated(app.mainDialog->mapTo(app.frame, QPoint(0, 0)));
    };
    const struct {
        const char* what;
        QRect area;
    } texts[] = {
        {"name line", onPage(QRect(0, 0, 640, 26))},
        {"Auto-Display label", onPage(QRect(20, 85, 100, 16))},
        {"Group/Name label", onPage(QRect(5, 105, 95, 16))},
        {"Details label", onPage(QRect(5, 165, 95, 16))},
        {"counter", onPage(QRect(10, 30, 103, 15))},
        {"details", ticker->DrawArea().translated(ticker->mapTo(app.frame, QPoint(0, 0)))},
    };
    for (const auto& text : texts)
        EXPECT_GE(TextContrast(window, text.area), kReadableContrast)
            << text.what << " in " << c.colourName << (c.darkScheme ? ", dark" : ", light");

    // KVR_SCREENSHOTS names a folder for a look at the page in each scheme.
    if (const QByteArray folder = qgetenv("KVR_SCREENSHOTS"); !folder.isEmpty())
        window.save(QDir(QString::fromLocal8Bit(folder))
                        .filePath(QStringLiteral("page-%1-%2.png")
                                      .arg(QLatin1String(c.darkScheme ? "dark" : "light"))
                                      .arg(QLatin1String(c.colourName))));
}

std::vector<ContrastCase> ContrastCases() {
    const std::pair<const char*, QColor> colours[] = {
        {"Black", Qt::black},         {"White", Qt::white},
        {"Red", QColor(255, 0, 0)},   {"Yellow", QColor(255, 255, 0)},
        {"Blue", QColor(0, 0, 255)},  {"Orange", QColor(255, 150, 0)},
        {"Green", QColor(0, 255, 0)}, {"Purple", QColor(255, 0, 255)},
    };
    std::vector<ContrastCase> cases;
    for (bool dark : {false, true})
        for (const auto& [name, colour] : colours)
            cases.push_back({dark, name, colour});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Schemes, PageContrastTest, ::testing::ValuesIn(ContrastCases()),
                         [](const auto& info) {
                             return std::string(info.param.darkScheme ? "Dark" : "Light") +
                                    info.param.colourName;
                         });

// Where the chosen colour already reads it is kept; where not, it moves only as far
// towards the scheme's text colour as it takes.
TEST(ReadableColourTest, KeepsAReadableColourAndMovesAnotherJustFarEnough) {
    const QColor light(0xef, 0xef, 0xef), dark(0x2d, 0x2d, 0x2d);
    EXPECT_EQ(ReadableColour(Qt::black, light, Qt::black), QColor(Qt::black));
    EXPECT_EQ(ReadableColour(QColor(200, 32, 48), light, Qt::black), QColor(200, 32, 48));
    const QColor red = ReadableColour(QColor(255, 0, 0), dark, Qt::white);
    EXPECT_GE(ContrastRatio(red, dark), kReadableContrast);
    EXPECT_GT(red.red(), red.green()) << "still a red";
    EXPECT_NE(red, QColor(Qt::white));
    // A scheme whose text does not read on its own background still gets readable text.
    EXPECT_GE(ContrastRatio(ReadableColour(Qt::gray, Qt::gray, Qt::gray), Qt::gray),
              kReadableContrast);
}

// What a screen reader is told. That it is told when the words change is checked end to
// end: the offscreen platform has no accessibility to tell.
class PageSpeechTest : public PageFixture, public ::testing::Test {
protected:
    QWidget* Part(const char* name) const { return PagePart<QWidget>(app.mainDialog, name); }
    static std::string Name(QWidget* part) { return part->accessibleName().toStdString(); }
    static std::string Words(QWidget* part) { return part->accessibleDescription().toStdString(); }
    // Whether a screen reader finds `part` among the page's children.
    bool Listed(QWidget* part) const {
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(app.mainDialog);
        for (int i = 0; i < page->childCount(); ++i)
            if (page->child(i)->object() == part)
                return page->indexOfChild(page->child(i)) == i;
        return false;
    }
};

TEST_F(PageSpeechTest, TheWordsFollowRevealsStepsAndTheNextReaction) {
    // Words that are not UTF-8 are read as Latin-1, as every text of the program.
    Media(kFirst, "An \xE9ther-like ring\r\n", "First frame\r\nSecond frame\r\n");
    Options& options = *home.options;
    options.showGroupAndName = options.showReaction = options.showDetails = false;
    options.showMechanism = false;
    Start();
    app.mainDialog->RefreshCheckboxes();
    app.toolbar->ticker()->setObjectName(QStringLiteral("ticker"));
    LoadFirst({kFirst, kSecond});
    QWidget* nameLine = Part("nameLine");
    QWidget* drawing = Part("drawing");
    QWidget* mechanism = Part("mechanism");
    QWidget* ticker = app.toolbar->ticker();
    EXPECT_EQ(Name(nameLine), "covered");
    EXPECT_EQ(Words(drawing), "covered");
    EXPECT_EQ(Name(ticker), "covered");
    EXPECT_EQ(Name(mechanism), "Mechanism, step 1 of 10");
    EXPECT_EQ(Words(mechanism), "First frame");

    const struct {
        const char* what;
        void (KvrApp::*command)();
    } steps[] = {
        {"reveal the drawing", &KvrApp::ViewRxn},
        {"reveal the name", &KvrApp::ViewName},
        {"a step", &KvrApp::NextStep},
        {"the details", &KvrApp::ViewDetails},
        {"the next reaction", &KvrApp::OpenNextRxn},
    };
    std::map<std::string, std::string> said;
    for (const auto& step : steps) {
        (app.*step.command)();
        said[step.what] = Name(nameLine) + " | " + Words(drawing) + " | " + Name(mechanism) +
                          " | " + Words(mechanism) + " | " + Name(ticker).substr(0, 12);
        // A cover is in the tree exactly while it is up.
        for (const char* cover : {"rxnCover", "nameCover"})
            EXPECT_EQ(Listed(Part(cover)), Part(cover)->isEnabled()) << step.what << " " << cover;
        EXPECT_EQ(Listed(Part("rxnCover")), Words(drawing) == "covered") << step.what;
    }
    const std::string name = "Alcohols: Carbocation rearrangement via alkyl shifts";
    const std::string second = ls.GimmeRxnName(kSecond);
    const std::string ring = "An \xC3\xA9ther-like ring";
    EXPECT_EQ(said["reveal the drawing"],
              "covered | " + ring + " | Mechanism, step 1 of 10 | First frame | covered");
    EXPECT_EQ(said["a step"],
              name + " | " + ring + " | Mechanism, step 2 of 10 | Second frame | covered");
    EXPECT_EQ(said["the details"],
              name + " | " + ring + " | Mechanism, step 2 of 10 | Second frame | Under SN1/E1");
    // The second reaction has no media: its pictures say its name.
    EXPECT_EQ(said["the next reaction"],
              "covered | covered | Mechanism | " + second + " | covered");
    app.ViewRxn();
    EXPECT_EQ(Words(drawing), second);
}

// The modify dialog renames the current reaction: the name line shows the new name at
// once, as the details do, not when the student moves on.
TEST_F(PageSpeechTest, ARenamedReactionShowsOnTheNameLineAtOnce) {
    Start();
    LoadFirst({kFirst});
    std::vector<QRegion> painted;
    struct PaintLog final : QObject {
        std::vector<QRegion>* regions;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                regions->push_back(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
    } log;
    log.regions = &painted;
    app.mainDialog->installEventFilter(&log);

    ls.bookmark->rxnName = "Renamed shift";
    app.modifyRefresh = true;
    app.RefreshCurrentRxn();
    app.modifyRefresh = false;
    QApplication::processEvents();
    EXPECT_EQ(app.mainDialog->GroupNameText().str(), "Alcohols: Renamed shift");
    EXPECT_TRUE(std::ranges::any_of(painted, [](const QRegion& region) {
        return region.contains(QRect(0, 0, 640, 30));
    })) << "the name line is painted again";
    EXPECT_EQ(Name(Part("nameLine")), "Alcohols: Renamed shift");
}

} // namespace
