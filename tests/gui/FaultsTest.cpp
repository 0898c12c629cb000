// The program under faults of its surroundings: a home folder it cannot write, a full
// disk, media that vanish or are damaged while it runs, a huge settings file. Each gives
// its message, loses nothing already saved, and the program goes on.

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "configs/SaveDialog.h"
#include "editing/ModifyDialog.h"
#include "platform/Files.h"
#include "platform/gui/DialogTemplate.h"
#include "settings/OptDlg.h"
#include "settings/Options.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/AviWriter.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/FillDisk.h"
#include "support/MessageRecorder.h"
#include "support/PagePart.h"
#include "support/RunningApp.h"
#include "support/TempFolder.h"
#include "widgets/KVAnimateCtrl.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// WriteMedia gives each test clip this many frames, so a page that loaded one whole must count 3,
// and a damaged one may not count more.
constexpr int kClipFrames = 3;
// The expected boxes are written the way Boxes() joins them, caption, colon, space and text, so
// they can be compared with its result directly.
const std::string kEditsNotWritten =
    "Error: Could not write the changes to kalv_ext.tpl.  They apply until the program ends.";
const std::string kNoClip = "Error: Could not open AVI file";
const std::string kNoDrawing = "class:  MainDialog: Error loading bitmap file.";

// WriteOnly empties an existing file first, so a shorter replacement leaves no tail of the old
// bytes. A failed ASSERT here leaves this function but not the test that called it. The path
// passes through QString as UTF-8, which rules this helper out for a folder whose name is not
// valid UTF-8.
void Put(const std::string& path, std::string_view bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

// An unreadable file becomes a marker text instead of an error, so in a Snapshot comparison a file
// that has lost its readability differs from its earlier bytes.
std::string Bytes(const std::string& path) {
    return ReadFileBytes(path).value_or("<unreadable>");
}

// Every file of the folder with its bytes: what a fault must leave as it was.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // The map is ordered by name, so two snapshots compare equal whatever order the folder lists
    // its files in.
    std::map<std::string, std::string> files;
    const QDir dir(QString::fromStdString(folder));
    // Hidden files are asked for as well, because a temporary file left behind may have a name
    // with a leading dot. Subfolders are not entered.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name.toStdString()] = Bytes(JoinPath(folder, name.toStdString()));
    return files;
}

// The generator is taken by reference, so successive calls continue one sequence and two blocks
// drawn for the same case differ. The distribution is over int because the standard does not allow
// one over char.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

