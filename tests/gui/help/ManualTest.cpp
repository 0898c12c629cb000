#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/Files.h"
#include "review/Study.h"
#include "shell/CommandTable.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The manual as the help window shows it: its text without the markup.
QString ManualText() {
    QTextDocument document;
    document.setHtml(QString::fromStdString(ReadFileBytes(KVR_HELP_FILE).value_or("")));
    return document.toPlainText();
}

// Each cell of a table ends a line of the plain text.
const QChar kCellEnd = QLatin1Char('\n');

QString MenuText(const char* text) {
    return QString::fromLatin1(text).remove(QLatin1Char('&'));
}

TEST(ManualTest, NamesEveryMenuWithEveryCommandAndItsKey) {
    const QString manual = ManualText();
    ASSERT_FALSE(manual.isEmpty());
    for (const MenuRow& menu : Menus())
        EXPECT_TRUE(manual.contains(MenuText(menu.text))) << menu.text;
    for (const CommandRow& command : Commands()) {
        SCOPED_TRACE(command.text);
        EXPECT_TRUE(manual.contains(MenuText(command.text)));
        // The commands table gives each key in the cell after its command's.
        if (command.key != 0) {
            EXPECT_TRUE(manual.contains(MenuText(command.text) + kCellEnd +
                                        QChar::fromLatin1(command.key) + kCellEnd));
        }
        if (command.chord) {
            EXPECT_TRUE(manual.contains(MenuText(command.text) + kCellEnd +
                                        QLatin1String(command.chord) + kCellEnd));
        }
    }
}

TEST(ManualTest, ListsEveryReactionOfTheCatalogueUnderItsGroup) {
    const QString manual = ManualText();
    const qsizetype list = manual.lastIndexOf(QStringLiteral("The 34 reactions"));
    ASSERT_GE(list, 0);
    TestHome home;
    const LList ls(*home.options);
    qsizetype at = list;
    std::string group;
    for (const Node& node : ls.Reactions()) {
        SCOPED_TRACE(node.rxnName.str());
        if (node.groupName.str() != group) {
            group = node.groupName.str();
            at = manual.indexOf(QString::fromStdString(group), at);
            ASSERT_GE(at, 0) << "group " << group;
        }
        // Listed in table order after its group's heading.
        at = manual.indexOf(QString::fromStdString(node.rxnName.str()) + kCellEnd, at);
        ASSERT_GE(at, 0);
    }
}

// The section on the files names only files the program keeps in its home folder, and the
// manual itself: a student looking for one it names must find it.
TEST(ManualTest, NamesOnlyTheFilesTheProgramKeeps) {
    const std::string html = ReadFileBytes(KVR_HELP_FILE).value_or("");
    const std::size_t section = html.find("<a name=\"files\">");
    ASSERT_NE(section, std::string::npos);
    const QString files =
        QString::fromStdString(html.substr(section, html.find("<a name=", section + 1) - section));

    // Every file the program keeps, written once.
    const MessageRecorder boxes;
    TestHome home;
    home.options->Save();
    LList ls(*home.options);
    ConfigTable table;
    Initialize(table);
    table[0] = ":Week 1";
    table[1] = "ah_acbas;";
    ASSERT_TRUE(WriteOut(*home.options, table));
    const Node& first = *ls.Reactions().begin();
    ASSERT_TRUE(ls.WriteOutExts(first.rxnName.view(), first.groupName.view(), "Renamed",
                                first.groupName.view(), first.details.view()));
    ASSERT_TRUE(ls.WriteChangesToKvr32Ext());
    Study study(home.options->kvr_path.str(), ls);
    ASSERT_TRUE(study.Record("ah_acbas", Grade::Good));
    ASSERT_TRUE(study.ChangeSettings({0.85, 5}));
    QStringList kept = QDir(QString::fromStdString(home.folder.path())).entryList(QDir::Files);
    kept.append(QStringLiteral("kalvenor.hlp"));

    const QRegularExpression fileName(QStringLiteral("\\b[\\w-]+\\.[A-Za-z]{3}\\b"));
    int named = 0;
    for (const QRegularExpressionMatch& match : fileName.globalMatch(files)) {
        ++named;
        EXPECT_TRUE(kept.contains(match.captured(), Qt::CaseInsensitive))
            << match.captured().toStdString() << " is not among "
            << kept.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(named, 6) << "the section names the program's files";
}

} // namespace
