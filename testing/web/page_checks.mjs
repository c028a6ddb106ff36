// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list's web pages in a real browser, for the tests: Debian's Chromium, driven by
// puppeteer-core, with axe-core run in each page. Prints what it found as JSON and exits 0;
// a page that cannot be loaded, a browser that cannot start or a check that runs out of time
// exits non-zero with the reason on standard error, so that no check ever passes unseen.
//
//   node page_checks.mjs TOOLS pages [--quick] FILE...
//       each page at 390 px and 1280 px wide, in the light and the dark scheme: whether it
//       scrolls sideways, every request it made that is not for the page itself, the
//       milliseconds it took to load (`milliseconds`, by the clock on the wall) and the
//       milliseconds of processor time the renderer's main thread spent on it (`busyMilliseconds`:
//       parsing, style, layout, what the page costs whatever else the machine runs), the widths of its tables' columns, how its phone number
//       and header labels lie, axe-core's serious and critical violations and, at 390 px,
//       what the accessibility tree makes of its tables. The pages are served from this
//       machine's loopback address, each in a browser context of its own. --quick, for sites
//       of hundreds of pages: light only, no axe-core, one browser context
//   node page_checks.mjs TOOLS crawl DIR
//       every page reached from DIR/index.html by following links, each link that leads to
//       no page there, and the name and size of every file in the tables of every page
//       reached
//
// TOOLS is the folder tools/web_tools.sh installed the npm packages in.
import { createRequire } from "node:module";
import { existsSync, readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const [tools, mode, ...rest] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(tools), "package.json"));
const puppeteer = require("puppeteer-core");
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// No check may hang a test: the whole run has a limit of its own, and every browser call too.
const kRunLimit = Number(process.env.KIT_PAGE_CHECKS_SECONDS || 600) * 1000;
const kCallLimit = 60 * 1000;
setTimeout(() => {
  console.error(`page_checks: not done after ${kRunLimit / 1000} s`);
  process.exit(3);
}, kRunLimit).unref();

const kWidths = [390, 1280];
const kSchemes = ["light", "dark"];

async function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage"];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args,
    timeout: kCallLimit,
    protocolTimeout: kCallLimit * 2,
  });
}

// A page of the browser (or of a context of it) that records every request it makes.
async function recordingPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(kCallLimit);
  page.setDefaultNavigationTimeout(kCallLimit);
  page.requests = [];
  page.on("request", (request) => page.requests.push(request.url()));
  // The renderer's durations in its main thread's processor time, not the wall's: a busy
  // machine (four tests at once on two cores) makes a page slower to the clock, not costlier.
  page.metricsSession = await page.createCDPSession();
  await page.metricsSession.send("Performance.enable", { timeDomain: "threadTicks" });
  return page;
}

