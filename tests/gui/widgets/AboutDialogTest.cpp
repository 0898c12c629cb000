/*
 * Opens the about dialog over a main window and checks that its size, frame and position follow
 * from the picture it is given. The picture comes from a loader function, so a test can pass a
 * small marked image, an empty one or a different one per call. Loading and layout happen on
 * show(), which is why sizes are read only after it. Message boxes go to a recorder.
 */
#include "widgets/AboutDialog.h"

#include "platform/gui/DialogTemplate.h"
#include "resources/Art.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QFrame>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Red with one blue pixel at the top left and one green at the bottom right. The two corners
// reveal a picture that is shifted, scaled or cut off.
QImage Picture(int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(0xFFFF0000);
    picture.setPixel(0, 0, 0xFF0000FF);
    picture.setPixel(w - 1, h - 1, 0xFF00FF00);
    return picture;
}

class AboutDialogTest : public ::testing::Test {
protected:
    AboutDialogTest() {
        main.show();
        main.setGeometry(50, 60, 640, 585);
    }

    // The frame the platform puts around a window; the dialog's sizes are outer ones.
    static QSize OuterSize(const QWidget& window) { return window.frameGeometry().size(); }

    static QRect FrameGeometry(AboutDialog& dialog) {
        return FindControl<QFrame>(&dialog, 657)->geometry();
    }

    // Halves are rounded down separately. Over a borderless main window at (50, 60) of 640 x 585,
    // a 128 x 95 dialog goes to x = 50 + 320 - 64 = 306 and y = 60 + 292 - 47 = 305.
    QPoint CentredOnMain(const QSize& outer) const {
        const QRect m = main.frameGeometry();
        return {m.left() + m.width() / 2 - outer.width() / 2,
                m.top() + m.height() / 2 - outer.height() / 2};
    }

    MessageRecorder boxes;
    QWidget main;
};

TEST_F(AboutDialogTest, SizesItselfToThePicture) {
    // The frame is 10 larger than the picture both ways, and the dialog is 28 wider and 45 higher:
    // 100 x 50 gives a frame of 110 x 60 and a dialog of 128 x 95.
    struct Case {
        const char* name;
        AboutDialog::PictureLoader loader;
        QSize dialog;
        QRect frame;
        QRect picture;
    };
    const Case cases[] = {
        {"built-in", AboutPicture, {364, 271}, {5, 5, 346, 236}, {10, 10, 336, 226}},
        {"100 x 50",
         [] { return Picture(100, 50); },
         {128, 95},
         {5, 5, 110, 60},
         {10, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutDialog dialog(&main, c.loader);
        dialog.show();
        EXPECT_TRUE(dialog.HasPicture());
        EXPECT_EQ(OuterSize(dialog), c.dialog);
        EXPECT_EQ(FrameGeometry(dialog), c.frame);
        EXPECT_EQ(dialog.PictureRect(), c.picture);
        EXPECT_EQ(dialog.frameGeometry().topLeft(), CentredOnMain(c.dialog));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "About Kalvenor 32");
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(AboutDialogTest, DrawsThePictureUnscaledAtTenTen) {
    AboutDialog dialog(&main, [] { return Picture(100, 50); });
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixel(10, 10), 0xFF0000FFu);
    // The last pixel of a 100 x 50 picture drawn at (10, 10) is 10 + 99, 10 + 49.
    EXPECT_EQ(shot.pixel(109, 59), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(60, 30), 0xFFFF0000u);
    // Just outside the picture: the frame's inside, not the picture.
    EXPECT_NE(shot.pixel(9, 9), 0xFF0000FFu);
    EXPECT_NE(shot.pixel(110, 60), 0xFF00FF00u);
    EXPECT_NE(shot.pixel(110, 30), 0xFFFF0000u);
}

TEST_F(AboutDialogTest, APictureThatCannotBeLoadedIsReportedOnce) {
    AboutDialog dialog(&main, [] { return QImage(); });
    dialog.show();
    // Several paints in a row would repeat the message if it were tied to painting.
    for (int i = 0; i < 3; ++i) {
        dialog.repaint();
        dialog.grab();
        QApplication::processEvents();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error loading about picture");
    EXPECT_EQ(boxes.shown[0].caption, "Notice");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes.shown[0].owner, &dialog);
    EXPECT_FALSE(dialog.HasPicture());
    // The size of the built-in picture's box, with the frame empty.
    EXPECT_EQ(OuterSize(dialog), QSize(364, 271));
    EXPECT_EQ(FrameGeometry(dialog), QRect(5, 5, 346, 236));
    // Equal limits mean that the dialog cannot be resized, even without a picture.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST_F(AboutDialogTest, EachOpeningLoadsThePictureAfresh) {
    int loads = 0;
    // Counts its calls and returns a larger picture from the second call on, so a size kept from
    // the first opening would show.
    const auto loader = [&loads] {
        ++loads;
        return loads == 1 ? Picture(100, 50) : Picture(120, 70);
    };
    {
        AboutDialog first(&main, loader);
        first.show();
        EXPECT_EQ(OuterSize(first), QSize(128, 95));
    }
    AboutDialog second(&main, loader);
    EXPECT_EQ(loads, 1) << "nothing is loaded before the dialog is set up";
    second.show();
    EXPECT_EQ(loads, 2);
    // 120 + 28 by 70 + 45, from the second picture.
    EXPECT_EQ(OuterSize(second), QSize(148, 115));
    EXPECT_EQ(FrameGeometry(second), QRect(5, 5, 130, 80));
}

} // namespace
