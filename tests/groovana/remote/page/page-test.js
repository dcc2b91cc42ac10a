// The drum machine's phone page in the system's chromium, against a small feeder that plays the
// computer's part: it serves the page, pushes state documents on "/events", answers "/ping" and
// "/catalog" as told, and records every command. Usage: node page-test.js <index.html> <artifact dir>
// Exit 77 (skipped) when chromium or playwright-core is missing.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const assert = require("assert");

const pagePath = process.argv[2];
const artifacts = process.argv[3] || "/tmp";
const chromiumPath = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));

let playwright = null;
try {
  playwright = require(path.join(__dirname, "node_modules", "playwright-core"));
} catch (e) {}

if (!chromiumPath || !playwright) {
  console.log("skipped: " + (!chromiumPath ? "no chromium" : "no playwright-core (scripts/install-deps.sh installs it)"));
  process.exit(77);
}

//==============================================================================
const KEY = "codigo2345";

class Feeder {
  constructor() {
    this.page = fs.readFileSync(pagePath);
    this.streams = [];
    this.commands = [];
    this.hits = {};
    this.state = null;
    this.catalog = { v: 1, cats: [] };
    this.eventsStatus = 200;
    this.pingStatus = 200;
    this.keysSeen = [];
  }

  start() {
    this.server = http.createServer((req, res) => this.serve(req, res));
    return new Promise((resolve) => this.server.listen(0, "127.0.0.1", () => {
      this.url = "http://127.0.0.1:" + this.server.address().port + "/";
      resolve();
    }));
  }

  stop() {
    this.streams.forEach((s) => s.destroy());
    return new Promise((resolve) => this.server.close(resolve));
  }

  serve(req, res) {
    const url = new URL(req.url, "http://x");
    const route = url.pathname;
    this.hits[route] = (this.hits[route] || 0) + 1;
    if (url.searchParams.has("k")) this.keysSeen.push(route + "=" + url.searchParams.get("k"));

    if (route === "/" || route === "/index.html") {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      return res.end(this.page);
    }
    if (route === "/events") {
      if (this.eventsStatus !== 200) {
        res.writeHead(this.eventsStatus, { "Content-Type": "application/json" });
        return res.end("{}");
      }
      res.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-store" });
      res.write("retry: 1000\n\n");
      this.streams.push(res);
      req.on("close", () => { this.streams = this.streams.filter((s) => s !== res); });
      if (this.state) res.write("data: " + JSON.stringify(this.state) + "\n\n");
      return;
    }
    if (route === "/ping") {
      res.writeHead(this.pingStatus, { "Content-Type": "application/json" });
      return res.end(this.pingStatus === 200 ? '{"ok":true}' : '{"error":"x"}');
    }
    if (route === "/catalog") {
      res.writeHead(200, { "Content-Type": "application/json; charset=utf-8" });
      return res.end(JSON.stringify(this.catalog));
    }
    if (route === "/cmd" && req.method === "POST") {
      let body = "";
      req.on("data", (c) => (body += c));
      req.on("end", () => {
        this.commands.push({ type: req.headers["content-type"], command: JSON.parse(body) });
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end('{"ok":true}');
      });
      return;
    }
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("nao encontrado");
  }

  push(state) {
    this.state = state;
    this.streams.forEach((s) => s.write("data: " + JSON.stringify(state) + "\n\n"));
  }

  takeCommands() {
    const taken = this.commands;
    this.commands = [];
    return taken;
  }
}

//==============================================================================
function part(s, t, sub, extra) {
  const tipo = s < 8 ? "levada" : s < 12 ? "virada" : "final";
  return Object.assign({ s, t, sub: sub || "", tipo, vazio: false }, extra || {});
}

function baseState(extra) {
  return Object.assign({
    on: true, catV: 1, id: "Rock/Balada.ritmo", nome: "Balada", cat: "Rock", tempo: 100, tempoHost: false,
    compasso: 4, metro: false, tocar: 0, fase: "parado", slot: -1, prox: -1, sel: 0, beat: 0, len: 4, grav: false,
    partes: [part(0, "A"), part(1, "B"), part(2, "C"), part(3, "D", "", { vazio: true }),
             part(8, "V1"), part(9, "V2"), part(10, "V3"), part(12, "Final")],
  }, extra || {});
}

