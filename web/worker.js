// The worker: the compiled core (createMapshift, above this script in the
// same Blob) runs here, so that a large map never freezes the page.
"use strict";

const ready = createMapshift();

// A C string in the core's memory; free it with _free.
function cString(core, text) {
  const size = core.lengthBytesUTF8(text) + 1;
  const at = core._malloc(size);
  core.stringToUTF8(text, at, size);
  return at;
}

function result(core, run, what) {
  const name = cString(core, what);
  const at = core._ms_result(run, name);
  const size = core._ms_result_size(run, name);
  core._free(name);
  return core.HEAPU8.slice(at, at + size);
}

self.mapshiftProgress = (thousandths) => self.postMessage({ type: "progress", value: thousandths });

self.onmessage = async (event) => {
  const { args, files, output, plan } = event.data;
  const core = await ready;
  const run = core._ms_create();
  try {
    for (const [name, buffer] of Object.entries(files)) {
      const bytes = new Uint8Array(buffer);
      const nameAt = cString(core, name);
      const at = core._ms_input(run, nameAt, bytes.length);
      core._free(nameAt);
      core.HEAPU8.set(bytes, at);
    }
    const argv = args.map((arg) => cString(core, arg));
    const argvAt = core._malloc(4 * argv.length);
    argv.forEach((at, i) => { core.HEAPU32[(argvAt >> 2) + i] = at; });
    const status = core._ms_run(run, argv.length, argvAt);
    argv.forEach((at) => core._free(at));
    core._free(argvAt);
    const text = (what) => new TextDecoder().decode(result(core, run, what));
    const map = result(core, run, output);
    const picture = text(plan);
    self.postMessage({ type: "done", status, stdout: text("stdout"), stderr: text("stderr"), report: text("report"),
      map: map.buffer, plan: picture }, [map.buffer]);
  } catch (error) {
    self.postMessage({ type: "done", status: -1, stdout: "", stderr: "mapshift: " + error, report: "", map: null, plan: "" });
  } finally {
    core._ms_destroy(run);
  }
};
