// The page: builds the command line the tool would get, runs it in the
// worker, and shows what the tool printed and drew.
"use strict";

const $ = (id) => document.getElementById(id);
const workerUrl = URL.createObjectURL(new Blob([$("worker-source").textContent], { type: "text/javascript" }));
let worker = null;
let result = null;   // { name, bytes } of the last moved map
let planUrl = null;

function startWorker() {
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => (event.data.type === "progress" ? showProgress(event.data.value) : finish(event.data));
  worker.onerror = (event) => finish({ status: -1, stdout: "", stderr: "mapshift: " + event.message, report: "", map: null, plan: "" });
}

function showProgress(thousandths) {
  $("progress").hidden = false;
  $("progress").value = thousandths;
}

// The command line for the options chosen; files are named as chosen.
function commandLine(mapName, baseName, outputName) {
  const args = ["mapshift", "--plan=plan.svg"];
  if ($("center").checked) args.push("--center=" + ($("grid").value || "1"));
  if ($("limit").value !== "") args.push("--limit=" + $("limit").value);
  if ($("texture-lock").checked) args.push("--texture-lock");
  if ($("keep-case").checked) args.push("--keep-case");
  if ($("bake").checked) args.push("--bake");
  const cut = $("cut-kind").value;
  if (cut === "only" || cut === "except") {
    args.push("--" + cut + "=" + $("cut-box").value.replace(/\s+/g, ""));
    if ($("clip").checked) args.push("--clip");
    if ($("clip").checked && $("clip-texture").value) args.push("--clip-texture=" + $("clip-texture").value);
  }
  if (cut === "layer") args.push("--only-layer=" + $("cut-name").value);
  if (cut === "class") args.push("--only-class=" + $("cut-name").value);
  if ($("turn-axis").value) args.push("--rotate=" + $("turn-axis").value + ":" + $("turn-degrees").value);
  const mirrors = ["x", "y", "z"].filter((axis) => $("mirror-" + axis).checked);
  for (const axis of mirrors) args.push("--mirror=" + axis);
  // The point only matters to a turn or a mirror (the tool refuses it alone).
  if ($("turn-axis").value || mirrors.length) {
    if ($("about").value === "center") args.push("--about=center");
    if ($("about").value === "point")
      args.push("--about=" + ["x", "y", "z"].map((axis) => $("about-" + axis).value || "0").join(","));
  }
  if (baseName) args.push("--into=" + baseName);
  if (baseName && $("beside-side").value) {
    const gap = $("beside-gap").value;
    args.push("--beside=" + $("beside-side").value + (gap && gap !== "0" ? ":" + gap : ""));
  }
  args.push("--", mapName, outputName, $("x").value || "0", $("y").value || "0", $("z").value || "0");
  return args;
}

const stem = (name) => name.replace(/\.[^.]*$/, "");

async function move(event) {
  event.preventDefault();
  const map = $("map").files[0];
  if (!map) {
    showError("mapshift: choose a map to move first");
    $("map").focus();
    return;
  }
  const base = $("base").files[0];
  // Files go by the names they were chosen by; a base map of the same name
  // as the map gets one of its own.
  const mapName = map.name;
  const baseName = base ? (base.name === map.name ? "base-" + base.name : base.name) : null;
  const outputName = base ? stem(base.name) + "_merged.map" : stem(map.name) + "_moved.map";
  const files = { [mapName]: await map.arrayBuffer() };
  if (base) files[baseName] = await base.arrayBuffer();
  // Prefabs go by their own names, which prefab entities name them by.
  for (const prefab of $("prefabs").files)
    if (!(prefab.name in files)) files[prefab.name] = await prefab.arrayBuffer();
  $("move").disabled = true;
  $("download").disabled = true;
  showProgress(0);
  result = { name: outputName, bytes: null };
  worker.postMessage({ args: commandLine(mapName, baseName, outputName), files, output: outputName, plan: "plan.svg" },
    Object.values(files));
}

function showError(text) {
  $("error").textContent = text;
  $("error").hidden = !text;
}

function finish(data) {
  // How many moves have finished, for whoever watches the page (the tests).
  $("results").dataset.moves = String(Number($("results").dataset.moves || 0) + 1);
  $("move").disabled = false;
  $("progress").hidden = true;
  // What the tool printed, as it printed it.
  const failed = data.status !== 0;
  $("summary").textContent = failed ? "The map was not moved." : data.stdout.trim();
  const lines = data.stderr.split("\n").filter((line) => line);
  const warnings = lines.filter((line) => !failed || line.startsWith("mapshift: warning:"));
  const errors = failed ? lines.filter((line) => !line.startsWith("mapshift: warning:")) : [];
  $("warnings").textContent = failed ? "" : warnings.join("\n");
  $("warnings").hidden = failed || warnings.length === 0;
  showError(errors.join("\n"));
  $("report").textContent = data.report ? JSON.stringify(JSON.parse(data.report), null, 2) : "";
  $("report-box").hidden = !data.report;
  if (planUrl) URL.revokeObjectURL(planUrl);
  planUrl = data.plan ? URL.createObjectURL(new Blob([data.plan], { type: "image/svg+xml" })) : null;
  $("plan").hidden = !planUrl || failed;
  if (planUrl) $("plan-image").src = planUrl;
  if (failed || !data.map) {
    result = null;
    if (data.status === -1) startWorker(); // the worker broke: a fresh one for the next move
    return;
  }
  result.bytes = data.map;
  $("download").disabled = false;
}

function download() {
  if (!result || !result.bytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([result.bytes], { type: "application/octet-stream" }));
  link.download = result.name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// A map dropped anywhere becomes the map to move.
function dropping(event) {
  event.preventDefault();
  document.body.classList.toggle("dragging", event.type === "dragover");
  if (event.type === "drop" && event.dataTransfer.files.length) $("map").files = event.dataTransfer.files;
}

startWorker();
$("form").addEventListener("submit", move);
$("download").addEventListener("click", download);
for (const type of ["dragover", "dragleave", "drop"]) document.addEventListener(type, dropping);
