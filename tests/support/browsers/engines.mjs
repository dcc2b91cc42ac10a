// The three browser engines of the phone page tests, each from a Debian package: Chromium and
// Firefox ESR driven by puppeteer-core (DevTools protocol and WebDriver BiDi), WebKitGTK by a
// python WebView (webkit-driver.py) under the X display, or a private Xvfb when there is none.
// Every engine offers the same small page: goto, evaluate (an expression, answered as JSON),
// resize, pointer input at a point, screenshot, front (the tab the user looks at). An engine that is missing skips the test
// (exit 77), or fails it when CI=true.
import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { createInterface } from "node:readline";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

export const engineNames = ["chromium", "webkit", "firefox"];

const binaries = {
  chromium: process.env.TRA_CHROMIUM || "/usr/bin/chromium",
  firefox: process.env.TRA_FIREFOX || "/usr/bin/firefox-esr",
  webkit: process.env.TRA_WEBKIT_PYTHON || "/usr/bin/python3", // Debian's python, the one with python3-gi
};

/** Ends the test as skipped, or as failed under CI, when an engine cannot run here. */
export function missing (what) {
  if (process.env.CI === "true") {
    console.log("FAILED: " + what + " (CI=true: every engine must run; scripts/install-deps.sh installs them)");
    process.exit(1);
  }
  console.log("SKIPPED: " + what + " (scripts/install-deps.sh installs it)");
  process.exit(77);
}

/** Ends the test as missing when fontconfig knows none of the named families (fonts-liberation,
    fonts-dejavu-core), which every engine here takes its fonts from. */
export function requireFonts (families) {
  for (const family of families) {
    const found = spawnSync("fc-list", [":family=" + family, "family"], { encoding: "utf8" });
    if (found.error || !found.stdout.trim()) missing("the font " + family);
  }
}

/** Records script errors and unhandled rejections from the first line of the page on, and
    offers the test stylesheet that stands for a phone's safe areas. */
export const preload = `(() => {
  window.__pageErrors = [];
  addEventListener("error", (e) => window.__pageErrors.push("error: " + (e.message || e.type) + " " + (e.filename || "") + ":" + (e.lineno || "")));
  addEventListener("unhandledrejection", (e) => window.__pageErrors.push("unhandled rejection: " + String(e.reason && (e.reason.stack || e.reason))));
  window.__synthetic = (type, x, y) => {
    const target = document.elementFromPoint(x, y) || document.body;
    target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, composed: true, pointerId: 7, pointerType: "touch",
                                                  isPrimary: true, clientX: x, clientY: y, button: type === "pointermove" ? -1 : 0,
                                                  buttons: type === "pointerup" || type === "pointercancel" ? 0 : 1 }));
    if (type === "pointerup") target.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
  };
})();`;

