// What every phone page must hold on a phone, checked from inside the page in any engine: the
// phone sizes and their safe areas (set through the pages' --safe-* properties by a test
// stylesheet, as a notched phone would), every button and fader of the visible screen inside
// the viewport minus the safe areas, overlays that do not lean on the `inset` shorthand alone,
// and the script errors the page met.

/** Portrait and landscape sizes of the phones bands carry (iPhone 12-15, 8/SE 2, SE 1). */
export const phoneSizes = [[390, 844], [844, 390], [667, 375], [568, 320]];

/** A notched phone: status bar and home indicator upright, the notch at both sides sideways. */
export const insetsFor = (width, height) => (width < height ? { top: 47, right: 0, bottom: 34, left: 0 }
                                                              : { top: 0, right: 47, bottom: 21, left: 47 });

export const setInsets = (page, i) => page.evaluate(`(() => {
  let s = document.getElementById("test-safe-areas");
  if (!s) { s = document.createElement("style"); s.id = "test-safe-areas"; document.head.appendChild(s); }
  s.textContent = ":root { --safe-top: ${i.top}px; --safe-right: ${i.right}px; --safe-bottom: ${i.bottom}px; --safe-left: ${i.left}px; }";
  return getComputedStyle(document.documentElement).getPropertyValue("--safe-left").trim();
})()`);

/** Runs fn (a function without free variables) in the page with the given arguments. */
export const run = (page, fn, ...args) => page.evaluate("(" + fn.toString() + ")(" + args.map((a) => JSON.stringify(a)).join(", ") + ")");

/** Every button, fader and text field shown on screen, with its problem: outside the safe box,
    or covered by something that is not a layer above it. Parts scrolled away inside a container
    that scrolls that way are reached by scrolling and come back in "scrolled". */
export function onScreen (insets, selector) {
  const W = innerWidth, H = innerHeight;
  const box = { left: insets.left, top: insets.top, right: W - insets.right, bottom: H - insets.bottom };
  const label = (e) => (e.id ? "#" + e.id : e.tagName.toLowerCase() + [...e.classList].map((c) => "." + c).join("")) +
                       " \"" + (e.textContent || e.placeholder || "").trim().replace(/\s+/g, " ").slice(0, 24) + "\"";
  const layerOf = (e) => { for (let a = e; a; a = a.parentElement) if (getComputedStyle(a).position === "fixed") return a; return null; };
  const problems = [], scrolled = [];
  let checked = 0;
  for (const e of document.querySelectorAll(selector || "button, .fader, input, textarea")) {
    if (e.getClientRects().length === 0 || getComputedStyle(e).visibility === "hidden") continue;
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    let { left, top, right, bottom } = r;
    for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      // Clipped to the content box: what scrolls under the container's padding can scroll clear of it.
      const s = getComputedStyle(a), c = a.getBoundingClientRect(), px = (v) => parseFloat(v) || 0;
      const x0 = c.left + a.clientLeft + px(s.paddingLeft), x1 = c.left + a.clientLeft + a.clientWidth - px(s.paddingRight);
      const y0 = c.top + a.clientTop + px(s.paddingTop), y1 = c.top + a.clientTop + a.clientHeight - px(s.paddingBottom);
      if (/auto|scroll/.test(s.overflowX) && a.scrollWidth > a.clientWidth + 1) { left = Math.max(left, x0); right = Math.min(right, x1); }
      if (/auto|scroll/.test(s.overflowY) && a.scrollHeight > a.clientHeight + 1) { top = Math.max(top, y0); bottom = Math.min(bottom, y1); }
    }
    if (right - left < 1 || bottom - top < 1) { scrolled.push(label(e)); continue; }
    const vl = Math.max(0, left), vr = Math.min(W, right), vt = Math.max(0, top), vb = Math.min(H, bottom);
    const hit = vr - vl >= 1 && vb - vt >= 1 ? document.elementFromPoint((vl + vr) / 2, (vt + vb) / 2) : null;
    const related = hit && (e.contains(hit) || hit.contains(e));
    const layer = hit && !related ? layerOf(hit) : null;
    if (layer && !layer.contains(e)) continue; // under a layer: not on the visible screen
    checked++;
    const at = [left, top, right, bottom].map(Math.round).join(",");
    if (left < box.left - 0.5 || top < box.top - 0.5 || right > box.right + 0.5 || bottom > box.bottom + 0.5)
      problems.push(label(e) + " at " + at + " outside " + [box.left, box.top, box.right, box.bottom].join(","));
    else if (hit && !related) problems.push(label(e) + " at " + at + " covered by " + label(hit));
  }
  return { checked, problems, scrolled };
}

