#!/usr/bin/env node
// Checks the game server's wire format from outside C++: starts `sicbo-server game` on a port
// of the system's choosing, connects with the `ws` package, sends a "set_player_info" request
// followed by "<EOF>" and expects "valid_info" and a "timestamp" that carries the request's
// own timestamp back. With --tls the server speaks wss:// with a self-signed certificate made
// for the run (openssl). Exit 0 on success, 1 on failure, 77 when the ws package (or, with
// --tls, openssl) is missing.
//   node tools/wire_check.js --server build/server/sicbo-server [--tls]
'use strict';
const { spawn, spawnSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

let WebSocket;
try {
  WebSocket = require('ws');
} catch (e) {
  console.error('wire_check: the ws package is not installed (npm install in tools/)');
  process.exit(77);
}

const args = process.argv.slice(2);
const serverIndex = args.indexOf('--server');
if (serverIndex < 0 || !args[serverIndex + 1]) {
  console.error('usage: wire_check.js --server path/to/sicbo-server');
  process.exit(2);
}
const serverPath = args[serverIndex + 1];
const tls = args.includes('--tls');

// A settings file with a service key made for the run (the server starts only with one; the
// announcement carries a ticket signed with it, as the web API would sign it), and for --tls
// a throw-away key and certificate that turn wss:// on.
const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wire-check-'));
const serviceKey = crypto.randomBytes(32).toString('hex');
// No web API beside it: every player's account is held by the server.
const gameSettings = { serviceKey, game: { accounts: 'memory:10000' } };
const env = Object.assign({}, process.env);
env.SICBO_SETTINGS = path.join(workDir, 'settings.json');
const ticketFor = (id) => require('./game_ticket').ticketFor(serviceKey, id);
if (tls) {
  const cert = path.join(workDir, 'cert.pem');
  const key = path.join(workDir, 'key.pem');
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
  if (made.error || made.status !== 0) {
    console.error('wire_check: openssl could not make a certificate; skipping the wss:// check');
    fs.rmSync(workDir, { recursive: true, force: true });
    process.exit(77);
  }
  gameSettings.game.tls = { enabled: true, certificateFile: cert, privateKeyFile: key };
}
fs.writeFileSync(env.SICBO_SETTINGS, JSON.stringify({ server: gameSettings }));
const deadline = setTimeout(() => fail('no complete answer within 15 s'), 15000);

const server = spawn(serverPath, ['game', '--port', '0', '--address', '127.0.0.1'], {
  stdio: ['ignore', 'ignore', 'pipe'],
  env,
});
let log = '';
let connected = false;

function finish(code, message) {
  clearTimeout(deadline);
  if (message) console.error('wire_check: ' + message);
  server.kill('SIGTERM');
  fs.rmSync(workDir, { recursive: true, force: true });
  process.exitCode = code;
  setTimeout(() => process.exit(code), 200).unref();
}
function fail(message) {
  finish(1, message + (log ? '\nserver log:\n' + log : ''));
}

server.on('exit', (code) => {
  if (!connected) fail('server exited early with ' + code);
});
server.stderr.on('data', (chunk) => {
  log += chunk.toString();
  const m = (tls ? /wss:\/\/127\.0\.0\.1:(\d+)/ : /ws:\/\/127\.0\.0\.1:(\d+)/).exec(log);
  if (m && !connected) {
    connected = true;
    check(Number(m[1]));
  }
});

function check(port) {
  // The certificate was made for this run: it is known, not verified.
  const ws = tls ? new WebSocket('wss://127.0.0.1:' + port, { rejectUnauthorized: false })
    : new WebSocket('ws://127.0.0.1:' + port);
  const stamp = '2024-05-01 10:00:00';
  const seen = [];
  ws.on('open', () => {
    const request = {
      type: 'set_player_info', server_id: '4242', fb_id: '', name: 'Guest4242',
      balance: 10000, level: 1, avatar_id: -1, timestamp: stamp, ticket: ticketFor('4242'),
    };
    ws.send(JSON.stringify(request) + '<EOF>');
  });
  ws.on('message', (data, isBinary) => {
    if (isBinary) return fail('the server sent a binary message');
    const text = data.toString('utf8');
    let message;
    try {
      message = JSON.parse(text);
    } catch (e) {
      return fail('not one JSON object per message: ' + text);
    }
    if (typeof message.type !== 'string') return fail('a message without a lowercase type: ' + text);
    if (text.endsWith('<EOF>')) return fail('server messages carry no terminator: ' + text);
    seen.push(message.type);
    if (message.type === 'timestamp' && message.timestamp !== stamp) {
      return fail('timestamp ' + JSON.stringify(message.timestamp) + ' is not the request\'s ' + stamp);
    }
    if (seen.includes('valid_info') && seen.includes('timestamp')) {
      ws.close();
      finish(0, null);
      console.log('wire_check: valid_info and timestamp received over ' + (tls ? 'wss://' : 'ws://') +
        ': 1 passed, 0 failed');
    }
  });
  ws.on('error', (e) => fail('connection failed: ' + e.message));
}
