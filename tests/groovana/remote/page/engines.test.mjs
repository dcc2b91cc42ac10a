// The drum machine's phone page in one engine (argument: chromium, webkit or firefox), served by
// the real phone server, at the sizes of the phones bands carry with a notch's safe areas: no
// script error, live updates, parts act on the touch and a held "+" repeats, every button of the
// visible screen (also with the rhythm list open) inside the safe part of the screen, and, in a
// font with Arial's metrics and in the wide DejaVu Sans, for a recorded loop, a MIDI-loop folder
// with four grooves and all 13 parts: part names and STOP whole, targets of 44 x 44 px, no text
// under 12 px or under its contrast.
// Usage: node engines.test.mjs <engine> <artifact dir>
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { spawnHost } from "../../../support/browsers/host.mjs";
import { launchEngine, missing, requireFonts } from "../../../support/browsers/engines.mjs";
import { findings, frames, hold, insetOnly, insetsFor, onScreen, pageErrors, pageTime, phoneFonts, phoneSizes, recordCommands, run, sentCommands, setFont, setInsets, stageFindings, stageRules, tap, until, waitFor } from "../../../support/browsers/phone-checks.mjs";

const [engineName, artifacts = "/tmp/tra-test-artifacts"] = process.argv.slice(2);
if (!process.env.GROOVANA_PAGE_HOST) missing("no page host (GROOVANA_PAGE_HOST)");
requireFonts(phoneFonts);
const engine = await launchEngine(engineName);
const KEY = "codigo2345";
let host;
mkdirSync(artifacts, { recursive: true });

const part = (s, t, sub = "") => ({ s, t, sub, tipo: s < 8 ? "levada" : s < 12 ? "virada" : "final", vazio: false });
const state = (extra = {}) => ({
  on: true, catV: 1, id: "Sertanejo/Balada.ritmo", nome: "Balada Sertaneja", cat: "Sertanejo", tempo: 92, tempoHost: false,
  compasso: 4, metro: true, tocar: 0, fase: "tocando", slot: 1, prox: 8, sel: 1, beat: 1.5, len: 4, grav: false,
  partes: [part(0, "A"), part(1, "B", "nota D1"), part(2, "C"), part(3, "D"), part(8, "V1"), part(9, "V2"), part(10, "V3"), part(12, "Final")],
  ...extra
});
// A MIDI-loop folder with four grooves (names "Levada n", small lines from the file names) and an
// external-instrument loop with every part.
const numbered = (s) => (s < 8 ? "Levada " + (s + 1) : s < 12 ? "Virada " + (s - 7) : "Final");
const midiFolder = state({ id: "Pop/Grooves", nome: "Pop Grooves", cat: "Pop", slot: 0, prox: 9, sel: 0,
                           partes: [0, 1, 2, 3, 8, 9, 10, 11, 12].map((s) => part(s, numbered(s), s < 8 ? "groove " + (s + 1) : s < 12 ? "fill " + (s - 7) : "final")) });
const external = state({ id: "Rock/Kontakt", nome: "Rock Kontakt", cat: "Rock", tocar: -1, slot: 3, prox: 12, sel: 3,
                         partes: Array.from({ length: 13 }, (_, s) => part(s, numbered(s), "nota " + ["C1", "D1", "F#1", "A#1"][s % 4])) });
const loops = [["gravado", state()], ["midi", midiFolder], ["externo", external]];
const catalog = { v: 1, cats: [{ nome: "Sertanejo", itens: [{ id: "Sertanejo/Balada.ritmo", nome: "Balada Sertaneja", tipo: "gravado" }, { id: "Sertanejo/Moda.ritmo", nome: "Moda", tipo: "midi" }] },
                               { nome: "Rock", itens: Array.from({ length: 12 }, (_, i) => ({ id: "Rock/" + i, nome: "Rock " + (i + 1), tipo: "kontakt" })) }] };

before(async () => {
  host = await spawnHost(process.env.GROOVANA_PAGE_HOST, [String({ chromium: 29600, webkit: 29650, firefox: 29700 }[engineName]), KEY]);
  console.log("engine: " + engine.version);
});
after(async () => { await engine.close(); await host.stop(); });

