// The operator's console in a real browser: headless Chromium (Debian's chromium) driven by
// puppeteer-core against a `sicbo-server api` of this run. A player writes two messages holding
// markup; a wrong key sees no data; the right key finds the thread, shows the messages as
// text (no script runs, no picture loads), and the answer typed in reaches the player's
// feedback history, which the game's chat shows. The key is never part of an address.
//   node console_browser.js --server path/to/sicbo-server [--chromium /usr/bin/chromium] [--shot file.png]
// Exit 0 when every check holds, 77 when no browser is installed.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const assert = require("assert");

const args = process.argv.slice(2);
const arg = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const serverBin = arg("--server");
const chromium = arg("--chromium", "/usr/bin/chromium");
const shot = arg("--shot", "");
if (!serverBin) { console.error("--server is needed"); process.exit(2); }
if (!fs.existsSync(chromium)) { console.log("no browser at " + chromium + ": skipped"); process.exit(77); }
let puppeteer;
try { puppeteer = require("puppeteer-core"); } catch (e) { console.log("no puppeteer-core: skipped"); process.exit(77); }

const KEY = "console-test-key-" + process.pid + "-" + Date.now();
const freePort = () => new Promise((resolve) => {
  const s = net.createServer(); s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function call(base, method, p, body, key) {
  const headers = { "Content-Type": "application/json" };
  if (key) headers.Authorization = "Bearer " + key;
  const res = await fetch(base + p, { method, headers, body: body ? JSON.stringify(body) : undefined });
  return { status: res.status, body: await res.json() };
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sicbo-console-"));
  const port = await freePort();
  const settings = path.join(dir, "settings.json");
  fs.writeFileSync(settings, JSON.stringify({ server: { api: { port, dataDir: dir, operatorKey: KEY, threads: 2,
    registrationBurst: 0, postBurst: 0 } } }));
  const server = spawn(serverBin, ["api"], { env: { ...process.env, SICBO_SETTINGS: settings }, stdio: "inherit" });
  const base = "http://127.0.0.1:" + port;
  let browser;
  const done = (code) => { if (browser) browser.close().catch(() => {}); server.kill(); fs.rmSync(dir, { recursive: true, force: true }); process.exit(code); };
  try {
    for (let i = 0; ; i++) {
      try { if ((await call(base, "GET", "/health")).status === 200) break; } catch (e) { if (i > 100) throw e; }
      await sleep(100);
    }
    const reg = await call(base, "POST", "/usercreate", { username: "Mara", appid: "7" });
    const player = { id: String(reg.body.payload.id), key: reg.body.payload.apikey };
    const script = "<script>window.pwned=1</script> hi";
    const img = "<img src=/x onerror=window.pwned=2> yo";
    for (const message of [script, img]) {
      const r = await call(base, "POST", "/feedback", { appid: "7", userid: player.id, name: "Mara", message,
                                                        location: "", language: "Android", messagetype: "1" }, player.key);
      assert.strictEqual(r.status, 200, JSON.stringify(r.body));
    }

    browser = await puppeteer.launch({ executablePath: chromium, headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--window-size=1280,800"] });
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    const urls = [];
    page.on("request", (r) => urls.push(r.url()));
    const signIn = async (key) => {
      await page.goto(base + "/console/", { waitUntil: "networkidle0" });
      await page.type("#key", key);
      await page.click("#signin-form button");
      await sleep(500);
    };

    // A wrong key: refused, no data on the page, nothing kept.
    await signIn("wrong-" + KEY);
    assert.strictEqual(await page.$eval("#console", (e) => e.hidden), true, "the console opened with a wrong key");
    assert.strictEqual(await page.$$eval("#threads li", (l) => l.length), 0);
    assert.match(await page.$eval("#signin-error", (e) => e.textContent), /refused/);
    assert.strictEqual(await page.evaluate(() => sessionStorage.length), 0);

    // The right key: the thread, shown as text.
    await signIn(KEY);
    await page.waitForSelector("#threads li");
    await page.click("#threads li");
    await page.waitForSelector("#messages li");
    const texts = await page.$$eval("#messages li", (l) => l.map((e) => e.firstChild.textContent));
    assert.deepStrictEqual(texts, [script, img]);
    assert.strictEqual(await page.evaluate(() => window.pwned), undefined, "a player's markup ran");
    assert.strictEqual(await page.$$eval("#messages img, #messages script", (l) => l.length), 0);
    assert.strictEqual(await page.evaluate(() => localStorage.length), 0);
    assert.strictEqual(await page.evaluate((k) => sessionStorage.getItem("sicboOperatorKey") === k, KEY), true);

    // The answer reaches the player's history (what the game's chat fetches).
    await page.type("#reply", "Thanks Mara, fixed");
    await page.click("#reply-form button");
    await page.waitForFunction(() => [...document.querySelectorAll("#messages li.operator")].length === 1);
    if (shot) await page.screenshot({ path: shot });
    const history = await call(base, "GET", "/feedbackhistory/7/" + player.id, null, player.key);
    const last = history.body.payload[history.body.payload.length - 1];
    assert.deepStrictEqual([last.messagetype, last.message], ["2", "Thanks Mara, fixed"]);

    for (const u of urls) assert(!u.includes(KEY), "the key went into an address: " + u);
    assert(!urls.some((u) => u.endsWith("/x")), "a player's picture was loaded");
    console.log("console in the browser: ok (" + urls.length + " requests)");
    done(0);
  } catch (e) {
    console.error(e.stack || e);
    done(1);
  }
})();
