// The clip reader against the ffmpeg command's decoding of the same files, frame by frame and
// pixel for pixel: every generated clip, the clips ffmpeg itself writes, a clip made for each
// form of frame and each feature of the format, every truncation of a clip and mutated clips.
#include "platform/gui/AnimationControlClip.h"

#include "support/AviWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// 0xFFRRGGBB pixels, rows from top to bottom, for each frame.
using Frames = std::vector<std::vector<uint32_t>>;

Frames Ours(const std::string& path) {
    AviClip clip;
    Frames frames;
    if (!clip.Open(path.c_str()))
        return frames;
    // Rows longer than the picture, whose ends must stay as they were.
    const auto width = static_cast<std::size_t>(clip.Width());
    const std::size_t stride = width + 3;
    constexpr uint32_t kUntouched = 0x12345678;
    for (int k = 0; k < clip.FrameCount(); ++k) {
        std::vector<uint32_t> rows(stride * clip.Height(), kUntouched);
        if (!clip.Frame(k, rows.data(), stride))
            break;
        std::vector<uint32_t> frame;
        for (std::size_t at = 0; at < rows.size(); at += stride) {
            frame.insert(frame.end(), rows.begin() + at, rows.begin() + at + width);
            EXPECT_TRUE(std::all_of(rows.begin() + at + width, rows.begin() + at + stride,
                                    [](uint32_t pixel) { return pixel == kUntouched; }));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

QStringList Words(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* word : words)
        list << QString::fromLatin1(word);
    return list;
}

// The ffmpeg command with `arguments`, started.
std::unique_ptr<QProcess> Start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("ffmpeg"), Words({"-nostdin", "-v", "quiet"}) + arguments);
    EXPECT_TRUE(process->waitForStarted()) << "the ffmpeg command is needed (scripts/setup)";
    return process;
}

// A clip for ffmpeg to decode, and the size of its frames.
struct Decode {
    std::string path;
    int width;
    int height;
};

// Decodes each clip with the ffmpeg command into 32-bit frames, a process a core at a time.
std::vector<Frames> Ffmpeg(const std::vector<Decode>& clips) {
    std::vector<Frames> results(clips.size());
    std::deque<std::pair<std::size_t, std::unique_ptr<QProcess>>> running;
    auto finish = [&] {
        auto& [i, process] = running.front();
        process->waitForFinished(60000);
        const QByteArray out = process->readAllStandardOutput();
        const auto pixels = static_cast<std::size_t>(clips[i].width) * clips[i].height;
        const auto frameSize = static_cast<qsizetype>(4 * pixels);
        for (qsizetype at = 0; at + frameSize <= out.size(); at += frameSize) {
            std::vector<uint32_t> frame(pixels);
            std::memcpy(frame.data(), out.constData() + at, 4 * pixels); // bgra: native order
            // Ours are opaque; what ffmpeg takes from the fourth byte of a 32-bit pixel is not.
            for (uint32_t& pixel : frame)
                pixel |= 0xFF000000u;
            results[i].push_back(std::move(frame));
        }
        running.pop_front();
    };
    for (std::size_t i = 0; i < clips.size(); ++i) {
        running.emplace_back(i, Start(Words({"-i"}) << QString::fromStdString(clips[i].path)
                                                    << Words({"-f", "rawvideo", "-pix_fmt", "bgra",
                                                              "-fps_mode", "passthrough", "-"})));
        if (running.size() >= std::max(2u, std::thread::hardware_concurrency()))
            finish();
    }
    while (!running.empty())
        finish();
    return results;
}

// Clips of one size.
std::vector<Frames> Ffmpeg(const std::vector<std::string>& paths, int width, int height) {
    std::vector<Decode> clips;
    for (const std::string& path : paths)
        clips.push_back({path, width, height});
    return Ffmpeg(clips);
}

