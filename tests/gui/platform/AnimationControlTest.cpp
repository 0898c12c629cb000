/*
 * Writes small AVI clips to a temporary folder, opens them and compares the frames shown, pixel by
 * pixel, with images computed straight from the palette indices the clips were made from. Some
 * tests drive the bare control, some the widget that paints it, and one the clip reader alone.
 * Open must come first and shows frame 0 by itself; Seek then chooses the frame that ShownFrame
 * returns, and an index past the end gives a null image. The later tests feed cut, lying, padded
 * and randomly altered files, where the frame count and the time taken matter as much as the
 * pixels.
 */
#include "platform/gui/AnimationControl.h"
#include "platform/gui/AnimationControlClip.h"
#include "widgets/KVAnimateCtrl.h"

#include "support/AviWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

// Looks up each index, stored row by row from the top, in the test palette. The alpha byte is
// forced to FF because SameImage compares whole 32-bit values.
QImage Expected(const std::vector<uint8_t>& indices, int width, int height) {
    const AviPalette palette = TestClipPalette();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | palette[indices[y * width + x]]);
    return image;
}

// Names the first pixel that differs, which says more than a failed ==. The stored values
// are compared, so a pixel that is not opaque differs too.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
    // The loops below take their bounds from the actual image and use them on the expected one
    // too, so unequal sizes must end here.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height();
    // Only the actual image is converted; the expected one is read raw and must already be RGB32,
    // as Expected makes it.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (got[x] != want[x])
                return ::testing::AssertionFailure()
                       << "pixel " << x << ", " << y << " is " << std::hex << got[x]
                       << ", expected " << want[x];
    }
    return ::testing::AssertionSuccess();
}

// An image without pixels passes, since the loops never run, so callers must grab an area that has
// some.
bool AllWhite(const QImage& image) {
    const QImage white = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x)
            if (white.pixel(x, y) != 0xFFFFFFFFu)
                return false;
    return true;
}

struct ClipShape {
    int width, height;
    AviCompression compression;
    int bits;
};

// Each shape gets its own folder and control. Members are destroyed in reverse order, so the
// control goes before the folder that holds its clip.
class ClipDecodeTest : public ::testing::TestWithParam<ClipShape> {
protected:
    TempFolder folder;
    AnimationControl control;
};

TEST_P(ClipDecodeTest, ShowsEveryFrameAsWrittenInAnyOrder) {
    const auto [width, height, compression, bits] = GetParam();
    const std::string path = folder.file("clip.avi");
    ASSERT_TRUE(MakeTestClip(path, 10, width, height, compression, bits));
    ASSERT_TRUE(control.Open(path.c_str()));
    EXPECT_EQ(control.FrameCount(), 10);
    // No Seek has been made yet, so this shows that Open itself brings up frame 0.
    EXPECT_TRUE(
        SameImage(control.ShownFrame(), Expected(TestClipFrame(0, width, height), width, height)));
    // Frame 9 comes last and still has the palette sent with the first packet.
    for (unsigned short k : {9, 0, 5, 4}) {
        // The order jumps to the end, back to the start, ahead to the middle and one step back, so
        // a decoder that can only go forward from its last frame would fail.
        SCOPED_TRACE(k);
        control.Seek(k);
        EXPECT_TRUE(SameImage(control.ShownFrame(),
                              Expected(TestClipFrame(k, width, height), width, height)));
    }
    // With ten frames the last index is 9, so 10 is the first one outside and gives no image.
    control.Seek(10);
    EXPECT_TRUE(control.ShownFrame().isNull());
}

// 301 pixels makes rows that need padding to four bytes.
INSTANTIATE_TEST_SUITE_P(Clips, ClipDecodeTest,
                         ::testing::Values(ClipShape{600, 300, AviCompression::None, 8},
                                           ClipShape{600, 300, AviCompression::Rle8, 8},
                                           ClipShape{301, 201, AviCompression::None, 8},
                                           ClipShape{301, 201, AviCompression::Rle8, 8},
                                           ClipShape{600, 300, AviCompression::None, 24},
                                           ClipShape{301, 201, AviCompression::None, 24},
                                           ClipShape{301, 201, AviCompression::None, 32}));

class AnimationControlTest : public ::testing::Test {
protected:
    // Every call writes the same path, so a second clip in one test replaces the first. The check
    // is EXPECT because ASSERT returns without a value, which a function returning a string can't
    // do.
    std::string Clip(int frames, int width = 600, int height = 300,
                     AviCompression compression = AviCompression::None) {
        const std::string path = folder.file("clip.avi");
        EXPECT_TRUE(MakeTestClip(path, frames, width, height, compression));
        return path;
    }

    TempFolder folder;
};

