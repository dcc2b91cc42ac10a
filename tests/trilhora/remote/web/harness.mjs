// The browser tests' harness: the page host (the real phone server on 127.0.0.1, driven through
// its standard input) and Debian's chromium through playwright-core, held sideways or upright
// like a phone. Exits with 77 (skipped) when the browser or the library is missing.
import { existsSync } from "node:fs";
import { spawnHost } from "../../../support/browsers/host.mjs";

export const chromiumPath = process.env.TRA_CHROMIUM || "/usr/bin/chromium";

export async function loadPlaywright () {
  if (!existsSync(chromiumPath) || !process.env.TRA_PAGE_HOST) {
    console.log("SKIPPED: no chromium at " + chromiumPath + " or no page host");
    process.exit(77);
  }
  try {
    return await import("playwright-core");
  } catch (e) {
    console.log("SKIPPED: playwright-core is not installed (scripts/install-deps.sh installs it)");
    process.exit(77);
  }
}

export const ADMIN = "admincode2";
export const BAND = "bandcode23";

/** Starts a page host on the first free port from firstPort. */
export const startHost = (firstPort) => spawnHost(process.env.TRA_PAGE_HOST, [String(firstPort), ADMIN, BAND]);

export const sideways = { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
export const upright = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

export async function launch (playwright) {
  return playwright.chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox"] });
}

export const artifacts = process.env.TRA_TEST_OUTPUT_DIR || "/tmp/tra-test-artifacts";

/** Waits until fn (possibly async) holds; the bound only catches a hang (a busy computer can
    take seconds to load a page or deliver a request). */
export const waitFor = async (fn, ms = 60000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await fn()) return true; await new Promise((r) => setTimeout(r, 20)); }
  return false;
};