// Runs `action` on the modal dialog of type Dialog once its event loop runs, then closes
// it if the action left it open.
template <class Dialog, class Action> void WhenOpen(Action action) {
    // The timer has to be set before the call that opens the dialog, since that call does not
    // return until the dialog closes. The zero timeout then fires inside the dialog's own event
    // loop. The action is captured by value because WhenOpen has returned by then.
    QTimer::singleShot(0, [action] {
        // The cast gives null both when no modal dialog is open and when it is of another type;
        // either way the test records a failure.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "the dialog did not open";
            return;
        }
        // The action runs first and may close the dialog itself. One left open is rejected, or the
        // call that opened it would never return to the test.
        action(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The program on a home folder, started as the shell tests start it, without the start-up
// chooser; file systems mounted for a test are detached with it.
class FaultsTest : public ::testing::Test {
protected:
    FaultsTest() : media(temp.makeFolder("media")) {}
    ~FaultsTest() override {
        // The windows go first, while the folders they use are still mounted. The mounts then go
        // in reverse order, and MNT_DETACH lets go even of one still in use. All this precedes the
        // destruction of temp, which runs after this body.
        app.reset();
        for (auto at = mounts.rbegin(); at != mounts.rend(); ++at)
            umount2(at->c_str(), MNT_DETACH);
    }

    // Settings naming `kvr` as the home and the media folder, one saved configuration and
    // one saved edit.
    void WriteHome(const std::string& folder, const std::string& kvr) const {
        // The settings are read from `folder` but send the program's writes to `kvr`. The two
        // differ when the test wants a readable settings file beside a home that cannot exist.
        Put(JoinPath(folder, "kalvenor.ini"),
            "avi_path=" + media + "\r\ndib_path=" + media + "\r\nkvr_path=" + kvr + "\r\n");
        Put(JoinPath(folder, "USER.CFG"), ":Week 1\r\nah_acbas;ah_alkox;\r\n");
        // The saved edit belongs to et_willm, which is not among the reactions Start chooses, so
        // it is separate from the edit made on the page later.
        Put(JoinPath(folder, "kalv_ext.tpl"), "et_willm:Details=Saved before the fault\r\n");
    }

    void WriteMedia(const char* stem) const {
        // The clip is 600 x 300. The drawing is a white 500 x 150 picture with a red bar in rows
        // 10 to 29, inside the top 70 rows that the test of cut drawings later expects to be
        // white.
        ASSERT_TRUE(MakeTestClip(ClipPath(stem), kClipFrames, 600, 300, AviCompression::Rle8));
        QImage drawing(500, 150, QImage::Format_RGB32);
        drawing.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the bar is finished and the
        // image released before it is saved.
        QPainter(&drawing).fillRect(10, 10, 200, 20, Qt::red);
        // The format is named outright instead of being left to the .dib suffix. The tests that
        // patch the header count on the 14-byte file header of a BMP file.
        ASSERT_TRUE(drawing.save(QString::fromStdString(DrawingPath(stem)), "BMP"));
    }
    std::string ClipPath(const char* stem) const {
        return JoinPath(media, std::string(stem) + ".avi");
    }
    std::string DrawingPath(const char* stem) const {
        return JoinPath(media, std::string(stem) + ".dib");
    }

    // An empty error text when the file system is mounted at `target`.
    std::string MountAt(const std::string& target, const char* type, unsigned long flags,
                        const char* data) {
        // A bind mount takes the target itself as its source, which turns an ordinary folder into
        // a mount of its own. For a file system such as tmpfs the source is just a label.
        const char* source = flags & MS_BIND ? target.c_str() : type;
        if (mount(source, target.c_str(), type, flags, data) != 0)
            return std::strerror(errno);
        // A target is noted after its mount succeeded, so the destructor does not try to detach a
        // folder that was never mounted.
        mounts.push_back(target);
        return {};
    }
    std::string MountReadOnly(const std::string& target) {
        // This takes two steps because Linux ignores the read-only flag on the first bind and
        // heeds it on a remount. If the second step fails, the bind mount is already in `mounts`
        // and is still detached at the end.
        std::string error = MountAt(target, nullptr, MS_BIND, nullptr);
        if (error.empty() &&
            mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            error = std::strerror(errno);
        return error;
    }

    // This replaces the Options object that ls and app were built on, so a test that reads
    // settings a second time resets both of them first.
    void ReadSettings(const std::string& folder) { options = std::make_unique<Options>(folder); }

    // The catalogue and the windows on the settings read, with two reactions chosen and the
    // first of them shown.
    void Start() {
        ls = std::make_unique<LList>(*options);
        app = std::make_unique<KvrApp>(*options, *ls);
        ShowWithoutChooser(*app);
        ls->ChooseNode("ah_acbas");
        ls->ChooseNode("ah_alkox");
        ls->bookmark = ls->tail;
        app->OpenNextRxn();
    }

    // Both reactions with their drawing and clip, in a home that names itself.
    void StartWithMediaOfTwoReactions() {
        // Media and settings are on disk before Start, so the first load finds them and a test can
        // demand that no box was shown.
        WriteMedia("ah_acbas");
        WriteMedia("ah_alkox");
        WriteHome(temp.path(), temp.path());
        ReadSettings(temp.path());
        Start();
    }

    // Captions and texts are kept in the order shown, so a comparison also catches an extra box or
    // a changed order. Icons are left out and have to be checked on boxes.shown.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : boxes.shown)
            shown.push_back(box.caption + ": " + box.text);
        return shown;
    }

    // Loads the current reaction again and lets the page repaint.
    void Reload() {
        // Clearing comes first, so Boxes() afterwards holds what this load alone reported. grab()
        // paints the page at once, which brings in a message raised by painting too.
        boxes.shown.clear();
        app->RefreshCurrentRxn();
        app->mainDialog->grab();
        QApplication::processEvents();
    }

    // Member order matters. `media` is initialised from `temp`, so `temp` stands before it.
    // Destruction runs backwards: app goes before the ls and options it was built on, and the
    // temporary folder goes last.
    TempFolder temp;
    std::string media;
    MessageRecorder boxes;
    std::vector<std::string> mounts;
    std::unique_ptr<Options> options;
    std::unique_ptr<LList> ls;
    std::unique_ptr<KvrApp> app;
};

enum class Unwritable { ReadOnlyFolder, HomeUnderAFile, WritesRefused, FullDisk };

// These names end up in the names of the test instances, where googletest accepts letters, digits
// and underscores alone. The last return is reached just for a value outside the enumeration.
const char* Name(Unwritable fault) {
    switch (fault) {
    case Unwritable::ReadOnlyFolder:
        return "ReadOnlyFolder";
    case Unwritable::HomeUnderAFile:
        return "HomeUnderAFile";
    case Unwritable::WritesRefused:
        return "WritesRefused";
    case Unwritable::FullDisk:
        return "FullDisk";
    }
    return "Unknown";
}

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the enumeration. Failures then print the fault's name instead of its raw bytes.
void PrintTo(Unwritable fault, std::ostream* out) {
    *out << Name(fault);
}

class UnwritableHomeTest : public FaultsTest, public ::testing::WithParamInterface<Unwritable> {
protected:
    // Saves a configuration, the settings and an edit through their dialogs, as the
    // student would.
    void SaveEverything() {
        // Each handler is set just before the call that opens its dialog. The three saves run as
        // configuration, settings, edit, and the test expects their messages in this same order.
        WhenOpen<SaveDialog>([this](SaveDialog& dialog) {
            QTest::keyClicks(FindControl<QComboBox>(&dialog, 1022), QStringLiteral("Week 2"));
            FindControl<QPushButton>(&dialog, 101)->click();
            // This is noted inside the action because WhenOpen rejects a dialog that is still open
            // as soon as the action returns.
            saveDialogStayedOpen = dialog.isVisible();
        });
        app->SaveDlg();

        WhenOpen<OptDlg>([](OptDlg& dialog) {
            FindControl<QSlider>(&dialog, 110)->setValue(4);
            FindControl<QCheckBox>(&dialog, 109)->setChecked(true);
            FindControl<QPushButton>(&dialog, 1)->click();
        });
        app->LoadOptDlg();

        // The text entered here is what the test looks for afterwards in the page's title,
        // "Alcohols: Renamed", although the edit could not be written.
        WhenOpen<ModifyDialog>([](ModifyDialog& dialog) {
            FindControl<QLineEdit>(&dialog, 104)->setText(QStringLiteral("Renamed"));
            FindControl<QPushButton>(&dialog, 1011)->click();
            FindControl<QPushButton>(&dialog, 209)->click();
        });
        app->ModDlg();
    }

    // It starts as false, so the test also fails if the save dialog never opened.
    bool saveDialogStayedOpen = false;
};

TEST_P(UnwritableHomeTest, EverySaveReportsItsFailureAndKeepsTheSavedFiles) {
    WriteMedia("ah_acbas");
    WriteMedia("ah_alkox");
    // The home is a folder apart from the media, so the fault strikes the saves while drawings and
    // clips still load.
    const std::string home = temp.makeFolder("home");
    std::string kvr = home;
    switch (GetParam()) {
    case Unwritable::ReadOnlyFolder: {
        // The files are written before the mount, as nothing could be written after it. Mounting
        // needs privileges the test may lack, in which case it is skipped and not failed.
        WriteHome(home, kvr);
        const std::string error = MountReadOnly(home);
        if (!error.empty())
            GTEST_SKIP() << "cannot mount the home folder read-only here: " << error;
        // The flag is read back from the file system, since a mount call that succeeds without
        // making the folder read-only would leave the test without its fault.
        struct statvfs disk {};
        ASSERT_EQ(statvfs(home.c_str(), &disk), 0);
        ASSERT_TRUE(disk.f_flag & ST_RDONLY) << "the home folder is still writable";
        break;
    }
    case Unwritable::HomeUnderAFile:
        // A path that leads through a plain file cannot be created by anyone, so this case needs
        // no mount and no special rights.
        Put(JoinPath(home, "blocker"), "a file where the home's parent should be");
        kvr = JoinPath(home, "blocker/home");
        WriteHome(home, kvr);
        break;
    case Unwritable::WritesRefused:
        // The home itself stays ordinary here. The fault is the file size limit, set further down
        // after the program has started.
        WriteHome(home, kvr);
        break;
    case Unwritable::FullDisk: {
        // Here the mount comes first, the reverse of the read-only case: files written earlier
        // would be hidden beneath the new, empty file system.
        const std::string error = MountAt(home, "tmpfs", 0, "size=64k");
        if (!error.empty())
            GTEST_SKIP() << "cannot mount a small file system here: " << error;
        WriteHome(home, kvr);
        FillDisk(home);
        break;
    }
    }
    // The snapshot is taken after the fault is prepared, so it includes the blocker or the filler
    // as well as the saved files.
    const auto before = Snapshot(home);
    ReadSettings(home);
    Start();
    ASSERT_EQ(Boxes(), std::vector<std::string>{});

    {
        // The limit ends with this block, so it covers the saves but neither the start of the
        // program nor the checks that follow. The optional lets the other three cases pass through
        // without one.
        std::optional<FileSizeLimit> limit;
        if (GetParam() == Unwritable::WritesRefused)
            limit.emplace(0);
        SaveEverything();
    }

    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Oops!: Error writing to file",
                                                 "Error: Could not write to kalvenor.ini!",
                                                 kEditsNotWritten}));
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.shown[1].icon, MsgIcon::None);
    EXPECT_EQ(boxes.shown[2].icon, MsgIcon::Warning);
    EXPECT_TRUE(saveDialogStayedOpen) << "the student may try again";
    // Nothing saved is lost, and no half-written or temporary file is left.
    EXPECT_EQ(Snapshot(home), before);

    // The program goes on with what it was told.
    EXPECT_EQ(options->detspeed, 4);
    EXPECT_EQ(app->mainDialog->GroupNameText().str(), "Alcohols: Renamed");
    boxes.shown.clear();
    app->OpenNextRxn();
    EXPECT_STREQ(ls->GimmeRxnFileName(), "ah_alkox");
    EXPECT_EQ(PagePart<QLabel>(app->mainDialog, "counter")->text(), QStringLiteral("2 of 2"));
    EXPECT_TRUE(app->mainDialog->HasPicture());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, UnwritableHomeTest,
                         ::testing::Values(Unwritable::ReadOnlyFolder, Unwritable::HomeUnderAFile,
                                           Unwritable::WritesRefused, Unwritable::FullDisk),
                         [](const ::testing::TestParamInfo<Unwritable>& info) {
                             // The fault's name becomes the end of the instance's name, as in
                             // ".../FullDisk", so a single fault can be picked with a filter.
                             return std::string(Name(info.param));
                         });

