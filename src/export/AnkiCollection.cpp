/*
 * Builds an Anki collection as an SQLite database in memory and returns its bytes.
 * AnkiCollectionBytes opens the database, creates the tables and lets WriteCollection fill them
 * inside one transaction: first the single col row, whose JSON texts describe the note type, decks
 * and options, then a notes row and one cards row per template for each note. Ids are hashed from
 * keys and times come from the input or a constant, not from the clock, so the same deck gets the
 * same ids again. The first failing step ends the work, and the caller gets no bytes but SQLite's
 * message in error.
 */
#include "export/AnkiCollection.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The tables and indexes of a collection of schema version 11, as Anki reads them.
constexpr const char* kSchema = R"(
CREATE TABLE col (
    id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT NULL, scm integer NOT NULL,
    ver integer NOT NULL, dty integer NOT NULL, usn integer NOT NULL, ls integer NOT NULL,
    conf text NOT NULL, models text NOT NULL, decks text NOT NULL, dconf text NOT NULL,
    tags text NOT NULL);
CREATE TABLE notes (
    id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL, mod integer NOT NULL,
    usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL, sfld integer NOT NULL,
    csum integer NOT NULL, flags integer NOT NULL, data text NOT NULL);
CREATE TABLE cards (
    id integer PRIMARY KEY, nid integer NOT NULL, did integer NOT NULL, ord integer NOT NULL,
    mod integer NOT NULL, usn integer NOT NULL, type integer NOT NULL, queue integer NOT NULL,
    due integer NOT NULL, ivl integer NOT NULL, factor integer NOT NULL, reps integer NOT NULL,
    lapses integer NOT NULL, left integer NOT NULL, odue integer NOT NULL,
    odid integer NOT NULL, flags integer NOT NULL, data text NOT NULL);
CREATE TABLE revlog (
    id integer PRIMARY KEY, cid integer NOT NULL, usn integer NOT NULL, ease integer NOT NULL,
    ivl integer NOT NULL, lastIvl integer NOT NULL, factor integer NOT NULL,
    time integer NOT NULL, type integer NOT NULL);
CREATE TABLE graves (usn integer NOT NULL, oid integer NOT NULL, type integer NOT NULL);
CREATE INDEX ix_notes_usn ON notes (usn);
CREATE INDEX ix_cards_usn ON cards (usn);
CREATE INDEX ix_revlog_usn ON revlog (usn);
CREATE INDEX ix_cards_nid ON cards (nid);
CREATE INDEX ix_cards_sched ON cards (did, queue, due);
CREATE INDEX ix_revlog_cid ON revlog (cid);
CREATE INDEX ix_notes_csum ON notes (csum);
)";

// Goes into col.ver, which tells Anki how to read the tables, so it must change together with
// kSchema and the JSON layouts below.
constexpr int kSchemaVersion = 11;
constexpr std::int64_t kDefaultDeckId = 1;
constexpr std::int64_t kDefaultOptionsId = 1;
constexpr std::string_view kParentDeck = KVR_PROGRAM_NAME;
constexpr std::string_view kNoteTypeName = KVR_PROGRAM_NAME " reaction";
// Matched to kTemplates by index. NoteType loops over kTemplates, so a template without a name
// here would read past the end of this array.
constexpr std::string_view kCardTemplateNames[] = {"Name -> reaction", "Predict the product"};

// Ids look like Anki's own, milliseconds since 1970 (its browser shows a note's id as the
// day it was made), here in the weeks after the note type's time, and stay far below the
// 2^53 past which JavaScript readers round them.
constexpr std::int64_t kNoteTypeId = kAnkiNoteTypeTime * 1000;
constexpr std::uint64_t kIdSpread = std::uint64_t{1} << 32;

// Maps a key to an id from kNoteTypeId + 1 (remainder 0) to kNoteTypeId + 2^32 (remainder 2^32 -
// 1); the + 1 keeps it off the note type's own id. Changing the key texts or the constants gives
// the items new ids in later exports.
std::int64_t StableId(std::string_view key) {
    std::uint64_t hash = 14695981039346656037u; // FNV-1a
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return kNoteTypeId + 1 + static_cast<std::int64_t>(hash % kIdSpread);
}

