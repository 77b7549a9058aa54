// The browser page, driven through its own controls in headless Chromium:
// its results must equal the command line's byte for byte, it must show
// errors as the command line words them and stay usable, and it must make
// no network request. Saves a screenshot of the page after a cut.
// Usage: node page_test.mjs <mapshift.html> <mapshift binary> <make_map> <examples folder> <screenshot.png>
// (run from a folder where puppeteer-core is installed).
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, copyFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";

const [page_path, tool, make_map, examples, screenshot] = process.argv.slice(2).map((p) => resolve(p));
const work = mkdtempSync(join(tmpdir(), "mapshift-page-"));
const downloads = join(work, "downloads");
let failures = 0;
const check = (ok, what) => {
  if (!ok) {
    failures++;
    console.log("FAILED: " + what);
  }
};

// The command line on the same files, in the work folder, as the page names them.
function require_spawn(program, args) {
  const r = spawnSync(program, args, { cwd: work, maxBuffer: 1 << 30 });
  return { status: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString() };
}

copyFileSync(join(examples, "courtyard.map"), join(work, "courtyard.map"));
copyFileSync(join(examples, "annex.map"), join(work, "annex.map"));
copyFileSync(join(examples, "hall.map"), join(work, "hall.map"));
copyFileSync(join(examples, "pillar.map"), join(work, "pillar.map"));
copyFileSync(tool, join(work, "binary.map")); // not map text
execFileSync(make_map, ["42", "20", join(work, "big.map")]);

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--allow-file-access-from-files"],
  userDataDir: join(work, "profile"),
});
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
const cdp = await page.createCDPSession();
await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });

// Every request the page makes after it has loaded: none may leave the machine.
let loaded = false;
const network = [];
page.on("request", (request) => {
  if (loaded && !/^(data|blob|file):/.test(request.url())) network.push(request.url());
});
await page.goto("file://" + page_path, { waitUntil: "load" });
loaded = true;

