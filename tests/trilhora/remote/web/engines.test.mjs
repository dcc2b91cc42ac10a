// Both phone pages in one engine (argument: chromium, webkit or firefox), served by the real
// phone server, at the sizes of the phones bands carry with a notch's safe areas: no script
// error, live updates, hold to act (a short or cancelled touch only says "Segure 1 segundo"),
// every button and fader of the visible screen inside the safe part of the screen, the main
// area taking what the top bar leaves (also "fora do Palco"), the band menu over the whole
// height, and overlays that stay in place where `inset` is unknown. In a font with Arial's
// metrics and in the wide DejaVu Sans, on the main screen, the sub-track screen and every panel:
// targets of 44 x 44 px, no text under 12 px or under its contrast, no cut label, and mixer
// strips that neither touch one another nor spill their buttons.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { ADMIN, BAND, artifacts, startHost } from "./harness.mjs";
import { launchEngine, missing, requireFonts } from "../../../support/browsers/engines.mjs";
import { findings, frames, hold, insetOnly, insetsFor, onScreen, pageErrors, pageTime, phoneFonts, phoneSizes, recordCommands, run, sentCommands, setFont, setInsets, stageFindings, stageRules, stripOverlaps, tap, until } from "../../../support/browsers/phone-checks.mjs";

const engineName = process.argv[2];
if (!process.env.TRA_PAGE_HOST) missing("no page host (TRA_PAGE_HOST)");
requireFonts(phoneFonts);
const engine = await launchEngine(engineName);
const firstPort = { chromium: 29400, webkit: 29450, firefox: 29500 }[engineName];
let host;
mkdirSync(artifacts, { recursive: true });

const control = (extra = {}) => ({
  on: true, playing: false, countIn: false, pos: 12, len: 200, beat: 1, bpb: 4, click: true, clickVol: 0.8, master: 1,
  masterMute: false, monMusic: 0, autoPlay: false, dirty: true, ml: 0.2, show: "Show de teste", idx: 0, total: 3, block: "Bloco 1",
  song: { id: "s1", title: "Luz do Dia", artist: "Banda da Praça", bpm: 120, ts: "4/4", key: "E" }, marker: "Refrão",
  tracks: [{ n: "Bateria", c: "#ef4444", f: false, v: 1.5, m: false, s: false, subs: [] },
           { n: "Guitarra", c: "#f59e0b", f: false, v: 1, m: true, s: false, subs: [{ n: "Guitarra Base", f: false, v: 1, m: false, s: false, l: 0 }, { n: "Guitarra Solo", f: true, v: 1, m: false, s: false, l: 0 }] },
           { n: "Teclado", c: "#22d3ee", f: true, v: 0.5, m: false, s: true, subs: [] }],
  lv: [0.3, 0.1, 0.2], next: { title: "Segunda", cued: false }, queue: [{ t: "Luz do Dia", a: "Banda", b: "Bloco 1", cur: true }, { t: "Segunda", a: "", b: "Bloco 1", nx: true }],
  recados: [], ...extra
});

const band = (extra = {}) => ({
  on: true, playing: true, pos: 30, len: 200, idx: 0, total: 2, block: "Bloco 1",
  show: { id: "sh", name: "Show", notices: "", thanks: "" },
  song: { id: "s1", title: "Luz do Dia", artist: "Banda", bpm: 120, ts: "4/4", key: "E", notes: "Entrada no 2º tempo",
          lyrics: Array.from({ length: 12 }, (_, i) => "[Parte " + (i + 1) + "]\numa linha de letra\noutra linha").join("\n") },
  marker: "Parte 3", markerN: 1, parts: [], partIdx: null, next: { title: "Segunda", artist: "Outra", key: "A" },
  queue: [{ id: "s1", t: "Luz do Dia", a: "Banda", k: "E", b: "Bloco 1", cur: true }], recados: [], ...extra
});

before(async () => { host = await startHost(firstPort); console.log("engine: " + engine.version); });
after(async () => { await engine.close(); await host.stop(); });

/** Opens a page at a size with the safe areas of a notched phone held that way. */
async function open (path, width, height) {
  const page = await engine.newPage(width, height);
  await page.goto(host.base + path);
  await setInsets(page, insetsFor(width, height));
  return page;
}