async function puppeteerEngine (name) {
  let puppeteer;
  try {
    puppeteer = (await import(join(here, "node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js"))).default;
  } catch (e) {
    if (existsSync(join(here, ".npm-unreachable"))) {
      // This machine could not fetch the library at all (scripts/install-deps.sh found the npm
      // registry unreachable): nothing of ours is missing, so the test is skipped even under CI.
      console.log("SKIPPED: puppeteer-core could not be fetched, the npm registry cannot be reached");
      process.exit(77);
    }
    missing("puppeteer-core is not installed in tests/support/browsers");
  }
  const browser = await puppeteer.launch(name === "chromium"
    ? { browser: "chrome", executablePath: binaries.chromium, headless: true, args: ["--no-sandbox"] }
    : { browser: "firefox", executablePath: binaries.firefox, headless: true, protocol: "webDriverBiDi" });
  return {
    name,
    version: await browser.version(),
    async newPage (width, height) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      await page.evaluateOnNewDocument(preload);
      let x = 0, y = 0;
      return {
        goto: (url) => page.goto(url, { waitUntil: "load" }),
        evaluate: (js) => page.evaluate("JSON.stringify((() => { return " + js + "; })())").then((t) => (t === undefined ? undefined : JSON.parse(t))),
        resize: (w, h) => page.setViewport({ width: w, height: h }),
        async pointer (type, px, py) {
          if (px !== undefined) { x = px; y = py; }
          if (type === "cancel") return page.evaluate(`__synthetic("pointercancel", ${x}, ${y})`);
          await page.mouse.move(x, y);
          if (type === "down") await page.mouse.down();
          if (type === "up") await page.mouse.up();
        },
        screenshot: (path) => page.screenshot({ path }),
        front: () => page.bringToFront(),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

let xvfb = null;

/** A virtual display of this test's own (Xvfb picks a free number), ended with the test. */
async function privateDisplay () {
  if (!existsSync("/usr/bin/Xvfb")) missing("no X display and no Xvfb");
  xvfb = spawn("/usr/bin/Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  process.on("exit", () => xvfb && xvfb.kill());
  const number = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (d) => { text += d; if (text.includes("\n")) resolve(text.trim()); });
    xvfb.on("exit", () => reject(new Error("Xvfb did not start")));
  });
  return ":" + number;
}

async function webkitEngine () {
  if (!existsSync(binaries.webkit)) missing("no python3 at " + binaries.webkit);
  const display = process.env.DISPLAY || await privateDisplay();
  const child = spawn(binaries.webkit, [join(here, "webkit-driver.py")], { stdio: ["pipe", "pipe", "pipe"], env: { ...process.env, DISPLAY: display } });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const waiting = [];
  createInterface({ input: child.stdout }).on("line", (line) => {
    const w = waiting.shift();
    if (w) w(JSON.parse(line));
  });
  child.on("exit", () => { while (waiting.length) waiting.shift()({ ok: false, error: "the WebKit driver ended: " + stderr.slice(-2000) }); });
  const ask = (request) => new Promise((resolve, reject) => {
    waiting.push((a) => (a.ok ? resolve(a) : reject(new Error("webkit: " + a.error))));
    if (process.env.TRA_ENGINE_DEBUG) console.log("webkit <", JSON.stringify(request && { ...request, preload: undefined }).slice(0, 200));
    if (request) child.stdin.write(JSON.stringify(request) + "\n");
  });
  let ready;
  try { ready = await ask(null); } catch (e) {
    if (/ModuleNotFoundError|Namespace \S+ not available|Namespace WebKit2/.test(stderr)) missing("WebKitGTK from python (gir1.2-webkit2-4.1, python3-gi): " + stderr.split("\n").filter(Boolean).pop());
    throw e;
  }
  let width = 0, height = 0, x = 0, y = 0;
  const evaluate = (js) => ask({ op: "eval", js: "JSON.stringify((() => { return " + js + "; })())" })
    .then((a) => (a.value === null || a.value === undefined ? undefined : JSON.parse(a.value)));
  const settle = async (w, h) => {
    for (let i = 0; i < 200; i++) {
      const size = await evaluate("[innerWidth, innerHeight]");
      if (size[0] === w && size[1] === h) return;
      await new Promise((r) => setTimeout(r, 20));
    }
    throw new Error("webkit: the window did not take " + w + " x " + h);
  };
  return {
    name: "webkit",
    version: "WebKitGTK " + ready.version,
    async newPage (w, h) {
      // One WebView: a new page takes the place of the one before.
      width = w; height = h;
      return {
        async goto (url) { await ask({ op: "open", url, width, height, preload }); await settle(width, height); },
        evaluate,
        async resize (w2, h2) { width = w2; height = h2; await ask({ op: "resize", width: w2, height: h2 }); await settle(w2, h2); },
        async pointer (type, px, py) {
          if (px !== undefined) { x = px; y = py; }
          const name = { down: "pointerdown", up: "pointerup", move: "pointermove", cancel: "pointercancel" }[type];
          await evaluate(`__synthetic(${JSON.stringify(name)}, ${x}, ${y})`);
        },
        screenshot: (path) => ask({ op: "shot", path }),
        front: async () => {}, // the one view is always in front
        close: () => ask({ op: "open", url: "about:blank", width, height }),
      };
    },
    async close () {
      await ask({ op: "quit" }).catch(() => {});
      child.stdin.end();
      if (xvfb) { xvfb.kill(); xvfb = null; }
    },
  };
}

/** Starts the named engine, or ends the test as missing. */
export async function launchEngine (name) {
  if (!engineNames.includes(name)) throw new Error("unknown engine " + name);
  if (!existsSync(binaries[name])) missing(name + " is not installed at " + binaries[name]);
  return name === "webkit" ? webkitEngine() : puppeteerEngine(name);
}
