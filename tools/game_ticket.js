// A game ticket as the web API signs it (common/game_ticket.h): "<id>.<expiry>.<signature>",
// the signature the hex HMAC-SHA256 under the service key of "game-ticket:<id>:<expiry>".
'use strict';
const crypto = require('crypto');

function ticketFor(serviceKey, id, lifetimeSeconds = 300) {
  const expiry = String(Math.floor(Date.now() / 1000) + lifetimeSeconds);
  const signature = crypto.createHmac('sha256', serviceKey).update('game-ticket:' + id + ':' + expiry).digest('hex');
  return id + '.' + expiry + '.' + signature;
}

module.exports = { ticketFor };
