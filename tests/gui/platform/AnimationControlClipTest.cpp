// The clip reader against the ffmpeg command's decoding of the same files, frame by frame,
// pixel for pixel and colour table for colour table: every generated clip, a clip made for
// each feature of the format, every truncation of a clip and mutated clips.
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
#include <random>
#include <string>
#include <vector>

namespace {

// One decoder's whole answer for a clip, from either Ours or Ffmpeg, so that SameFrames can
// compare the two. Both lists grow together: colours[k] is the table in force when frames[k] is
// shown. A clip that can't be decoded leaves both lists empty.
struct Decoding {
    std::vector<std::vector<uint8_t>> frames;       // indices, rows from top to bottom
    std::vector<std::array<uint32_t, 256>> colours; // 0xRRGGBB, for each frame
};

// Goes through the clip in frame order and stops at the first frame without pixels, so the result
// holds an unbroken run from frame 0. A clip that doesn't open gives an empty result and not a
// test failure, because truncated files are decoded here as well; callers judge the number of
// frames themselves.
Decoding Ours(const std::string& path) {
    AviClip clip;
    Decoding result;
    if (!clip.Open(path.c_str()))
        return result;
    // A frame is taken as width times height bytes with no padding between rows, the same form as
    // ffmpeg's raw output. Height() must be positive here even for a top-down clip, as a negative
    // value would wrap to a huge size.
    const std::size_t size = static_cast<std::size_t>(clip.Width()) * clip.Height();
    for (int k = 0; k < clip.FrameCount(); ++k) {
        const uint8_t* frame = clip.Frame(k);
        if (frame == nullptr)
            break;
        // The pixels are copied, since the clip that lends them ends with this function.
        result.frames.emplace_back(frame, frame + size);
        result.colours.push_back(clip.Colours());
    }
    return result;
}

// Decodes each clip with the ffmpeg command into raw 8-bit frames, each followed by its
// colour table, a few processes at a time.
std::vector<Decoding> Ffmpeg(const std::vector<std::string>& paths, int width, int height) {
    std::vector<Decoding> results(paths.size());
    // Each process travels with the index of its path, because its output is read only after later
    // ones have started.
    std::deque<std::pair<std::size_t, std::unique_ptr<QProcess>>> running;
    const std::size_t frameSize = static_cast<std::size_t>(width) * height;
    auto finish = [&] {
        // These are references into the front entry, so the entry may be removed only after the
        // output has been stored.
        auto& [i, process] = running.front();
        process->waitForFinished(60000);
        const QByteArray out = process->readAllStandardOutput();
        // A frame is its indices plus 256 entries of 4 bytes: 18 + 1024 = 1042 bytes at 6 x 3, so
        // three frames make 3126. An incomplete frame at the end is left out.
        for (qsizetype at = 0; at + qsizetype(frameSize + 1024) <= out.size();
             at += qsizetype(frameSize + 1024)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(out.constData() + at);
            results[i].frames.emplace_back(bytes, bytes + frameSize);
            std::array<uint32_t, 256> colours{};
            for (std::size_t c = 0; c < colours.size(); ++c) {
                const uint8_t* entry = bytes + frameSize + 4 * c; // 0xAARRGGBB, native order
                // On a little-endian machine the bytes arrive as blue, green, red, alpha: 33 22 11
                // FF in hex becomes 0x112233. Alpha is dropped to match the form of Decoding.
                colours[c] = entry[0] | entry[1] << 8 | entry[2] << 16;
            }
            results[i].colours.push_back(colours);
        }
        running.pop_front();
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto process = std::make_unique<QProcess>();
        process->setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments;
        // The clip's path goes in after -i. With pal8 each frame comes out as indices and a table,
        // and passthrough keeps ffmpeg from repeating or dropping frames to hold a steady rate,
        // which would shift the frame numbers.
        for (const char* argument : {"-nostdin", "-v", "quiet", "-i", "", "-f", "rawvideo",
                                     "-pix_fmt", "pal8", "-fps_mode", "passthrough", "-"})
            arguments << (*argument ? QString::fromLatin1(argument)
                                    : QString::fromStdString(paths[i]));
        process->start(QStringLiteral("ffmpeg"), arguments);
        // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a
        // value.
        EXPECT_TRUE(process->waitForStarted()) << "the ffmpeg command is needed (scripts/setup)";
        running.emplace_back(i, std::move(process));
        // At most eight run at once; the oldest is waited for before another starts.
        if (running.size() == 8)
            finish();
    }
    while (!running.empty())
        finish();
    return results;
}

::testing::AssertionResult SameFrames(const Decoding& ours, const Decoding& theirs,
                                      std::size_t count) {
    if (ours.frames.size() < count || theirs.frames.size() < count)
        return ::testing::AssertionFailure() << ours.frames.size() << " frames, ffmpeg "
                                             << theirs.frames.size() << ", expected " << count;
    for (std::size_t k = 0; k < count; ++k) {
        const auto& a = ours.frames[k];
        const auto& b = theirs.frames[k];
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return ::testing::AssertionFailure() << "frame " << k << " pixel " << i << " is "
                                                     << int(a[i]) << ", ffmpeg " << int(b[i]);
        for (std::size_t c = 0; c < 256; ++c)
            if (ours.colours[k][c] != theirs.colours[k][c])
                return ::testing::AssertionFailure()
                       << "frame " << k << " colour " << c << " is " << std::hex
                       << ours.colours[k][c] << ", ffmpeg " << theirs.colours[k][c];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameAsFfmpeg(const Decoding& ours, const Decoding& theirs) {
    if (ours.frames.size() != theirs.frames.size())
        return ::testing::AssertionFailure()
               << ours.frames.size() << " frames, ffmpeg " << theirs.frames.size();
    return SameFrames(ours, theirs, ours.frames.size());
}

using Codes = std::vector<uint8_t>;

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

// Where we part from ffmpeg on purpose, applied to its decoding.
using Difference = void (*)(Decoding& theirs, const AviLayout& layout);

// ffmpeg drops an empty frame, which moves every later frame to the number before; the
// frame before is shown in its place, so that each frame keeps its number in the clip.
void EmptyFrameOneRepeatsTheFrameBefore(Decoding& theirs, const AviLayout&) {
    // With stored frames F, empty, G, ffmpeg gives F, G and this makes it F, F, G. It needs at
    // least one decoded frame, which the caller checks.
    theirs.frames.insert(theirs.frames.begin() + 1, theirs.frames[0]);
    theirs.colours.insert(theirs.colours.begin() + 1, theirs.colours[0]);
}

// ffmpeg takes the last 256 entries of a longer table; the table starts after the header,
// so its first 256 are the colours of the indices.
void TheFirst256EntriesCount(Decoding& theirs, const AviLayout& layout) {
    // Needs a layout with at least 256 entries, as that many are copied for each frame.
    for (auto& colours : theirs.colours)
        std::copy_n(layout.colours.begin(), colours.size(), colours.begin());
}

// One row of the feature test: the layout and the frames go to WriteAvi, and without a difference
// our decoding must equal ffmpeg's exactly.
struct Made {
    const char* name;
    AviLayout layout;
    // The bytes of each frame as they stand in the file, already encoded; an empty entry is a
    // frame without data.
    std::vector<Codes> stored;
    Difference difference = nullptr;
};

// A negative height asks for top-down rows, so code that needs the number of rows must take its
// absolute value.
AviLayout Layout(int width, int height, AviCompression compression, int colours = 256) {
    AviLayout layout;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    layout.colours = Colours(colours);
    return layout;
}

// Takes the height as a positive number and the row order separately, so a top-down clip pairs
// Layout(9, -5, ...) with a height of 5 and topDown set.
std::vector<Codes> Stored(int count, int width, int height, AviCompression compression,
                          bool topDown = false) {
    std::vector<Codes> stored;
    for (const auto& frame : TestClipFrames(count, width, height))
        stored.push_back(StoredFrame(frame, width, height, compression, topDown));
    return stored;
}

// Literals of 3 (padded to 4) and 4 bytes and a run; of 5 and a run; of 8, a row each.
const Codes kLiterals = {0, 3, 1, 2,  3,  0,  0,  4, 4, 5,  6, 7, 1, 8, 0, 0, //
                         0, 5, 9, 10, 11, 12, 13, 0, 3, 14, 0, 0,             //
                         0, 8, 1, 2,  3,  4,  5,  6, 7, 8,  0, 1};

// A frame of 8 x 3 in one colour, as runs.
const Codes kFilled = {8, 7, 0, 0, 8, 7, 0, 0, 8, 7, 0, 1};

std::vector<Made> MadeClips() {
    const auto rle = AviCompression::Rle8;
    const auto plain = AviCompression::None;
    // Run-length rows go from the bottom up. In the delta clip, 0 2 3 1 moves to column 3 of the
    // second row, 2 9 paints columns 3 and 4, 0 2 1 1 moves on to column 6 of the third row, and 1
    // 10 paints one pixel. The rest must still show the 7 of kFilled, which is why that frame
    // comes first.
    std::vector<Made> made = {
        {"odd and even literals", Layout(8, 3, rle), {kLiterals}},
        {"delta skips over the frame before",
         Layout(8, 3, rle),
         {kFilled, {0, 2, 3, 1, 2, 9, 0, 2, 1, 1, 1, 10, 0, 1}}},
        {"lines that end early", Layout(8, 3, rle), {kFilled, {2, 9, 0, 0, 0, 0, 4, 3, 0, 1}}},
        {"frames without an end code", Layout(8, 3, rle), {{8, 7, 0, 0, 3, 5}, {2, 9, 0, 0, 1, 4}}},
        {"a run and a literal past the end of their lines",
         Layout(8, 3, rle),
         {{8, 1, 0, 0, 10, 2, 0, 0, 8, 3, 0, 1},
          {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 5, 3, 0, 1}}},
        {"a skip past the end of its line",
         Layout(8, 3, rle),
         {{0, 2, 20, 0, 3, 3, 0, 0, 4, 4, 0, 1}}},
        {"lines and skips past the top",
         Layout(8, 3, rle),
         {{8, 1, 0, 0, 8, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 1}, {2, 9, 0, 2, 0, 5, 3, 3, 0, 1}}},
        {"codes cut short", Layout(8, 3, rle), {{8, 1, 0, 5, 1, 2}, {8, 1, 0, 2, 1}}},
        {"an empty frame repeats the one before",
         Layout(8, 3, rle),
         {kFilled, {}, {0, 1}},
         EmptyFrameOneRepeatsTheFrameBefore},
        // 24 bytes, as many as the uncompressed frame: an uncompressed frame.
        {"a run-length frame as large as an uncompressed one",
         Layout(8, 3, rle),
         {kFilled, {4, 1, 4, 2, 0, 0, 8, 3, 0, 0, 0, 4, 5, 6, 7, 8, 4, 9, 0, 2, 0, 0, 0, 1}}},
        {"a 16-colour table", Layout(8, 3, rle, 16), {kFilled, {3, 15, 0, 1}}},
        {"a 300-entry table", Layout(9, 5, plain, 300), Stored(3, 9, 5, plain),
         TheFirst256EntriesCount},
        {"padded rows", Layout(301, 201, plain), Stored(4, 301, 201, plain)},
        {"top-down rows", Layout(9, -5, plain), Stored(4, 9, 5, plain, true)},
        {"600 x 300 uncompressed", Layout(600, 300, plain), Stored(4, 600, 300, plain)},
        {"600 x 300 run-length", Layout(600, 300, rle), Stored(4, 600, 300, rle)},
    };
    // The change is made to the layout after the frames are encoded, so a variant differs in the
    // container around the frames and not in their bytes. A width of 21 isn't a multiple of 4, so
    // uncompressed rows need padding here too.
    auto variant = [&](const char* name, AviCompression compression, auto change) {
        Made clip{name, Layout(21, 7, compression), Stored(6, 21, 7, compression)};
        change(clip.layout);
        made.push_back(clip);
    };
    for (AviCompression compression : {plain, rle}) {
        variant("JUNK chunks", compression, [](AviLayout& l) { l.junk = true; });
        variant("'rec ' lists", compression, [](AviLayout& l) { l.recLists = true; });
        variant("the header claims fewer frames", compression,
                [](AviLayout& l) { l.claimedFrames = 3; });
        variant("no index", compression, [](AviLayout& l) { l.index = AviLayout::Index::None; });
        variant("an index from the file's start", compression,
                [](AviLayout& l) { l.index = AviLayout::Index::Absolute; });
        variant("an index off by two", compression,
                [](AviLayout& l) { l.index = AviLayout::Index::Wrong; });
        variant("a table claiming 256 entries and holding 20", compression, [](AviLayout& l) {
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

TEST_F(ClipReaderTest, ReadsEveryGeneratedClipAsFfmpegDoes) {
    const QDir media(QStringLiteral(KVR_MEDIA_DIR "/avi"));
    std::vector<std::string> paths;
    for (const QString& name : media.entryList({QStringLiteral("*.avi")}, QDir::Files))
        paths.push_back(media.filePath(name).toStdString());
    // Without this an empty media folder would pass with nothing compared.
    ASSERT_FALSE(paths.empty());
    const auto theirs = Ffmpeg(paths, 600, 300);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const Decoding ours = Ours(paths[i]);
        EXPECT_FALSE(ours.frames.empty());
        EXPECT_TRUE(SameAsFfmpeg(ours, theirs[i]));
    }
}

TEST_F(ClipReaderTest, ReadsEachFeatureOfTheFormatAsFfmpegDoes) {
    const std::vector<Made> made = MadeClips();
    for (const Made& clip : made) {
        SCOPED_TRACE(clip.name);
        // One name serves every clip: both decoders are done with the file before the next clip
        // replaces it.
        const std::string path = folder.file("clip.avi");
        folder.write("clip.avi", WriteAvi(clip.layout, clip.stored));
        const int height = std::abs(clip.layout.height);
        Decoding theirs = Ffmpeg({path}, clip.layout.width, height)[0];
        if (clip.difference && !theirs.frames.empty())
            clip.difference(theirs, clip.layout);
        const Decoding ours = Ours(path);
        // Both decoders could agree on too few frames, so the number is also held against what was
        // stored. The clip whose header claims 3 frames must still show all 6.
        EXPECT_EQ(ours.frames.size(), clip.stored.size());
        EXPECT_TRUE(SameAsFfmpeg(ours, theirs));
    }
}

// Cut anywhere, a clip shows the frames it holds whole, as ffmpeg shows them; ffmpeg may
// show one more, from what arrived of the frame that was cut.
TEST_F(ClipReaderTest, EveryTruncationShowsTheFramesItHoldsWhole) {
    for (AviCompression compression : {AviCompression::None, AviCompression::Rle8}) {
        SCOPED_TRACE(compression == AviCompression::Rle8 ? "run-length" : "uncompressed");
        // A tiny clip with a short colour table keeps the file small, as every byte of its length
        // costs one more file and one more ffmpeg run.
        AviLayout layout = Layout(6, 3, compression, 8);
        const std::string clip = WriteAvi(layout, Stored(3, 6, 3, compression));
        std::vector<std::string> paths;
        // Runs from an empty file to one that lacks just its last byte.
        for (std::size_t size = 0; size < clip.size(); ++size) {
            const std::string name = "cut" + std::to_string(size) + ".avi";
            folder.write(name, clip.substr(0, size));
            paths.push_back(folder.file(name));
        }
        const auto theirs = Ffmpeg(paths, 6, 3);
        for (std::size_t size = 0; size < clip.size(); ++size) {
            SCOPED_TRACE(size);
            const Decoding ours = Ours(paths[size]);
            const std::size_t count = ours.frames.size();
            EXPECT_LE(count, 3u);
            // Together with SameFrames, which fails if ffmpeg has fewer than count frames, this
            // lets ffmpeg show exactly count frames or one more.
            EXPECT_LE(theirs[size].frames.size(), count + 1);
            EXPECT_TRUE(SameFrames(ours, theirs[size], count));
        }
    }
}

} // namespace

namespace {

// The pixels of frames changed at random: every byte of uncompressed frames, the indices of
// runs of run-length frames (the table of made clips has the damaged codes).
TEST_F(ClipReaderTest, MutatedFramesShowAsFfmpegShowsThem) {
    // The fixed seed gives the same mutations on every run, so a failing round can be repeated.
    std::mt19937 random(5);
    for (AviCompression compression : {AviCompression::None, AviCompression::Rle8}) {
        SCOPED_TRACE(compression == AviCompression::Rle8 ? "run-length" : "uncompressed");
        const auto stored = Stored(3, 6, 3, compression);
        // Which frame and byte may change.
        std::vector<std::pair<std::size_t, std::size_t>> places;
        // In run-length data a byte at an odd position after a count above 0 is the index of a
        // run. Of 8 7 0 0 only the 7 qualifies; the counts and the end codes stay as they are, so
        // the frame keeps its shape.
        for (std::size_t f = 0; f < stored.size(); ++f)
            for (std::size_t i = 0; i < stored[f].size(); ++i)
                if (compression == AviCompression::None || (i % 2 == 1 && stored[f][i - 1] > 0))
                    places.emplace_back(f, i);
        std::vector<std::string> paths;
        for (int round = 0; round < 100; ++round) {
            // Each round starts from the unchanged frames, so mutations don't add up.
            auto mutated = stored;
            // Makes one to four changes. The same place may be drawn twice, or a byte may get its
            // old value, so a round can end with fewer real changes.
            for (int flips = 1 + random() % 4; flips > 0; --flips) {
                const auto [f, i] = places[random() % places.size()];
                mutated[f][i] = static_cast<uint8_t>(random());
            }
            const std::string name = "mutated" + std::to_string(round) + ".avi";
            // The layout has the full 256 colours, so whatever value a changed index takes, it has
            // an entry in the table.
            folder.write(name, WriteAvi(Layout(6, 3, compression), mutated));
            paths.push_back(folder.file(name));
        }
        const auto theirs = Ffmpeg(paths, 6, 3);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameAsFfmpeg(Ours(paths[i]), theirs[i]));
        }
    }
}

} // namespace
