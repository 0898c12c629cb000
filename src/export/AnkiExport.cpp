/*
 * Turns the chosen reactions into one Anki package. Each reaction becomes a note of HTML fields
 * and plain texts, and its pictures go into a store shared by the whole deck, which keeps equal
 * bytes once. The notes come first because making them fills that store; the collection, the media
 * map and the numbered pictures are then zipped in memory and written out last. A stem the
 * catalogue lacks is passed over, but a picture that cannot be made ends the export with a reason,
 * before the target file is touched.
 */
#include "export/AnkiExport.h"

#include "catalogue/LList.h"
#include "export/AnkiCollection.h"
#include "export/ZipArchive.h"
#include "platform/Files.h"
#include "platform/MediaWords.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"
#include "settings/Options.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::string_view kDeckParent = KVR_PROGRAM_NAME "::";
// Goes into the tags as it stands, without passing through Tag, so it must hold no spaces.
constexpr std::string_view kProgramTag = "kalvenor32";

// Paths are decoded in the file system's encoding, not by DecodeText as the catalogue's texts are.
QString PathText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// A text of the catalogue or of a media folder as Unicode, its control characters made
// spaces: they would break Anki's fields apart (it joins them with one).
QString CleanText(std::string_view bytes) {
    QString text = DecodeText(bytes);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

std::string Plain(std::string_view bytes) {
    return CleanText(bytes).toStdString();
}

// The escaping covers double quotes too, so the result can stand inside an attribute as well as
// between tags.
std::string Html(std::string_view bytes) {
    return CleanText(bytes).toHtmlEscaped().toStdString();
}

// Anki tags hold no spaces.
std::string Tag(std::string_view bytes) {
    // Trims the ends and makes each run of blanks one space, so "  Aldol  reactions " gives
    // "Aldol_reactions". A blank text gives an empty tag, which MakeNote removes.
    QString tag = CleanText(bytes).simplified();
    tag.replace(QLatin1Char(' '), QLatin1Char('_'));
    return tag.toStdString();
}

std::string Image(std::string_view name, std::string_view words) {
    std::string html = "<img src=\"" + Html(name) + '"';
    if (!words.empty())
        html += " alt=\"" + Html(words) + '"';
    return html + '>';
}

// A missing file counts as 0, so it can never be the newest in MakeNote's maximum.
std::int64_t ModifiedSeconds(const std::string& path) {
    const QFileInfo file(PathText(path));
    return file.exists() ? file.lastModified().toSecsSinceEpoch() : 0;
}

// The package's pictures, each stored once however many fields show it.
class MediaFiles {
public:
    // The name the picture is stored under: `name`, or the name it came under before.
    std::string Add(std::string name, std::string bytes) {
        // The picture's bytes are the key and its first name the value. When the bytes are already
        // there, nothing is inserted and the earlier name comes back, so callers must put the
        // returned name in their HTML, not the one they passed.
        const auto [at, added] = namesByBytes.try_emplace(std::move(bytes), name);
        if (added)
            files.push_back(&*at);
        return at->second;
    }

    // The map Anki reads the names from, the files numbered in the order they came.
    std::string Map() const {
        // Two pictures might give {"0":"aldol.png","1":"aldol-frame0.png"}. The numbers are the
        // entry names that AppendTo gives the same files, so both must count through the same
        // list.
        QJsonObject map;
        for (std::size_t i = 0; i < files.size(); ++i)
            map.insert(QString::number(i), QString::fromStdString(files[i]->second));
        return QJsonDocument(map).toJson(QJsonDocument::Compact).toStdString();
    }

    void AppendTo(std::vector<ZipEntry>& entries) const {
        // The pictures are stored without compression, as PNG data is already compressed.
        for (std::size_t i = 0; i < files.size(); ++i)
            entries.push_back({std::to_string(i), files[i]->first, false});
    }

private:
    std::unordered_map<std::string, std::string> namesByBytes;
    // Points at the map's own elements, which stay where they are when the map grows. Nothing may
    // be erased from the map, and a copy of this object would still point into the first one.
    std::vector<const std::pair<const std::string, std::string>*> files;
};

struct NoteOutcome {
    std::optional<AnkiNote> note;
    std::string reason;
};

NoteOutcome MakeNote(const Options& options, const Node& node, DeckPictures& pictures,
                     MediaFiles& media) {
    // All the media of a reaction are found by its stem. The two text files share a name and
    // differ only by folder: the one beside the drawing describes it, the one beside the clip
    // holds the frame captions.
    const std::string stem = node.fileName.str();
    const std::string drawingPath = JoinPath(options.dib_path, stem + ".dib");
    const std::string clipPath = JoinPath(options.avi_path, stem + ".avi");
    const std::string wordsPath = JoinPath(options.dib_path, stem + ".txt");
    const std::string captionsPath = JoinPath(options.avi_path, stem + ".txt");
    const std::string name = Plain(node.rxnName);
    const auto unreadable = [&](std::string_view what, const std::string& path) {
        return NoteOutcome{std::nullopt, "The " + std::string(what) + " of " + name +
                                             " could not be read: " + Plain(path)};
    };

    const std::optional<std::string> drawing = pictures.Drawing(drawingPath);
    if (!drawing)
        return unreadable("drawing", drawingPath);
    // The return on an empty list is needed below: the clamp's upper bound must be at least 1, and
    // front() and back() need an element. With 5 frames in the clip, a catalogue count of 0 keeps
    // 1, 3 keeps 3 and 9 keeps 5.
    std::vector<std::string> frames = pictures.Frames(clipPath);
    if (frames.empty())
        return unreadable("mechanism", clipPath);
    // The page steps through as many frames as the catalogue gives the reaction, and always
    // shows the first.
    frames.resize(
        static_cast<std::size_t>(std::clamp(node.frames, 1, static_cast<int>(frames.size()))));
    const ProductAreas products = ReadProductAreas(JoinPath(options.dib_path, stem + ".products"));
    const std::optional<std::string> question = pictures.Question(drawingPath, products, clipPath);
    if (!question)
        return unreadable("starting materials", clipPath);
    std::vector<std::string> captions = ReadFrameCaptions(captionsPath);
    // One caption for each frame kept: extra ones are dropped and missing ones are empty, so the
    // same index serves both lists.
    captions.resize(frames.size());

    AnkiNote note;
    note.key = stem;
    note.modified =
        std::max({kAnkiNoteTypeTime, ModifiedSeconds(JoinPath(options.kvr_path, kEditsFileName)),
                  ModifiedSeconds(drawingPath), ModifiedSeconds(clipPath),
                  ModifiedSeconds(wordsPath), ModifiedSeconds(captionsPath)});
    note.Field(AnkiField::Group) = Html(node.groupName);
    note.Field(AnkiField::Name) = Html(node.rxnName);
    note.Field(AnkiField::Drawing) =
        Image(media.Add(stem + ".png", *drawing), ReadDrawingWords(wordsPath));
    std::vector<std::string> frameNames;
    // Moving the bytes out empties the strings but not the list, so frames.size() still holds for
    // the steps below.
    for (std::size_t k = 0; k < frames.size(); ++k)
        frameNames.push_back(
            media.Add(stem + "-frame" + std::to_string(k) + ".png", std::move(frames[k])));
    // Added after the frames, so a question picture with the same bytes as the first frame is
    // shown under that frame's name and not stored again.
    note.Field(AnkiField::Question) =
        Image(media.Add(stem + "-question.png", *question),
              products.areas.empty() ? captions.front() : products.words);
    note.Field(AnkiField::Mechanism) = Image(frameNames.back(), captions.back());
    std::string& steps = note.Field(AnkiField::Steps);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // No alternative text here, since the caption follows as visible text.
        steps += "<div class=\"step\">" + Image(frameNames[k], {});
        if (!captions[k].empty())
            steps += "<div class=\"caption\">" + Html(captions[k]) + "</div>";
        steps += "</div>";
    }
    note.Field(AnkiField::Details) = Html(node.details);
    note.Field(AnkiField::Stem) = Html(stem);
    note.tags = {Tag(node.groupName), std::string(kProgramTag)};
    std::erase(note.tags, std::string());
    note.sortText = name;
    note.firstText = Plain(node.groupName);
    return {std::move(note), {}};
}

