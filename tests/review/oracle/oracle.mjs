// Compares our scheduler with the reference package on the sequences of sequences.txt and
// on generated long sequences. Run as
//   node oracle.mjs REPLAYER SEQUENCES NODE_PREFIX
// where REPLAYER is our replay program and NODE_PREFIX the folder npm installed into.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { join } from "node:path";

const [replayer, sequencesFile, prefix] = process.argv.slice(2);
const require = createRequire(join(prefix, "package.json"));
const { fsrs, generatorParameters, createEmptyCard } = require("ts-fsrs");

const grades = { Again: 1, Hard: 2, Good: 3, Easy: 4 };
const unitMs = { m: 60e3, h: 3600e3, d: 86400e3 };
const toIso = (ms) => new Date(ms).toISOString().replace(".000Z", "Z");

// The reviews of a table line as [time in ms, grade], the times worked out from the
// reference's own due times.
function expand(when, card, previous) {
  const m = /^(\+|due)([+-]?)(\d*)([mhd]?)$/.exec(when);
  if (!m) throw new Error(`bad time ${when}`);
  const offset = m[3] ? Number(m[3]) * unitMs[m[4]] : 0;
  if (m[1] === "+") return previous + offset;
  return card.due.getTime() + (m[2] === "-" ? -offset : offset);
}

// One sequence through the reference: the rows it prints and the reviews it took.
function reference(name, retention, start, steps, gradeOf) {
  const scheduler = fsrs(generatorParameters({ enable_fuzz: false, request_retention: retention }));
  let card = createEmptyCard(new Date(start));
  let time = start;
  const reviews = [];
  const rows = [];
  for (let i = 0; i < steps.length; ++i) {
    if (i > 0) time = Math.max(expand(steps[i].when, card, time), card.last_review.getTime());
    const grade = gradeOf(steps[i], card);
    card = scheduler.next(card, new Date(time), grade).card;
    reviews.push(`${toIso(time)} ${grade}`);
    rows.push([name, i, toIso(card.due.getTime()), card.stability, card.difficulty, card.state,
      card.reps, card.lapses]);
  }
  return { input: `${name} ${retention} ${reviews.join(" ")}`, rows };
}

const sequences = [];
for (const line of readFileSync(sequencesFile, "utf8").split("\n")) {
  const fields = line.trim().split(/\s+/);
  if (!fields[0] || fields[0].startsWith("#")) continue;
  const [name, retention, start, ...later] = fields;
  const firstGrade = name.startsWith("first-") ? name.slice(6) : "Good";
  const steps = [{ when: "", grade: firstGrade[0].toUpperCase() + firstGrade.slice(1) }].concat(
    later.map((step) => { const [when, grade] = step.split(":"); return { when, grade }; }));
  sequences.push(reference(name, Number(retention), Date.parse(start), steps,
    (step) => { if (!(step.grade in grades)) throw new Error(`bad grade ${step.grade}`); return grades[step.grade]; }));
}

// Many reviews: seeded sequences of 40, reviewed early, on time, late or again the same
// day, with grades weighted as a student's.
let seed = 20261222;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
for (let n = 0; n < 60; ++n) {
  const steps = [];
  for (let i = 0; i < 40; ++i) {
    const r = random();
    const when = r < 0.15 ? `+${Math.floor(random() * 300)}m`
      : r < 0.35 ? `due-${Math.floor(random() * 5)}d`
      : r < 0.7 ? "due"
      : `due+${Math.floor(random() * 40 * 24)}h`;
    const g = random();
    steps.push({ when, grade: g < 0.15 ? 1 : g < 0.3 ? 2 : g < 0.85 ? 3 : 4 });
  }
  const retention = [0.8, 0.9, 0.95][n % 3];
  sequences.push(reference(`random-${n}`, retention, Date.UTC(2026, 0, 5, 9, n), steps,
    (step) => step.grade));
}

const run = spawnSync(replayer, [], { input: sequences.map((s) => s.input).join("\n") + "\n" });
if (run.status !== 0) {
  console.error(`replayer failed (${run.status}): ${run.stderr}`);
  process.exit(1);
}
const ours = run.stdout.toString().trim().split("\n").map((l) => l.split(" "));
const theirs = sequences.flatMap((s) => s.rows);
let failures = 0;
const fail = (message) => { if (++failures <= 20) console.error(message); };
if (ours.length !== theirs.length) fail(`${ours.length} reviews replayed, ${theirs.length} expected`);
for (let i = 0; i < Math.min(ours.length, theirs.length); ++i) {
  const [name, index, due, s, d, state, reps, lapses] = theirs[i];
  const o = ours[i];
  const where = `${name} review ${index}`;
  if (o[0] !== name || Number(o[1]) !== index) fail(`${where}: ours is ${o[0]} ${o[1]}`);
  else if (o[2] !== due) fail(`${where}: due ${o[2]}, expected ${due}`);
  else if (Math.abs(Number(o[3]) - s) > 1e-4) fail(`${where}: stability ${o[3]}, expected ${s}`);
  else if (Math.abs(Number(o[4]) - d) > 1e-4) fail(`${where}: difficulty ${o[4]}, expected ${d}`);
  else if (Number(o[5]) !== state || Number(o[6]) !== reps || Number(o[7]) !== lapses)
    fail(`${where}: state/reviews/lapses ${o.slice(5).join("/")}, expected ${state}/${reps}/${lapses}`);
}
if (failures) {
  console.error(`${failures} differences from the reference`);
  process.exit(1);
}
console.log(`${theirs.length} reviews in ${sequences.length} sequences match the reference`);
