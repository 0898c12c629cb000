#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The collection inside an Anki deck package: one SQLite file in the schema that Anki and
// AnkiDroid import (version 11), holding our one note type, the deck and its options, and a
// note of two new cards for each reaction. Nothing of a review history is written.

// The fields of the note type, in order.
enum class AnkiField { Group, Name, Drawing, Question, Mechanism, Steps, Details, Stem };
inline constexpr std::array<std::string_view, 8> kAnkiFieldNames = {
    "Group", "Name", "Drawing", "Question", "Mechanism", "Steps", "Details", "Stem"};

// When the note type last changed, in seconds since 1970. Anki takes an imported note type
// or note over the one it has only when it is newer, so this moves forward whenever the
// templates or the built-in reaction texts change; a note is never older than it.
inline constexpr std::int64_t kAnkiNoteTypeTime = 1767225600; // 2026-01-01T00:00:00Z

struct AnkiNote {
    // What the note is known by from one export to the next: its ids and its guid come
    // from it, so that importing a newer export updates the note instead of adding a copy.
    std::string key;
    std::int64_t modified = 0;                              // seconds since 1970
    std::array<std::string, kAnkiFieldNames.size()> fields; // HTML
    std::vector<std::string> tags;                          // without spaces
    // The plain texts Anki sorts the notes by (the name) and finds duplicates by (the
    // first field).
    std::string sortText;
    std::string firstText;

    std::string& Field(AnkiField field) { return fields[static_cast<std::size_t>(field)]; }
};

struct AnkiDeck {
    std::string name;            // with its parents: "Kalvenor 32::Week 1"
    std::vector<AnkiNote> notes; // in the order their new cards come
};

// The collection file of the deck. The same deck gives the same bytes. Nothing, with
// SQLite's reason in `error`, when SQLite fails.
std::optional<std::string> AnkiCollectionBytes(const AnkiDeck& deck, std::string& error);