TEST_F(FaultsTest, AMediaFolderRemovedWhileRunningGivesOneMessageEachPerLoad) {
    StartWithMediaOfTwoReactions();
    ASSERT_EQ(Boxes(), std::vector<std::string>{});
    ASSERT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), kClipFrames);

    // The page shows ah_acbas at this point, so OpenNextRxn has to load ah_alkox from a folder
    // that is gone. The clip's message is expected before the drawing's.
    ASSERT_TRUE(QDir(QString::fromStdString(media)).removeRecursively());
    boxes.shown.clear();
    app->OpenNextRxn();
    app->mainDialog->grab();
    QApplication::processEvents();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoClip, kNoDrawing}));
    EXPECT_STREQ(ls->GimmeRxnFileName(), "ah_alkox");
    EXPECT_EQ(PagePart<QLabel>(app->mainDialog, "counter")->text(), QStringLiteral("2 of 2"));
    EXPECT_FALSE(app->mainDialog->HasPicture()) << "the old drawing must not show";
    EXPECT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), 0);

    // The folder back: the next load shows everything again.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(media)));
    // One reaction's files are enough: the page stands on the second of two, so the next step goes
    // back to ah_acbas.
    WriteMedia("ah_acbas");
    boxes.shown.clear();
    app->OpenNextRxn();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_TRUE(app->mainDialog->HasPicture());
    EXPECT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), kClipFrames);
}

