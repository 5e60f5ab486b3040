#!/usr/bin/env node
// Checks the game server's provably fair rolls from outside C++: starts `sicbo-server game`
// with short rounds, seats one player at each lobby and tournament table over real WebSocket
// connections (the `ws` package), collects ROUNDS rounds from each table, and recomputes every
// ROLL_COMMIT and every die with Node.js's own crypto:
//   commit = hex SHA-256 of the 32 seed bytes
//   dice   = HMAC-SHA256(seed, ROUND_ID), bytes of 252 or more dropped, the first three that
//            remain mod 6 + 1 (should fewer remain: the HMAC over ROUND_ID + ":1", ":2", ...)
// Then it runs sicbo-verify on a collected round as it is (exit 0) and with a tampered seed and
// with other dice (exit 1). Exit 0 on success, 1 on failure, 77 when the ws package is missing.
//   node tools/fair_check.js --server build/server/sicbo-server --verify build/rules/sicbo-verify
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
  console.error('fair_check: the ws package is not installed (npm install in tools/)');
  process.exit(77);
}

function argument(name) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : undefined;
}
const serverPath = argument('--server');
const verifyPath = argument('--verify');
if (!serverPath || !verifyPath) {
  console.error('usage: fair_check.js --server path/to/sicbo-server --verify path/to/sicbo-verify');
  process.exit(2);
}
const ROUNDS = Number(process.env.ROUNDS || 15);

const tables = [
  ...['Table 1', 'Table 2', 'Table 3', 'Table 4', 'Table 5', 'Table 6'].map((name) => ({
    join: { type: 'join_static_room', room_name: name }, name })),
  ...['tournment_1', 'tournment_2', 'tournment_3'].map((name) => ({
    join: { type: 'join_tournment', tournment_name: name }, name })),
];

const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'fair-check-'));
const settingsFile = path.join(workDir, 'settings.json');
const serviceKey = crypto.randomBytes(32).toString('hex');
const ticketFor = (id) => require('./game_ticket').ticketFor(serviceKey, id);
fs.writeFileSync(settingsFile, JSON.stringify({
  server: { serviceKey, game: {
    round: { bettingSeconds: 1, rollDelaySeconds: 0.05, settlePauseSeconds: 0.05, startDelaySeconds: 0.05 },
    idleSeatRounds: 0, metricsLogSeconds: 0,
    // No web API beside it: every player's account is held by the server and opens at this.
    accounts: 'memory:2000000000',
    perAddress: { connections: 64, seats: 64, privateRooms: 8 },
  } },
}));
const env = Object.assign({}, process.env, { SICBO_SETTINGS: settingsFile });

const deadline = setTimeout(() => fail('not every table played ' + ROUNDS + ' rounds within 120 s'), 120000);
const server = spawn(serverPath, ['game', '--port', '0', '--address', '127.0.0.1'], {
  stdio: ['ignore', 'pipe', 'pipe'], env,
});
let log = '';
let started = false;
let finished = false;

function finish(code, message) {
  if (finished) return;
  finished = true;
  clearTimeout(deadline);
  if (message) console.error('fair_check: ' + message);
  server.kill('SIGTERM');
  fs.rmSync(workDir, { recursive: true, force: true });
  process.exitCode = code;
  setTimeout(() => process.exit(code), 200).unref();
}
function fail(message) {
  finish(1, message + (log ? '\nserver log (end):\n' + log.slice(-4000) : ''));
}

server.on('exit', (code) => {
  if (!finished) fail('server exited early with ' + code);
});
server.stderr.on('data', (chunk) => { log += chunk.toString(); });
server.stdout.on('data', (chunk) => {
  log += chunk.toString();
  const m = /listening ws:\/\/127\.0\.0\.1:(\d+)/.exec(log);
  if (m && !started) {
    started = true;
    tables.forEach((table, i) => play(Number(m[1]), table, 7000 + i));
  }
});

// ---- the rule, written here from its description ----
function diceOf(seed, roundId) {
  const dice = [];
  for (let n = 0; dice.length < 3; ++n) {
    const message = n === 0 ? roundId : roundId + ':' + n;
    const digest = crypto.createHmac('sha256', seed).update(Buffer.from(message, 'utf8')).digest();
    for (const byte of digest) {
      if (byte >= 252) continue;
      dice.push(byte % 6 + 1);
      if (dice.length === 3) break;
    }
  }
  return dice;
}
function commitOf(seed) {
  return crypto.createHash('sha256').update(seed).digest('hex');
}

const rounds = [];  // {roundId, commit, seed, dice}
let tablesDone = 0;