async function resize (page, width, height) {
  await page.resize(width, height);
  assert.equal(await setInsets(page, insetsFor(width, height)), insetsFor(width, height).left + "px");
  assert.ok(await until(page, `innerWidth === ${width} && innerHeight === ${height}`), "the page took " + width + " x " + height);
  assert.ok(await frames(page), "the page drew its frames");
}

const shot = (page, name) => page.screenshot(artifacts + "/" + engineName + "-" + name + ".png");

function onScreenAt (f, result, where) {
  f.none(result.problems, where);
  f.ok(result.checked > 0, where + ": nothing checked");
}

test("controller: live updates, hold to act, and the layout at every phone size", async () => {
  const f = findings();
  await host.send("control", control());
  const page = await open("/?k=" + ADMIN, 844, 390);
  assert.ok(await until(page, "document.getElementById('title').textContent === 'Luz do Dia'"), "the first state");
  await host.send("control", control({ pos: 37 }));
  assert.ok(await until(page, "document.getElementById('now').textContent === '0:37'"), "a live update");

  // Hold buttons and faders keep the finger: a small drag must not turn into a page pan.
  f.none(await page.evaluate(`[...document.querySelectorAll("#left button.hold, #smallPlay, #mixer .fader, #mixer .btns button")]
      .filter((e) => e.querySelector(".fill") || e.classList.contains("fader"))
      .filter((e) => getComputedStyle(e).touchAction !== "none").map((e) => e.id || e.className + " " + e.textContent)`), "touch-action is not none");

  // Held for a second: play, from the page's own timer a second (its clock) after the touch.
  // A short touch, or one the browser cancels, only says so.
  host.commands.length = 0;
  await recordCommands(page);
  assert.ok(await hold(page, "#bigPlay", () => host.commandsOf("play").length > 0), "held: play sent");
  const held = await sentCommands(page, "play");
  assert.equal(held.length, 1, "held: play sent once " + JSON.stringify(held));
  assert.ok(held[0].during !== "pointerdown" && held[0].at - (await page.evaluate("window.__downAt")) >= 950, "held: play sent a second after the touch " + JSON.stringify(held));
  for (const end of ["up", "cancel"]) {
    await page.evaluate("document.getElementById('toast').textContent = ''");
    await recordCommands(page);
    await tap(page, "#bigPlay", end);
    // The toast shows its text at once and hides itself 1.4 s later (the text stays).
    f.ok(await until(page, "document.getElementById('toast').textContent === 'Segure 1 segundo'"), end + ": no \"Segure 1 segundo\"");
    assert.ok(await pageTime(page, 1100), "the page's timers ran"); // a hold not let go would have fired meanwhile
    f.none(await sentCommands(page, "play"), end + ": sent play");
  }
  f.ok(host.commandsOf("play").length === 1, "sent " + JSON.stringify(host.commandsOf("play")));

  // What is tapped on stage: buttons, faders, the message field and the setlist's rows.
  const taps = "button, .fader, input, #setList .row";
  // Song data lines, which end in an ellipsis when long (the whole text is on the computer).
  const dataLines = ["title", "subtitle", "nextTitle"];
  for (const font of phoneFonts) {
    assert.ok(await setFont(page, font), "the engine has " + font + " (fonts-liberation, fonts-dejavu-core)");
    for (const on of [true, false]) {
      await host.send("control", control({ on, pos: on ? 40 : 41 }));
      assert.ok(await until(page, `document.getElementById("offNote").classList.contains("hidden") === ${on}`), "fora do Palco: " + !on);
      for (const [w, h] of phoneSizes) {
        await resize(page, w, h);
        const where = `${w}x${h} ${font}${on ? "" : " fora do Palco"}`;
        const layout = await page.evaluate(`(() => {
          const r = (id) => document.getElementById(id).getBoundingClientRect();
          return { mainTop: r("main").top, mainBottom: r("main").bottom, progressBottom: r("progress").bottom, titles: r("titles").width };
        })()`);
        f.ok(Math.abs(layout.mainBottom - h) < 1 && Math.abs(layout.mainTop - layout.progressBottom) < 1, where + ": the main area fills what the top bar leaves " + JSON.stringify(layout));
        if (w > h) {
          f.ok(layout.titles >= 120, where + ": room for the song title " + JSON.stringify(layout));
          const screen = await run(page, onScreen, insetsFor(w, h));
          onScreenAt(f, screen, where);
          f.none(screen.scrolled.filter((x) => /^#(bigPlay|prevBtn|stopBtn|nextBtn|clickBtn|autoBtn|saveMix)/.test(x)), where + ": scrolled out of sight");
          f.none(await run(page, mixerOverlaps, "#mixer"), where + " mixer");
          f.none(await run(page, stripOverlaps, "#mixer .ch:not(.sep)"), where + " mixer");
          // While the stage is closed the main area takes no touch: its faders may be short.
          stageFindings(f, await run(page, stageRules, { selector: on ? taps : "#top button", allowCut: dataLines }), where);
        } else {
          f.ok(await page.evaluate("getComputedStyle(document.getElementById('portrait')).display !== 'none'"), where + ": the portrait notice");
          stageFindings(f, await run(page, stageRules, { root: "#portrait" }), where + " portrait notice");
        }
        await shot(page, "controle-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h + (on ? "" : "-fora"));
      }
    }

    // The sub-track screen, its confirmation box and the two panels, sideways.
    for (const [w, h] of phoneSizes.filter(([w, h]) => w > h)) {
      await resize(page, w, h);
      const where = `${w}x${h} ${font}`;
      await page.evaluate("document.querySelector('#mixer .subrow button').click()");
      assert.ok(await until(page, "!document.getElementById('subPanel').classList.contains('hidden')"), where + ": the sub-track screen");
      onScreenAt(f, await run(page, onScreen, insetsFor(w, h)), where + " sub-tracks");
      f.none(await run(page, mixerOverlaps, "#subMixer"), where + " sub-tracks");
      f.none(await run(page, stripOverlaps, "#subMixer .ch"), where + " sub-tracks");
      stageFindings(f, await run(page, stageRules, { root: "#subPanel", selector: taps }), where + " sub-tracks");
      await shot(page, "controle-subfaixas-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h);
      await page.evaluate("document.querySelector('#subMixer .ch:nth-child(2) button.f').click()");
      assert.ok(await until(page, "!document.getElementById('confirm').classList.contains('hidden')"), where + ": the confirmation box");
      stageFindings(f, await run(page, stageRules, { root: "#confirm", selector: taps }), where + " confirmation");
      await shot(page, "controle-confirma-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h);
      await page.evaluate("document.getElementById('cCancel').click(), document.getElementById('subClose').click()");
      for (const [open, panel, close] of [["setBtn", "setPanel", "setClose"], ["msgBtn", "msgPanel", "msgClose"]]) {
        await page.evaluate(`document.getElementById(${JSON.stringify(open)}).click()`);
        assert.ok(await until(page, `!document.getElementById(${JSON.stringify(panel)}).classList.contains("hidden")`), where + ": " + panel);
        onScreenAt(f, await run(page, onScreen, insetsFor(w, h)), where + " " + panel);
        stageFindings(f, await run(page, stageRules, { root: "#" + panel, selector: taps }), where + " " + panel);
        await shot(page, "controle-" + panel + "-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h);
        await page.evaluate(`document.getElementById(${JSON.stringify(close)}).click()`);
      }
    }
  }
  await resize(page, 844, 390);
  f.none(await run(page, insetOnly), "placed by inset alone");
  f.none(await pageErrors(page), "script errors");
  await page.close();
  assert.deepEqual(f.list, []);
});

test("band page: live updates, the menu over the whole height, and the layout at every phone size", async () => {
  const f = findings();
  await host.send("band", band());
  const page = await open("/m?k=" + BAND, 390, 844);
  await page.evaluate("document.getElementById('nameInput').value = 'Baixo', document.getElementById('nameBtn').click()");
  assert.ok(await until(page, "document.getElementById('title').textContent === 'Luz do Dia'"), "the first state");
  await host.send("band", band({ pos: 61 }));
  assert.ok(await until(page, "document.getElementById('time').textContent.startsWith('1:01')"), "a live update");
  await page.evaluate("document.getElementById('menuBtn').click(), document.querySelector('[data-go=letra]').click()");

  const taps = "button, input, textarea, #repList .row";
  const dataLines = ["title", "subtitle"];
  for (const font of phoneFonts) {
    assert.ok(await setFont(page, font), "the engine has " + font + " (fonts-liberation, fonts-dejavu-core)");
    for (const [w, h] of phoneSizes) {
      await resize(page, w, h);
      const where = `${w}x${h} ${font}`;
      const tag = font.split(" ")[0].toLowerCase() + "-" + w + "x" + h;
      await page.evaluate("document.getElementById('menuBtn').click(), document.querySelector('[data-go=letra]').click()");
      onScreenAt(f, await run(page, onScreen, insetsFor(w, h)), where + " lyrics");
      f.ok(await page.evaluate("(() => { const s = document.querySelector('[data-screen=letra]'); return s.scrollHeight > s.clientHeight && s.getBoundingClientRect().bottom <= document.getElementById('bottom').getBoundingClientRect().top + 1; })()"),
                where + ": the lyrics scroll inside their screen");
      stageFindings(f, await run(page, stageRules, { selector: taps, allowCut: dataLines }), where + " lyrics");
      await shot(page, "banda-letra-" + tag);

      await page.evaluate("document.getElementById('menuBtn').click()");
      const menu = await run(page, onScreen, insetsFor(w, h));
      onScreenAt(f, menu, where + " menu");
      f.none(menu.scrolled, where + ": menu items reached only by scrolling");
      const drawer = await page.evaluate("(() => { const r = document.querySelector('#menu .win').getBoundingClientRect(); return [r.top, r.bottom]; })()");
      f.ok(Math.round(drawer[0]) === 0 && Math.round(drawer[1]) === h, where + ": the drawer spans " + drawer.map(Math.round) + ", not the full height");
      stageFindings(f, await run(page, stageRules, { root: "#menu", selector: taps }), where + " menu");
      await shot(page, "banda-menu-" + tag);
      await page.evaluate("document.querySelector('[data-go=rep]').click()");
      assert.ok(await until(page, "document.getElementById('menu').classList.contains('hidden')"));
      stageFindings(f, await run(page, stageRules, { selector: taps, allowCut: dataLines }), where + " setlist");
      await shot(page, "banda-repertorio-" + tag);

      await page.evaluate("document.getElementById('bandNotesBtn').click()");
      assert.ok(await until(page, "!document.getElementById('bandNotes').classList.contains('hidden')"));
      stageFindings(f, await run(page, stageRules, { root: "#bandNotes", selector: taps }), where + " band notes");
      await page.evaluate("document.querySelector('#bandNotes .close').click()");
      assert.ok(await until(page, "document.getElementById('bandNotes').classList.contains('hidden')"));
    }
  }
  f.none(await run(page, insetOnly), "placed by inset alone");
  f.none(await pageErrors(page), "script errors");
  await page.close();
  assert.deepEqual(f.list, []);
});

/** Fader thumbs that reach over their channel's labels or buttons, and sub-track buttons that
    spill out of their row or lose the end of their text. */
function mixerOverlaps (box) {
  const out = [];
  const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  document.querySelectorAll(box + " .ch:not(.sep)").forEach((ch) => {
    const name = ch.querySelector(".name").textContent, thumb = ch.querySelector(".thumb").getBoundingClientRect();
    ch.querySelectorAll(".name, .tag, .subrow, .val, .btns").forEach((x) => {
      if (meets(thumb, x.getBoundingClientRect())) out.push(name + ": the thumb covers ." + x.className + " \"" + x.textContent + "\"");
    });
    const b = ch.querySelector(".subrow button");
    if (!b) return;
    const row = b.parentElement.getBoundingClientRect(), br = b.getBoundingClientRect();
    if (br.top < row.top - 0.5 || br.bottom > row.bottom + 0.5 || br.left < row.left - 0.5 || br.right > row.right + 0.5) out.push(name + ": \"" + b.textContent + "\" spills out of its row");
    const walker = document.createTreeWalker(b, NodeFilter.SHOW_TEXT);
    let last = null;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.trim()) last = n;
    const range = document.createRange();
    range.setStart(last, last.data.length - 1); range.setEnd(last, last.data.length);
    const end = range.getBoundingClientRect();
    if (end.right > br.right + 0.5 || end.bottom > br.bottom + 0.5 || end.top < br.top - 0.5) out.push(name + ": the end of \"" + b.textContent + "\" is cut off");
  });
  return out;
}