// The pages' folders as a web server on this machine's loopback address serves them, so that
// every request a browser makes of a server shows (an icon it looks for at /favicon.ico):
// `served` is every path asked for.
async function serve(files) {
  const folders = new Set(files.map((file) => path.dirname(path.resolve(file))));
  const server = http.createServer((request, response) => {
    const asked = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    server.served.push(asked);
    const file = path.join("/", asked);
    if (!folders.has(path.dirname(file)) || !file.endsWith(".html") || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(readFileSync(file));
  });
  server.served = [];
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  server.base = `http://127.0.0.1:${server.address().port}`;
  return server;
}

async function load(page, file, server) {
  page.requests.length = 0;
  const where = path.resolve(file);
  const url = server ? server.base + encodeURI(where) : pathToFileURL(where).href;
  if (server) server.served.length = 0;
  const response = await page.goto(url, { waitUntil: "load" });
  if (!response || !response.ok()) throw new Error(`${file}: the browser could not load it`);
  // Until the page is loaded and laid out: from the start of the navigation to the end of a
  // layout that the page's scroll width forces.
  const milliseconds = await page.evaluate(() => {
    void document.scrollingElement.scrollWidth;
    return Math.round(performance.now());
  });
  // Counted from the navigation on: each new document starts its durations at zero.
  const { metrics } = await page.metricsSession.send("Performance.getMetrics");
  const task = metrics.find((metric) => metric.name === "TaskDuration");
  if (!task) throw new Error(`${file}: the browser told no TaskDuration`);
  const busyMilliseconds = Math.round(task.value * 1000);
  // The page itself is the one request it may make; its icon is a data: URL, no request.
  const outside = page.requests.filter((r) => r !== url && !r.startsWith("data:"));
  // A browser may look for an icon after the load: a first visit is given a moment for it.
  if (server) {
    if (page.visited !== true) await new Promise((resolve) => setTimeout(resolve, 100));
    page.visited = true;
    for (const asked of server.served) if (asked !== where) outside.push(server.base + asked);
  }
  return { url, milliseconds, busyMilliseconds, outside };
}

// What the accessibility tree says of the page's tables: how many of each role.
async function tableRoles(page) {
  const client = await page.createCDPSession();
  const { nodes } = await client.send("Accessibility.getFullAXTree");
  await client.detach();
  const counts = { table: 0, row: 0, columnheader: 0, cell: 0 };
  for (const node of nodes) {
    const role = node.role && node.role.value;
    if (role === "gridcell") counts.cell += 1;
    else if (role in counts) counts[role] += 1;
  }
  return counts;
}

async function pages(files) {
  // --quick, for a site of hundreds of pages: the light scheme only, no axe-core, and one
  // browser context for every page (a first visit's requests show for the first page only).
  const quick = files[0] === "--quick";
  if (quick) files = files.slice(1);
  const schemes = quick ? ["light"] : kSchemes;
  const browser = await launch();
  const server = await serve(files);
  const results = [];
  try {
    // Each page in a browser context of its own: what a first visit asks for shows for each.
    let context = null, page = null;
    for (const file of files) {
      if (!quick || !context) {
        if (context) await context.close();
        context = await browser.createBrowserContext();
        page = await recordingPage(context);
      }
      for (const width of kWidths) {
        await page.setViewport({ width, height: 800 });
        for (const scheme of schemes) {
          await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
          results.push(await checkPage(page, file, server, width, scheme, !quick));
        }
      }
    }
    if (context) await context.close();
  } finally {
    server.close();
    await browser.close();
  }
  return { pages: results };
}

async function checkPage(page, file, server, width, scheme, axe) {
  const loaded = await load(page, file, server);
  const result = { file: path.basename(file), width, scheme, ...loaded };
  Object.assign(result, await page.evaluate(() => {
    const root = document.scrollingElement;
    const phoneLabel = [...document.querySelectorAll("dt")].find((dt) => dt.textContent === "Phone");
    const phone = phoneLabel && phoneLabel.nextElementSibling;
    const lines = (element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    };
    const labels = [...document.querySelectorAll("dt")];
    const date = document.querySelector(".files tbody td:nth-child(3)");
    return {
      sideways: root.scrollWidth > root.clientWidth,
      // The columns' widths of every table of files, in pixels.
      columns: [...document.querySelectorAll(".files table")].map(
        (table) => [...table.querySelectorAll("thead th")].map(
          (th) => Math.round(th.getBoundingClientRect().width))),
      phoneLines: phone ? lines(phone) : 0,
      // Whether each label of the header's facts stands above its value.
      labelsAbove: labels.length > 0 && labels.every((dt) => {
        const dd = dt.nextElementSibling;
        return dd && dd.getBoundingClientRect().top >= dt.getBoundingClientRect().bottom - 1;
      }),
      dateLabel: date ? getComputedStyle(date, "::before").content : "",
    };
  }));
  if (axe) {
    await page.evaluate(axeSource);
    const found = await page.evaluate(async () => {
      const report = await window.axe.run(document, { resultTypes: ["violations"] });
      return report.violations.map((v) => ({
        id: v.id,
        impact: v.impact,
        nodes: v.nodes.slice(0, 3).map((n) => n.target.join(" ")),
      }));
    });
    result.violations = found.filter((v) => ["serious", "critical"].includes(v.impact));
    result.minor = found.filter((v) => !["serious", "critical"].includes(v.impact));
  }
  if (axe && width === 390 && scheme === "light") result.roles = await tableRoles(page);
  return result;
}

async function crawl(dir) {
  const browser = await launch();
  const reached = [];
  const missing = [];
  const files = [];
  try {
    const page = await recordingPage(browser);
    const start = pathToFileURL(path.join(path.resolve(dir), "index.html")).href;
    const queue = [start];
    const seen = new Set(queue);
    while (queue.length > 0) {
      const url = queue.shift();
      const file = fileURLToPath(url);
      await load(page, file);
      reached.push(path.basename(file));
      const found = await page.evaluate(() => ({
        links: [...document.querySelectorAll("a[href]")].map((a) => a.href),
        rows: [...document.querySelectorAll(".files tbody tr")].map(
          (tr) => [tr.cells[0].textContent, tr.cells[1].textContent]),
      }));
      for (const [name, size] of found.rows) files.push([path.basename(file), name, size]);
      for (const link of found.links) {
        const target = new URL(link);
        target.hash = "";
        const href = target.href;
        if (seen.has(href)) continue;
        seen.add(href);
        const inSite = target.protocol === "file:" &&
                       path.dirname(fileURLToPath(href)) === path.resolve(dir);
        if (!inSite || !existsSync(fileURLToPath(href))) {
          missing.push(link);
        } else {
          queue.push(href);
        }
      }
    }
  } finally {
    await browser.close();
  }
  return { reached, missing, files };
}

try {
  const modes = { pages, crawl: (args) => crawl(args[0]) };
  if (!modes[mode]) throw new Error(`no mode ${mode} (pages, crawl)`);
  // Out whole before the process ends: standard output may be a pipe.
  const found = JSON.stringify(await modes[mode](rest));
  process.stdout.write(found, () => process.exit(0));
} catch (error) {
  console.error(`page_checks: ${error.message}`);
  process.exit(2);
}
