// The band page in Debian's chromium, held upright, served by the real phone server: device ids
// and names, refusals, message flashes and sending as a producer, the lyrics with their sections
// and chords, and texts from the server shown as text.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { BAND, artifacts, launch, loadPlaywright, upright, startHost, waitFor } from "./harness.mjs";

const playwright = await loadPlaywright();
let host, browser, context, page, requests;

const band = (extra = {}) => ({
  on: true, playing: true, pos: 30, len: 200, idx: 0, total: 2, block: "Bloco 1",
  show: { id: "sh", name: "Show", notices: "Saída pela esquerda", thanks: "Obrigado, cidade!" },
  song: { id: "s1", title: "Luz do Dia", artist: "Banda", bpm: 120, ts: "4/4", key: "E", notes: "Entrada no 2º tempo", lyrics: "" },
  marker: "", markerN: 1, parts: [], partIdx: null, next: { title: "Segunda", artist: "Outra", key: "A" },
  queue: [{ id: "s1", t: "Luz do Dia", a: "Banda", k: "E", b: "Bloco 1", notes: "x", cur: true }, { id: "s2", t: "Segunda", a: "Outra", k: "A", b: "Bloco 1", nx: true }],
  recados: [], ...extra
});
const m = (id, from, text) => ({ id, from, text, time: "21:00", day: "31/12" });

before(async () => { host = await startHost(29200); browser = await launch(playwright); });
after(async () => { await browser.close(); await host.stop(); });
beforeEach(async () => {
  context = await browser.newContext(upright);
  page = await context.newPage();
  requests = [];
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
});
afterEach(async () => { await context.close(); });

const until = (fn, ms) => waitFor(() => page.evaluate(fn), ms);

async function enter (state = band(), who = "Baixo") {
  await host.send("band", state);
  await page.goto(host.base + "/m?k=" + BAND);
  await page.fill("#nameInput", who);
  await page.click("#nameBtn");
  assert.ok(await until(() => document.getElementById("title").textContent !== "Conectando..."));
}

test("no code, a device id that stays, and two phones with one name", async () => {
  await page.goto(host.base + "/m");
  assert.equal(await page.textContent("#codeTitle"), "Abra pelo QR Code da banda");
  await page.waitForTimeout(300);
  assert.deepEqual(requests.filter((p) => p !== "/m"), []);

  await enter();
  const id = await page.evaluate(() => localStorage.getItem("vsDevice"));
  assert.match(id, /^[0-9a-z]{8,}$/);
  await page.goto(host.base + "/m"); // from the home-screen icon: no code in the address
  assert.ok(await until(() => document.getElementById("title").textContent === "Luz do Dia"));
  assert.equal(await page.evaluate(() => localStorage.getItem("vsDevice")), id);

  const other = await browser.newContext(upright);
  const second = await other.newPage();
  await second.goto(host.base + "/m?k=" + BAND);
  await second.fill("#nameInput", "Baixo");
  await second.click("#nameBtn");
  assert.notEqual(await second.evaluate(() => localStorage.getItem("vsDevice")), id);
  await other.close();
});

test("a disconnected phone is told so and can try again", async () => {
  await enter();
  const id = await page.evaluate(() => localStorage.getItem("vsDevice"));
  await host.send("kick", id);
  assert.ok(await until(() => !document.getElementById("codeScreen").classList.contains("hidden")));
  assert.equal(await page.textContent("#codeTitle"), "Você foi desconectado");
  assert.ok(await page.isVisible("text=Tentar de novo"));
});

test("messages: the first state never flashes, a later one once, also after a reload; a producer sends", async () => {
  await enter(band({ recados: [m(5, "Admin", "antigo")] }));
  await page.waitForTimeout(200);
  assert.ok(await page.isHidden("#flash"));

  await host.send("band", band({ recados: [m(5, "Admin", "antigo"), m(6, "Admin", "REPETE")] }));
  assert.ok(await until(() => !document.getElementById("flash").classList.contains("hidden")));
  assert.equal(await page.textContent("#flash .text"), "REPETE");
  await page.click("#flash");
  await page.reload();
  assert.ok(await until(() => document.getElementById("title").textContent === "Luz do Dia")); // the first state after the reload
  assert.ok(await page.isHidden("#flash"));

  // Not a producer: refused. Made one: sent.
  await page.click("#menuBtn"); await page.click("[data-go=recados]");
  await page.evaluate(() => document.body.classList.add("producer")); // the send box, before the server says so
  await page.fill("#sendInput", "segura");
  await page.click("#sendBtn");
  assert.ok(await until(() => document.getElementById("sendNote").textContent === "Sem permissão para enviar recados"));
  const id = await page.evaluate(() => localStorage.getItem("vsDevice"));
  await host.send("producers", id);
  assert.ok(await until(() => document.body.classList.contains("producer")));
  await page.fill("#sendInput", "segura");
  await page.click("#sendBtn");
  assert.ok(await until(() => document.getElementById("sendNote").textContent === "Recado enviado ✓"));
  assert.equal(host.commandsOf("recado").at(-1).text, "SEGURA");
  await page.screenshot({ path: artifacts + "/banda-recados.png" });
  await host.send("producers", "");
});