/** Elements whose place changes in an engine that ignores the `inset` shorthand (Safari before
    iOS 14.5): the computed sides of every element, before and after the shorthand is taken out
    of the page's styles. */
export function insetOnly () {
  const sides = () => [...document.querySelectorAll("*")].map((e) => { const s = getComputedStyle(e); return [s.top, s.right, s.bottom, s.left].join(" "); });
  const before = sides();
  const styles = [...document.querySelectorAll("style")].filter((s) => s.id !== "test-safe-areas");
  const texts = styles.map((s) => s.textContent);
  styles.forEach((s) => { s.textContent = s.textContent.replace(/\/\*[\s\S]*?\*\//g, "").replace(/(^|[;{\s])inset\s*:[^;}]*;?/g, "$1"); });
  const after = sides();
  styles.forEach((s, i) => { s.textContent = texts[i]; });
  const all = [...document.querySelectorAll("*")];
  return before.map((b, i) => (b === after[i] ? null : (all[i].id ? "#" + all[i].id : all[i].tagName.toLowerCase() + "." + all[i].className) + ": " + b + " -> " + after[i]))
               .filter((x) => x);
}

export const pageErrors = (page) => page.evaluate("window.__pageErrors || ['the error recorder did not run']");

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The bound of a wait for an event: only a hang reaches it. A busy computer can take seconds to
    load a page, run its timers or deliver a request. */
export const hangLimitMs = 60000;

/** Waits until the condition (a function, possibly async) holds; false when the bound passed. */
export async function waitFor (condition, ms = hangLimitMs) {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await condition()) return true; await sleep(25); }
  return false;
}

/** Waits until the expression holds in the page. */
export const until = (page, expression, ms = hangLimitMs) => waitFor(() => page.evaluate(expression), ms);

/** Waits in the page itself for ms of its own time, on its own timer: once this returns, every
    timer the page had set to fire before then has fired (timers run in the order they are due). */
export async function pageTime (page, ms) {
  const key = "__slept" + Math.random().toString(36).slice(2);
  await page.evaluate(`(window.${key} = false, setTimeout(() => { window.${key} = true; }, ${ms}), 0)`);
  return until(page, "window." + key);
}

/** Waits until the page has drawn three more frames: what it does on a resize (its resize
    handlers and resize observers, and the animation frame they ask for) is done by then. */
export async function frames (page, count = 3) {
  const key = "__frames" + Math.random().toString(36).slice(2);
  await page.evaluate(`(window.${key} = false, (function next (n) { requestAnimationFrame(() => { if (n > 1) next(n - 1); else window.${key} = true; }); })(${count}), 0)`);
  return until(page, "window." + key);
}

/** Records in the page each command it sends (a POST to "cmd"), with the event the page was
    handling when it sent it ("pointerdown" for one sent on the touch, null for one sent by a
    timer) and the page's clock then (performance.now(), ms): window.__sent; and the page's
    clock at the last finger down: window.__downAt. Recording starts again on each call. */
export const recordCommands = (page) => page.evaluate(`(() => {
  window.__sent = [];
  if (!window.__recording) {
    window.__recording = true;
    addEventListener("pointerdown", () => { window.__downAt = performance.now(); }, true);
    const real = window.fetch;
    window.fetch = function (url, init) {
      if (String(url).split("?")[0].split("/").pop() === "cmd") {
        let body = null;
        try { body = JSON.parse(init && init.body); } catch (e) {}
        window.__sent.push({ body, during: window.event ? window.event.type : null, at: performance.now() });
      }
      return real.apply(this, arguments);
    };
  }
  return true;
})()`);

/** The commands of that kind the page sent since recordCommands. */
export const sentCommands = (page, c) => page.evaluate(`window.__sent.filter((x) => x.body && x.body.c === ${JSON.stringify(c)})`);

const middleOf = (page, selector) => page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);

/** A short touch on the element's middle: the finger goes down and is lifted (or the browser
    cancels the touch) in one task of the page, so that none of the page's timers runs between
    them however busy the computer is. */
export async function tap (page, selector, end = "up") {
  const [x, y] = await middleOf(page, selector);
  const last = end === "cancel" ? "pointercancel" : "pointerup";
  await page.evaluate(`(__synthetic("pointerdown", ${x}, ${y}), __synthetic("${last}", ${x}, ${y}), 0)`);
}

/** Holds a finger on the element's middle until the condition (a function, possibly async)
    holds, then lifts it; false when the condition did not come within the bound. */