function play(port, table, id) {
  const ws = new WebSocket('ws://127.0.0.1:' + port);
  let open = null;  // the round whose ROUND_STARTED came
  let count = 0;
  let lastNumber = 0;
  ws.on('open', () => {
    ws.send(JSON.stringify({
      type: 'set_player_info', server_id: String(id), fb_id: '', name: 'Guest' + id,
      balance: 2000000000, level: 30, avatar_id: -1, timestamp: '2024-05-01 10:00:00', ticket: ticketFor(String(id)),
    }) + '<EOF>');
  });
  ws.on('message', (data) => {
    const m = JSON.parse(data.toString('utf8'));
    if (m.type === 'valid_info') {
      ws.send(JSON.stringify(Object.assign({ player_id: String(id) }, table.join)) + '<EOF>');
    } else if (m.type === table.join.type && m.success === false) {
      fail(table.name + ': join refused: ' + JSON.stringify(m));
    } else if (m.type === 'ROUND_STARTED') {
      if (!/^[0-9a-f]{64}$/.test(m.ROLL_COMMIT || '')) return fail('ROUND_STARTED without a commit: ' + JSON.stringify(m));
      open = { roundId: m.ROUND_ID, commit: m.ROLL_COMMIT };
    } else if (m.type === 'DICE_ROLLED' && open) {
      if (m.ROUND_ID !== open.roundId) return fail('DICE_ROLLED of ' + m.ROUND_ID + ' in round ' + open.roundId);
      const number = Number(/:(\d+)$/.exec(m.ROUND_ID)[1]);
      if (!m.ROUND_ID.startsWith(table.name + ':') || (lastNumber && number !== lastNumber + 1)) {
        return fail('round ids do not count up at ' + table.name + ': ' + lastNumber + ' then ' + m.ROUND_ID);
      }
      lastNumber = number;
      if (!/^[0-9a-f]{64}$/.test(m.ROLL_SEED || '')) return fail('DICE_ROLLED without a seed: ' + JSON.stringify(m));
      rounds.push(Object.assign(open, { seed: m.ROLL_SEED, dice: [m.DICE1, m.DICE2, m.DICE3] }));
      open = null;
      if (++count === ROUNDS) {
        ws.close();
        if (++tablesDone === tables.length) check();
      }
    }
  });
  ws.on('error', (e) => fail('connection failed: ' + e.message));
}

function verify(round, seed, dice) {
  const run = spawnSync(verifyPath, ['--commit', round.commit, '--seed', seed, '--round-id', round.roundId,
    '--dice', dice.join(' ')], { encoding: 'utf8' });
  return { status: run.status, out: run.stdout + run.stderr };
}

function check() {
  let bad = 0;
  const seeds = new Set();
  for (const r of rounds) {
    const seed = Buffer.from(r.seed, 'hex');
    seeds.add(r.seed);
    if (commitOf(seed) !== r.commit) {
      ++bad;
      console.error('fair_check: ' + r.roundId + ': the seed does not hash to the commit');
    }
    const dice = diceOf(seed, r.roundId);
    if (dice.join(' ') !== r.dice.join(' ')) {
      ++bad;
      console.error('fair_check: ' + r.roundId + ': dice ' + r.dice + ', the seed gives ' + dice);
    }
  }
  if (seeds.size !== rounds.length) return fail('a seed came twice');
  if (bad) return fail(bad + ' of ' + rounds.length + ' rounds inconsistent');

  // sicbo-verify on a collected round: as it is, with a tampered seed, with other dice.
  const r = rounds[rounds.length - 1];
  const asIs = verify(r, r.seed, r.dice);
  if (asIs.status !== 0 || !asIs.out.includes('dice: ' + r.dice.join(' '))) {
    return fail('sicbo-verify refused a true round (' + asIs.status + '): ' + asIs.out);
  }
  const tampered = (r.seed[0] === '0' ? '1' : '0') + r.seed.slice(1);
  const forged = verify(r, tampered, diceOf(Buffer.from(tampered, 'hex'), r.roundId));
  if (forged.status !== 1 || !forged.out.includes('commit: does not match')) {
    return fail('sicbo-verify took a tampered seed (' + forged.status + '): ' + forged.out);
  }
  const otherDice = [r.dice[0], r.dice[1], r.dice[2] % 6 + 1];
  const wrongDice = verify(r, r.seed, otherDice);
  if (wrongDice.status !== 1 || !wrongDice.out.includes('do not match')) {
    return fail('sicbo-verify took dice the seed does not give (' + wrongDice.status + '): ' + wrongDice.out);
  }
  console.log('fair_check: ' + rounds.length + ' rounds at ' + tables.length +
    ' tables, every commit and die recomputed; sicbo-verify refuses a tampered seed and other dice');
  finish(0, null);
}