TEST_F(AnimationControlTest, PaintsTheFrameUnscaledAtTheTopLeftOverWhite) {
    KVAnimateCtrl player(nullptr);
    // The strips checked below are worked out from this size: 301 + 299 = 600 across and 201 + 99
    // = 300 down.
    ASSERT_EQ(player.size(), QSize(600, 300));
    ASSERT_TRUE(player.Open(Clip(3, 301, 201).c_str()));
    player.Seek(2);
    const QImage painted = player.grab().toImage();
    EXPECT_TRUE(
        SameImage(painted.copy(0, 0, 301, 201), Expected(TestClipFrame(2, 301, 201), 301, 201)));
    // The right strip has the full height and the next one the full width, so together they cover
    // everything outside the frame.
    EXPECT_TRUE(AllWhite(painted.copy(301, 0, 299, 300)));
    EXPECT_TRUE(AllWhite(painted.copy(0, 201, 600, 99)));

    // Three frames end at index 2, so this leaves nothing to paint and the old frame must not
    // linger.
    player.Seek(3);
    EXPECT_TRUE(AllWhite(player.grab().toImage()));
    // Closing while a frame is shown leaves white.
    player.Seek(0);
    // A null path closes the clip and counts as success, unlike a path that can't be opened.
    EXPECT_TRUE(player.Open(nullptr));
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_TRUE(AllWhite(player.grab().toImage()));
    player.Seek(0);
    EXPECT_TRUE(player.ShownFrame().isNull());
}

TEST_F(AnimationControlTest, OneFrameClip) {
    AnimationControl control;
    ASSERT_TRUE(control.Open(Clip(1, 600, 300, AviCompression::Rle8).c_str()));
    EXPECT_EQ(control.FrameCount(), 1);
    // For a single frame, index 1 is already past the end; going back to 0 must still bring the
    // frame up again.
    control.Seek(1);
    EXPECT_TRUE(control.ShownFrame().isNull());
    control.Seek(0);
    EXPECT_TRUE(SameImage(control.ShownFrame(), Expected(TestClipFrame(0, 600, 300), 600, 300)));
}

TEST_F(AnimationControlTest, AFailedOpenLeavesNoClip) {
    AnimationControl control;
    ASSERT_TRUE(control.Open(Clip(2).c_str()));
    // The failed call must also drop the clip opened just before, or its two frames would still be
    // counted.
    EXPECT_FALSE(control.Open(folder.file("missing.avi").c_str()));
    EXPECT_EQ(control.FrameCount(), 0);
    EXPECT_TRUE(control.ShownFrame().isNull());
}