::testing::AssertionResult SameFrames(const Frames& ours, const Frames& theirs, std::size_t count) {
    if (ours.size() < count || theirs.size() < count)
        return ::testing::AssertionFailure()
               << ours.size() << " frames, ffmpeg " << theirs.size() << ", expected " << count;
    for (std::size_t k = 0; k < count; ++k) {
        if (ours[k].size() != theirs[k].size())
            return ::testing::AssertionFailure() << "frame " << k << " has " << ours[k].size()
                                                 << " pixels, ffmpeg " << theirs[k].size();
        for (std::size_t i = 0; i < ours[k].size(); ++i)
            if (ours[k][i] != theirs[k][i])
                return ::testing::AssertionFailure()
                       << "frame " << k << " pixel " << i << " is " << std::hex << ours[k][i]
                       << ", ffmpeg " << theirs[k][i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameAsFfmpeg(const Frames& ours, const Frames& theirs) {
    if (ours.size() != theirs.size())
        return ::testing::AssertionFailure() << ours.size() << " frames, ffmpeg " << theirs.size();
    return SameFrames(ours, theirs, ours.size());
}

using Codes = std::vector<uint8_t>;

// How frames are stored.
struct Form {
    int bits;
    AviCompression compression;
    std::array<uint32_t, 3> masks{};
    int headerSize = 40;
};

const Form kRaw1{1, AviCompression::None};
const Form kRaw4{4, AviCompression::None};
const Form kRaw8{8, AviCompression::None};
const Form kRaw16{16, AviCompression::None};
const Form kRaw24{24, AviCompression::None};
const Form kRaw32{32, AviCompression::None};
const Form kRle8{8, AviCompression::Rle8};
const Form kRle4{4, AviCompression::Rle4};
const Form k565{16, AviCompression::BitFields, {0xF800, 0x7E0, 0x1F}};

// Entries from 256 on are the first ones again with their bits flipped by 0x5A5A5A: entry 256 is
// entry 0 changed that way. In a table of 300, a reader that took the last 256 entries (44 to 299)
// would therefore show other colours.
std::vector<uint32_t> Colours(int count) {
    std::vector<uint32_t> colours;
    const AviPalette palette = TestClipPalette();
    for (int i = 0; i < count; ++i)
        colours.push_back(palette[static_cast<std::size_t>(i % 256)] ^ (i >= 256 ? 0x5A5A5A : 0));
    return colours;
}

// A colour table of `colours` entries; by default as many as the pixels can name.
AviLayout Layout(int width, int height, const Form& form, int colours = -1) {
    AviLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = form.bits;
    layout.compression = form.compression;
    layout.masks = form.masks;
    layout.headerSize = form.headerSize;
    if (form.bits <= 8)
        layout.colours = Colours(colours < 0 ? 1 << form.bits : colours);
    return layout;
}

// Frame k of a layout: bands of palette indices, or colours whose every bit changes from
// pixel to pixel; `levels` keeps each channel to that many evenly spread values.
std::vector<uint32_t> Picture(int k, const AviLayout& layout, int levels = 256) {
    const int width = layout.width;
    const int height = std::abs(layout.height);
    std::vector<uint32_t> picture;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (layout.bits <= 8) {
                picture.push_back(static_cast<uint32_t>(x / 3 + y * 5 + k * 7) %
                                  (1u << layout.bits));
                continue;
            }
            const int step = 255 / (levels - 1);
            auto channel = [&](int value) { return static_cast<uint32_t>(value % levels * step); };
            picture.push_back(channel(x * 29 + y * 3 + k * 53) << 16 |
                              channel(y * 41 + x + k * 17) << 8 | channel(x * y * 7 + k * 101));
        }
    return picture;
}

std::vector<Codes> Stored(int count, const AviLayout& layout, int levels = 256) {
    std::vector<Codes> stored;
    for (int k = 0; k < count; ++k)
        stored.push_back(StoredFrame(Picture(k, layout, levels), layout));
    return stored;
}

struct Clip {
    AviLayout layout;
    std::vector<Codes> stored;
};

// `count` pictures in `form` at `width` x `height`.
Clip Pictures(const Form& form, int count = 3, int width = 9, int height = 5, int levels = 256) {
    const AviLayout layout = Layout(width, height, form);
    return {layout, Stored(count, layout, levels)};
}

struct Made {
    std::string name;
    Clip clip;
    // A clip that ffmpeg reads as this one is to be read, where ffmpeg misreads this one or
    // we part from it on purpose.
    std::optional<Clip> reference = std::nullopt;
};

// Literals of 3 (padded to 4) and 4 bytes and a run; of 5 and a run; of 8, a row each.
const Codes kLiterals = {0, 3, 1, 2,  3,  0,  0,  4, 4, 5,  6, 7, 1, 8, 0, 0, //
                         0, 5, 9, 10, 11, 12, 13, 0, 3, 14, 0, 0,             //
                         0, 8, 1, 2,  3,  4,  5,  6, 7, 8,  0, 1};

// A frame of 8 x 3 in one colour, as runs.
const Codes kFilled = {8, 7, 0, 0, 8, 7, 0, 0, 8, 7, 0, 1};

// 4-bit codes of 9 x 3: runs of two alternating indices, literals of an even and an odd
// number of bytes (padded), and of 3 indices in 2 bytes (not).
const Codes kNibbles = {5, 0x12, 0,    4,    0x34, 0x56, 0, 0, 0,    3, 0x67, 0x80, 0,
                        6, 0x9A, 0xBC, 0xDE, 0,    0,    0, 4, 0xDE, 5, 0xF0, 0,    1};

// A frame of 9 x 3 in one colour, as 4-bit runs.
const Codes kFilled4 = {9, 0x77, 0, 0, 9, 0x77, 0, 0, 9, 0x77, 0, 1};

std::vector<Made> MadeClips() {
    const AviLayout rle = Layout(8, 3, kRle8, 256);
    const AviLayout rle4 = Layout(9, 3, kRle4);
    const AviLayout table300 = Layout(9, 5, kRaw8, 300);
    std::vector<Made> made = {
        {"odd and even literals", {rle, {kLiterals}}},
        {"delta skips over the frame before",
         {rle, {kFilled, {0, 2, 3, 1, 2, 9, 0, 2, 1, 1, 1, 10, 0, 1}}}},
        {"lines that end early", {rle, {kFilled, {2, 9, 0, 0, 0, 0, 4, 3, 0, 1}}}},
        {"frames without an end code", {rle, {{8, 7, 0, 0, 3, 5}, {2, 9, 0, 0, 1, 4}}}},
        {"a run and a literal past the end of their lines",
         {rle,
          {{8, 1, 0, 0, 10, 2, 0, 0, 8, 3, 0, 1},
           {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 5, 3, 0, 1}}}},
        {"a skip past the end of its line", {rle, {{0, 2, 20, 0, 3, 3, 0, 0, 4, 4, 0, 1}}}},
        {"lines and skips past the top",
         {rle, {{8, 1, 0, 0, 8, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 1}, {2, 9, 0, 2, 0, 5, 3, 3, 0, 1}}}},
        {"codes cut short", {rle, {{8, 1, 0, 5, 1, 2}, {8, 1, 0, 2, 1}}}},
        // ffmpeg drops an empty frame, which moves every later frame to the number before;
        // the frame before is shown in its place, so that each frame keeps its number.
        {"an empty frame repeats the one before",
         {rle, {kFilled, {}, {0, 1}}},
         Clip{rle, {kFilled, kFilled, {0, 1}}}},
        // 24 bytes, as many as the uncompressed frame: an uncompressed frame.
        {"a run-length frame as large as an uncompressed one",
         {rle,
          {kFilled, {4, 1, 4, 2, 0, 0, 8, 3, 0, 0, 0, 4, 5, 6, 7, 8, 4, 9, 0, 2, 0, 0, 0, 1}}}},
        {"a 16-colour table", {Layout(8, 3, kRle8, 16), {kFilled, {3, 15, 0, 1}}}},
        // ffmpeg takes the last 256 entries of a longer table; the table starts after the
        // header, so its first 256 are the colours of the indices.
        {"a 300-entry table",
         {table300, Stored(3, table300)},
         Clip{Layout(9, 5, kRaw8, 256), Stored(3, table300)}},
        {"padded rows", Pictures(kRaw8, 4, 301, 201)},
        {"600 x 300 uncompressed", Pictures(kRaw8, 4, 600, 300)},
        {"600 x 300 run-length", Pictures(kRle8, 4, 600, 300)},
        {"600 x 300 RLE4", Pictures(kRle4, 4, 600, 300)},
        {"600 x 300, 24 bits", Pictures(kRaw24, 4, 600, 300)},

        {"4-bit runs and literals", {rle4, {kNibbles}}},
        {"a 4-bit delta over the frame before",
         {rle4, {kFilled4, {0, 2, 3, 1, 2, 0x99, 0, 2, 1, 1, 1, 0xAA, 0, 1}}}},
        {"a 4-bit run one index past an odd line", {rle4, {{10, 0x12, 0, 0, 3, 0x33, 0, 1}}}},
        {"a 4-bit run further past its line ends the frame",
         {rle4, {kFilled4, {4, 0x12, 7, 0x34, 0, 0, 3, 0x55, 0, 1}}}},
        {"a 4-bit literal past its line ends the frame",
         {rle4, {kFilled4, {6, 0x12, 0, 4, 0x34, 0x56, 0, 0, 3, 0x55, 0, 1}}}},
        {"a 4-bit skip to the end of its line, and past it",
         {rle4,
          {kFilled4,
           {0, 2, 9, 1, 0, 0, 3, 0x44, 0, 1},
           {0, 2, 10, 0, 3, 0x44, 0, 0, 2, 0x55, 0, 1}}}},
        {"4-bit lines past the top",
         {rle4, {{9, 0x11, 0, 0, 9, 0x22, 0, 0, 9, 0x33, 0, 0, 9, 0x44, 0, 1}}}},
        {"4-bit codes cut short", {rle4, {{9, 0x11, 0, 5, 0x12}, {9, 0x11, 0, 2, 1}}}},
        // 24 bytes, as many as the uncompressed frame of 8 bytes a row: an uncompressed frame.
        {"a 4-bit run-length frame as large as an uncompressed one",
         {rle4, {kFilled4, {0x12, 0x34, 0x56, 0x78, 0x9A, 0,    0,    0,    0xBC, 0xDE, 0xF0, 0x12,
                            0x34, 0,    0,    0,    0x56, 0x78, 0x9A, 0xBC, 0xDE, 0,    0,    0}}}},
    };

    // Every uncompressed form ffmpeg reads, from the bottom up and from the top down; rows of
    // 9 pixels need padding at every depth but 32.
    const struct {
        const char* name;
        Form form;
    } forms[] = {{"1 bit", kRaw1},          {"4 bits", kRaw4},   {"8 bits", kRaw8},
                 {"16 bits", kRaw16},       {"24 bits", kRaw24}, {"32 bits", kRaw32},
                 {"5-6-5 bit fields", k565}};
    for (const auto& [name, form] : forms) {
        made.push_back({name, Pictures(form)});
        Made topDown{std::string(name) + ", top-down", Pictures(form, 3, 9, -5)};
        // ffmpeg turns bit-field rows over whichever way they are stored.
        if (form.compression == AviCompression::BitFields)
            topDown.reference = Pictures(form);
        made.push_back(topDown);
    }

    // ffmpeg reads any bit fields as 5-6-5: other masks are compared with the same pictures in
    // a form it reads, where they keep as many bits.
    Form v4 = k565;
    v4.headerSize = 108;
    Form v5 = k565;
    v5.headerSize = 124;
    made.push_back({"5-6-5 bit fields in a V4 header", Pictures(v4)});
    made.push_back({"5-6-5 bit fields in a V5 header", Pictures(v5)});
    made.push_back({"5-5-5 bit fields",
                    Pictures({16, AviCompression::BitFields, {0x7C00, 0x3E0, 0x1F}}),
                    Pictures(kRaw16)});
    made.push_back({"4-4-4 bit fields",
                    Pictures({16, AviCompression::BitFields, {0xF00, 0xF0, 0xF}}, 3, 9, 5, 16),
                    Pictures(kRaw24, 3, 9, 5, 16)});
    made.push_back({"32-bit bit fields",
                    Pictures({32, AviCompression::BitFields, {0xFF0000, 0xFF00, 0xFF}}),
                    Pictures(kRaw24)});
    made.push_back({"32-bit bit fields, top-down",
                    Pictures({32, AviCompression::BitFields, {0xFF0000, 0xFF00, 0xFF}}, 3, 9, -5),
                    Pictures(kRaw24)});
    made.push_back({"32-bit bit fields, blue highest",
                    Pictures({32, AviCompression::BitFields, {0xFF, 0xFF00, 0xFF0000}}),
                    Pictures(kRaw24)});
    made.push_back({"10-10-10 bit fields in a V5 header",
                    Pictures({32, AviCompression::BitFields, {0x3FF00000, 0xFFC00, 0x3FF}, 124}),
                    Pictures(kRaw24)});

    auto variant = [&](const char* name, const Form& form, auto change) {
        Made clip{name, Pictures(form, 6, 21, 7)};
        change(clip.clip.layout);
        made.push_back(clip);
    };
    for (const Form& form : {kRaw8, kRle8}) {
        variant("JUNK chunks", form, [](AviLayout& l) { l.junk = true; });
        variant("'rec ' lists", form, [](AviLayout& l) { l.recLists = true; });
        variant("the header claims fewer frames", form, [](AviLayout& l) { l.claimedFrames = 3; });
        variant("no index", form, [](AviLayout& l) { l.index = AviLayout::Index::None; });
        variant("an index from the file's start", form,
                [](AviLayout& l) { l.index = AviLayout::Index::Absolute; });
        variant("an index off by two", form,
                [](AviLayout& l) { l.index = AviLayout::Index::Wrong; });
        variant("a table claiming 256 entries and holding 20", form, [](AviLayout& l) {
            l.colours.resize(20);
            l.claimedColours = 256;
        });
    }
    return made;
}

// gtest builds a new fixture for each test, so files of the same name in different tests don't
// meet.
class ClipReaderTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// Every clip, and every clip at twice the size.
TEST_F(ClipReaderTest, ReadsEveryGeneratedClipAsFfmpegDoes) {
    const QDir media(QStringLiteral(KVR_MEDIA_DIR "/avi"));
    std::vector<Decode> clips;
    for (const QString& name : media.entryList({QStringLiteral("*.avi")}, QDir::Files)) {
        const int scale = name.endsWith(QLatin1String("@2x.avi")) ? 2 : 1;
        clips.push_back({media.filePath(name).toStdString(), 600 * scale, 300 * scale});
    }
    ASSERT_EQ(clips.size(), 68u);
    const auto theirs = Ffmpeg(clips);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(clips[i].path);
        const Frames ours = Ours(clips[i].path);
        EXPECT_FALSE(ours.empty());
        EXPECT_TRUE(SameAsFfmpeg(ours, theirs[i]));
    }
}

// ffmpeg writes uncompressed clips of 8, 16, 24 and 32 bits, from the top down unless asked
// to turn them over.
TEST_F(ClipReaderTest, ReadsTheClipsFfmpegWritesAsFfmpegDoes) {
    const QDir media(QStringLiteral(KVR_MEDIA_DIR "/avi"));
    const QStringList clips = media.entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_FALSE(clips.empty());
    const QString source = media.filePath(clips.front());
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* format : {"pal8", "rgb555le", "bgr24", "bgra"})
        for (bool bottomUp : {false, true}) {
            paths.push_back(folder.file(std::string(format) + (bottomUp ? "-up" : "") + ".avi"));
            QStringList arguments = Words({"-i"}) << source;
            arguments << Words(
                {"-c:v", "rawvideo", "-pix_fmt", format, "-fps_mode", "passthrough"});
            if (bottomUp)
                arguments << Words({"-vf", "vflip", "-flipped_raw_rgb", "1"});
            writers.push_back(Start(arguments << QString::fromStdString(paths.back())));
        }
    for (auto& writer : writers)
        ASSERT_TRUE(writer->waitForFinished(60000) && writer->exitCode() == 0);
    const auto theirs = Ffmpeg(paths, 600, 300);
    const Frames original = Ffmpeg({{source.toStdString(), 600, 300}})[0];
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const Frames ours = Ours(paths[i]);
        EXPECT_EQ(ours.size(), original.size());
        EXPECT_TRUE(SameAsFfmpeg(ours, theirs[i]));
    }
}