// The stable id of `key`, or the next free one after it: two keys whose ids collide
// still get two ids.
std::int64_t UniqueId(std::string_view key, std::set<std::int64_t>& taken) {
    // Of two colliding keys, the one asked for first keeps the hashed id and the other moves up by
    // one, so the order of calls matters then. Each table has its own set, since ids need to be
    // unique only within a table.
    std::int64_t id = StableId(key);
    while (!taken.insert(id).second)
        ++id;
    return id;
}

// Qt's own 64-bit integer, which JSON keeps exact up to 2^53.
QJsonValue Json(std::int64_t number) {
    // The cast picks the qint64 constructor. Where std::int64_t is long, a plain call would be
    // ambiguous between the int, qint64 and double ones.
    return QJsonValue(static_cast<qint64>(number));
}

// Passes the length along, because a string_view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Anki's checksum of a field: the first 32 bits of the SHA-1 of its plain text.
std::int64_t FieldChecksum(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha1);
    // Takes the digest's first four bytes with the highest first. "abc" hashes to a9 99 3e 36 ...,
    // which gives 0xa9993e36, or 2845392438. The unsigned sum keeps such values positive when
    // widened.
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum = (sum << 8) | static_cast<unsigned char>(digest[i]);
    return sum;
}

// The group, name, prompt and details classes are set by the templates below, so a rename has to
// be made in both places. Anki puts the card class on the whole card.
constexpr const char* kCss = R"(.card {
    font-family: sans-serif;
    font-size: 20px;
    text-align: center;
    color: black;
    background-color: white;
}
.group { font-size: 80%; }
.name { font-weight: bold; }
.prompt { font-style: italic; }
img { max-width: 100%; height: auto; }
.details { margin-top: 1em; }
.step { margin: 1em 0; }
.caption { font-size: 80%; }
)";

// Front and back of each card. The first asks for the reaction given its name; the second
// shows the starting materials and asks for the products.
constexpr const char* kTemplates[][2] = {
    {R"(<div class="group">{{Group}}</div>
<div class="name">{{Name}}</div>)",
     R"({{FrontSide}}
<hr id="answer">
<div class="drawing">{{Drawing}}</div>
<div class="mechanism">{{Mechanism}}</div>
<div class="details">{{Details}}</div>
<details class="steps"><summary>Step by step</summary>{{Steps}}</details>)"},
    {R"(<div class="prompt">Predict the product</div>
<div class="drawing">{{Question}}</div>)",
     R"(<div class="prompt">Predict the product</div>
<div class="drawing">{{Drawing}}</div>
<hr id="answer">
<div class="group">{{Group}}</div>
<div class="name">{{Name}}</div>)"},
};