// Overwrites four bytes of a file's header with a little-endian number.
void PatchLittleEndian(std::string& bytes, std::size_t at, uint32_t value) {
    // The low byte goes first: 40000 is 0x9C40 and becomes 40 9C 00 00. The loop stops at the end
    // of the string, so a short file is patched as far as it reaches and does not grow.
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string ClaimHugeDrawing(std::string bytes) {
    // The width follows the 14-byte file header and the 4-byte size field of the info header, at
    // 14 + 4 = 18. The pixel data stay as they were, far too few for the claim.
    PatchLittleEndian(bytes, 18, 40000); // width
    PatchLittleEndian(bytes, 22, 40000); // height
    return bytes;
}

// The frame count of the main header and the stream, and the picture size of the stream.
std::string ClaimHugeClip(std::string bytes) {
    // The main header's data begin at 32, after 12 bytes of RIFF header, 12 of list header and 8
    // of chunk header. The frame count is its fifth number, at 32 + 16 = 48. In the stream chunks,
    // + 8 steps over the chunk's name and length.
    PatchLittleEndian(bytes, 48, 0x7FFFFFFF);
    if (const std::size_t strh = bytes.find("strh"); strh != std::string::npos)
        PatchLittleEndian(bytes, strh + 8 + 32, 0x7FFFFFFF);
    if (const std::size_t strf = bytes.find("strf"); strf != std::string::npos) {
        PatchLittleEndian(bytes, strf + 8 + 4, 16000);
        PatchLittleEndian(bytes, strf + 8 + 8, 16000);
    }
    return bytes;
}

int NonWhiteInTopRows(const QImage& image, int rows) {
    int count = 0;
    // The mask drops the alpha byte, so white counts as white whatever its opacity. Each
    // comparison adds 0 or 1, and an image with fewer rows than asked for is counted to its end.
    for (int y = 0; y < rows && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return count;
}

TEST_F(FaultsTest, ADamagedDrawingOrClipGivesItsMessageAndTheProgramGoesOn) {
    StartWithMediaOfTwoReactions();
    ASSERT_EQ(Boxes(), std::vector<std::string>{});
    // The good files are kept in memory, both to derive the damaged ones from and to restore them
    // after each case.
    const std::string goodClip = Bytes(ClipPath("ah_acbas"));
    const std::string goodDrawing = Bytes(DrawingPath("ah_acbas"));

    // The fixed seed gives the same "random" files on every run, so a failure can be repeated.
    std::mt19937 random(9);
    struct Case {
        const char* name;
        std::string clip;
        std::string drawing;
        // Cut inside their data: a clip may still show the frames it holds; a drawing may
        // show the rows it holds (the top rows, stored last, are missing) on white.
        bool cutInData;
    };
    const Case cases[] = {
        {"random bytes", RandomBytes(random, goodClip.size()),
         RandomBytes(random, goodDrawing.size()), false},
        {"emptied", "", "", false},
        {"cut inside the header", goodClip.substr(0, 40), goodDrawing.substr(0, 20), false},
        {"cut in the middle", goodClip.substr(0, goodClip.size() / 2),
         goodDrawing.substr(0, goodDrawing.size() / 2), true},
        {"the header claims a huge picture", ClaimHugeClip(goodClip), ClaimHugeDrawing(goodDrawing),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(ClipPath("ah_acbas"), c.clip);
        Put(DrawingPath("ah_acbas"), c.drawing);
        Reload();
        const int frames = PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount();
        const bool picture = app->mainDialog->HasPicture();
        std::vector<std::string> expected;
        // The expected messages are worked out from what the page shows: no frames must mean the
        // clip's message, and no picture the drawing's. This holds for the file cut in the middle
        // as well, where either outcome is allowed.
        if (frames == 0)
            expected.push_back(kNoClip);
        if (!picture)
            expected.push_back(kNoDrawing);
        EXPECT_EQ(Boxes(), expected);
        EXPECT_LE(frames, kClipFrames);
        if (!c.cutInData) {
            EXPECT_EQ(frames, 0);
            EXPECT_FALSE(picture);
        } else if (picture) {
            // A BMP file stores its bottom row first. Half of a 150-row drawing holds about the
            // lower 75 rows, so the top 70, the red bar among them, must be blank. Anything else
            // there did not come from the file.
            EXPECT_EQ(NonWhiteInTopRows(app->mainDialog->ColourImage(), 70), 0)
                << "the page shows rows the file does not hold";
        }
        std::printf("[ damaged  ] %s: %d of %d frames, %s\n", c.name, frames, kClipFrames,
                    picture ? "drawing shown" : "no drawing");
        // Stepping through a clip that did not open stays within the reaction's frames.
        app->ViewAll();
        app->PreviousStep();
        app->mainDialog->grab();

        // Restoring the files inside the loop shows that the program recovers, and lets the next
        // case start from a page in good order.
        Put(ClipPath("ah_acbas"), goodClip);
        Put(DrawingPath("ah_acbas"), goodDrawing);
        Reload();
        EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "after the good files came back";
        EXPECT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), kClipFrames);
        EXPECT_TRUE(app->mainDialog->HasPicture());
    }
}

TEST_F(FaultsTest, ClosingTheMainWindowClosesTheHelpViewerAndEndsTheProgram) {
    StartWithMediaOfTwoReactions();
    Put(JoinPath(temp.path(), "kalvenor.hlp"), "<p>Help</p>");
    // The viewer is recognised by its window title among the visible top-level windows, so a
    // hidden one does not count.
    const auto helpWindows = [] {
        int shown = 0;
        for (const QWidget* window : QApplication::topLevelWidgets())
            shown +=
                window->isVisible() && window->windowTitle() == QStringLiteral("Kalvenor 32 Help");
        return shown;
    };
    // File > Exit and the close box alike, from a running event loop.
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "File > Exit" : "the close box");
        // The first round closed the main window, so it is shown again for the second.
        app->frame->show();
        app->HelpTopics();
        ASSERT_EQ(helpWindows(), 1);
        // The close is queued before exec() starts, so it happens inside the running loop. Closed
        // earlier, the window would have no loop to end.
        QTimer::singleShot(0, [this, byMenu] {
            if (byMenu)
                app->CmExit();
            else
                app->frame->close();
        });
        // If the loop does not end by itself, it is stopped after 5 seconds with code 1. A program
        // that hangs then fails the check below instead of blocking the test run.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
        guard.start(5000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";
        EXPECT_EQ(helpWindows(), 0);
    }
}