// Overwrites the dword `offset` bytes after the first `id` in the clip.
void Claim(std::string& bytes, const char* id, std::ptrdiff_t offset, uint32_t value) {
    // The offset is counted from the first letter of the id, so 4 is the size field after it and
    // -4 the dword just before it.
    const std::size_t at = bytes.find(id);
    ASSERT_NE(at, std::string::npos) << id;
    // RIFF numbers are little-endian, so the lowest byte goes first.
    for (int i = 0; i < 4; ++i)
        bytes[at + offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The clip up to the middle of the data of frame `k` (frames counted from 0).
std::string CutInsideFrame(const std::string& clip, const char* id, int k) {
    // Starting at the list keeps an equal id in the headers from matching; each further search
    // begins past the id found last. For k = 5 the sixth match is kept.
    std::size_t at = clip.find("movi");
    for (int i = 0; i <= k; ++i)
        at = clip.find(id, at + 4);
    // Keeps the chunk's 8-byte header, id and size, and 20 bytes of its data, so the header
    // promises more than the file holds.
    return clip.substr(0, at + 8 + 20);
}

TEST_F(AnimationControlTest, DamagedClipsGiveTheFramesReallyPresentOrFail) {
    const int width = 64, height = 32;
    const auto frames = TestClipFrames(10, width, height);
    const std::string plain =
        WriteAvi(frames, width, height, TestClipPalette(), AviCompression::None);
    const std::string rle =
        WriteAvi(frames, width, height, TestClipPalette(), AviCompression::Rle8);
    // The fixed seed gives the same garbage on every run.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());

    std::string claimsMillions = plain;
    // In these offsets the 8 skips the chunk's id and size; the rest is the field's place in the
    // structure.
    Claim(claimsMillions, "avih", 8 + 16, 0xFFFFFFFF); // dwTotalFrames
    Claim(claimsMillions, "strh", 8 + 32, 0xFFFFFFFF); // dwLength
    std::string hugeIndex = rle;
    Claim(hugeIndex, "movi", -4, 0x7FFFFFF0); // the list's size
    Claim(hugeIndex, "idx1", 4, 0x7FFFFFF0);  // the chunk's size
    std::string hugeFrame = rle;
    // 30000 x 30000 is 900 million pixels, or 3.6 GB at four bytes each, so the clip has to be
    // refused and not allocated.
    Claim(hugeFrame, "strf", 8 + 4, 30000); // biWidth
    Claim(hugeFrame, "strf", 8 + 8, 30000); // biHeight

    const struct {
        const char* name;
        std::string bytes;
        int whole;        // the frames in the file, all of which must show
        bool mayShowACut; // a run-length frame cut short may show what arrived of it
    } cases[] = {
        {"empty", "", 0, false},
        {"garbage", garbage, 0, false},
        {"riff header then garbage", plain.substr(0, 12) + garbage, 0, false},
        {"headers only", plain.substr(0, plain.find("movi") + 4), 0, false},
        {"uncompressed cut inside frame 5", CutInsideFrame(plain, "00db", 5), 5, false},
        {"run-length cut inside frame 5", CutInsideFrame(rle, "00dc", 5), 5, true},
        {"claims millions of frames", claimsMillions, 10, false},
        {"claims a huge index", hugeIndex, 10, false},
        {"claims a huge frame", hugeFrame, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("damaged.avi", c.bytes);
        AnimationControl control;
        // Open succeeds exactly when at least one whole frame is there.
        EXPECT_EQ(control.Open(folder.file("damaged.avi").c_str()), c.whole > 0);
        const int count = control.FrameCount();
        EXPECT_TRUE(count == c.whole || (c.mayShowACut && count == c.whole + 1)) << count;
        // Stops at the whole frames: what a cut run-length frame shows is left open, so a sixth
        // frame may be counted but isn't compared.
        for (int k = 0; k < std::min(count, c.whole); ++k) {
            control.Seek(static_cast<unsigned short>(k));
            EXPECT_TRUE(SameImage(control.ShownFrame(), Expected(frames[k], width, height)));
        }
    }
}

// A clip padded with zeros to 256 MiB, its headers claiming 4 GiB, froze every load for
// 32 s: each 8 zero bytes were read as an empty chunk. Opening walks a bounded number of
// chunks, their headers read a block at a time, and takes milliseconds whatever the claim.
TEST_F(AnimationControlTest, AClipPaddedToHundredsOfMegabytesOpensOrIsRefusedAtOnce) {
    const int width = 64, height = 32;
    const auto frames = TestClipFrames(10, width, height);
    std::string indexed = WriteAvi(frames, width, height, TestClipPalette(), AviCompression::Rle8);
    // Without an index the frames are found by walking their list, which claims all the file.
    std::string walked = indexed.substr(0, indexed.find("idx1"));
    // The copy was taken before any size was changed, so each string needs its own RIFF claim
    // below.
    Claim(walked, "movi", -4, 0xFFFFFFF0);
    Claim(indexed, "RIFF", 4, 0xFFFFFFFF);
    Claim(walked, "RIFF", 4, 0xFFFFFFFF);
    const struct {
        const char* name;
        std::string bytes;
        int frames;
    } cases[] = {
        {"an indexed clip", indexed, 10},
        {"a clip without an index", walked, 10},
        {"a header alone", indexed.substr(0, 12), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("padded.avi");
        folder.write("padded.avi", c.bytes);
        ASSERT_TRUE(QFile::resize(QString::fromStdString(path), qint64{256} << 20)); // sparse
        AviClip clip;
        // The clock starts after the file is written and stretched, so only Open is timed. The
        // limit lies far above the milliseconds expected and well below the old 32 s.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(clip.Open(path.c_str()), c.frames > 0);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(clip.FrameCount(), c.frames);
        EXPECT_LT(took, std::chrono::seconds(10)) << "a hang";
    }
}

// No mutation of a clip may crash or pass the frame limit.
TEST_F(AnimationControlTest, MutatedClipsNeverCrash) {
    const int width = 40, height = 24;
    const auto frames = TestClipFrames(6, width, height);
    std::mt19937 random(11);
    // One control serves all 300 rounds, so each Open also has to clear away whatever the last
    // damaged clip left behind.
    AnimationControl control;
    for (AviCompression compression : {AviCompression::None, AviCompression::Rle8}) {
        const std::string clip = WriteAvi(frames, width, height, TestClipPalette(), compression);
        for (int round = 0; round < 150; ++round) {
            std::string bytes = clip;
            // Replaces one to eight bytes; two may hit the same place or write the value already
            // there.
            for (int flips = 1 + random() % 8; flips > 0; --flips)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            folder.write("mutated.avi", bytes);
            // The result is ignored on purpose, since a changed clip may open or be refused; only
            // the frame limit must hold either way.
            control.Open(folder.file("mutated.avi").c_str());
            EXPECT_LE(control.FrameCount(), 1000);
        }
    }
}

} // namespace