// Describes the fields and the card templates. The deckId is the deck Anki offers for new notes of
// this type.
QJsonObject NoteType(std::int64_t deckId) {
    QJsonArray fields;
    // A field's ord is its place in the joined field text of a note, so the names, the AnkiField
    // values and AnkiNote's fields must keep one order.
    for (std::size_t i = 0; i < kAnkiFieldNames.size(); ++i)
        fields.append(QJsonObject{{u"name"_s, Text(kAnkiFieldNames[i])},
                                  {u"ord"_s, static_cast<int>(i)},
                                  {u"sticky"_s, false},
                                  {u"rtl"_s, false},
                                  {u"font"_s, u"Arial"_s},
                                  {u"size"_s, 20},
                                  {u"media"_s, QJsonArray()}});
    QJsonArray templates;
    for (std::size_t i = 0; i < std::size(kTemplates); ++i)
        templates.append(QJsonObject{{u"name"_s, Text(kCardTemplateNames[i])},
                                     {u"ord"_s, static_cast<int>(i)},
                                     {u"qfmt"_s, Text(kTemplates[i][0])},
                                     {u"afmt"_s, Text(kTemplates[i][1])},
                                     {u"bqfmt"_s, QString()},
                                     {u"bafmt"_s, QString()},
                                     {u"did"_s, QJsonValue::Null},
                                     {u"bfont"_s, QString()},
                                     {u"bsize"_s, 0}});
    // Turns an AnkiField into the field index that sortf and the required list expect, so the
    // enumerators must count like kAnkiFieldNames.
    const auto ord = [](AnkiField field) { return static_cast<int>(field); };
    // Which fields a card needs: the first its group or name, the second its question.
    const QJsonArray required{
        QJsonArray{0, u"any"_s, QJsonArray{ord(AnkiField::Group), ord(AnkiField::Name)}},
        QJsonArray{1, u"any"_s, QJsonArray{ord(AnkiField::Question)}}};
    return {{u"id"_s, Json(kNoteTypeId)},
            {u"name"_s, Text(kNoteTypeName)},
            {u"type"_s, 0},
            {u"mod"_s, Json(kAnkiNoteTypeTime)},
            {u"usn"_s, 0},
            {u"sortf"_s, ord(AnkiField::Name)},
            {u"did"_s, Json(deckId)},
            {u"tmpls"_s, templates},
            {u"flds"_s, fields},
            {u"css"_s, Text(kCss)},
            // No field holds LaTeX; older readers expect the wrapper all the same.
            {u"latexPre"_s, u"\\documentclass{article}\n\\begin{document}\n"_s},
            {u"latexPost"_s, u"\\end{document}"_s},
            {u"latexsvg"_s, false},
            {u"req"_s, required},
            {u"tags"_s, QJsonArray()},
            {u"vers"_s, QJsonArray()}};
}

// Describes an ordinary deck, not a filtered one (dyn is 0), with nothing studied yet. Its conf
// names the option group that DeckOptions writes, and readers look that id up in dconf.
QJsonObject Deck(std::int64_t id, std::string_view name) {
    const QJsonArray none{0, 0};
    return {{u"id"_s, Json(id)},
            {u"name"_s, Text(name)},
            {u"mod"_s, Json(kAnkiNoteTypeTime)},
            {u"usn"_s, 0},
            {u"lrnToday"_s, none},
            {u"revToday"_s, none},
            {u"newToday"_s, none},
            {u"timeToday"_s, none},
            {u"collapsed"_s, false},
            {u"browserCollapsed"_s, false},
            {u"desc"_s, QString()},
            {u"dyn"_s, 0},
            {u"conf"_s, Json(kDefaultOptionsId)},
            {u"extendNew"_s, 0},
            {u"extendRev"_s, 0}};
}

// Anki's usual options for a new deck.
QJsonObject DeckOptions() {
    // This id has to equal the conf of each deck and the key under which WriteCollection stores
    // the object.
    return {{u"id"_s, Json(kDefaultOptionsId)},
            {u"name"_s, u"Default"_s},
            {u"mod"_s, Json(kAnkiNoteTypeTime)},
            {u"usn"_s, 0},
            {u"maxTaken"_s, 60},
            {u"autoplay"_s, true},
            {u"timer"_s, 0},
            {u"replayq"_s, true},
            {u"dyn"_s, false},
            {u"new"_s, QJsonObject{{u"bury"_s, false},
                                   {u"delays"_s, QJsonArray{1.0, 10.0}},
                                   {u"initialFactor"_s, 2500},
                                   {u"ints"_s, QJsonArray{1, 4, 0}},
                                   {u"order"_s, 1},
                                   {u"perDay"_s, 20}}},
            {u"rev"_s, QJsonObject{{u"bury"_s, false},
                                   {u"ease4"_s, 1.3},
                                   {u"ivlFct"_s, 1.0},
                                   {u"maxIvl"_s, 36500},
                                   {u"perDay"_s, 200},
                                   {u"hardFactor"_s, 1.2}}},
            {u"lapse"_s, QJsonObject{{u"delays"_s, QJsonArray{10.0}},
                                     {u"leechAction"_s, 1},
                                     {u"leechFails"_s, 8},
                                     {u"minInt"_s, 1},
                                     {u"mult"_s, 0.0}}}};
}