export async function hold (page, selector, condition, ms = hangLimitMs) {
  const [x, y] = await middleOf(page, selector);
  await page.pointer("down", x, y);
  const held = await waitFor(condition, ms);
  await page.pointer("up");
  return held;
}

/** Gathers every failed check of a test, so one run shows all that is wrong on a page. */
export function findings () {
  const list = [];
  return {
    list,
    ok (condition, what) { if (!condition) list.push(what); return !!condition; },
    none (items, what) { if (items.length) list.push(what + ": " + items.join("; ")); },
  };
}

/** The two kinds of phone font a page must hold with: one with Arial's metrics (Liberation Sans,
    about as wide as the phones' own system fonts) and the wide DejaVu Sans. */
export const phoneFonts = ["Liberation Sans", "DejaVu Sans"];

/** Sets every text of the page in the given font, as a phone whose system font it is would, and
    answers whether the engine has that font at all (its text measures other than the fallback's). */
export const setFont = (page, family) => page.evaluate(`((family) => {
  let s = document.getElementById("test-font");
  if (!s) { s = document.createElement("style"); s.id = "test-font"; document.head.appendChild(s); }
  s.textContent = "* { font-family: '" + family + "', monospace !important; }";
  const c = document.createElement("canvas").getContext("2d");
  const width = (f) => { c.font = "20px " + f; return c.measureText("Levada 1 Guitarra").width; };
  return width("'" + family + "', monospace") !== width("monospace");
})(${JSON.stringify(family)})`);

/** What a musician meets on a stage: every control that the selector names smaller than min x min
    CSS px, texts under 12 px, texts whose contrast with what is behind them is under 4.5:1 (3:1
    for large text), and labels whose text is cut: ellipsised, or running out of a box that clips
    it. Only the screen shown counts: root is the layer in front ("body" for the page itself,
    whose layers, fixed boxes over half the screen, then do not count); controls inside it
    scrolled away count too. allowCut names the ids of data lines that end in an ellipsis by
    design. */