test("live updates, parts on the touch, a held + repeats, and the layout at every phone size", async () => {
  const f = findings();
  await host.send("catalog", catalog);
  await host.send("state", state());
  const page = await engine.newPage(390, 844);
  await page.goto(host.base + "/?k=" + KEY);
  assert.ok(await until(page, "document.getElementById('rname').textContent === 'Balada Sertaneja'"), "the first state");
  await host.send("state", state({ tempo: 97 }));
  assert.ok(await until(page, "document.getElementById('tempo').textContent === '97'"), "a live update");

  f.none(await page.evaluate("['tminus', 'tplus'].filter((id) => getComputedStyle(document.getElementById(id)).touchAction !== 'none')"),
         "touch-action of the repeating tempo buttons is not none");
  // A part acts on the touch.
  await recordCommands(page);
  await tap(page, "#grooves .part:nth-child(3)");
  assert.ok(await waitFor(() => host.commandsOf("press").length > 0), "a touched part sends its command");
  assert.deepEqual(host.commandsOf("press").map((c) => c.s), [2]);
  assert.deepEqual((await sentCommands(page, "press")).map((x) => x.during), ["pointerdown"], "the part acts on the touch");

  // A tap on "+" is one step. Held, it sends at once, on the touch, repeats after a moment from
  // the page's timer while held, and stops when let go. The times are the page's own clock:
  // a busy computer only makes them longer.
  const tempoSent = async () => (await sentCommands(page, "tempo")).length;
  await recordCommands(page);
  await tap(page, "#tplus");
  assert.ok(await pageTime(page, 600), "the page's timers ran");
  assert.equal(await tempoSent(), 1, "a tap on + is one step");
  await recordCommands(page);
  assert.ok(await hold(page, "#tplus", async () => (await tempoSent()) >= 3), "a held + repeats: " + (await tempoSent()));
  assert.ok(await until(page, "!document.getElementById('tplus').classList.contains('down')"), "the + was let go");
  const sent = await sentCommands(page, "tempo");
  assert.equal(sent[0].during, "pointerdown", "a held + sends at once, on the touch");
  assert.ok(sent.slice(1).every((x) => x.during !== "pointerdown"), "the repeats come from the page's timer: " + JSON.stringify(sent));
  assert.ok(sent.every((x) => x.body.d === 1), "+ raises the tempo: " + JSON.stringify(sent));
  assert.ok(sent[1].at - sent[0].at >= 400, "the repeat starts after a moment, not at once: " + JSON.stringify(sent));
  assert.ok(sent.slice(2).every((x, i) => x.at - sent[i + 1].at >= 100), "the repeats come one by one: " + JSON.stringify(sent));
  assert.ok(await pageTime(page, 600), "the page's timers ran"); // a repeat still running would have fired meanwhile
  assert.equal(await tempoSent(), sent.length, "a + let go stops repeating");
  assert.ok(await waitFor(() => host.commandsOf("tempo").length === 1 + sent.length), "the server got every tempo command: " + host.commandsOf("tempo").length + " of " + (1 + sent.length));

  for (const font of phoneFonts) {
    assert.ok(await setFont(page, font), "the engine has " + font + " (fonts-liberation, fonts-dejavu-core)");
    for (const [loop, loopState] of loops) {
      await host.send("state", loopState);
      assert.ok(await until(page, `document.getElementById("rname").textContent === ${JSON.stringify(loopState.nome)}`), loop + ": the state");
      for (const [w, h] of phoneSizes) {
        await page.resize(w, h);
        await setInsets(page, insetsFor(w, h));
        assert.ok(await until(page, `innerWidth === ${w} && innerHeight === ${h}`), "the page took " + w + " x " + h);
        assert.ok(await frames(page), "the page drew its frames");
        const where = w + "x" + h + " " + font + " " + loop;
        const main = await run(page, onScreen, insetsFor(w, h));
        f.none(main.problems, where);
        f.ok(main.checked >= 12, where + ": the buttons are there");
        f.none(main.scrolled, where + ": reached only by scrolling");
        stageFindings(f, await run(page, stageRules, {}), where);
        await page.screenshot(artifacts + "/" + engineName + "-groovana-" + loop + "-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h + ".png");
      }
    }
    for (const [w, h] of phoneSizes) {
      await page.resize(w, h);
      await setInsets(page, insetsFor(w, h));
      assert.ok(await frames(page), "the page drew its frames");
      const where = w + "x" + h + " " + font + " rhythm list";
      await page.evaluate("document.getElementById('rhythm').click()");
      assert.ok(await until(page, "document.querySelectorAll('#list .loop').length === 14"), where);
      f.none((await run(page, onScreen, insetsFor(w, h))).problems, where);
      stageFindings(f, await run(page, stageRules, { root: "#backdrop" }), where);
      await page.screenshot(artifacts + "/" + engineName + "-groovana-lista-" + font.split(" ")[0].toLowerCase() + "-" + w + "x" + h + ".png");
      await page.evaluate("document.getElementById('close').click()");
    }
  }
  f.none(await run(page, insetOnly), "placed by inset alone");
  f.none(await pageErrors(page), "script errors");
  await page.close();
  assert.deepEqual(f.list, []);
});
