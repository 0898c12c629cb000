// Compares our scheduler with the reference package on the sequences of sequences.txt and
// on generated long sequences, then the same sequences read from review logs in which
// grades are taken back; the reference is set up with our scheduler's parameters. Run as
//   node oracle.mjs REPLAYER LOG_REPLAYER SEQUENCES NODE_PREFIX
// where REPLAYER is our replay program, LOG_REPLAYER our replay of review logs and
// NODE_PREFIX the folder npm installed into.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { join } from "node:path";

const [replayer, logReplayer, sequencesFile, prefix] = process.argv.slice(2);
const require = createRequire(join(prefix, "package.json"));
const ts = require("ts-fsrs");
const { fsrs, generatorParameters, createEmptyCard } = ts;

// Our parameters, as the replayer holds them.
const listed = spawnSync(replayer, ["--parameters"]);
if (listed.status !== 0) {
  console.error(`replayer --parameters failed (${listed.status}): ${listed.stderr}`);
  process.exit(1);
}
const ourParameters = JSON.parse(listed.stdout.toString());
const minutes = (steps) => steps.map((m) => `${m}m`);
const parametersFor = (retention) => generatorParameters({
  enable_fuzz: false,
  w: ourParameters.weights,
  learning_steps: minutes(ourParameters.learningMinutes),
  relearning_steps: minutes(ourParameters.relearningMinutes),
  maximum_interval: ourParameters.maximumIntervalDays,
  request_retention: retention,
});

// What the reference takes as given, and the defaults it publishes, which ours are.
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const published = generatorParameters({});
const p = ourParameters;
const given = {
  "the weights it was given, unclipped": same(parametersFor(0.9).w, p.weights),
  "the published default weights": same(published.w, p.weights),
  "the default learning steps": same(published.learning_steps, minutes(p.learningMinutes)),
  "the default relearning steps": same(published.relearning_steps, minutes(p.relearningMinutes)),
  "the default maximum interval": published.maximum_interval === p.maximumIntervalDays,
  "the default desired retention": published.request_retention === p.desiredRetention,
  "its stability bounds": same(p.stability, [ts.S_MIN, ts.S_MAX]),
  // Neither the difficulty's bounds, nor the floor of a first stability, nor the recall
  // that defines stability is exported; its formulas hold them as these numbers.
  "its difficulty bounds": same(p.difficulty, [1, 10]),
  "its least first stability": p.lowestFirstStability === 0.1,
  "its recall at one stability": p.recallAtStability === 0.9,
};
const differing = Object.keys(given).filter((what) => !given[what]);
if (differing.length) {
  console.error(`our parameters are not ${differing.join(", ")} of the reference`);
  console.error(JSON.stringify(p));
  process.exit(1);
}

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
  const scheduler = fsrs(parametersFor(retention));
  let card = createEmptyCard(new Date(start));
  let time = start;
  const reviews = [];
  const rows = [];
  for (let i = 0; i < steps.length; ++i) {
    if (i > 0) time = Math.max(expand(steps[i].when, card, time), card.last_review.getTime());
    const grade = gradeOf(steps[i], card);
    card = scheduler.next(card, new Date(time), grade).card;
    reviews.push([time, grade]);
    rows.push([name, i, toIso(card.due.getTime()), card.stability, card.difficulty, card.state,
      card.reps, card.lapses]);
  }
  const input = `${name} ${retention} ${reviews.map(([t, g]) => `${toIso(t)} ${g}`).join(" ")}`;
  return { name, retention, input, reviews, rows };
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

// The rows of our program on these lines of input, as fields.
function replay(program, lines) {
  const run = spawnSync(program, [], { input: lines.join("\n") + "\n" });
  if (run.status !== 0) {
    console.error(`${program} failed (${run.status}): ${run.stderr}`);
    process.exit(1);
  }
  return run.stdout.toString().trim().split("\n").map((l) => l.split(" "));
}

let failures = 0;
const fail = (message) => { if (++failures <= 20) console.error(message); };
// A card of ours (due, stability, difficulty, state, reviews, lapses) against the reference's.
function compare(where, o, [due, s, d, state, reps, lapses]) {
  if (o[0] !== due) fail(`${where}: due ${o[0]}, expected ${due}`);
  else if (Math.abs(Number(o[1]) - s) > 1e-4) fail(`${where}: stability ${o[1]}, expected ${s}`);
  else if (Math.abs(Number(o[2]) - d) > 1e-4) fail(`${where}: difficulty ${o[2]}, expected ${d}`);
  else if (Number(o[3]) !== state || Number(o[4]) !== reps || Number(o[5]) !== lapses)
    fail(`${where}: state/reviews/lapses ${o.slice(3).join("/")}, expected ${state}/${reps}/${lapses}`);
}

const ours = replay(replayer, sequences.map((s) => s.input));
const theirs = sequences.flatMap((s) => s.rows);
if (ours.length !== theirs.length) fail(`${ours.length} reviews replayed, ${theirs.length} expected`);
for (let i = 0; i < Math.min(ours.length, theirs.length); ++i) {
  const [name, index, ...card] = theirs[i];
  const o = ours[i];
  const where = `${name} review ${index}`;
  if (o[0] !== name || Number(o[1]) !== index) fail(`${where}: ours is ${o[0]} ${o[1]}`);
  else compare(where, o.slice(2), card);
}

// Grades taken back: after some reviews of each sequence, one or two slips (reviews with
// other grades) and as many undo lines, all before the next review. The log up to the undo
// lines must leave the card the reference had after that review, and the whole log the
// card it ends with, as if the slips had never been made.
const logs = [];
sequences.forEach((sequence, n) => {
  const lines = [];
  sequence.reviews.forEach(([time, grade], i) => {
    lines.push(`${toIso(time)} ${grade}`);
    if ((i + n) % 3 !== 0) return;
    const next = i + 1 < sequence.reviews.length ? sequence.reviews[i + 1][0] : time + unitMs.d;
    const third = Math.floor((next - time) / 3000) * 1000;
    const slips = 1 + ((i + n) % 2);
    for (let k = 0; k < slips; ++k) lines.push(`${toIso(time + third)} ${((grade + k) % 4) + 1}`);
    for (let k = 0; k < slips; ++k) lines.push(`${toIso(time + 2 * third)} U`);
    logs.push({ input: `${sequence.name}-undo-${i} ${sequence.retention} ${lines.join(" ")}`,
      expected: sequence.rows[i] });
  });
  logs.push({ input: `${sequence.name}-undone ${sequence.retention} ${lines.join(" ")}`,
    expected: sequence.rows[sequence.rows.length - 1] });
});
const replayed = replay(logReplayer, logs.map((l) => l.input));
if (replayed.length !== logs.length) fail(`${replayed.length} logs replayed, ${logs.length} expected`);
for (let i = 0; i < Math.min(replayed.length, logs.length); ++i) {
  const name = logs[i].input.split(" ")[0];
  if (replayed[i][0] !== name) fail(`log ${name}: ours is ${replayed[i][0]}`);
  else compare(`log ${name}`, replayed[i].slice(1), logs[i].expected.slice(2));
}

if (failures) {
  console.error(`${failures} differences from the reference`);
  process.exit(1);
}
console.log(`${theirs.length} reviews in ${sequences.length} sequences, and ${logs.length} ` +
  "logs with grades taken back, match the reference");
