// Another site's page must not lock a paired phone out: in one engine (chromium, webkit or
// firefox) the phone opens a phone remote's page on the stage computer's LAN address, then a page
// of another host of the network makes the same browser ask the stage with guessed codes (images
// and frames, which carry neither Origin nor Sec-Fetch-* to a plain-http address), so the phone's
// address is locked out. The paired phone's page still plays, reloaded too; guessing stays locked
// out; the session cookie is out of the scripts' reach; and a page opened on an address the
// computer takes while the program runs is served.
//
// Runs in a network namespace of its own (tests/support/run-in-netns.sh full): the stage is
// 10.77.0.1, the other host 10.77.0.2, the new address 10.77.0.9.
// Usage: node cross-site.test.mjs <engine> <trilhora|groovana> <page host program> [artifact dir]
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync } from "node:fs";
import { spawnHost } from "./host.mjs";
import { launchEngine, missing } from "./engines.mjs";
import { hold, pageErrors, tap, until, waitFor } from "./phone-checks.mjs";

const [engineName, program, hostProgram, artifacts = "/tmp/tra-test-artifacts"] = process.argv.slice(2);
const stage = process.env.TRA_NETNS_IP;
if (process.env.TRA_NETNS_MODE !== "full" || !stage) missing("a private network with a LAN address (tests/support/run-in-netns.sh full)");
if (!hostProgram) missing("no page host program");
mkdirSync(artifacts, { recursive: true });

const other = "10.77.0.2", later = "10.77.0.9";
const addAddress = (address) => execFileSync("ip", ["addr", "add", address + "/24", "dev", "veth0"]);
addAddress(other);

// What each program's phone page needs: its page host, the code, a state, when it is live, and
// how a finger makes it send a command.
const programs = {
  trilhora: {
    args: ["admincode2", "bandcode23"],
    code: "admincode2",
    size: [844, 390], // held sideways
    feed: (host) => host.send("control", {
      on: true, playing: false, countIn: false, pos: 12, len: 200, beat: 0, bpb: 4, click: false, clickVol: 0.8, master: 1,
      masterMute: false, monMusic: 0, autoPlay: false, dirty: false, ml: 0.2, show: "Show", idx: 0, total: 1, block: "Bloco 1",
      song: { id: "s1", title: "Luz do Dia", artist: "Banda", bpm: 120, ts: "4/4", key: "E" }, marker: "Verso",
      tracks: [], lv: [], next: null, queue: [], recados: [] }),
    live: "document.getElementById('title').textContent === 'Luz do Dia'",
    refused: "!document.getElementById('codeScreen').classList.contains('hidden')",
    act: (page, host) => hold(page, "#bigPlay", () => host.commandsOf("play").length > 0), // held until it plays
    command: "play",
  },
  groovana: {
    args: ["codigo2345"],
    code: "codigo2345",
    size: [390, 844],
    feed: (host) => host.send("state", {
      on: true, catV: 1, id: "Rock/Balada.ritmo", nome: "Balada", cat: "Rock", tempo: 100, tempoHost: false, compasso: 4,
      metro: false, tocar: 0, fase: "parado", slot: 0, prox: -1, sel: 0, beat: 0, len: 4, grav: false,
      partes: [0, 1, 2, 3].map((s) => ({ s, t: "ABCD"[s], sub: "", tipo: "levada", vazio: false })) }),
    live: "document.getElementById('rname').textContent === 'Balada'",
    refused: "!document.getElementById('stop').hidden",
    act: (page) => tap(page, "#grooves .part:nth-child(3)"),
    command: "press",
  },
}[program];
if (!programs) throw new Error("unknown program " + program);

let host, engine, attacker;
const firstPort = { chromium: 29800, webkit: 29850, firefox: 29900 }[engineName];

/** The other host's page: nine images and nine frames that guess codes on the stage's API and
    on its page, as any site the phone visits could. */
const attackPage = (port) => `<!doctype html><meta charset="utf-8"><title>outra</title><body><script>
  window.__done = 0;
  for (let i = 0; i < 9; i++) {
    const img = new Image();
    img.onload = img.onerror = () => window.__done++;
    img.src = "http://${stage}:${port}/ping?k=chute" + i + "&t=" + Date.now();
    document.body.appendChild(img);
    const frame = document.createElement("iframe");
    frame.onload = () => window.__done++;
    frame.src = "http://${stage}:${port}/?k=chute" + i + "&t=" + Date.now();
    document.body.appendChild(frame);
  }
</script>`;

/** A request from outside any browser, from this computer (the phone's address here): no cookie. */
const statusOf = async (url) => (await fetch(url)).status;

before(async () => {
  host = await spawnHost(hostProgram, [String(firstPort), ...programs.args, "*"]);
  attacker = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(attackPage(host.port));
  });
  await new Promise((resolve) => attacker.listen(8080, other, resolve));
  engine = await launchEngine(engineName);
  console.log("engine: " + engine.version);
});
after(async () => {
  if (engine) await engine.close();
  if (attacker) attacker.close();
  if (host) await host.stop();
});

test("another site's guesses lock the address out, not the paired phone", async () => {
  const stageUrl = "http://" + stage + ":" + host.port + "/?k=" + programs.code;
  await programs.feed(host);

  // The computer joins another network while the program runs: a page opened there is served.
  addAddress(later);
  let phone = await engine.newPage(...programs.size);
  await phone.goto("http://" + later + ":" + host.port + "/?k=" + programs.code);
  assert.ok(await until(phone, programs.live), "the page on the new address is live");

  // The phone opens the stage's page: its code pairs it.
  await phone.goto(stageUrl);
  assert.ok(await until(phone, programs.live), "the page is live");
  assert.equal(await phone.evaluate("document.cookie"), "", "the session is out of the scripts' reach");

  // Another page in the same browser guesses, and the phone's address is locked out.
  const guesses = await engine.newPage(...programs.size);
  await guesses.goto("http://" + other + ":8080/");
  assert.ok(await until(guesses, "window.__done === 18"), "the guesses went out"); // and were answered
  assert.equal(await statusOf(stageUrl.replace("/?", "/ping?")), 429, "the address is locked out");

  // The paired phone plays: the page left open (one view in WebKit: opened again), then reloaded.
  if (engine.name === "webkit") {
    phone = guesses;
    await phone.goto(stageUrl);
  }
  await phone.front();
  for (const step of ["open", "reloaded"]) {
    if (step === "reloaded") await phone.goto(stageUrl);
    assert.ok(await until(phone, programs.live), step + ": live");
    host.commands.length = 0;
    await programs.act(phone, host);
    assert.ok(await waitFor(() => host.commandsOf(programs.command).length > 0), step + ": the command arrived");
    assert.equal(await phone.evaluate(programs.refused), false, step + ": no refusal shown");
  }
  await phone.screenshot(artifacts + "/" + engineName + "-" + program + "-pareado-apos-bloqueio.png");

  // Guessing from the paired page itself stays locked out, and so does the code without the cookie.
  await phone.evaluate("(window.__guess = 0, fetch('ping?k=chute99').then((r) => { window.__guess = r.status; }), 0)");
  assert.ok(await until(phone, "window.__guess === 429"), "a guess with the session");
  assert.equal(await statusOf(stageUrl.replace("/?", "/ping?")), 429, "the code without the session");
  assert.deepEqual(await pageErrors(phone), []);
});
