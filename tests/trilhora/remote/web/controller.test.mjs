// The controller page in Debian's chromium, held sideways, served by the real phone server:
// codes and refusals, the fader law, the throttle and the touch guard, hold to act, the
// phone-only confirmation, message flashes, and texts from the server shown as text.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { ADMIN, BAND, artifacts, launch, loadPlaywright, sideways, startHost, waitFor } from "./harness.mjs";
import { recordCommands, sentCommands } from "../../../support/browsers/phone-checks.mjs";

const playwright = await loadPlaywright();
let host, browser, context, page, requests;

const song = (extra = {}) => ({
  on: true, playing: false, countIn: false, pos: 12, len: 200, beat: 0, bpb: 4, click: false, clickVol: 0.8, master: 1,
  masterMute: false, monMusic: 0, autoPlay: false, dirty: false, ml: 0.2, show: "Show de teste", idx: 0, total: 2, block: "Bloco 1",
  song: { id: "s1", title: "Luz do Dia", artist: "Banda", bpm: 120, ts: "4/4", key: "E" }, marker: "Verso",
  tracks: [{ n: "Bateria", c: "#ef4444", f: false, v: 1.5, m: false, s: false, subs: [] },
           { n: "Guias", c: "#22d3ee", f: false, v: 1, m: false, s: false, subs: [{ n: "Click", f: false, v: 1, m: false, s: false, l: 0 }] }],
  lv: [0.3, 0.1], next: { title: "Segunda", cued: false }, queue: [{ t: "Luz do Dia", a: "Banda", b: "Bloco 1", cur: true }, { t: "Segunda", a: "", b: "Bloco 1", nx: true }],
  recados: [], ...extra
});

before(async () => { host = await startHost(29000); browser = await launch(playwright); });
after(async () => { await browser.close(); await host.stop(); });

beforeEach(async () => {
  host.commands.length = 0;
  context = await browser.newContext(sideways);
  page = await context.newPage();
  requests = [];
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
});
afterEach(async () => { await context.close(); });

async function open (code, state = song()) {
  await host.send("control", state);
  await page.goto(host.base + "/" + (code ? "?k=" + code : ""));
  if (code === ADMIN) assert.ok(await until(() => document.getElementById("title").textContent !== "Conectando ao TRILHORA..."));
}

/** Polls from outside the page, so it works while the page's clock stands still. */
const until = (fn, ms) => waitFor(() => page.evaluate(fn), ms);

/** The page's timers run only when the test moves its clock. */
async function freezeClock () {
  await page.clock.install();
  await page.clock.pauseAt(new Date(Date.now() + 1000));
}

const fader = (index) => page.locator("#mixer .ch").nth(index).locator(".fader");

async function drag (locator, fromY, toY, steps = 10) {
  const box = await locator.boundingBox();
  const x = box.x + box.width / 2;
  await page.mouse.move(x, box.y + fromY * box.height);
  await page.mouse.down();
  await page.mouse.move(x, box.y + toY * box.height, { steps });
  await page.mouse.up();
  return box;
}

test("codes: none, wrong, a band code, and a locked-out address", async () => {
  await open(null);
  assert.equal(await page.textContent("#codeTitle"), "Código de acesso inválido");
  await page.waitForTimeout(300);
  assert.deepEqual(requests.filter((p) => p !== "/"), []);

  await open("zzzzzzzzzz");
  await page.waitForFunction(() => !document.getElementById("codeScreen").classList.contains("hidden"));
  assert.match(await page.textContent("#codeText"), /^O código mudou ou o link está errado\./);

  // A band code kept on the phone answers "ping" with its role: the page stops without a stream.
  await page.evaluate((band) => localStorage.setItem("vsk", band), BAND);
  requests.length = 0;
  await open(null);
  await page.waitForFunction(() => !document.getElementById("codeScreen").classList.contains("hidden"));
  assert.equal(await page.textContent("#codeTitle"), "Código de acesso inválido");
  await page.waitForTimeout(300);
  assert.ok(!requests.includes("/events"), requests.join(" "));

  for (let i = 0; i < 10; i++) await fetch(host.base + "/ping?k=errado" + i);
  await open("errado99");
  await page.waitForFunction(() => !document.getElementById("codeScreen").classList.contains("hidden"));
  assert.equal(await page.textContent("#codeTitle"), "Muitas tentativas com código errado");
});

