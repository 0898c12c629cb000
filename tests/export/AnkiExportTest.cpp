#include "export/AnkiExport.h"
#include "catalogue/LList.h"
#include "export/AnkiCollection.h"
#include "settings/Options.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Pictures that name where they came from, so that a test sees which file went where.
class NamedPictures final : public DeckPictures {
public:
    std::optional<std::string> Drawing(const std::string& path) override {
        // The match is on the whole path string, so a test must spell the path just as the
        // exporter does; Dib and Avi build it for that.
        if (unreadable.contains(path))
            return std::nullopt;
        return "drawing " + path;
    }
    std::vector<std::string> Frames(const std::string& path) override {
        // An empty list stands for a clip that cannot be read, as nullopt does for a drawing.
        if (unreadable.contains(path))
            return {};
        std::vector<std::string> frames;
        for (int k = 0; k < clipFrames; ++k)
            frames.push_back("frame " + std::to_string(k) + " of " + path);
        return frames;
    }
    std::optional<std::string> Question(const std::string&, const ProductAreas&,
                                        const std::string& clipPath) override {
        // Gives the same bytes as frame 0, which is why the first test expects no separate
        // question picture in the package.
        return Frames(clipPath).front();
    }

    // Full paths, looked up on each call, so a test may change the set between two exports.
    std::set<std::string> unreadable;
    // Lies between the step counts in kTable on purpose: willm asks for 5 steps and gets 3 frames,
    // pt asks for 2 and gets 2.
    int clipFrames = 3;
};

// The files of a zip archive by name.
std::map<std::string, std::string> Unzip(const std::string& path) {
    std::map<std::string, std::string> files;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    // An archive that cannot be opened gives an empty map, so the caller's comparisons fail
    // instead.
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !file)
            continue;
        // stat.size is the uncompressed length, so the buffer has room for the whole entry.
        std::string bytes(stat.size, '\0');
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        files[stat.name] = bytes;
    }
    zip_close(archive);
    return files;
}

// The collection of a package, opened from its bytes.
class Collection {
public:
    explicit Collection(const std::string& bytes) {
        sqlite3_open(":memory:", &db);
        // The buffer has to come from SQLite's own allocator, because FREEONCLOSE hands it over to
        // be freed by SQLite. The copy also lets callers pass a temporary string.
        auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), image);
        // The size is given twice, once for the database and once for the buffer: there is no room
        // to grow, and a read-only database needs none.
        sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(bytes.size()),
                            static_cast<sqlite3_int64>(bytes.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    }
    ~Collection() { sqlite3_close(db); }
    // Two copies would close the same handle twice.
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // Every row of the query, its columns joined by "|".
    std::vector<std::string> Rows(const char* sql) const {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        // A query that does not compile leaves the statement null and so yields no rows;
        // finalizing null does nothing.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite converts numbers to text here, so tests compare ids and times as strings.
                // A NULL column becomes an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row += (i ? "|" : "") + std::string(text ? text : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db = nullptr;
};

// Three reactions; their texts hold what HTML and Anki's field separator must not see.
constexpr std::string_view kTable[] = {
    ":Acids & bases",
    "Proton <transfer>;pt;2;pKa \"rules\"\x1f here;",
    "Nothing to step;still;0;One frame only;",
    ":Ethers",
    "Williamson synthesis;willm;5;RO- + R'X -> ROR';",
    "end;end;0;end;",
};

// A home folder with its drawings and clips in folders of their own, as the program's.
class AnkiExportTest : public ::testing::Test {
protected:
    // The order matters: the folders give the paths for kalvenor.ini, the ini is written before
    // Options is made from the folder, and the list is built from Options. Only pt gets text
    // files, so the other reactions show what happens without captions.
    AnkiExportTest() {
        const std::string dib = home.makeFolder("dib"), avi = home.makeFolder("avi");
        home.write("kalvenor.ini", "avi_path=" + avi + "\r\ndib_path=" + dib +
                                       "\r\nkvr_path=" + home.path() + "\r\n");
        home.write("avi/pt.txt", "Starting materials: AH, B-.\n1. B- takes the \"proton\"\n");
        home.write("dib/pt.txt", "Reactants: AH, B-.\nProducts: A-, BH.\n");
        options = std::make_unique<Options>(home.path());
        ls = std::make_unique<LList>(*options, kTable);
    }

