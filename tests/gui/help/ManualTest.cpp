#include "catalogue/LList.h"
#include "platform/Files.h"
#include "shell/CommandTable.h"
#include "support/TestHome.h"

#include <QString>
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

} // namespace