async function set_number(id, value) {
  await page.click("#" + id, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  if (value !== "") await page.type("#" + id, String(value));
}
async function set_checked(id, wanted) {
  if ((await page.$eval("#" + id, (box) => box.checked)) !== wanted) await page.click("#" + id);
}
async function choose(id, file) {
  const input = await page.$("#" + id);
  if (file) await input.uploadFile(join(work, file));
  else await page.$eval("#" + id, (element) => { element.value = ""; });
}

// Moves through the page; returns what it shows and how long it took.
async function move_in_page({ map, base = null, x = 0, y = 0, z = 0, lock = false, limit = "", turn = "",
                               degrees = "90", mirror = [], about = "", point = [0, 0, 0], beside = "", gap = 0,
                               prefabs = [], bake = false, center = false, cut = "", box = "", name = "", clip = false,
                               texture = "" }) {
  await choose("map", map);
  await choose("base", base);
  if (prefabs.length) await (await page.$("#prefabs")).uploadFile(...prefabs.map((name) => join(work, name)));
  else await page.$eval("#prefabs", (element) => { element.value = ""; });
  await set_checked("bake", bake);
  await set_checked("center", center);
  await page.select("#cut-kind", cut);
  await set_number("cut-box", box);
  await set_number("cut-name", name);
  await set_checked("clip", clip);
  await set_number("clip-texture", texture);
  await set_number("x", x);
  await set_number("y", y);
  await set_number("z", z);
  await set_number("limit", limit);
  await set_checked("texture-lock", lock);
  await page.select("#turn-axis", turn);
  await page.select("#turn-degrees", degrees);
  for (const axis of ["x", "y", "z"]) await set_checked("mirror-" + axis, mirror.includes(axis));
  await page.select("#about", about);
  for (const [i, axis] of ["x", "y", "z"].entries()) await set_number("about-" + axis, point[i]);
  await page.select("#beside-side", beside);
  await set_number("beside-gap", gap);
  const moves = await page.$eval("#results", (e) => Number(e.dataset.moves || 0));
  const started = Date.now();
  await page.click("#move");
  await page.waitForFunction((n) => Number(document.getElementById("results").dataset.moves || 0) > n,
    { timeout: 120000 }, moves);
  const seconds = (Date.now() - started) / 1000;
  return {
    seconds,
    summary: await page.$eval("#summary", (e) => e.textContent),
    warnings: await page.$eval("#warnings", (e) => (e.hidden ? "" : e.textContent)),
    error: await page.$eval("#error", (e) => (e.hidden ? "" : e.textContent)),
    can_download: !(await page.$eval("#download", (e) => e.disabled)),
  };
}

async function download(name) {
  rmSync(downloads, { recursive: true, force: true });
  await page.click("#download");
  const path = join(downloads, name);
  for (let i = 0; i < 600 && !(existsSync(path) && !readdirSync(downloads).some((f) => f.endsWith(".crdownload"))); i++)
    await new Promise((done) => setTimeout(done, 100));
  return existsSync(path) ? readFileSync(path) : null;
}

const cases = [
  { map: "courtyard.map", x: 64, y: -32, z: 16 },
  { map: "courtyard.map", x: 8, y: -8, z: 16, lock: true },
  { map: "big.map", x: 8, y: -8, z: 16 },
  { map: "big.map", x: 8, y: -8, z: 16, lock: true },
  { map: "annex.map", base: "courtyard.map", x: 352, y: 0, z: 0 },
  { map: "courtyard.map", x: 8, y: 0, z: 0, lock: true, turn: "z", degrees: "90", mirror: ["x"], about: "center" },
  { map: "courtyard.map", x: 0, y: 0, z: 0, turn: "x", degrees: "180", about: "point", point: [64, -32, 16] },
  { map: "annex.map", base: "courtyard.map", x: 0, y: 16, z: 0, turn: "z", degrees: "90", beside: "-y", gap: 32 },
  { map: "hall.map", x: 0, y: 0, z: 0, turn: "z", degrees: "90", prefabs: ["pillar.map"], bake: true },
  { map: "courtyard.map", x: 0, y: 0, z: 0, cut: "only", box: "-128,-128,-16,128,256,128", clip: true, center: true,
    screenshot: true },
  { map: "courtyard.map", x: 8, y: 0, z: 0, cut: "except", box: "-128, -128, -16, 128, 256, 128", clip: true,
    texture: "common/caulk" },
  { map: "courtyard.map", x: 0, y: 0, z: 0, cut: "class", name: "light*" },
];
for (const c of cases) {
  const shown = await move_in_page(c);
  const output = c.base ? c.base.replace(".map", "_merged.map") : c.map.replace(".map", "_moved.map");
  const args = ["--plan=plan.svg"];
  if (c.lock) args.push("--texture-lock");
  if (c.center) args.push("--center=1");
  if (c.bake) args.push("--bake");
  if (c.cut === "only" || c.cut === "except") args.push("--" + c.cut + "=" + c.box.replace(/\s+/g, ""));
  if (c.clip) args.push("--clip");
  if (c.texture) args.push("--clip-texture=" + c.texture);
  if (c.cut === "class") args.push("--only-class=" + c.name);
  if (c.turn) args.push("--rotate=" + c.turn + ":" + (c.degrees || "90"));
  for (const axis of c.mirror || []) args.push("--mirror=" + axis);
  if (c.about === "center") args.push("--about=center");
  if (c.about === "point") args.push("--about=" + c.point.join(","));
  if (c.base) args.push("--into=" + c.base);
  if (c.base && c.beside) args.push("--beside=" + c.beside + (c.gap ? ":" + c.gap : ""));
  args.push("--", c.map, output, String(c.x), String(c.y), String(c.z));
  const started = Date.now();
  const cli = require_spawn(tool, args);
  const cli_seconds = (Date.now() - started) / 1000;
  const label = JSON.stringify(c);
  check(cli.status === 0, label + ": the command line failed: " + cli.stderr);
  const bytes = await download(output);
  check(bytes !== null, label + ": nothing was downloaded");
  check(bytes && Buffer.compare(bytes, readFileSync(join(work, output))) === 0, label + ": the maps differ");
  check(shown.summary === cli.stdout.trim(), label + `: summary ${shown.summary} against ${cli.stdout}`);
  check(shown.warnings === cli.stderr.trim(), label + `: warnings ${shown.warnings} against ${cli.stderr}`);
  check(shown.error === "", label + ": an error was shown: " + shown.error);
  console.log(`${label}: same as the command line; page ${shown.seconds.toFixed(2)} s, command line ${cli_seconds.toFixed(2)} s`);
  if (c.screenshot) await page.screenshot({ path: screenshot, fullPage: true });
}

// A binary file moves with the command line's warning; a limit exceeded
// fails as the command line says, and the page stays usable.
const binary = await move_in_page({ map: "binary.map", x: 1, y: 1, z: 1 });
const binary_cli = require_spawn(tool, ["--", "binary.map", "binary_moved.map", "1", "1", "1"]);
check(binary.warnings === binary_cli.stderr.trim() && binary.warnings.includes("does not look like map text"),
  "binary: " + binary.warnings);
const beyond = await move_in_page({ map: "courtyard.map", x: 0, y: 0, z: 0, limit: 100 });
const beyond_cli = require_spawn(tool, ["--limit=100", "--", "courtyard.map", "courtyard_moved.map", "0", "0", "0"]);
check(beyond_cli.status === 3 && beyond.error === beyond_cli.stderr.trim(), "limit: " + beyond.error + " against " + beyond_cli.stderr);
check(!beyond.can_download, "limit: a failed move offered a download");
const again = await move_in_page({ map: "courtyard.map", x: 1, y: 2, z: 3 });
check(again.error === "" && again.can_download, "the page did not recover after an error");

check(network.length === 0, "network requests: " + network.join(", "));
console.log(`network requests after loading: ${network.length}`);
await browser.close();
rmSync(work, { recursive: true, force: true });
if (failures === 0) console.log("the page moves and merges maps as the command line does");
process.exit(failures ? 1 : 0);
