// The media our generator draws load through the program's own loaders: every drawing at
// 500 x 150 with a palette, every clip with exactly its reaction's frame count, and their
// words one line a frame, none cut.
#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MediaWords.h"
#include "platform/gui/AnimationControl.h"
#include "platform/gui/Dib.h"
#include "support/TestHome.h"

#include <QImageReader>

#include <gtest/gtest.h>

namespace {

TEST(GeneratedMediaTest, EveryReactionHasADrawingAndAClipOfItsLength) {
    TestHome home;
    LList ls(*home.options);
    AnimationControl player;
    int withMechanism = 0;
    for (const Node& p : ls.Reactions()) {
        const std::string stem = p.fileName.str();
        SCOPED_TRACE(stem);
        const std::string drawing = JoinPath(KVR_MEDIA_DIR "/dib", stem + ".dib");
        const auto image = LoadDib(drawing);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), QSize(500, 150));
        QImageReader reader(QString::fromStdString(drawing), "bmp");
        EXPECT_LE(reader.read().colorCount(), 256);
        EXPECT_GT(QImageReader(QString::fromStdString(drawing), "bmp").read().colorCount(), 0);

        const std::string clip = JoinPath(KVR_MEDIA_DIR "/avi", stem + ".avi");
        ASSERT_TRUE(player.Open(clip.c_str()));
        EXPECT_EQ(player.FrameCount(), p.frames);
        player.Seek(0);
        const QImage first = player.ShownFrame();
        player.Seek(static_cast<unsigned short>(p.frames - 1));
        withMechanism += first != player.ShownFrame();
    }
    // Clips of one frame, and those still waiting for their mechanism, repeat one picture.
    EXPECT_GT(withMechanism, 0);
}

TEST(GeneratedMediaTest, EveryReactionsWordsReadWholeOneLineAFrame) {
    TestHome home;
    LList ls(*home.options);
    for (const Node& p : ls.Reactions()) {
        const std::string stem = p.fileName.str();
        SCOPED_TRACE(stem);
        EXPECT_FALSE(ReadDrawingWords(JoinPath(KVR_MEDIA_DIR "/dib", stem + ".txt")).empty());
        const auto lines = ReadFrameCaptions(JoinPath(KVR_MEDIA_DIR "/avi", stem + ".txt"));
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(p.frames));
        for (const std::string& line : lines)
            EXPECT_LT(line.size(), kMaxMediaLineBytes) << "cut: " << line;
    }
}

} // namespace