function externalState() {
  const partes = [];
  for (let s = 0; s < 13; ++s) {
    const t = s < 8 ? "Levada " + (s + 1) : s < 12 ? "Virada " + (s - 7) : "Final";
    partes.push(part(s, t, s === 1 ? "nota D1" : "", { vazio: s !== 1 }));
  }
  return baseState({ id: "Rock/Teclado.ritmo", nome: "Teclado", tocar: -1, partes });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for what the test needs; the bound only catches a hang (a busy computer can take seconds).
async function until(what, condition, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}

const columns = (page, id) => page.$eval("#" + id, (g) => getComputedStyle(g).gridTemplateColumns.split(" ").length);
const count = (page, selector) => page.$$eval(selector, (n) => n.length);
const text = (page, selector) => page.$eval(selector, (n) => n.textContent);
const visible = (page, selector) => page.$eval(selector, (n) => !n.closest("[hidden]") && getComputedStyle(n).display !== "none");

//==============================================================================
const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test("part grids take 4 and 3 columns, with STOP last", async ({ feeder, open }) => {
  feeder.push(externalState());
  const page = await open();
  await until("the buttons", async () => (await count(page, "#grooves .part")) === 8);
  assert.strictEqual(await columns(page, "grooves"), 4);
  assert.strictEqual(await count(page, "#fills .part"), 6);
  assert.strictEqual(await columns(page, "fills"), 3);
  assert.strictEqual(await page.$eval("#fills .part:last-child", (b) => b.textContent), "\u25A0 STOP");
  assert.strictEqual(await text(page, "#grooves .part:nth-child(2) .s"), "nota D1");
  assert.strictEqual(await count(page, "#grooves .part.empty"), 7);

  feeder.push(baseState());
  await until("the recorded loop", async () => (await count(page, "#grooves .part")) === 4);
  assert.strictEqual(await columns(page, "grooves"), 4);
  assert.strictEqual(await count(page, "#fills .part"), 5);
  assert.strictEqual(await columns(page, "fills"), 3);
  assert.strictEqual(await text(page, "#rcat"), "Rock");
  assert.strictEqual(await text(page, "#rname"), "Balada");
  assert.ok(await visible(page, "#filter"));
  assert.ok(!(await visible(page, "#empty")));
});

test("state shows on the position bar and the buttons", async ({ feeder, open }) => {
  feeder.push(baseState({ fase: "tocando", slot: 0, prox: 1, sel: 0, beat: 2, len: 8, grav: true, metro: true, tocar: 2 }));
  const page = await open();
  await until("the playing state", async () => (await text(page, "#postext")).startsWith("Tocando"));
  assert.strictEqual(await text(page, "#postext"), "Tocando A  \u2192  B  (gravando)");
  assert.strictEqual(await count(page, "#ticks span"), 2);
  assert.strictEqual(await page.$eval("#fill", (f) => f.style.width), "25%");
  assert.strictEqual(await count(page, ".part.playing"), 1);
  assert.strictEqual(await page.$eval(".part.next .t", (b) => b.textContent), "B");
  assert.ok(await page.$eval("#metro", (b) => b.classList.contains("on")));
  assert.strictEqual(await page.$eval("#filter .on", (b) => b.textContent), "Só percussão");

  feeder.push(baseState({ fase: "contagem", len: 3, tempoHost: true, tempo: 128 }));
  await until("the count-in", async () => (await text(page, "#postext")).startsWith("Contagem"));
  assert.strictEqual(await text(page, "#postext"), "Contagem... ");
  assert.strictEqual(await count(page, "#ticks span"), 1);
  assert.strictEqual(await page.$eval("#fill", (f) => f.style.width), "0%");
  assert.strictEqual(await text(page, "#bpm"), "BPM do Reaper");
  assert.ok(await page.$eval("#tplus", (b) => b.classList.contains("off")));

  feeder.push(baseState({ nome: "", id: "", cat: "", tocar: -1, partes: [] }));
  await until("no loop", () => visible(page, "#empty"));
  assert.strictEqual(await text(page, "#rname"), "Escolher...");
  assert.strictEqual(await text(page, "#rcat"), "Ritmo");
  assert.ok(!(await visible(page, "#metro")));
  assert.ok(!(await visible(page, "#filter")));
  assert.ok(!(await visible(page, "#fillGroup")));
});

test("{\"on\":false} changes only the banner", async ({ feeder, open }) => {
  feeder.push(baseState({ fase: "tocando", slot: 2, beat: 1, tempo: 97 }));
  const page = await open();
  await until("the state", async () => (await text(page, "#tempo")) === "97");
  const before = await page.$eval("#app", (a) => a.innerHTML);
  feeder.push({ on: false });
  await until("the banner", () => visible(page, "#banner"));
  assert.strictEqual(await text(page, "#banner"), "O controle pelo celular foi desligado no Groovana");
  const after = await page.$eval("#app", (a) => a.innerHTML);
  const withoutBanner = (html) => html.replace(/<div id="banner"[^>]*>[^<]*<\/div>/, "");
  assert.strictEqual(withoutBanner(after), withoutBanner(before));
});

test("parts, STOP, metronome and filter act on touch; holding + repeats", async ({ feeder, open }) => {
  feeder.push(baseState());
  const page = await open({ clock: true });
  await until("the buttons", async () => (await count(page, "#grooves .part")) === 4);

  const press = async (selector) => {
    const box = await (await page.$(selector)).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
  };
  const settle = async (n) => { await until(n + " commands", () => feeder.commands.length >= n); await sleep(150); };

  await press("#grooves .part:nth-child(3)");
  await settle(1);
  await page.mouse.up();
  await press("#fills .part:last-child");
  await settle(2);
  await page.mouse.up();
  await press("#metro");
  await settle(3);
  await page.mouse.up();
  await press('#filter [data-v="1"]');
  await settle(4);
  await page.mouse.up();
  const first = feeder.takeCommands();
  assert.deepStrictEqual(first.map((c) => c.command),
                         [{ c: "press", s: 2 }, { c: "stop" }, { c: "metro", on: true }, { c: "tocar", v: 1 }]);
  assert.ok(first.every((c) => c.type === "text/plain"));

  await press("#tplus");
  await settle(1);
  await page.clock.runFor(449);
  await sleep(200);
  assert.strictEqual(feeder.commands.length, 1, "nothing more before 450 ms");
  await page.clock.runFor(1);
  await settle(2);
  await page.clock.runFor(119);
  await sleep(200);
  assert.strictEqual(feeder.commands.length, 2);
  await page.clock.runFor(1);
  await settle(3);
  await page.clock.runFor(240);
  await settle(5);
  await page.mouse.up();
  await page.clock.runFor(1000);
  await sleep(200);
  const held = feeder.takeCommands().map((c) => c.command);
  assert.strictEqual(held.length, 5);
  assert.ok(held.every((c) => c.c === "tempo" && c.d === 1));

  // While the host's tempo rules, the buttons take no touches.
  feeder.push(baseState({ tempoHost: true }));
  await until("the dimmed buttons", () => page.$eval("#tminus", (b) => b.classList.contains("off")));
  await press("#tminus");
  await page.mouse.up();
  await sleep(300);
  assert.strictEqual(feeder.commands.length, 0);
});

test("names from the computer stay text", async ({ feeder, open }) => {
  const evil = '<img src=x onerror="window.pwned=1">';
  feeder.catalog = { v: 2, cats: [{ nome: "<b>Rock</b>", itens: [{ id: "Rock/x.ritmo", nome: evil, tipo: "midi" },
                                                                  { id: "Rock/Balada.ritmo", nome: "Balada", tipo: "kontakt" }] },
                                  { nome: "Samba", itens: [] }] };
  feeder.push(baseState({ nome: evil, cat: "<script>window.pwned=2</script>", catV: 2,
                          partes: [part(0, "<i>A</i>", evil), part(12, "Final")] }));
  const page = await open();
  await until("the name", async () => (await text(page, "#rname")) === evil);
  assert.strictEqual(await text(page, "#rcat"), "<script>window.pwned=2</script>");
  assert.strictEqual(await text(page, "#grooves .part .t"), "<i>A</i>");
  assert.strictEqual(await text(page, "#grooves .part .s"), evil);

  await page.click("#rhythm");
  await until("the list", async () => (await count(page, "#list .loop")) === 2);
  assert.strictEqual(await text(page, "#list h3"), "<b>Rock</b>");
  assert.strictEqual(await text(page, "#list .loop span"), evil);
  assert.deepStrictEqual(await page.$$eval("#list .loop .kind", (n) => n.map((x) => x.textContent)), ["MIDI", "Kontakt"]);
  assert.strictEqual(await text(page, "#list .none"), "(nenhum loop)");
  await sleep(300);
  assert.strictEqual(await page.evaluate(() => window.pwned), undefined);
  assert.strictEqual(await count(page, "img, [onerror], #top script, #list b, .part i"), 0);

  // Choosing a loop sends its id and closes the list.
  await page.click("#list .loop:nth-of-type(2)");
  await until("the command", () => feeder.commands.length === 1);
  assert.deepStrictEqual(feeder.takeCommands()[0].command, { c: "ritmo", id: "Rock/Balada.ritmo" });
  assert.ok(!(await visible(page, "#backdrop")));
});

test("a blocked phone stops at the 429 screen and asks no more", async ({ feeder, open }) => {
  feeder.eventsStatus = 429;
  feeder.pingStatus = 429;
  const page = await open();
  await until("the stop screen", () => visible(page, "#stop"));
  assert.strictEqual(await text(page, "#stopTitle"), "Muitas tentativas com código errado");
  assert.strictEqual(await text(page, "#stopText"),
                     "Este celular foi bloqueado por 5 minutos. Depois, leia o QR Code de novo no Groovana (botão \"Celular\").");
  await sleep(2500);
  assert.strictEqual(feeder.hits["/ping"], 1);
  assert.strictEqual(feeder.hits["/events"], 1);
});

test("a wrong code stops at the 403 screen", async ({ feeder, open }) => {
  feeder.eventsStatus = 403;
  feeder.pingStatus = 403;
  const page = await open();
  await until("the stop screen", () => visible(page, "#stop"));
  assert.strictEqual(await text(page, "#stopTitle"), "Código de acesso inválido");
  assert.ok((await text(page, "#stopText")).startsWith("O código mudou ou o link está errado."));
});

test("the key is kept for the home-screen icon; no key at all stops at once", async ({ feeder, open }) => {
  feeder.push(baseState());
  const first = await open();
  await until("the state", async () => (await text(first, "#rname")) === "Balada");
  const again = await first.context().newPage();
  await again.goto(feeder.url);
  await until("the second stream", () => feeder.keysSeen.filter((k) => k === "/events=" + KEY).length === 2);
  await again.close();

  const page = await open({ key: null });
  await until("the stop screen", () => visible(page, "#stop"));
  assert.strictEqual(await text(page, "#stopTitle"), "Código de acesso inválido");
  assert.ok((await text(page, "#stopText")).includes("(embaixo, na barra de status)"));
});

test("screenshots in portrait and landscape", async ({ feeder, open }) => {
  feeder.push(baseState({ fase: "tocando", slot: 1, prox: 8, sel: 1, beat: 1.5, len: 4, metro: true,
                          nome: "Balada Sertaneja", cat: "Sertanejo", tempo: 92 }));
  for (const [name, viewport] of [["portrait", { width: 390, height: 844 }], ["landscape", { width: 844, height: 390 }]]) {
    const page = await open({ viewport });
    await until("the buttons", async () => (await count(page, "#grooves .part")) === 4);
    await sleep(300);
    const file = path.join(artifacts, "groovana-phone-" + name + ".png");
    await page.screenshot({ path: file });
    const boxes = await page.$$eval(".part", (n) => n.map((b) => b.getBoundingClientRect()).map((r) => [r.right, r.bottom]));
    assert.ok(boxes.every(([right, bottom]) => right <= viewport.width + 0.5 && bottom <= viewport.height + 0.5),
              name + ": every button inside the screen");
    if (name === "landscape") {
      const side = await page.$eval("#side", (s) => s.getBoundingClientRect().width);
      assert.strictEqual(Math.round(side), 290);
    }
    console.log("screenshot " + file);
  }
});

//==============================================================================
(async () => {
  fs.mkdirSync(artifacts, { recursive: true });
  const browser = await playwright.chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox"] });
  let passed = 0, failed = 0;

  for (const c of cases) {
    const feeder = new Feeder();
    await feeder.start();
    const contexts = [];
    const open = async (options = {}) => {
      const context = await browser.newContext({ viewport: options.viewport || { width: 390, height: 844 }, hasTouch: false });
      contexts.push(context);
      const page = await context.newPage();
      const start = new Date("2026-01-05T10:00:00Z");
      if (options.clock) await page.clock.install({ time: start });
      const key = options.key === undefined ? KEY : options.key;
      await page.goto(feeder.url + (key ? "?k=" + encodeURIComponent(key) : ""));
      if (options.clock) await page.clock.pauseAt(new Date(start.getTime() + 60000));
      return page;
    };

    try {
      await c.fn({ feeder, open });
      ++passed;
      console.log("ok   " + c.name);
    } catch (e) {
      ++failed;
      console.log("FAIL " + c.name + "\n     " + (e && e.stack ? e.stack : e));
    } finally {
      for (const context of contexts) await context.close();
      await feeder.stop();
    }
  }

  await browser.close();
  console.log(passed + " passed, " + failed + " failed");
  process.exit(failed === 0 ? 0 : 1);
})().catch((e) => { console.error(e); process.exit(1); });