    // The title "Week 1" comes back in the collection as the last part of the deck's name.
    AnkiExportOutcome Export(const std::vector<std::string>& stems, const std::string& path) {
        return ExportAnkiPackage(*options, *ls, stems, "Week 1", pictures, path);
    }

    std::string Dib(std::string_view stem) const {
        return home.file("dib/" + std::string(stem)) + ".dib";
    }
    std::string Avi(std::string_view stem) const {
        return home.file("avi/" + std::string(stem)) + ".avi";
    }

    // Declared first and so destroyed last: the folder outlives the options and the list made from
    // it.
    TempFolder home;
    MessageRecorder boxes;
    std::unique_ptr<Options> options;
    std::unique_ptr<LList> ls;
    NamedPictures pictures;
};

// The stems are given out of table order, so a package that merely followed the table would fail.
TEST_F(AnkiExportTest, WritesEachReactionAsANoteOfTwoCardsWithItsPictures) {
    const std::string path = home.file("deck.apkg");
    ASSERT_TRUE(Export({"willm", "pt", "gone", "still"}, path).written);
    std::map<std::string, std::string> files = Unzip(path);
    const Collection collection(files["collection.anki2"]);
    EXPECT_EQ(collection.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    // In the order given, the unknown stem passed over; the new cards come in that order.
    EXPECT_EQ(collection.Rows("SELECT n.guid, n.tags, (SELECT group_concat(ord) FROM (SELECT ord "
                              "FROM cards WHERE nid = n.id ORDER BY ord)) FROM notes n ORDER BY "
                              "(SELECT min(due) FROM cards WHERE nid = n.id)"),
              (std::vector<std::string>{"kalvenor32:willm| Ethers kalvenor32 |0,1",
                                        "kalvenor32:pt| Acids_&_bases kalvenor32 |0,1",
                                        "kalvenor32:still| Acids_&_bases kalvenor32 |0,1"}));

    // Texts escaped, the separator taken out; as many steps as the table gives the reaction.
    const std::vector<std::string> fields = collection.Rows(
        "SELECT replace(flds, char(31), '~') FROM notes WHERE guid = 'kalvenor32:pt'");
    // Stops the test here if the note is missing, since the next check reads the first row.
    ASSERT_EQ(fields.size(), 1u);
    // The fields are shown with "~" for the separator. The \x1f in the details became a space, and
    // with the space already after it there are two before "here".
    EXPECT_EQ(fields[0],
              "Acids &amp; bases~Proton &lt;transfer&gt;~"
              "<img src=\"pt.png\" alt=\"Reactants: AH, B-. Products: A-, BH.\">~"
              "<img src=\"pt-frame0.png\" alt=\"Starting materials: AH, B-.\">~"
              "<img src=\"pt-frame1.png\" alt=\"1. B- takes the &quot;proton&quot;\">~"
              "<div class=\"step\"><img src=\"pt-frame0.png\"><div class=\"caption\">Starting "
              "materials: AH, B-.</div></div><div class=\"step\"><img src=\"pt-frame1.png\"><div "
              "class=\"caption\">1. B- takes the &quot;proton&quot;</div></div>~"
              "pKa &quot;rules&quot;  here~pt");
    // The sort field keeps the plain name, not the escaped one.
    EXPECT_EQ(collection.Rows("SELECT sfld FROM notes WHERE guid = 'kalvenor32:pt'"),
              std::vector<std::string>{"Proton <transfer>"});
    // A reaction of no frames shows its first, as the page does; without captions no
    // words are made up.
    EXPECT_EQ(collection.Rows("SELECT replace(flds, char(31), '~') FROM notes WHERE guid = "
                              "'kalvenor32:still'"),
              std::vector<std::string>{
                  "Acids &amp; bases~Nothing to step~<img src=\"still.png\">~"
                  "<img src=\"still-frame0.png\">~<img src=\"still-frame0.png\">~"
                  "<div class=\"step\"><img src=\"still-frame0.png\"></div>~One frame only~still"});

    // Every picture once, under the name the fields use: the question is the first frame,
    // and each clip gives as many frames as the page steps through.
    std::map<std::string, std::string> media;
    // Maps the name of an archive entry to the picture name the fields use; the loop turns this
    // round into picture name and bytes.
    const QJsonObject map =
        QJsonDocument::fromJson(QByteArray::fromStdString(files["media"])).object();
    for (auto entry = map.begin(); entry != map.end(); ++entry)
        media[entry.value().toString().toStdString()] = files[entry.key().toStdString()];
    std::map<std::string, std::string> expected;
    // Steps of 5, 2 and 0 in the table become 3, 2 and 1 frames: no more than the clip has, and at
    // least one.
    for (const auto& [stem, frames] : {std::pair{"willm", 3}, {"pt", 2}, {"still", 1}}) {
        expected[std::string(stem) + ".png"] = "drawing " + Dib(stem);
        for (int k = 0; k < frames; ++k)
            expected[std::string(stem) + "-frame" + std::to_string(k) + ".png"] =
                "frame " + std::to_string(k) + " of " + Avi(stem);
    }
    EXPECT_EQ(media, expected);
    // Nine pictures plus the collection and the media map make 11 files. A picture stored twice
    // under one name would vanish in the map above but show in this count.
    EXPECT_EQ(files.size(), expected.size() + 2);
}

TEST_F(AnkiExportTest, NotesAreAsNewAsTheNewestFileTheyAreMadeFrom) {
    // Anki replaces a note it has only by a newer one: an edit makes every note newer.
    const auto touch = [&](const std::string& name, std::int64_t seconds) {
        // Sets access and modification time alike, to the whole second.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, home.file(name).c_str(), times, 0), 0) << name;
    };
    const std::int64_t words = 1861920000, edits = 1893456000; // 2029, 2030
    touch("dib/pt.txt", words);
    // One second older than the drawing's text, so the note must take the later of the two times.
    touch("avi/pt.txt", words - 1);
    const std::string path = home.file("deck.apkg");
    ASSERT_TRUE(Export({"pt", "still"}, path).written);
    const std::string before = Unzip(path)["collection.anki2"];
    // The still reaction has no text files here, so its note falls back to kAnkiNoteTypeTime.
    EXPECT_EQ(Collection(before).Rows("SELECT guid, mod FROM notes ORDER BY guid"),
              (std::vector<std::string>{"kalvenor32:pt|" + std::to_string(words),
                                        "kalvenor32:still|" + std::to_string(kAnkiNoteTypeTime)}));
    // The same input, the same bytes.
    ASSERT_TRUE(Export({"pt", "still"}, path).written);
    EXPECT_EQ(Unzip(path)["collection.anki2"], before);

    home.write("kalv_ext.tpl", "willm:Details=Not one of these\r\n");
    // Must follow the write, which would set the time to now.
    touch("kalv_ext.tpl", edits);
    ASSERT_TRUE(Export({"pt", "still"}, path).written);
    const Collection collection(Unzip(path)["collection.anki2"]);
    // Both notes take the new time, although the edit names only willm, which is not exported.
    EXPECT_EQ(collection.Rows("SELECT mod FROM notes"),
              (std::vector<std::string>(2, std::to_string(edits))));
    // The collection's own time is in milliseconds, the notes' in seconds.
    EXPECT_EQ(collection.Rows("SELECT mod FROM col"),
              std::vector<std::string>{std::to_string(edits * 1000)});
    EXPECT_THAT(collection.Rows("SELECT decks FROM col").at(0),
                HasSubstr("\"name\":\"Kalvenor 32::Week 1\""));
}

TEST_F(AnkiExportTest, StemsWhoseIdsCollideStillGetIdsOfTheirOwn) {
    // Two stems found to share the low 32 bits of their ids' hash.
    constexpr std::string_view table[] = {
        ":Group",
        "First;x0222881;1;One;",
        "Second;x0414990;1;Two;",
        "end;end;0;end;",
    };
    // Export always uses the fixture's list, so this test calls ExportAnkiPackage itself.
    const LList colliding(*options, table);
    const std::string path = home.file("deck.apkg");
    ASSERT_TRUE(
        ExportAnkiPackage(*options, colliding, {"x0222881", "x0414990"}, "Week 1", pictures, path)
            .written);
    const Collection collection(Unzip(path)["collection.anki2"]);
    EXPECT_EQ(collection.Rows("SELECT count(DISTINCT id) FROM notes"),
              std::vector<std::string>{"2"});
    // Two notes of two cards each: four card ids, and cards that point to both notes.
    EXPECT_EQ(collection.Rows("SELECT count(DISTINCT id), count(DISTINCT nid) FROM cards"),
              std::vector<std::string>{"4|2"});
}

TEST_F(AnkiExportTest, AFailureSaysWhyAndLeavesTheOldFileAsItWas) {
    const std::string old = home.file("old.apkg");
    home.write("old.apkg", "last week's deck");
    const std::string folder = home.makeFolder("folder.apkg");
    const std::string locked = home.makeFolder("locked");
    // Without write permission no new file can be made in the folder.
    chmod(locked.c_str(), 0555);
    struct Case {
        const char* what;
        // Run only inside the loop, so a limit or an unreadable path set up by one case does not
        // touch the others.
        std::function<AnkiExportOutcome()> run;
        // Only the start of the message, since the missing folder's case leaves out the system's
        // wording.
        std::string reason;
    };
    const Case cases[] = {
        {"a full disk",
         [&] {
             // A local, so the limit ends with the export and not after the checks.
             const FileSizeLimit full(512);
             return Export({"pt"}, old);
         },
         "Could not write " + old + ": File too large"},
        {"a name that is a folder", [&] { return Export({"pt"}, folder); },
         folder + " is a folder"},
        {"a folder that is not there",
         [&] { return Export({"pt"}, home.file("missing/deck.apkg")); },
         "Could not write " + home.file("missing/deck.apkg") + ": "},
        {"a folder that cannot be written", [&] { return Export({"pt"}, locked + "/deck.apkg"); },
         "Could not write " + locked + "/deck.apkg: Permission denied"},
        {"a drawing that cannot be read",
         [&] {
             // The bad reaction comes second, so the export fails after an earlier one was already
             // accepted.
             pictures.unreadable = {Dib("pt")};
             return Export({"willm", "pt"}, old);
         },
         "The drawing of Proton <transfer> could not be read: " + Dib("pt")},
        {"a clip that cannot be read",
         [&] {
             pictures.unreadable = {Avi("willm")};
             return Export({"pt", "willm"}, old);
         },
         "The mechanism of Williamson synthesis could not be read: " + Avi("willm")},
        {"no reaction", [&] { return Export({"gone"}, old); }, "No reactions to export"},
    };
    for (const Case& c : cases) {
        // Permissions do not bind an administrator.
        if (geteuid() == 0 && c.reason.ends_with("Permission denied"))
            continue;
        const AnkiExportOutcome outcome = c.run();
        // The fixture's pictures are shared by all cases.
        pictures.unreadable.clear();
        EXPECT_FALSE(outcome.written) << c.what;
        EXPECT_THAT(outcome.reason, testing::StartsWith(c.reason)) << c.what;
        EXPECT_EQ(home.read("old.apkg"), "last week's deck") << c.what;
        // Any leftover partial file beside the old deck would show up in this listing.
        EXPECT_EQ(QDir(QString::fromStdString(home.path())).entryList(QDir::Files),
                  (QStringList{QStringLiteral("kalvenor.ini"), QStringLiteral("old.apkg")}))
            << c.what;
        EXPECT_TRUE(QDir(QString::fromStdString(folder)).isEmpty()) << c.what;
        EXPECT_TRUE(QDir(QString::fromStdString(locked)).isEmpty()) << c.what;
    }
    // Failures are reported through the outcome alone, without a message box.
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