// The program itself, started in `home` with `environment`, its standard error read
// through a pipe.
class ProgramRun {
public:
    ProgramRun(const std::string& home, std::vector<std::string> environment) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        process.Start({.args = {KVR_PROGRAM},
                       .errors = fds[1],
                       .folder = home,
                       .environment = std::move(environment)});
        close(fds[1]);
        errors = fds[0];
    }
    ~ProgramRun() {
        process.End();
        close(errors);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Whether the program catches `signal` within a few seconds of starting.
    bool WaitUntilCatching(int signal) const {
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::ifstream status("/proc/" + std::to_string(process.Id()) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1)
                    return true;
            QTest::qSleep(10);
        }
        return false;
    }
    void Signal(int signal) const { process.Signal(signal); }

    // The wait status and everything written to standard error, once the program ended.
    int Wait(std::string& written) {
        char block[4096];
        for (ssize_t got; (got = read(errors, block, sizeof block)) > 0;)
            written.append(block, static_cast<std::size_t>(got));
        return process.Wait();
    }

private:
    ChildProcess process;
    int errors = -1;
};

// The environment of this test without the variables that name a display.
std::vector<std::string> EnvironmentWithoutDisplay() {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // The names are compared with their "=", so a variable whose name merely begins the same
        // way is kept. The platform variable goes too, or the test's own choice would decide how
        // the program starts.
        if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            variable.rfind("QT_QPA_PLATFORM=", 0) != 0)
            kept.push_back(variable);
    }
    return kept;
}

