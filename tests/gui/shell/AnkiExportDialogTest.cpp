/*
 * Runs the export command in a real application object and plays the user's part in each window it
 * opens. A command that opens a modal window does not return until that window closes, so every
 * answer is queued as a zero-delay timer beforehand and fires inside the window's own event loop.
 * The fixture prepares two chosen reactions with media in a temporary folder. The tests then
 * compare the file left in that folder with the last message caught by the recorder.
 */
#include "catalogue/LList.h"
#include "configs/StartDialog.h"
#include "platform/Files.h"
#include "shell/CommandTable.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "support/AviWriter.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// File > Export to Anki...: the save dialog, its questions and the program's answers. What
// the package holds is the export's own tests' matter.
class AnkiExportDialogTest : public ::testing::Test {
protected:
    // The main window has to exist before the frame is touched. Both stems are chosen in the list
    // and also named in USER.CFG, so a test can export either the fresh choice or the loaded
    // configuration "Week 1".
    AnkiExportDialogTest() {
        app.InitMainWindow();
        app.frame->SetStartupRequest({});
        app.flags.startup = false;
        // Two reactions with their media; ah_alkox has one frame in the table, ah_acbas 9.
        for (const auto& [stem, frames] : {std::pair{"ah_alkox", 1}, {"ah_acbas", 9}}) {
            ls.ChooseNode(stem);
            EXPECT_TRUE(MakeTestClip(home.folder.file(std::string(stem) + ".avi"), frames));
            QImage drawing(500, 150, QImage::Format_RGB32);
            drawing.fill(Qt::white);
            EXPECT_TRUE(drawing.save(
                QString::fromStdString(home.folder.file(std::string(stem) + ".dib")), "BMP"));
        }
        home.folder.write("USER.CFG", ":Week 1\r\nah_alkox;ah_acbas;\r\n");
        app.frame->show();
        QApplication::processEvents();
        // Messages raised while setting up are dropped, so an empty list later means the export
        // itself said nothing.
        boxes.shown.clear();
    }

    // Runs the command, with `answer` working the save dialog once it is up.
    void Export(std::function<void(QFileDialog&)> answer) {
        bool opened = false;
        // Capturing locals by reference works because Command stays in the dialog's loop until
        // `answer` has run. For the same reason `answer` must end with the dialog closed, by
        // saving or by rejecting it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            opened = dialog != nullptr;
            if (dialog)
                answer(*dialog);
        });
        app.Command(Cmd::ExportAnki);
        EXPECT_TRUE(opened) << "no save dialog";
    }

    // Finds the button through the object name in Qt's own file dialog; a native platform dialog
    // has no such child. The click returns only after a question about replacing a file has been
    // answered.
    static void PressSave(QFileDialog& dialog) {
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Save)
            ->click();
    }

    static QString NameTyped(const QFileDialog& dialog) {
        return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    }

    // Answers Qt's own question about replacing a file, once it is up.
    static void WhenAskedToReplace(QMessageBox::StandardButton button, QString& question) {
        // Must be called before PressSave, whose click blocks in the question. The timer fires
        // after this function has returned, so `button` is copied, while `question` has to outlive
        // the dialog. Without a message box, `question` keeps its old value.
        QTimer::singleShot(0, [button, &question] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            box->button(button)->click();
        });
    }

    // Joins the latest message as "caption: text"; with no message the result is empty, so a
    // comparison fails instead of reading past the list.
    std::string Caption() const {
        return boxes.shown.empty() ? ""
                                   : boxes.shown.back().caption + ": " + boxes.shown.back().text;
    }

    // The order matters: `ls` and `app` are built from the options in `home`, and destruction runs
    // the other way round.
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};
    KvrApp app{*home.options, ls};
};

TEST_F(AnkiExportDialogTest, WritesTheListUnderTheNameChosenWithItsSuffixAdded) {
    const QString folder = QString::fromStdString(home.folder.path());
    Export([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export to Anki"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // A list chosen anew is named as such.
        EXPECT_EQ(NameTyped(dialog), QStringLiteral("Chosen reactions.apkg"));
        dialog.selectFile(folder + QStringLiteral("/week one"));
        PressSave(dialog);
    });
    const std::string path = home.folder.file("week one.apkg");
    // A missing file becomes an empty string and fails the comparison. "PK" opens every ordinary
    // zip archive.
    EXPECT_EQ(ReadFileBytes(path).value_or("").substr(0, 2), "PK");
    EXPECT_EQ(Caption(), "Export to Anki: The deck is written to " + path + ".");
    EXPECT_EQ(boxes.shown.back().icon, MsgIcon::Information);
}

TEST_F(AnkiExportDialogTest, OffersTheLoadedConfigurationsName) {
    // Queued ahead of the Open command, since the chooser it brings up is modal too.
    QTimer::singleShot(0, [] {
        if (auto* chooser = qobject_cast<StartDialog*>(QApplication::activeModalWidget()))
            chooser->Load();
    });
    app.Command(Cmd::Open);
    Export([](QFileDialog& dialog) {
        EXPECT_EQ(NameTyped(dialog), QStringLiteral("Week 1.apkg"));
        dialog.reject();
    });
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(FileExists(home.folder.file("Week 1.apkg")));
}

TEST_F(AnkiExportDialogTest, ReplacesAFileOnlyAfterAsking) {
    home.folder.write("deck.apkg", "last week's deck");
    const QString name = QString::fromStdString(home.folder.file("deck"));
    QString question;
    Export([&](QFileDialog& dialog) {
        dialog.selectFile(name);
        WhenAskedToReplace(QMessageBox::No, question);
        PressSave(dialog);
        // Still open after No.
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_EQ(question, QStringLiteral("deck.apkg already exists.\nDo you want to replace it?"));
    EXPECT_EQ(home.folder.read("deck.apkg"), "last week's deck");
    EXPECT_TRUE(boxes.shown.empty());

    Export([&](QFileDialog& dialog) {
        dialog.selectFile(name);
        WhenAskedToReplace(QMessageBox::Yes, question);
        PressSave(dialog);
    });
    EXPECT_EQ(home.folder.read("deck.apkg").substr(0, 2), "PK");
    EXPECT_THAT(Caption(), testing::StartsWith("Export to Anki: The deck is written to"));
}

TEST_F(AnkiExportDialogTest, AFailureIsShownWithItsReason) {
    // With one of the two drawings gone the export has to fail as a whole, leaving no package
    // behind.
    ASSERT_TRUE(RemoveFile(home.folder.file("ah_acbas.dib")));
    Export([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(home.folder.file("deck.apkg")));
        PressSave(dialog);
    });
    EXPECT_EQ(Caption(), "Export to Anki: The drawing of Acid-base properties could not be read: " +
                             home.folder.file("ah_acbas.dib") + ".");
    EXPECT_EQ(boxes.shown.back().icon, MsgIcon::Error);
    EXPECT_FALSE(FileExists(home.folder.file("deck.apkg")));
}

} // namespace
