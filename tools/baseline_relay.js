#!/usr/bin/env node
// The benchmark's baseline: the least a relay must do for the load generator's players —
// answer "set_player_info", seat players four to a room on "join_static_room", and pass each
// "SICBO_BET" to the other seats of the room. No rounds, clock, limits or ledger.
//   node tools/baseline_relay.js [--port 0]   (prints "listening PORT" on stdout)
'use strict';
const WebSocket = require('ws');

const args = process.argv.slice(2);
const portIndex = args.indexOf('--port');
const port = portIndex >= 0 ? Number(args[portIndex + 1]) : 0;

const rooms = new Map();  // room name -> set of sockets
const server = new WebSocket.Server({ host: '127.0.0.1', port, perMessageDeflate: false });

server.on('listening', () => {
  process.stdout.write('listening ' + server.address().port + '\n');
});

server.on('connection', (ws) => {
  ws.on('message', (data, isBinary) => {
    if (isBinary) return;
    let text = data.toString('utf8');
    if (text.endsWith('<EOF>')) text = text.slice(0, -5);
    let m;
    try {
      m = JSON.parse(text);
    } catch (e) {
      return;
    }
    switch (m.type) {
      case 'set_player_info':
        ws.playerId = String(m.server_id);
        ws.send('{"type":"valid_info"}');
        ws.send(JSON.stringify({ type: 'timestamp', token: 0, id: 0, timestamp: m.timestamp }));
        break;
      case 'join_static_room': {
        let room = rooms.get(m.room_name);
        if (!room) rooms.set(m.room_name, (room = new Set()));
        const ok = room.size < 4;
        if (ok) {
          room.add(ws);
          ws.room = room;
        }
        ws.send(JSON.stringify({ type: 'join_static_room', token: 0, id: 0, success: ok,
                                 msg: ok ? '' : 'This room is full', room_name: m.room_name, room_index: 0 }));
        break;
      }
      case 'SICBO_BET': {
        if (!ws.room) return;
        const relay = JSON.stringify({ type: 'SICBO_BET', TYPE: 'SICBO_BET', TOKEN: ws.playerId,
                                       LINE: m.bet_name, AMOUNT: m.bet_value });
        for (const other of ws.room) if (other !== ws) other.send(relay);
        break;
      }
      default:
        break;
    }
  });
  ws.on('close', () => {
    if (ws.room) ws.room.delete(ws);
  });
});

process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));