// Gives the first match in catalogue order, or null, which the caller skips.
const Node* FindStem(const LList& ls, std::string_view stem) {
    for (const Node& node : ls.Reactions())
        if (SameText(node.fileName, stem))
            return &node;
    return nullptr;
}

// Replaces the file in one step. Not WriteFileAtomically: a package needs the reason of a
// failure, and must never be written in place where the folder refuses a new file.
std::string WritePackage(std::string_view path, const std::string& bytes) {
    const QString target = PathText(path);
    const QFileInfo info(target);
    if (info.isDir())
        return Plain(path) + " is a folder";
    if (info.exists() && !info.isFile())
        return Plain(path) + " is not a plain file";
    IgnoreFileSizeSignal();
    // Writes to a temporary file that replaces the target only on commit. Its fallback to writing
    // in place is off by default, so open fails where no temporary file can be made.
    QSaveFile file(target);
    // Unbuffered: a write that stops short (a full disk) says why when it is tried again,
    // where a buffer's flush would lose the reason.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A write may take only part: of 10 bytes, 6 and then 4. Zero or an error ends the loop.
    for (std::size_t at = 0; written && at < bytes.size();) {
        const qint64 wrote = file.write(bytes.data() + at, static_cast<qint64>(bytes.size() - at));
        written = wrote > 0;
        at += written ? static_cast<std::size_t>(wrote) : 0;
    }
    // The reason is copied before the cancel, so nothing the cancel does can change it.
    if (!written || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return "Could not write " + Plain(path) + ": " + why.toStdString();
    }
    if (!file.commit())
        return "Could not write " + Plain(path) + ": " + file.errorString().toStdString();
    return {};
}

} // namespace

AnkiExportOutcome ExportAnkiPackage(const Options& options, const LList& ls,
                                    const std::vector<std::string>& stems, std::string_view setName,
                                    DeckPictures& pictures, std::string_view path) {
    AnkiDeck deck;
    deck.name = std::string(kDeckParent) + Plain(setName);
    MediaFiles media;
    for (const std::string& stem : stems) {
        const Node* node = FindStem(ls, stem);
        if (!node)
            continue;
        NoteOutcome made = MakeNote(options, *node, pictures, media);
        if (!made.note)
            return {false, made.reason};
        deck.notes.push_back(std::move(*made.note));
    }
    if (deck.notes.empty())
        return {false, "No reactions to export"};

    std::string error;
    const std::optional<std::string> collection = AnkiCollectionBytes(deck, error);
    if (!collection)
        return {false, "Could not make the deck's collection: " + error};
    // Taken once every note is made, as a picture added later would be missing from the map.
    const std::string mediaMap = media.Map();
    std::vector<ZipEntry> entries = {{"collection.anki2", *collection}, {"media", mediaMap}};
    media.AppendTo(entries);
    const std::optional<std::string> package = ZipArchiveBytes(entries, error);
    if (!package)
        return {false, "Could not make the package: " + error};
    std::string failure = WritePackage(path, *package);
    // An empty text means success. Braces evaluate from left to right, so it is tested before it
    // is moved.
    return {failure.empty(), std::move(failure)};
}