TEST_F(ClipReaderTest, ReadsEachFormAndFeatureOfTheFormatAsFfmpegDoes) {
    const std::vector<Made> made = MadeClips();
    std::vector<Decode> theirs;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const std::string name = "made" + std::to_string(i);
        folder.write(name + ".avi", WriteAvi(made[i].clip.layout, made[i].clip.stored));
        const Clip& read = made[i].reference.value_or(made[i].clip);
        folder.write(name + "-theirs.avi", WriteAvi(read.layout, read.stored));
        theirs.push_back(
            {folder.file(name + "-theirs.avi"), read.layout.width, std::abs(read.layout.height)});
    }
    const auto decoded = Ffmpeg(theirs);
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].name);
        const Frames ours = Ours(folder.file("made" + std::to_string(i) + ".avi"));
        EXPECT_EQ(ours.size(), made[i].clip.stored.size());
        EXPECT_TRUE(SameAsFfmpeg(ours, decoded[i]));
    }
}

// Frames of other codecs, and forms at depths they do not have, are not read: each clip opens
// as it was written and not with its header changed so.
TEST_F(ClipReaderTest, RefusesFramesNoBitmapHeaderDescribesUncompressed) {
    // `form`'s clip, then with its header's height, depth and compression claimed as given.
    auto claimed = [](const Form& form, int height, int bits, uint32_t compression) {
        const AviLayout layout = Layout(9, 5, form);
        const std::string written = WriteAvi(layout, Stored(2, layout));
        std::string bytes = written;
        const std::size_t header = bytes.find("strf") + 8;
        for (int i = 0; i < 4; ++i) {
            bytes[header + 8 + i] = static_cast<char>(static_cast<uint32_t>(height) >> (8 * i));
            bytes[header + 16 + i] = static_cast<char>(compression >> (8 * i));
        }
        bytes[header + 14] = static_cast<char>(bits);
        return std::pair{written, bytes};
    };
    const Form bitFields32{32, AviCompression::BitFields, {0xFF0000, 0xFF00, 0xFF}};
    const struct {
        const char* name;
        std::pair<std::string, std::string> clip; // as written, as claimed
    } cases[] = {
        {"JPEG frames", claimed(kRaw24, 5, 24, 4)},
        {"PNG frames", claimed(kRaw24, 5, 24, 5)},
        {"Motion JPEG frames", claimed(kRaw24, 5, 24, 0x47504A4D)}, // 'MJPG'
        {"2 bits a pixel", claimed(kRaw8, 5, 2, 0)},
        {"bit fields at 24 bits", claimed(bitFields32, 5, 24, 3)},
        {"bit fields without their masks", claimed(kRaw16, 5, 16, 3)},
        {"RLE8 at 4 bits", claimed(kRle4, 5, 4, 1)},
        {"RLE4 at 8 bits", claimed(kRle8, 5, 8, 2)},
        {"top-down run-length frames", claimed(kRle8, -5, 8, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AviClip clip;
        folder.write("written.avi", c.clip.first);
        folder.write("claimed.avi", c.clip.second);
        EXPECT_TRUE(clip.Open(folder.file("written.avi").c_str()));
        EXPECT_FALSE(clip.Open(folder.file("claimed.avi").c_str()));
        EXPECT_EQ(clip.FrameCount(), 0);
    }
}

// Every form that ffmpeg reads as it is, 5 x 2: rows of 5 pixels are padded at every depth
// but 32.
const struct {
    const char* name;
    Form form;
} kReadByFfmpeg[] = {
    {"1 bit", kRaw1},           {"4 bits", kRaw4},   {"8 bits", kRaw8},
    {"16 bits", kRaw16},        {"24 bits", kRaw24}, {"32 bits", kRaw32},
    {"5-6-5 bit fields", k565}, {"RLE8", kRle8},     {"RLE4", kRle4},
};

// Cut anywhere, a clip shows the frames it holds whole, as ffmpeg shows them; ffmpeg may
// show one more, from what arrived of the frame that was cut. Cut before its frames, it
// opens with none.
TEST_F(ClipReaderTest, EveryTruncationShowsTheFramesItHoldsWhole) {
    for (const auto& [name, form] : kReadByFfmpeg) {
        SCOPED_TRACE(name);
        const AviLayout layout = Layout(5, 2, form, form.bits == 8 ? 8 : -1);
        const std::string clip = WriteAvi(layout, Stored(3, layout));
        const std::size_t frames = clip.find("movi") + 4;
        std::vector<std::string> paths;
        for (std::size_t size = 0; size < clip.size(); ++size) {
            const std::string file = std::string(name) + "-cut" + std::to_string(size) + ".avi";
            folder.write(file, clip.substr(0, size));
            paths.push_back(folder.file(file));
        }
        for (std::size_t size = 0; size < frames; ++size)
            EXPECT_TRUE(Ours(paths[size]).empty()) << size;
        const std::vector<std::string> cutInFrames(paths.begin() + frames, paths.end());
        const auto theirs = Ffmpeg(cutInFrames, 5, 2);
        for (std::size_t i = 0; i < cutInFrames.size(); ++i) {
            SCOPED_TRACE(frames + i);
            const Frames ours = Ours(cutInFrames[i]);
            const std::size_t count = ours.size();
            EXPECT_LE(count, 3u);
            EXPECT_LE(theirs[i].size(), count + 1);
            EXPECT_TRUE(SameFrames(ours, theirs[i], count));
        }
    }
}

// The pixels of frames changed at random: every byte of uncompressed frames, the indices of
// runs of run-length frames (the table of made clips has the damaged codes).
TEST_F(ClipReaderTest, MutatedFramesShowAsFfmpegShowsThem) {
    std::mt19937 random(5);
    for (const auto& [name, form] : kReadByFfmpeg) {
        SCOPED_TRACE(name);
        const AviLayout layout = Layout(5, 2, form);
        const auto stored = Stored(3, layout);
        const bool runLength =
            form.compression == AviCompression::Rle8 || form.compression == AviCompression::Rle4;
        // Which frame and byte may change.
        std::vector<std::pair<std::size_t, std::size_t>> places;
        for (std::size_t f = 0; f < stored.size(); ++f)
            for (std::size_t i = 0; i < stored[f].size(); ++i)
                if (!runLength || (i % 2 == 1 && stored[f][i - 1] > 0))
                    places.emplace_back(f, i);
        std::vector<std::string> paths;
        for (int round = 0; round < 50; ++round) {
            auto mutated = stored;
            for (int flips = 1 + random() % 4; flips > 0; --flips) {
                const auto [f, i] = places[random() % places.size()];
                mutated[f][i] = static_cast<uint8_t>(random());
            }
            const std::string file = std::string(name) + "-mutated" + std::to_string(round);
            folder.write(file, WriteAvi(layout, mutated));
            paths.push_back(folder.file(file));
        }
        const auto theirs = Ffmpeg(paths, 5, 2);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameAsFfmpeg(Ours(paths[i]), theirs[i]));
        }
    }
}

} // namespace