export function stageRules ({ root = "body", selector = "button, .fader, input, textarea", min = 44, allowCut = [] } = {}) {
  const top = document.querySelector(root);
  const label = (e) => (e.id ? "#" + e.id : e.tagName.toLowerCase() + [...e.classList].map((c) => "." + c).join("")) +
                       " \"" + (e.textContent || e.placeholder || "").trim().replace(/\s+/g, " ").slice(0, 24) + "\"";
  // A fixed box over half the screen or more is a layer of its own; smaller ones (a toolbar, a
  // note) belong to the screen under them.
  const layer = (a) => { const r = a.getBoundingClientRect(); return getComputedStyle(a).position === "fixed" && r.width * r.height >= innerWidth * innerHeight / 2; };
  const inScope = (e) => {
    if (!top.contains(e)) return false;
    for (let a = e; a && a !== top; a = a.parentElement) if (layer(a)) return false;
    return true;
  };
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const small = [], tiny = [], faint = [], cut = [];

  for (const e of top.querySelectorAll(selector)) {
    if (!inScope(e) || !shown(e)) continue;
    const r = e.getBoundingClientRect();
    if (r.width < min - 0.5 || r.height < min - 0.5) small.push(label(e) + " " + Math.round(r.width) + "x" + Math.round(r.height));
  }

  const rgba = (t) => { const m = t.match(/[\d.]+/g) || [0, 0, 0, 0]; return [+m[0], +m[1], +m[2], m[3] === undefined ? 1 : +m[3]]; };
  const over = (fg, bg) => [0, 1, 2].map((i) => fg[i] * fg[3] + bg[i] * (1 - fg[3])).concat(1);
  const lum = (c) => { const l = c.slice(0, 3).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
                       return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]; };
  const behind = (e) => {
    const layers = [];
    for (let a = e; a; a = a.parentElement) {
      const b = rgba(getComputedStyle(a).backgroundColor);
      if (b[3] > 0) layers.push(b);
      if (b[3] >= 1) break;
    }
    return layers.reverse().reduce((acc, b) => over(b, acc), [255, 255, 255, 1]);
  };
  const faded = (e) => { for (let a = e; a; a = a.parentElement) if (parseFloat(getComputedStyle(a).opacity) < 1) return true; return false; };
  const allowed = (e) => { for (let a = e; a; a = a.parentElement) if (a.id && allowCut.includes(a.id)) return true; return false; };
  const seen = new Set();
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const e = n.parentElement;
    if (!n.data.trim() || !inScope(e) || !shown(e) || /^(SCRIPT|STYLE)$/.test(e.tagName)) continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    const s = getComputedStyle(e), size = parseFloat(s.fontSize), bold = parseInt(s.fontWeight, 10) >= 700;
    // A glyph box is taller than a tight line: only its line's height counts against a clipping box.
    const line = parseFloat(s.lineHeight) || 0;
    const rects = [...range.getClientRects()].filter((q) => q.width > 0 && q.height > 0).map((q) => {
      const trim = line && q.height > line ? (q.height - line) / 2 : 0;
      return { left: q.left, right: q.right, top: q.top + trim, bottom: q.bottom - trim };
    });
    if (!rects.length) continue;
    if (size < 11.95) tiny.push(label(e) + " " + s.fontSize);
    if (!faded(e)) {
      const fg = rgba(s.color), bg = behind(e), ink = over(fg, bg);
      const ratio = (Math.max(lum(ink), lum(bg)) + 0.05) / (Math.min(lum(ink), lum(bg)) + 0.05);
      const need = size >= 24 || (bold && size >= 18.66) ? 3 : 4.5;
      if (ratio < need - 0.005) faint.push(label(e) + " " + ratio.toFixed(2) + ":1");
    }
    if (allowed(e) || seen.has(e)) continue;
    // Cut: an ellipsis shown by the block that holds the text, or text outside a box that clips it.
    let why = null;
    for (let a = e, i = 0; a && i < 4 && !why; a = a.parentElement, i++) {
      const t = getComputedStyle(a);
      if (t.textOverflow === "ellipsis" && t.overflowX !== "visible" && a.scrollWidth > a.clientWidth + 0.5) why = "ellipsised";
    }
    // Up to the first box that scrolls that way: what lies beyond it is reached by scrolling.
    let alongX = true, alongY = true;
    for (let a = e; a && !why && (alongX || alongY); a = a.parentElement) {
      const t = getComputedStyle(a), c = a.getBoundingClientRect();
      const x0 = c.left + a.clientLeft, x1 = x0 + a.clientWidth, y0 = c.top + a.clientTop, y1 = y0 + a.clientHeight;
      const clipX = alongX && /hidden|clip/.test(t.overflowX), clipY = alongY && /hidden|clip/.test(t.overflowY);
      if (rects.some((q) => (clipX && (q.left < x0 - 0.5 || q.right > x1 + 0.5)) || (clipY && (q.top < y0 - 0.5 || q.bottom > y1 + 0.5))))
        why = "runs out of " + label(a);
      if (/auto|scroll/.test(t.overflowX)) alongX = false;
      if (/auto|scroll/.test(t.overflowY)) alongY = false;
    }
    if (why) { seen.add(e); cut.push(label(e) + " " + why); }
  }
  return { small, tiny, faint, cut };
}

/** Adds the findings of stageRules to a findings list. */
export function stageFindings (f, rules, where) {
  f.none(rules.small, where + ": targets under 44 x 44 px");
  f.none(rules.tiny, where + ": text under 12 px");
  f.none(rules.faint, where + ": text under its contrast");
  f.none(rules.cut, where + ": cut labels");
}

/** Channel strips (the selector names them) that overlap or touch one another, and the buttons,
    faders and texts of a strip that reach outside it or over one another. */
export function stripOverlaps (strips) {
  const out = [];
  const meets = (a, b, gap = 0) => a.left < b.right + gap - 0.5 && b.left < a.right + gap - 0.5 && a.top < b.bottom + gap - 0.5 && b.top < a.bottom + gap - 0.5;
  const name = (ch) => (ch.querySelector(".name") || ch).textContent.trim();
  const all = [...document.querySelectorAll(strips)].filter((ch) => ch.getClientRects().length);
  all.forEach((ch, i) => {
    const box = ch.getBoundingClientRect();
    all.slice(i + 1).forEach((other) => { if (meets(box, other.getBoundingClientRect(), 1)) out.push(name(ch) + " touches " + name(other)); });
    const parts = [...ch.querySelectorAll("button, .fader, .name, .tag, .val")].filter((x) => x.getClientRects().length && (x.textContent.trim() !== "" || x.matches("button, .fader")));
    parts.forEach((x, j) => {
      const r = x.getBoundingClientRect();
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5)
        out.push(name(ch) + ": \"" + x.textContent.trim() + "\" reaches out of its strip");
      parts.slice(j + 1).forEach((y) => {
        if (!x.contains(y) && !y.contains(x) && meets(r, y.getBoundingClientRect())) out.push(name(ch) + ": \"" + x.textContent.trim() + "\" over \"" + y.textContent.trim() + "\"");
      });
    });
  });
  return out;
}
