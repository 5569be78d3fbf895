// The page's way to the program: emscripten's Module object, calls into the running program by
// the names in program_calls.js, and the program's download.
import { PROGRAM_CALLS } from "./program_calls.js";

// The Module object the program will take up (a test may have put one there first).
export function createBridge(win) {
  const Module = win.Module || {};
  win.Module = Module;

  // Calls into the running program; nothing before it runs or when it has failed.
  function call(key, ...args) {
    const fn = Module[PROGRAM_CALLS[key]];
    if (typeof fn !== "function") return undefined;
    try {
      return fn(...args);
    } catch (e) {
      return undefined;
    }
  }

  // The game's frame loop sleeps while nothing can change; anything that may change what it
  // shows wakes it.
  function wake() {
    call("wake");
  }

  // The program's page settings, parsed; null when it gives none (or does not run yet).
  function settings() {
    let value = null;
    try {
      value = JSON.parse(Module.programText(PROGRAM_CALLS.pageSettings));
    } catch (e) {}
    return value && typeof value === "object" ? value : null;
  }

  return { Module, call, wake, settings };
}

// The page's head asks for the program from the start (its preload links), so it downloads while
// the start screen paints; the loader, run once that paint is on the screen, takes up those
// downloads with requests of the same kind (a fetch in cors mode with same-origin credentials,
// as the preload's crossorigin asks, and a plain script), and the program compiles while the
// rest arrives, off the main thread. A host that does not serve it as application/wasm fails the
// streaming compile, so the bytes are fetched and compiled instead. Returns the loader, which
// runs once.
//
// Each game of the family has a page of its own made from the same files; the page's head names
// its game's program, so the loader takes the names from there.
export function programNames(doc) {
  const href = (selector) => {
    const link = doc.querySelector(selector);
    return link ? link.getAttribute("href") || "" : "";
  };
  return { wasm: href('link[rel="preload"][as="fetch"]'), script: href('link[rel="preload"][as="script"]') };
}

export function programLoader(win, Module, showFailure) {
  const names = programNames(win.document);
  async function compileFromBytes() {
    const response = await win.fetch(names.wasm, { credentials: "same-origin" });
    if (!response.ok) throw new Error(`${names.wasm}: HTTP ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  let requested = false;
  return function loadProgram() {
    if (requested) return;
    requested = true;
    if (!names.wasm || !names.script) {
      showFailure();
      return;
    }
    try {
      if (typeof WebAssembly === "object" && WebAssembly.compileStreaming && win.fetch) {
        Module.compiledProgram = WebAssembly.compileStreaming(
          win.fetch(names.wasm, { credentials: "same-origin" }));
        Module.compiledProgram.catch(() => {}); // instantiated from the bytes instead
      }
    } catch (e) {}
    if (Module.compiledProgram) {
      Module.instantiateWasm = (imports, receiveInstance) => {
        Module.compiledProgram
          .catch(compileFromBytes)
          .then((program) => WebAssembly.instantiate(program, imports))
          // Outside the catch above: the game starts inside receiveInstance, and a failure
          // there must not instantiate the program a second time.
          .then((instance) => receiveInstance(instance), showFailure);
        return {};
      };
    }
    const doc = win.document;
    const script = doc.createElement("script");
    script.src = names.script;
    script.async = true;
    script.onerror = showFailure;
    doc.body.appendChild(script);
  };
}