test("lyrics: sections by marker, chords over their words, the size limits", async () => {
  const lyrics = "[Verso]\numa linha\n[REFRÃO]\nprimeiro refrao\n[Ponte final]\nponte\n[Refrao]\nsegundo refrao";
  await enter(band({ song: { ...band().song, lyrics }, marker: "Refrão", markerN: 2 }));
  await page.click("#menuBtn"); await page.click("[data-go=letra]");
  const dimmed = () => page.evaluate(() => Array.from(document.querySelectorAll("#lyrics .sec")).map((s) => !s.classList.contains("dim")));
  assert.deepEqual(await dimmed(), [false, false, false, true]);
  await host.send("band", band({ song: { ...band().song, lyrics }, marker: "Ponte", markerN: 1, pos: 31 }));
  assert.ok(await until(() => document.querySelectorAll("#lyrics .sec")[2] && !document.querySelectorAll("#lyrics .sec")[2].classList.contains("dim")));
  assert.deepEqual(await dimmed(), [false, false, true, false]);

  const parts = [{ n: "Verso", l: "Hello World\nshort line", c: "C     G\n                              D", pc: "" }];
  await host.send("band", band({ song: { ...band().song, id: "s3" }, parts, partIdx: 0, pos: 32 }));
  assert.ok(await until(() => document.querySelectorAll("#lyrics .ch").length > 0));
  const boxes = await page.evaluate(() => Array.from(document.querySelectorAll("#lyrics .ln")[0].querySelectorAll(".pc2")).map((p) => {
    const c = p.firstChild.getBoundingClientRect(), w = p.lastChild.getBoundingClientRect();
    return { chord: p.firstChild.textContent, word: p.lastChild.textContent, cx: c.left, wx: w.left };
  }));
  const withChords = boxes.filter((b) => b.chord);
  assert.deepEqual(withChords.map((b) => [b.chord, b.word.trim()]), [["C", "HELLO"], ["G", "WORLD"]]);
  withChords.forEach((b) => assert.ok(Math.abs(b.cx - b.wx) < 1, JSON.stringify(b)));
  assert.equal(await page.evaluate(() => document.querySelectorAll("#lyrics .ln")[1].querySelector(".after").textContent), "D");
  await page.screenshot({ path: artifacts + "/banda-letra-cifra.png" });

  for (let i = 0; i < 30; i++) await page.click("#lyrLarger");
  assert.equal(await page.evaluate(() => localStorage.getItem("vsLyrSize")), "120");
  for (let i = 0; i < 30; i++) await page.click("#lyrSmaller");
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--lyr").trim()), "20px");
});

test("my notes are kept on the phone 400 ms after the last key; Back closes the window", async () => {
  await enter();
  await page.click("#myNotesBtn");
  await page.type("#mnText", "capo 2");
  assert.equal(await page.evaluate(() => localStorage.getItem("vsNote:s1")), null);
  assert.ok(await until(() => localStorage.getItem("vsNote:s1") === "CAPO 2"));
  assert.ok(await page.isVisible("#saved"));
  await page.goBack();
  assert.ok(await until(() => document.getElementById("myNotes").classList.contains("hidden")));
  assert.ok(page.url().includes("/m")); // Back closed the window, not the page
  assert.ok(await page.isVisible("#myDot"));
});

test("texts from the server are text, and every screen in pictures", async () => {
  const evil = "<img src=x onerror=\"window.pwned=1\">";
  await enter(band({ recados: [m(1, "Admin", "velho")] }));
  await host.send("band", band({ song: { ...band().song, title: evil, notes: evil, lyrics: "[" + evil + "]\n" + evil }, marker: evil,
                                 queue: [{ id: "s1", t: evil, a: evil, k: "E", b: evil, notes: evil, cur: true }],
                                 show: { id: "sh", name: evil, notices: evil, thanks: evil }, recados: [m(1, "Admin", "velho"), m(2, evil, evil)] }));
  assert.ok(await until(() => !document.getElementById("flash").classList.contains("hidden")));
  assert.equal(await page.textContent("#flash .text"), evil);
  assert.equal(await page.textContent("#title"), evil);
  await page.click("#flash");
  for (const screen of ["agora", "letra", "rep", "recados", "agrad", "avisos"]) {
    await page.click("#menuBtn"); await page.click("[data-go=" + screen + "]");
    await page.waitForTimeout(100);
    await page.screenshot({ path: artifacts + "/banda-" + screen + ".png" });
  }
  await page.click("#bandNotesBtn");
  assert.equal(await page.textContent("#bnText"), evil);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});