test("faders: the middle is 0.5, the top 1.5, a double tap gives 1", async () => {
  await host.stop(); host = await startHost(29000); // a fresh server: no lock-out left from the previous case
  await open(ADMIN);
  // The last command of a drag carries where the finger let go: it comes once the throttle lets it.
  const lastVol = () => host.commandsOf("vol").at(-1);
  const box = await drag(fader(4), 0.25, 0.75, 20); // Bateria at the top (1.5), dragged down half its height
  assert.ok(await waitFor(() => lastVol() && Math.abs(lastVol().v - 0.5) < 0.02), JSON.stringify(host.commandsOf("vol")));
  assert.equal(lastVol().t, 0);

  await drag(fader(4), 0.5, -1, 20);
  assert.ok(await waitFor(() => lastVol().v === 1.5), JSON.stringify(host.commandsOf("vol")));

  host.commands.length = 0;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor(() => host.commandsOf("vol").some((c) => c.v === 1));
  assert.ok(host.commandsOf("vol").some((c) => c.v === 1));
  assert.equal(await page.locator("#mixer .ch").nth(4).locator(".val").textContent(), "0.0 dB");
});

test("a one-second drag sends about 25 commands, the last with the final value", async () => {
  await freezeClock();
  await open(ADMIN);
  await recordCommands(page);
  const box = await fader(4).boundingBox();
  const x = box.x + box.width / 2;
  await page.mouse.move(x, box.y + 2);
  await page.mouse.down();
  for (let i = 1; i <= 50; i++) {
    await page.mouse.move(x, box.y + 2 + i * (box.height * 0.9) / 50);
    await page.clock.runFor(20);
  }
  await page.mouse.up();
  await page.clock.runFor(200);
  // The page's clock stands: what it sent is all it sends, once every request has arrived.
  const pageSent = (await sentCommands(page, "vol")).length;
  assert.ok(await waitFor(() => host.commandsOf("vol").length === pageSent), "the server got " + host.commandsOf("vol").length + " of " + pageSent);
  const sent = host.commandsOf("vol");
  assert.ok(sent.length >= 22 && sent.length <= 28, "sent " + sent.length);
  const shown = await page.evaluate(() => document.querySelectorAll("#mixer .ch")[4].querySelector(".val").textContent);
  const v = sent.at(-1).v;
  assert.equal(shown, v <= 0.0005 ? "-inf" : Math.max(-100, 20 * Math.log10(v)).toFixed(1) + " dB");
});

test("a fader shows the stage's own dB text, not one worked out from the rounded gain", async () => {
  const tracks = song().tracks.map((t, i) => i === 0 ? { ...t, v: 0.31, d: "-10.3 dB" } : t);
  await open(ADMIN, song({ master: 0.31, masterDb: "-10.3 dB", tracks: tracks }));
  assert.ok(await until(() => document.querySelectorAll("#mixer .ch")[4].querySelector(".val").textContent === "-10.3 dB"));
  const texts = await page.evaluate(() => Array.from(document.querySelectorAll("#mixer .ch .val")).map((v) => v.textContent));
  assert.equal(texts.filter((t) => t === "-10.3 dB").length, 2, JSON.stringify(texts)); // the PA and the track
  assert.ok(!texts.some((t) => t.includes("∞") || t.startsWith("+")), JSON.stringify(texts));
});

test("a state 500 ms after a touch leaves the fader, one at 900 ms moves it", async () => {
  await freezeClock();
  await open(ADMIN);
  await drag(fader(4), 0.25, 0.75, 5);
  const thumb = () => page.evaluate(() => document.querySelectorAll("#mixer .ch")[4].querySelector(".thumb").style.bottom);
  const moved = await thumb();
  await page.clock.runFor(500);
  await host.send("control", song({ pos: 13 }));
  assert.ok(await until(() => document.getElementById("now").textContent === "0:13"));
  assert.equal(await thumb(), moved);
  await page.clock.runFor(400);
  await host.send("control", song({ pos: 14 }));
  assert.ok(await until(() => document.getElementById("now").textContent === "0:14"));
  assert.equal(await thumb(), "100%");
});

