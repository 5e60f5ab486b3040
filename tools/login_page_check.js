#!/usr/bin/env node
// The social network's login page in a real browser: starts `sicbo-server social` on a port of
// the system's choosing, listens as the game does on a loopback port, opens the login page in
// headless Chromium (Debian's, through puppeteer-core) with a PKCE challenge, creates a user
// on the page's form, and expects the browser to land on the loopback listener with a code and
// the state; then exchanges the code with the verifier and reads "me". With --shot FILE the
// filled-in page is saved as a picture. Exit 0 on success, 1 on failure, 77 when
// puppeteer-core or Chromium is missing.
//   node tools/login_page_check.js --server build/server/sicbo-server [--shot page.png]
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  console.error('login_page_check: puppeteer-core is not installed (npm install in tools/)');
  process.exit(77);
}
const chromium = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
if (!chromium) {
  console.error('login_page_check: no Chromium (apt-get install chromium)');
  process.exit(77);
}
const args = process.argv.slice(2);
const arg = (name) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : undefined);
const serverPath = arg('--server');
if (!serverPath) {
  console.error('usage: login_page_check.js --server path/to/sicbo-server [--shot page.png]');
  process.exit(2);
}

const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'login-page-'));
fs.writeFileSync(path.join(workDir, 'settings.json'),
                 JSON.stringify({ server: { social: { passwordIterations: 1000, threads: 2 } } }));
const env = Object.assign({}, process.env, { SICBO_SETTINGS: path.join(workDir, 'settings.json') });
const server = spawn(serverPath, ['social', '--port', '0', '--data', workDir], { env });
let browser, listener;
const finish = (code, why) => {
  if (why) console.error('login_page_check: ' + why);
  const done = () => {
    server.kill('SIGTERM');
    if (listener) listener.close();
    fs.rmSync(workDir, { recursive: true, force: true });
    process.exit(code);
  };
  if (browser) browser.close().then(done, done); else done();
};
setTimeout(() => finish(1, 'timed out'), 60000).unref();

const b64url = (buf) => buf.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

async function check(base) {
  // The game's side: a verifier, its challenge, a state, and the loopback listener.
  const verifier = b64url(crypto.randomBytes(32));
  const challenge = b64url(crypto.createHash('sha256').update(verifier).digest());
  const state = b64url(crypto.randomBytes(16));
  let redirected;
  listener = http.createServer((req, res) => {
    // Only the redirect counts: the browser also asks this page's host for its icon, which
    // may come after the redirect and must not take its place.
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname !== '/signed-in') {
      res.writeHead(404);
      res.end();
      return;
    }
    redirected = url;
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<p>signed in</p>');
  });
  await new Promise((ok) => listener.listen(0, '127.0.0.1', ok));
  const redirectUri = `http://127.0.0.1:${listener.address().port}/signed-in`;
  const login = `${base}oauth/authorize?response_type=code&client_id=sicbo&redirect_uri=${
    encodeURIComponent(redirectUri)}&code_challenge=${challenge}&code_challenge_method=S256&state=${
    state}&scope=public_profile%2Cuser_friends`;

  browser = await puppeteer.launch({ executablePath: chromium, headless: true,
                                     args: ['--no-sandbox', '--disable-gpu', '--no-first-run'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const shown = await page.goto(login);
  if (shown.status() !== 200) throw new Error('the login page answered ' + shown.status());
  if ((await page.title()) !== 'Sign in') throw new Error('the page is not the login page: ' + (await page.title()));
  await page.type('#name', 'Ann Lee');
  await page.type('#password', 'pw-ann-lee');
  const shot = arg('--shot');
  if (shot) await page.screenshot({ path: shot });
  await Promise.all([page.waitForNavigation(), page.click('#create')]);
  if (!redirected || redirected.pathname !== '/signed-in') throw new Error('the browser did not come back to the game');
  if (redirected.searchParams.get('state') !== state) throw new Error('the state did not come back');
  const code = redirected.searchParams.get('code');
  if (!code) throw new Error('no code in the redirect');

  const token = await fetch(base + 'oauth/access_token', {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: `grant_type=authorization_code&client_id=sicbo&code=${code}&redirect_uri=${
      encodeURIComponent(redirectUri)}&code_verifier=${verifier}`,
  }).then((r) => r.json());
  if (!token.access_token) throw new Error('no token: ' + JSON.stringify(token));
  const me = await fetch(base + 'me?fields=id,name', { headers: { Authorization: 'Bearer ' + token.access_token } })
    .then((r) => r.json());
  if (me.name !== 'Ann Lee' || me.id !== token.user_id) throw new Error('me: ' + JSON.stringify(me));
  console.log('login_page_check: the page rendered, signed in and redirected; me is ' + me.id);
}

let out = '';
server.stdout.on('data', (d) => {
  out += d;
  const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
  if (m && !check.started) {
    check.started = true;
    check(m[1]).then(() => finish(0), (e) => finish(1, e.message));
  }
});
server.stderr.on('data', (d) => process.stderr.write(d));
server.on('exit', (code) => { if (!check.started) finish(1, 'sicbo-server social ended (' + code + ')'); });
