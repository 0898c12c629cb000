// Reads the program's Anki deck packages back with an independent reader, the npm package
// anki-reader (SQLite compiled to WebAssembly, and a zip reader of its own), and checks
// them against the media and configurations they were made from. Run as
//   node check.mjs PROGRAM MEDIA_FOLDER FIRST_RUN_FOLDER NODE_PREFIX
// PROGRAM is the built kvr, run as `kvr --export-anki` without any display.
import test from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import {
  chmodSync, copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync,
  statSync, utimesSync, writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { inflateSync } from "node:zlib";

const [program, mediaFolder, firstRunFolder, prefix] = process.argv.slice(2).map((p) => resolve(p));
const require = createRequire(join(prefix, "package.json"));
const { readAnkiPackage } = await import(require.resolve("anki-reader"));

const scratch = mkdtempSync(join(tmpdir(), "kvr-anki-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));

// A home folder as a student's: the shipped configurations, the built media.
function makeHome(name, media = mediaFolder) {
  const home = join(scratch, name);
  mkdirSync(home);
  writeFileSync(join(home, "kalvenor.ini"),
    `avi_path=${join(media, "avi")}\r\ndib_path=${join(media, "dib")}\r\nkvr_path=${home}\r\n`);
  copyFileSync(join(firstRunFolder, "USER.CFG"), join(home, "USER.CFG"));
  return home;
}

// The program with no display of any kind named.
function exportDeck(home, target, configuration, shell = "") {
  const env = { ...process.env };
  for (const name of ["DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"]) delete env[name];
  const args = ["--export-anki", target].concat(configuration === undefined ? [] : [configuration]);
  const run = shell
    ? spawnSync("bash", ["-c", `${shell}; exec "$0" "$@"`, program, ...args], { cwd: home, env })
    : spawnSync(program, args, { cwd: home, env });
  return { status: run.status, stderr: run.stderr.toString() };
}

async function readPackage(path) {
  const { collection, media } = await readAnkiPackage(new Blob([readFileSync(path)]));
  const db = collection.getRawCollection();
  const rows = (sql) => {
    const result = db.exec(sql);
    if (result.length === 0) return [];
    return result[0].values.map((values) =>
      Object.fromEntries(result[0].columns.map((column, i) => [column, values[i]])));
  };
  const media64 = {};
  for (const [name, blob] of Object.entries(media))
    media64[name] = Buffer.from(await blob.arrayBuffer());
  return { collection, media: media64, rows };
}

// The configurations of USER.CFG: name and stems.
function configurations() {
  const lines = readFileSync(join(firstRunFolder, "USER.CFG"), "latin1").split(/\r?\n/);
  const sets = [];
  for (const line of lines) {
    if (line.startsWith(":")) sets.push({ name: line.slice(1), stems: [] });
    else if (line && sets.length) sets.at(-1).stems.push(...line.split(";").filter(Boolean));
  }
  return sets;
}

const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
  .replace(/"/g, "&quot;");
const lines = (path) => readFileSync(path, "utf8").split("\n").map((line) => line.replace(/\r$/, ""));

// PNG: the signature, every chunk's CRC, and image data that inflates to exactly the rows
// its header promises. Returns the width and height.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function checkPng(name, bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], `${name}: no PNG`);
  let at = 8;
  let header = null;
  const data = [];
  let ended = false;
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString("latin1");
    const body = bytes.subarray(at + 8, at + 8 + length);
    assert.equal(bytes.readUInt32BE(at + 8 + length), crc32(bytes.subarray(at + 4, at + 8 + length)),
      `${name}: bad CRC of ${type}`);
    if (type === "IHDR") header = body;
    if (type === "IDAT") data.push(body);
    if (type === "IEND") ended = true;
    at += 12 + length;
  }
  assert.ok(header && ended && at === bytes.length, `${name}: chunks incomplete`);
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const depth = header[8], channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[header[9]];
  assert.ok(channels && header[12] === 0, `${name}: colour type ${header[9]}, interlace ${header[12]}`);
  const rowBytes = Math.ceil((width * channels * depth) / 8);
  assert.equal(inflateSync(Buffer.concat(data)).length, height * (1 + rowBytes),
    `${name}: image data of the wrong size`);
  return { width, height };
}

// The sizes of the sources, read from their own headers: a bitmap's at bytes 18 and 22,
// a clip's and its frame count as FFmpeg sees them.
function bitmapSize(path) {
  const bytes = readFileSync(path);
  return { width: bytes.readInt32LE(18), height: Math.abs(bytes.readInt32LE(22)) };
}
const clips = new Map();
function clipInfo(path) {
  if (clips.has(path)) return clips.get(path);
  const probe = spawnSync("ffprobe", ["-v", "error", "-count_packets", "-select_streams", "v:0",
    "-show_entries", "stream=width,height,nb_read_packets", "-of", "csv=p=0", path]);
  const [width, height, frames] = probe.stdout.toString().trim().split(",").map(Number);
  clips.set(path, { width, height, frames });
  return clips.get(path);
}

// Pixels as FFmpeg decodes them, RGB, for comparing a picture with its source.
function rgb(args) {
  const run = spawnSync("ffmpeg", ["-v", "error", ...args, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
    { maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

// Every check of one package: notes and cards, the deck and the note type, every picture a
// field names, tags, an empty review history, and SQLite's own check of the file.
async function checkPackage(path, deckName, stems) {
  const deck = await readPackage(path);
  const notes = deck.rows("SELECT * FROM notes ORDER BY id");
  assert.equal(notes.length, stems.length, "notes");
  const byStem = new Map();
  const types = deck.collection.getModels();
  assert.equal(Object.keys(types).length, 1);
  const type = Object.values(types)[0];
  assert.equal(type.getName(), "Kalvenor 32 reaction");
  const fieldNames = type.getFields().map((field) => field.name);
  assert.deepEqual(fieldNames,
    ["Group", "Name", "Drawing", "Question", "Mechanism", "Steps", "Details", "Stem"]);
  assert.deepEqual(type.getTemplates().map((t) => t.name), ["Name -> reaction", "Predict the product"]);

  const decks = Object.values(deck.collection.getDecks());
  const named = decks.filter((d) => d.getName() === deckName);
  assert.equal(named.length, 1, `deck ${deckName} among ${decks.map((d) => d.getName())}`);
  assert.ok(decks.some((d) => d.getName() === "Kalvenor 32"), "parent deck");
  const cards = Object.values(named[0].getCards());
  assert.equal(cards.length, 2 * stems.length, "cards");
  assert.equal(deck.rows("SELECT count(*) AS n FROM cards")[0].n, cards.length, "cards elsewhere");

  for (const note of notes) {
    const fields = Object.fromEntries(note.flds.split("\x1f").map((f, i) => [fieldNames[i], f]));
    const stem = fields.Stem;
    byStem.set(stem, { note, fields });
    const group = fields.Group.replace(/&amp;/g, "&").replace(/&lt;/g, "<").replace(/&gt;/g, ">")
      .replace(/&quot;/g, '"');
    assert.equal(note.tags, ` ${group.replace(/ /g, "_")} kalvenor32 `, `tags of ${stem}`);
    assert.deepEqual(cards.filter((c) => c.getNoteId() === String(note.id))
      .map((c) => c.getRawCard().ord).sort(), [0, 1], `cards of ${stem}`);

    const drawing = bitmapSize(join(mediaFolder, "dib", `${stem}.dib`));
    const clip = clipInfo(join(mediaFolder, "avi", `${stem}.avi`));
    const pictures = [...note.flds.matchAll(/<img src="([^"]+)"/g)].map((m) => m[1]);
    assert.equal(fields.Steps.match(/<div class="step">/g).length, clip.frames, `steps of ${stem}`);
    for (const picture of pictures) {
      assert.ok(picture in deck.media, `${picture} of ${stem} missing`);
      const size = checkPng(picture, deck.media[picture]);
      const ofDrawing = picture === `${stem}.png` || picture === `${stem}-question.png`;
      assert.deepEqual(size, ofDrawing ? drawing : { width: clip.width, height: clip.height },
        `size of ${picture}`);
    }
  }
  assert.deepEqual([...byStem.keys()].sort(), [...stems].sort(), "stems");
  assert.deepEqual(deck.rows("PRAGMA integrity_check"), [{ integrity_check: "ok" }]);
  assert.equal(deck.rows("SELECT count(*) AS n FROM revlog")[0].n, 0, "review history");
  assert.equal(deck.rows("SELECT count(*) AS n FROM graves")[0].n, 0);
  return { ...deck, byStem };
}

// What the drawing says with its products covered: the words lines of its products file.
function questionWords(stem) {
  return lines(join(mediaFolder, "dib", `${stem}.products`)).filter((line) => line.startsWith("words "))
    .map((line) => line.slice("words ".length)).join(" ");
}

// What the fields of a reaction must be, from the table's texts and the media's words.
function expectedFields(stem, group, name, details) {
  const words = lines(join(mediaFolder, "dib", `${stem}.txt`)).filter(Boolean).join(" ");
  const frames = clipInfo(join(mediaFolder, "avi", `${stem}.avi`)).frames;
  const captions = lines(join(mediaFolder, "avi", `${stem}.txt`)).slice(0, frames);
  const frame = (k) => `${stem}-frame${k}.png`;
  return {
    Group: escape(group),
    Name: escape(name),
    Drawing: `<img src="${stem}.png" alt="${escape(words)}">`,
    Question: `<img src="${stem}-question.png" alt="${escape(questionWords(stem))}">`,
    Mechanism: `<img src="${frame(frames - 1)}" alt="${escape(captions[frames - 1])}">`,
    Steps: captions.map((caption, k) =>
      `<div class="step"><img src="${frame(k)}"><div class="caption">${escape(caption)}</div></div>`).join(""),
    Details: escape(details),
    Stem: stem,
  };
}

const shipped = configurations();
const allStems = [...new Set(shipped.flatMap((set) => set.stems))];
const home = makeHome("home");

test("each shipped configuration and all reactions open with every note, card and picture", async () => {
  assert.equal(shipped.length, 5);
  for (const set of shipped.concat([{ name: undefined, stems: allStems }])) {
    const target = join(scratch, `${set.name ?? "all"}.apkg`);
    const run = exportDeck(home, target, set.name);
    assert.deepEqual(run, { status: 0, stderr: "" }, set.name);
    await checkPackage(target, `Kalvenor 32::${set.name ?? "All reactions"}`, set.stems);
  }
  assert.equal(allStems.length, 34);
});

test("two reactions carry every field as the table and the media give them", async () => {
  const deck = await checkPackage(join(scratch, "all.apkg"), "Kalvenor 32::All reactions", allStems);
  const chosen = [
    ["ah_acbas", "Alcohols", "Acid-base properties",
      "Alcohols are amphoteric.  Strong bases (NaH, BuLi, LDA) remove the OH proton (pKa 15.5-18) " +
      "to give alkoxide RO-.  Strong acids protonate O to give alkyloxonium ROH2+ (pKa about -2).  " +
      "Acidity in solution: CH3OH > primary > secondary > tertiary."],
    ["ha_sn2", "Haloalkanes", "Bimolecular substitution (Sn2)",
      "The nucleophile attacks the C bearing the leaving group from the back side, in one concerted " +
      "step.  Rate = k[Nu][RX].  Configuration is inverted.  Rate: methyl > primary > secondary, " +
      "tertiary does not react.  Favored by polar aprotic solvents."],
  ];
  for (const [stem, group, name, details] of chosen) {
    const { note, fields } = deck.byStem.get(stem);
    assert.deepEqual(fields, expectedFields(stem, group, name, details), stem);
    assert.equal(note.guid, `kalvenor32:${stem}`);
    assert.equal(note.sfld, name);
  }
  // The pictures are the sources' pixels: the drawing and each frame as FFmpeg decodes them.
  const stem = "ha_sn2";
  const png = (name) => {
    const path = join(scratch, name);
    writeFileSync(path, deck.media[name]);
    return rgb(["-i", path]);
  };
  assert.ok(png(`${stem}.png`).equals(rgb(["-f", "bmp_pipe", "-i", join(mediaFolder, "dib", `${stem}.dib`)])),
    "drawing pixels");
  const frames = clipInfo(join(mediaFolder, "avi", `${stem}.avi`)).frames;
  for (let k = 0; k < frames; ++k)
    assert.ok(png(`${stem}-frame${k}.png`).equals(rgb(["-i", join(mediaFolder, "avi", `${stem}.avi`),
      "-vf", `select=eq(n\\,${k})`, "-frames:v", "1"])), `frame ${k} pixels`);
});

test("two exports give the same ids and the same bytes; a note keeps its ids in every set", async () => {
  const first = join(scratch, "alcohols-1.apkg"), second = join(scratch, "alcohols-2.apkg");
  for (const target of [first, second])
    assert.deepEqual(exportDeck(home, target, "Alcohols"), { status: 0, stderr: "" });
  assert.ok(readFileSync(first).equals(readFileSync(second)), "the packages differ");
  const ids = async (path) => {
    const deck = await readPackage(path);
    return {
      notes: deck.rows("SELECT id, guid FROM notes ORDER BY id"),
      cards: deck.rows("SELECT id, nid, ord, did FROM cards ORDER BY id"),
      decks: Object.keys(deck.collection.getDecks()).sort(),
      types: Object.keys(deck.collection.getModels()),
    };
  };
  const [a, b] = [await ids(first), await ids(second)];
  assert.deepEqual(a, b);
  const all = await ids(join(scratch, "all.apkg"));
  for (const note of a.notes)
    assert.ok(all.notes.some((other) => other.id === note.id && other.guid === note.guid), note.guid);
  assert.deepEqual(all.types, a.types);
});

test("an edit of kalv_ext.tpl shows in the deck, as a newer note", async () => {
  const edited = makeHome("edited");
  const before = join(scratch, "before.apkg"), after = join(scratch, "after.apkg");
  assert.equal(exportDeck(edited, before, "Alcohols").status, 0);
  writeFileSync(join(edited, "kalv_ext.tpl"),
    'ah_acbas:RxnName=Acids & bases <among> "alcohols"\r\n' +
    "ah_acbas:GroupName=Alcohols, two ways\r\n" +
    "ah_acbas:Details=pKa 16\x1fand a control character\r\n");
  const later = new Date(Date.now() + 60e3);
  utimesSync(join(edited, "kalv_ext.tpl"), later, later);
  assert.deepEqual(exportDeck(edited, after, "Alcohols"), { status: 0, stderr: "" });
  const [old, now] = [await readPackage(before), await readPackage(after)];
  const note = (deck) => deck.rows("SELECT * FROM notes WHERE guid = 'kalvenor32:ah_acbas'")[0];
  const fields = note(now).flds.split("\x1f");
  assert.equal(fields.length, 8);
  assert.equal(fields[0], "Alcohols, two ways");
  assert.equal(fields[1], "Acids &amp; bases &lt;among&gt; &quot;alcohols&quot;");
  assert.equal(fields[6], "pKa 16 and a control character");
  assert.equal(note(now).tags, " Alcohols,_two_ways kalvenor32 ");
  assert.equal(note(now).id, note(old).id);
  assert.ok(note(now).mod > note(old).mod, "Anki updates a note only from a newer one");
  await checkPackage(after, "Kalvenor 32::Alcohols",
    shipped.find((set) => set.name === "Alcohols").stems);
});

test("a failing export says why on one line and leaves no file behind", () => {
  const folder = join(scratch, "failing");
  mkdirSync(folder);
  const old = join(folder, "old.apkg");
  writeFileSync(old, "the deck of last week");
  const fails = (run, pattern) => {
    assert.equal(run.status, 1, run.stderr);
    assert.match(run.stderr, /^kvr: [^\n]+\n$/);
    assert.match(run.stderr, pattern);
  };
  // A full disk: the file size limit binds administrators too.
  fails(exportDeck(home, old, "Alcohols", 'trap "" XFSZ; ulimit -f 64'), /File too large/);
  assert.equal(readFileSync(old, "utf8"), "the deck of last week");
  const asFolder = join(folder, "deck.apkg");
  mkdirSync(asFolder);
  fails(exportDeck(home, asFolder), /deck\.apkg is a folder/);
  assert.ok(statSync(asFolder).isDirectory());
  fails(exportDeck(home, join(folder, "missing", "deck.apkg")), /Could not write/);
  fails(exportDeck(home, join(folder, "deck2.apkg"), "Week 1"), /no configuration named "Week 1"/);
  fails(exportDeck(home, ""), /usage: kvr --export-anki FILE\.apkg \[CONFIGURATION\]/);
  const broken = join(scratch, "broken-media");
  cpSync(mediaFolder, broken, { recursive: true });
  rmSync(join(broken, "dib", "ha_sn2.dib"));
  fails(exportDeck(makeHome("broken", broken), join(folder, "deck4.apkg")),
    /The drawing of Bimolecular substitution \(Sn2\) could not be read: .*ha_sn2\.dib/);
  if (process.getuid() !== 0) {
    const locked = join(scratch, "locked");
    mkdirSync(locked);
    chmodSync(locked, 0o555);
    fails(exportDeck(home, join(locked, "deck.apkg")), /Permission denied/);
    assert.deepEqual(readdirSync(locked), []);
  } else {
    console.log("# running as root: a folder without write permission cannot be shown");
  }
  assert.deepEqual(readdirSync(folder).sort(), ["deck.apkg", "old.apkg"]);
  assert.deepEqual(readdirSync(asFolder), []);
  assert.equal(statSync(old).size, 21);
});