// The compact form is UTF-8, which is what Statement binds as text.
std::string Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

struct DatabaseClose {
    // sqlite3_close refuses while a statement is still open. The statements are locals of
    // WriteCollection, so they are finalized before the connection goes.
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A statement whose values are all bound, never written into its text.
class Statement {
public:
    // A failed prepare leaves ok false, and nothing sets it back to true. One check after Run
    // therefore covers the prepare, the binds and the step.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_stmt* prepared = nullptr;
        ok = sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr) == SQLITE_OK;
        statement.reset(prepared);
    }

    Statement& Bind(std::int64_t value) {
        // SQLite numbers its parameters from 1, hence the increment before use. Values go to the
        // question marks in the order of the calls, so a chain must follow the column order of its
        // INSERT.
        ok = ok && sqlite3_bind_int64(statement.get(), ++bound, value) == SQLITE_OK;
        return *this;
    }
    Statement& Bind(std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once. The texts are often temporaries
        // that end with the chain of Bind calls, before Run reads them.
        ok = ok && sqlite3_bind_text64(statement.get(), ++bound, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
        return *this;
    }

    // Runs it once and makes it ready for the next values.
    bool Run() {
        // An INSERT gives no rows, so success is SQLITE_DONE; a constraint error such as a
        // repeated id gives another code.
        ok = ok && sqlite3_step(statement.get()) == SQLITE_DONE;
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
        // The next chain must start at the first question mark again.
        bound = 0;
        return ok;
    }
    bool Ok() const { return ok; }

private:
    std::unique_ptr<sqlite3_stmt, StatementFinalize> statement;
    int bound = 0;
    bool ok = false;
};

// Each tag stands between spaces, as Anki stores them so that a search can match whole tags: "a"
// and "b" give " a b ". A tag holding a space would be read as two.
std::string TagText(const std::vector<std::string>& tags) {
    std::string text = " ";
    for (const std::string& tag : tags)
        text += tag + ' ';
    return text;
}

// Anki splits the text at the byte 0x1F, so "G", "N" and "D" are stored as G, 0x1F, N, 0x1F, D. A
// field holding that byte would push the later ones out of place.
std::string JoinedFields(const AnkiNote& note) {
    std::string joined = note.fields.front();
    for (std::size_t i = 1; i < note.fields.size(); ++i)
        joined += '\x1f' + note.fields[i];
    return joined;
}

