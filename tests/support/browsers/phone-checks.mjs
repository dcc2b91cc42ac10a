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

export async function until (page, expression, ms = 4000) {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await page.evaluate(expression)) return true; await sleep(25); }
  return false;
}

/** Holds a finger on the element's middle for ms, then lifts it (or the browser cancels it). */
export async function press (page, selector, ms, end = "up") {
  const [x, y] = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  await page.pointer("down", x, y);
  await sleep(ms);
  await page.pointer(end);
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