TEST_F(FaultsTest, WithoutADisplayTheProgramSaysSoInOneLineAndFails) {
    WriteHome(temp.path(), temp.path());
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    // Qt itself would say why it could not open a named display, in lines of its own.
    const Case cases[] = {
        {"none named", {}},
        {"an X display that is not there", {"DISPLAY=:4711"}},
        {"a Wayland display that is not there", {"WAYLAND_DISPLAY=kvr-no-such-display"}},
        {"X asked for by name, none named", {"QT_QPA_PLATFORM=xcb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> environment = EnvironmentWithoutDisplay();
        environment.insert(environment.end(), c.extra.begin(), c.extra.end());
        ProgramRun run(temp.path(), environment);
        std::string written;
        const int status = run.Wait(written);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
        EXPECT_EQ(written, "Kalvenor 32 needs a graphical display, but none could be opened "
                           "(DISPLAY or WAYLAND_DISPLAY names it).\n");
    }
}

TEST_F(FaultsTest, QtsLinesWhileTheDisplayOpensAreKeptWhenItOpens) {
    WriteHome(temp.path(), temp.path());
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("QT_LOGGING_RULES=qt.qpa.plugin=true");
    ProgramRun run(temp.path(), environment);
    ASSERT_TRUE(run.WaitUntilCatching(SIGTERM));
    run.Signal(SIGTERM);
    std::string written;
    run.Wait(written);
    EXPECT_NE(written.find("qt.qpa.plugin: Successfully loaded Qt platform plugin \"offscreen\""),
              std::string::npos)
        << written;
}

TEST_F(FaultsTest, ASignalToEndClosesTheProgramTheNormalWay) {
    WriteHome(temp.path(), temp.path());
    const auto before = Snapshot(temp.path());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::vector<std::string> environment = EnvironmentWithoutDisplay();
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        ProgramRun run(temp.path(), environment);
        // A signal sent before its handler is in place would end the process by default, and the
        // test would judge the wrong thing.
        ASSERT_TRUE(run.WaitUntilCatching(signal));
        run.Signal(signal);
        std::string written;
        // WIFEXITED is true for a process that ended by exiting and false for one killed by the
        // signal. The exit code itself is not checked.
        const int status = run.Wait(written);
        // The chooser at the start cannot be cancelled: closing it quits the program.
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(Snapshot(temp.path()), before) << "nothing is left behind or changed";
    }
}

// The byte DC followed by "b" is not valid UTF-8, so a trip through a QString decoded as UTF-8
// would lose it. The name is written as two literals because "b" is a hexadecimal digit and would
// otherwise be taken into the escape.
TEST_F(FaultsTest, AHomeFolderNamedInLatin1WorksAcrossARestart) {
    WriteMedia("ah_acbas");
    WriteMedia("ah_alkox");
    // Qt's own file names cannot even name this folder, so it is made and filled by bytes.
    const std::string home = JoinPath(temp.path(), "\xdc"
                                                   "bung");
    ASSERT_EQ(mkdir(home.c_str(), S_IRWXU), 0);
    ASSERT_TRUE(WriteFileAtomically(JoinPath(home, "kalvenor.ini"),
                                    "avi_path=" + media + "\r\ndib_path=" + media +
                                        "\r\nkvr_path=" + home + "\r\n"));
    ReadSettings(home);
    Start();
    EXPECT_EQ(SaveConfig(*options, *ls, "Week 9", nullptr), SaveOutcome::Saved);
    // The options dialog shows the folder as Latin-1 and saves it as it was.
    WhenOpen<OptDlg>([](OptDlg& dialog) {
        FindControl<QSlider>(&dialog, 110)->setValue(4);
        FindControl<QPushButton>(&dialog, 1)->click();
    });
    app->LoadOptDlg();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // The restart is played within the test: windows and catalogue go before the settings they
    // were built on, and everything is then read anew from disk.
    app.reset();
    ls.reset();
    ReadSettings(home);
    EXPECT_EQ(options->kvr_path.str(), home);
    EXPECT_EQ(options->detspeed, 4);
    EXPECT_EQ(ListConfigNames(*options), std::vector<std::string>{"Week 9"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // The program itself, started there, gets past its settings to its windows.
    {
        std::vector<std::string> environment = EnvironmentWithoutDisplay();
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        // The program is killed when this block ends, so it is gone before its home folder is
        // removed.
        ProgramRun run(home, environment);
        EXPECT_TRUE(run.WaitUntilCatching(SIGTERM)) << "the program stopped before its windows";
    }
    // Nor can the temporary folder's own clean-up name it.
    std::filesystem::remove_all(home);
}

// A run-length drawing of a few bytes whose header claims `side` x `side` pixels.
std::string ClaimedDrawing(std::uint32_t side) {
    std::string bytes;
    // The number is written low byte first in `size` bytes, so the headers come out the same
    // whatever the byte order of the machine.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The pixel data start at 62: 14 bytes of file header, 40 of info header and two palette
    // entries of 4 bytes. With the 4 data bytes the file is 66 bytes long, which is the size
    // written next.
    constexpr std::uint32_t kDataAt = 14 + 40 + 8, kRle8 = 1;
    bytes += "BM";
    put(kDataAt + 4, 4);
    put(0, 4);
    put(kDataAt, 4);
    put(40, 4);
    put(side, 4);
    put(side, 4);
    put(1, 2);
    put(8, 2);
    put(kRle8, 4);
    put(4, 4);
    put(0, 4);
    put(0, 4);
    put(2, 4);
    put(0, 4);
    put(0x000000, 4);                            // black
    put(0xFFFFFF, 4);                            // white
    // The length is passed because the data contain a zero byte, at which a plain C string would
    // end.
    bytes += std::string("\x02\x01\x00\x01", 4); // two white pixels, end of the drawing
    return bytes;
}

TEST_F(FaultsTest, AHugeOrALyingDrawingIsRefusedBeforeItsPixelsAreRead) {
    StartWithMediaOfTwoReactions();
    const std::string good = Bytes(DrawingPath("ah_acbas"));
    // The limit tried is 16 x 1048576 = 16777216 bytes. The claimed sizes meet the same number in
    // pixels: 4096 x 4096 is exactly 16777216 and is shown, while 4097 x 4097 is 16785409 and is
    // refused.
    constexpr qint64 kMostBytes = 16 << 20;
    struct Case {
        const char* name;
        std::string bytes;
        qint64 size; // the file is grown to this size without writing, as a sparse file
        bool shown;
    };
    const Case cases[] = {
        {"a good drawing padded to 16 MB", good, kMostBytes, true},
        {"a good drawing padded to a byte more", good, kMostBytes + 1, false},
        {"a good drawing padded to 1 GB", good, qint64{1} << 30, false},
        {"a few bytes claiming 4096 x 4096", ClaimedDrawing(4096), 0, true},
        {"a few bytes claiming 4097 x 4097", ClaimedDrawing(4097), 0, false},
        {"a few bytes claiming 5790 x 5790", ClaimedDrawing(5790), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(DrawingPath("ah_acbas"), c.bytes);
        // A size of 0 leaves the file as written. Otherwise the good drawing still stands at the
        // front, so it is the length alone that decides.
        if (c.size > 0) {
            ASSERT_TRUE(QFile::resize(QString::fromStdString(DrawingPath("ah_acbas")), c.size));
        }
        Reload();
        EXPECT_EQ(app->mainDialog->HasPicture(), c.shown);
        EXPECT_EQ(Boxes(),
                  c.shown ? std::vector<std::string>{} : std::vector<std::string>{kNoDrawing});
    }
}

// A clip that is a named pipe would hold the program in open() until something writes to
// it; a device or a folder is no clip either. Each gives the message of a bad clip at once.
TEST_F(FaultsTest, AClipThatIsNoFileGivesItsMessageWithoutWaiting) {
    StartWithMediaOfTwoReactions();
    const std::string clip = ClipPath("ah_acbas");
    const std::string goodClip = Bytes(clip);
    // Each maker returns 0 on success, like the system calls it wraps. The folder stands last
    // because unlink, which clears the way before each case, removes a pipe or a link but not a
    // folder.
    const struct {
        const char* name;
        std::function<int()> make;
    } cases[] = {
        {"a named pipe", [&] { return mkfifo(clip.c_str(), 0600); }},
        {"a device", [&] { return symlink("/dev/zero", clip.c_str()); }},
        {"a folder", [&] { return mkdir(clip.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(clip.c_str()); // the clip, or what the case before left
        ASSERT_EQ(c.make(), 0) << std::strerror(errno);
        // Should the load wait on the pipe, a writer comes after a while to end the wait,
        // and the test fails instead of hanging.
        std::atomic<bool> loaded = false;
        // A plain bool is enough, since the test reads it after join(). `loaded` is atomic because
        // both threads use it while the load is running.
        bool rescued = false;
        std::thread rescue([&] {
            // The thread looks every 100 ms, 50 times, so a load gets about 5 seconds. After a
            // quick load it ends at its next look.
            for (int i = 0; i < 50 && !loaded; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!loaded) {
                // Opening a pipe for reading and writing does not wait on Linux, and it gives a
                // reader stuck in open() the writer it needs.
                rescued = true;
                ::close(::open(clip.c_str(), O_RDWR | O_NONBLOCK));
            }
        });
        Reload();
        loaded = true;
        rescue.join();
        EXPECT_FALSE(rescued) << "the load waited on the clip";
        EXPECT_EQ(Boxes(), std::vector<std::string>{kNoClip});
        EXPECT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), 0);
    }
    // The last case left a folder under the clip's name, and it has to go before the good clip can
    // be written there.
    ASSERT_EQ(::rmdir(clip.c_str()), 0);
    Put(clip, goodClip);
    Reload();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(PagePart<KVAnimateCtrl>(app->mainDialog, "animation")->FrameCount(), kClipFrames);
}

TEST_F(FaultsTest, ATenMegabyteSettingsFileIsReadToItsEnd) {
    constexpr std::size_t kSize = 10u << 20;
    std::mt19937 random(10);
    struct Case {
        const char* name;
        const char* folder;
        std::string junk;
    };
    std::vector<Case> cases(2);
    cases[0].name = "random bytes and long lines";
    cases[0].folder = "random";
    // Each round adds about 364 KB: random bytes, a line of 204800 letters without "=", and a key
    // with a value of 102400 letters. It takes 29 rounds to pass 10 MB.
    while (cases[0].junk.size() < kSize) {
        cases[0].junk += RandomBytes(random, 64 << 10);
        cases[0].junk += "\n" + std::string(200 << 10, 'a') + "\n";
        cases[0].junk += "k=" + std::string(100 << 10, 'b') + "\r\n";
    }
    cases[1].name = "lines without '='";
    cases[1].folder = "plain";
    while (cases[1].junk.size() < kSize)
        cases[1].junk += "a line of text where a setting should be\r\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left a program running on its own settings. It is taken down before
        // ReadSettings replaces them.
        app.reset();
        ls.reset();
        const std::string folder = temp.makeFolder(c.folder);
        WriteHome(folder, folder);
        // The settings after the junk count as well.
        Put(JoinPath(folder, "kalvenor.ini"), Bytes(JoinPath(folder, "kalvenor.ini")) + "\n" +
                                                  c.junk + "\ndetspeed=4\r\nshowDetails=0\r\n");
        boxes.shown.clear();
        // The time covers the reading of the settings alone. It is printed for information and not
        // checked, so a slow machine does not fail the test.
        const auto started = std::chrono::steady_clock::now();
        ReadSettings(folder);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);

        std::map<std::string, int> byCaption;
        for (const MessageBoxRequest& box : boxes.shown)
            ++byCaption[box.caption];
        for (const auto& entry : byCaption)
            EXPECT_TRUE(entry.first == "Setting needs a value in file kalvenor.ini" ||
                        entry.first == "Unknown setting" || entry.first == "kalvenor.ini")
                << entry.first;
        // Ten lines are shown, then one notice stands for the rest.
        ASSERT_EQ(boxes.shown.size(), 11u);
        EXPECT_EQ(boxes.shown.back().text,
                  "kalvenor.ini holds more lines that are not settings.  They are skipped.");
        std::printf("[ settings ] %s: %zu bytes read in %lld ms with %zu boxes "
                    "(%d without a value, %d unknown settings)\n",
                    c.name, Bytes(JoinPath(folder, "kalvenor.ini")).size(),
                    static_cast<long long>(elapsed.count()), boxes.shown.size(),
                    byCaption["Setting needs a value in file kalvenor.ini"],
                    byCaption["Unknown setting"]);
        // These values stand after the junk in the file, so finding them shows that the reader
        // went on past the point where it stopped giving a message for each line.
        EXPECT_EQ(options->detspeed, 4);
        EXPECT_FALSE(options->showDetails);
        EXPECT_EQ(options->kvr_path.str(), folder);

        // The program must also start on these settings, with both reactions chosen and the first
        // one shown.
        Start();
        EXPECT_STREQ(ls->GimmeRxnFileName(), "ah_acbas");
        EXPECT_EQ(PagePart<QLabel>(app->mainDialog, "counter")->text(), QStringLiteral("1 of 2"));
    }
}

} // namespace