bool WriteCollection(sqlite3* db, const AnkiDeck& deck) {
    // Starts with the default deck's id so that no other deck can get it. The parent comes before
    // the named deck, which keeps its id independent of that deck's name.
    std::set<std::int64_t> deckIds{kDefaultDeckId};
    const std::int64_t parentId = UniqueId("deck:" + std::string(kParentDeck), deckIds);
    const std::int64_t deckId = UniqueId("deck:" + deck.name, deckIds);
    // Counted in seconds like the notes' times. Starting from the note type's time gives an empty
    // deck a valid time too.
    std::int64_t newest = kAnkiNoteTypeTime;
    QJsonObject tags;
    for (const AnkiNote& note : deck.notes) {
        newest = std::max(newest, note.modified);
        for (const std::string& tag : note.tags)
            tags.insert(Text(tag), 0);
    }
    // Each key must be the id inside its object, written as text; "1" is kDefaultDeckId. The tags
    // above use the same kind of object, where inserting a repeated tag just replaces it.
    QJsonObject decks{{u"1"_s, Deck(kDefaultDeckId, "Default")},
                      {QString::number(parentId), Deck(parentId, kParentDeck)}};
    decks.insert(QString::number(deckId), Deck(deckId, deck.name));
    // The new cards take the positions 1 to the number of notes, so nextPos is one more: with
    // three notes it is 4. The exported deck is also the one Anki opens on.
    const QJsonObject config{{u"activeDecks"_s, QJsonArray{Json(deckId)}},
                             {u"curDeck"_s, Json(deckId)},
                             {u"curModel"_s, Json(kNoteTypeId)},
                             {u"newSpread"_s, 0},
                             {u"collapseTime"_s, 1200},
                             {u"timeLim"_s, 0},
                             {u"estTimes"_s, true},
                             {u"dueCounts"_s, true},
                             {u"nextPos"_s, static_cast<qint64>(deck.notes.size()) + 1},
                             {u"sortType"_s, u"noteFld"_s},
                             {u"sortBackwards"_s, false},
                             {u"addToCur"_s, true}};

    Statement col(db, "INSERT INTO col VALUES (1, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, ?)");
    // The creation time is in seconds, but the two that follow, the modification and schema times,
    // are in milliseconds, hence the factors of 1000.
    col.Bind(kAnkiNoteTypeTime)
        .Bind(newest * 1000)
        .Bind(kAnkiNoteTypeTime * 1000)
        .Bind(kSchemaVersion)
        .Bind(Json(config))
        .Bind(Json({{QString::number(kNoteTypeId), NoteType(deckId)}}))
        .Bind(Json(decks))
        .Bind(Json({{QString::number(kDefaultOptionsId), DeckOptions()}}))
        .Bind(Json(tags));
    if (!col.Run())
        return false;

    // Both statements are prepared once and used again for each row. The zeros fixed in the cards
    // text make a new card, one with no interval, reviews or lapses.
    Statement notes(db, "INSERT INTO notes VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0, '')");
    Statement cards(db, "INSERT INTO cards VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, "
                        "0, 0, '')");
    std::set<std::int64_t> noteIds, cardIds;
    std::int64_t position = 0;
    for (const AnkiNote& note : deck.notes) {
        const std::int64_t noteId = UniqueId("note:" + note.key, noteIds);
        // The second value is the guid by which Anki recognizes a note it already has when a deck
        // is imported again. It holds the whole key rather than a hash, so different keys cannot
        // share one.
        notes.Bind(noteId)
            .Bind("kalvenor32:" + note.key)
            .Bind(kNoteTypeId)
            .Bind(note.modified)
            .Bind(TagText(note.tags))
            .Bind(JoinedFields(note))
            .Bind(note.sortText)
            .Bind(FieldChecksum(note.firstText));
        if (!notes.Run())
            return false;
        // For a new card, due is its place in the queue. It grows per note, not per card, so both
        // cards of the first note get 1 and both of the second get 2.
        ++position;
        for (std::int64_t ord = 0; ord < std::ssize(kTemplates); ++ord) {
            // The template's index is part of the key, which gives the cards of one note separate
            // ids. The same index is stored as ord and picks the template shown.
            const std::string cardKey = "card:" + note.key + ':' + std::to_string(ord);
            cards.Bind(UniqueId(cardKey, cardIds))
                .Bind(noteId)
                .Bind(deckId)
                .Bind(ord)
                .Bind(note.modified)
                .Bind(position);
            if (!cards.Run())
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> AnkiCollectionBytes(const AnkiDeck& deck, std::string& error) {
    sqlite3* opened = nullptr;
    const int status =
        sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a connection even when opening fails, and it has to be closed, so
    // it is owned before the status is looked at.
    Database db(opened);
    const auto failed = [&] {
        // With no connection at all, as when memory runs out, there is none to ask for its
        // message, so the status code's general text is used.
        error = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(status);
        return std::nullopt;
    };
    if (status != SQLITE_OK)
        return failed();
    // The order matters: the tables must exist before the inserts, and each || stops at the first
    // failure. There is no explicit rollback, because closing the connection drops an open
    // transaction and the database with it.
    if (sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !WriteCollection(db.get(), deck) ||
        sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    // The database as a file would hold it, straight from memory.
    sqlite3_int64 size = 0;
    // With flags 0 SQLite returns a copy in memory of its own, which sqlite3_free must release
    // after the bytes are copied out. It runs after COMMIT, so the image holds the finished rows.
    unsigned char* image = sqlite3_serialize(db.get(), "main", &size, 0);
    if (!image)
        return failed();
    std::string bytes(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
    sqlite3_free(image);
    return bytes;
}