test("hold to act: stop released at half a second sends nothing", async () => {
  await freezeClock();
  await open(ADMIN);
  const stop = await page.locator("#stopBtn").boundingBox();
  await page.mouse.move(stop.x + 10, stop.y + 10);
  await page.mouse.down();
  await page.clock.runFor(500);
  await page.mouse.up();
  assert.equal(await page.textContent("#toast"), "Segure 1 segundo");
  assert.ok(await page.isVisible("#toast"));
  await page.mouse.down();
  await page.clock.runFor(1000);
  await page.mouse.up();
  await waitFor(() => host.commandsOf("stop").length === 1);
  assert.equal(host.commandsOf("stop").length, 1);

  // Locked: the layer takes every touch but the lock button's; nothing is sent.
  await page.click("#lockBtn");
  await page.mouse.move(stop.x + 10, stop.y + 10);
  await page.mouse.down();
  await page.clock.runFor(1200);
  await page.mouse.up();
  await page.waitForTimeout(200);
  assert.equal(host.commandsOf("stop").length, 1);
  await page.click("#lockBtn");
  assert.ok(await page.isHidden("#lockLayer"));
});

test("F sends subMon only after \"Sim, só no fone\"", async () => {
  await open(ADMIN);
  await page.click("text=Guias sub ›");
  assert.equal(await page.textContent("#subTitle"), "Guias · 1 sub-faixa");
  await page.click("#subMixer button.f");
  assert.equal(await page.textContent("#cTitle"), "Enviar só para o fone?");
  assert.equal(await page.innerHTML("#cText"), "<b>Click</b> vai sair <b>só no fone</b> dos músicos e deixa de sair no PA (o público não ouve mais).");
  await page.click("#cCancel");
  await page.waitForTimeout(200);
  assert.equal(host.commandsOf("subMon").length, 0);
  await page.click("#subMixer button.f");
  await page.click("text=Sim, só no fone");
  await waitFor(() => host.commandsOf("subMon").length === 1);
  assert.deepEqual(host.commandsOf("subMon")[0], { c: "subMon", t: 1, s: 0, on: true, _role: "admin", _device: "", _name: "" });
});

test("messages flash once, never on the first state; texts from the server stay text", async () => {
  const evil = "<img src=x onerror=\"window.pwned=1\">";
  const m = (id, from, text) => ({ id, from, text, time: "21:00", day: "31/12" });
  await open(ADMIN, song({ recados: [m(1, "Baixo (produtor)", "antigo")] }));
  assert.ok(await page.isHidden("#flash"));

  await host.send("control", song({ song: { id: "s1", title: evil, artist: evil }, recados: [m(1, "Baixo (produtor)", "antigo"), m(2, evil, evil)] }));
  await page.waitForFunction(() => !document.getElementById("flash").classList.contains("hidden"));
  assert.equal(await page.textContent("#flash .text"), evil);
  assert.equal(await page.textContent("#title"), evil);
  await page.click("#flash");
  await host.send("control", song({ pos: 20, recados: [m(1, "x", "antigo"), m(2, evil, evil)] }));
  await page.waitForFunction(() => document.getElementById("now").textContent === "0:20");
  assert.ok(await page.isHidden("#flash"));

  // The leader's own messages do not flash on the leader's phone.
  await host.send("control", song({ pos: 21, recados: [m(3, "Admin", "meu")] }));
  await page.waitForFunction(() => document.getElementById("now").textContent === "0:21");
  assert.ok(await page.isHidden("#flash"));
  assert.equal(await page.evaluate(() => window.pwned), undefined);

  await page.click("#msgBtn");
  await page.fill("#msgInput", "segura ai");
  await page.press("#msgInput", "Enter");
  await waitFor(() => host.commandsOf("recado").length === 1);
  assert.equal(host.commandsOf("recado")[0].text, "SEGURA AI");
  await page.click("#msgClose");
  await page.screenshot({ path: artifacts + "/controle-deitado.png" });
});
