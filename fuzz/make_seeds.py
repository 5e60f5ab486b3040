#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/<target>/ from the game's own files and the forms the
tests use. Run from anywhere; it rewrites only the seeds it names (seed-*)."""
import hashlib
import hmac
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


def j(obj):
    return json.dumps(obj, separators=(",", ":"))


def frame(payload, opcode=1, fin=True):
    """A server's WebSocket frame (unmasked)."""
    if isinstance(payload, str):
        payload = payload.encode()
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


# ---- messages the server sends and the client reads
SERVER_MESSAGES = [
    j({"type": "valid_info"}),
    j({"type": "timestamp", "timestamp": "2024-05-01 10:00:00"}),
    j({"type": "static_lobby_info", "rooms": [{"name": "Table 1", "min_bet": 100, "max_bet": 10000,
                                              "max_players": 4, "active_players": 2}]}),
    j({"type": "join_static_room", "success": True, "msg": "", "room_name": "Table 2", "room_index": 1}),
    j({"type": "table_info", "name": "Table 2", "min_bet": 100, "max_bet": 10000, "chips": [100, 500, 1000, 5000],
       "max_players": 4, "players": [{"server_id": "1001", "token": "1", "balance": 5000, "name": "Guest",
                                       "level": 3, "avatar_id": 1}]}),
    j({"type": "player_joined", "player": {"server_id": "1002", "name": "<SICBO_BOT>3", "balance": 9000}}),
    j({"type": "ROUND_STARTED", "TYPE": "ROUND_STARTED"}),
    j({"type": "CLOCK", "TYPE": "CLOCK", "TOKEN": "1", "TIME": 5, "TOTAL": 20}),
    j({"type": "SICBO_BET", "TYPE": "SICBO_BET", "TOKEN": "9", "LINE": "big", "AMOUNT": 100}),
    j({"type": "SICBO_CLEAR", "TYPE": "SICBO_CLEAR", "TOKEN": "9", "LINE": "small"}),
    j({"type": "DICE_ROLLED", "TYPE": "DICE_ROLLED", "DICE1": 2, "DICE2": 5, "DICE3": 6}),
    j({"type": "ROUND_BALANCE", "TOKEN": "1", "BALANCE": 12345}),
    j({"type": "Bot_Stats", "tournamentplayed": 3, "totalbets": 10}),
    j({"type": "invite_private_room", "friend_name": "A", "room_name": "fb-1", "room_pass": "123456"}),
]
for i, m in enumerate(SERVER_MESSAGES):
    write("json_record", "server-%02d" % i, m)
write("client_receive", "one-text", frame(SERVER_MESSAGES[4]))
write("client_receive", "three-frames", frame(SERVER_MESSAGES[1][:10], fin=False) +
      frame(SERVER_MESSAGES[1][10:20], opcode=0, fin=False) + frame(SERVER_MESSAGES[1][20:], opcode=0))
write("client_receive", "ping-between", frame(SERVER_MESSAGES[2][:8], fin=False) + frame("p", opcode=9) +
      frame(SERVER_MESSAGES[2][8:], opcode=0))
write("client_receive", "binary-then-text", frame(b"\x01\x02\x03", opcode=2) + frame(SERVER_MESSAGES[7]))
write("client_receive", "several", b"".join(frame(m) for m in SERVER_MESSAGES[5:12]))
write("client_receive", "close", frame(SERVER_MESSAGES[0]) + frame(struct.pack(">H", 1000) + b"bye", opcode=8))
write("client_receive", "not-json", frame("{not json") + frame(j({"type": "", "TOKEN": "9"})))
write("client_receive", "long-16bit", frame(j({"type": "echo", "MSG": "x" * 5000})))

# ---- requests a client sends to the game server
# Game tickets as the web API signs them (common/game_ticket.h), with the fuzzer's service key and
# an expiry in 2100, so the announcements are believed and the paths behind them reached.
FUZZ_SERVICE_KEY = b"service-key-of-the-fuzz-seeds"


def ticket(server_id, expiry=4102444800):
    signature = hmac.new(FUZZ_SERVICE_KEY, ("game-ticket:%s:%d" % (server_id, expiry)).encode(), hashlib.sha256)
    return "%s.%d.%s" % (server_id, expiry, signature.hexdigest())


ANNOUNCE = {"type": "set_player_info", "server_id": "1001", "fb_id": "", "name": "Guest1001", "balance": 1000000,
            "level": 5, "avatar_id": -1, "timestamp": "2024-05-01 10:00:00", "ticket": ticket("1001")}


def bet(key, value, chip=0):
    return j({"type": "SICBO_BET", "chip_index": chip, "bet_name": key, "bet_value": value}) + "<EOF>"


def lines(*items):
    return "\n".join(items) + "\n"


announce_b = dict(ANNOUNCE, server_id="1002", name="Guest1002", fb_id="fb4005", ticket=ticket("1002"))
write("game_message", "lobby", lines("0" + j({"type": "static_lobby_info"}) + "<EOF>"))
write("game_message", "join-bet", lines(
    "0" + j(ANNOUNCE) + "<EOF>",
    "0" + j({"type": "join_static_room", "player_id": "1001", "room_name": "Table 2"}) + "<EOF>",
    "9" + bet("big", 100), "0" + bet("small", 500, 1), "0" + bet("triple_3", 1000, 2),
    "0" + j({"type": "SICBO_CLEAR", "bet_name": "small"}) + "<EOF>",
    "0" + j({"type": "table_info"}) + "<EOF>", "0" + j({"type": "Bot_Stats"}) + "<EOF>",
    "0" + j({"type": "SICBO_CLEAR_ALL"}) + "<EOF>", "0" + j({"type": "leave_room"}) + "<EOF>"))
write("game_message", "two-players", lines(
    "0" + j(ANNOUNCE) + "<EOF>", "1" + j(announce_b) + "<EOF>",
    "0" + j({"type": "join_static_room", "player_id": "1001", "room_name": "Table 1"}) + "<EOF>",
    "1" + j({"type": "join_static_room", "player_id": "1002", "room_name": "Table 1"}) + "<EOF>",
    "9" + bet("big", 100), "1" + bet("sum_10", 100), "9" + "0" + j({"type": "leave_room_terminate"}) + "<EOF>"))
write("game_message", "private-room", lines(
    "0" + j(dict(ANNOUNCE, fb_id="fb4001")) + "<EOF>", "1" + j(announce_b) + "<EOF>",
    "0" + j({"type": "create_private_room", "fb_id": "fb4001", "room_pass": "", "chips": [1000, 2000, 5000, 10000],
             "room_index": 0, "room_mode": ""}) + "<EOF>",
    "0" + j({"type": "invite_private_room", "friend_id": "fb4005"}) + "<EOF>",
    "1" + j({"type": "join_private_room", "player_id": "1002", "room_pass": "123456"}) + "<EOF>",
    "0" + j({"type": "kick_private_room", "friend_token": "1002"}) + "<EOF>"))
write("game_message", "tournament", lines(
    "0" + j(ANNOUNCE) + "<EOF>",
    "0" + j({"type": "join_tournment", "player_id": "1001", "room_name": "tournment_1"}) + "<EOF>",
    "9" + bet("any_triple", 100)))
write("game_message", "same-player-twice", lines(
    "0" + j(ANNOUNCE) + "<EOF>", "1" + j(ANNOUNCE) + "<EOF>",
    "0" + j({"type": "join_static_room", "player_id": "1001", "room_name": "Table 2"}) + "<EOF>",
    "1" + j({"type": "join_static_room", "player_id": "1001", "room_name": "Table 2"}) + "<EOF>"))
write("game_message", "bad-input", lines(
    "0{not json<EOF>", "0[1,2,3]<EOF>", "0" + j({"type": "no_such_request"}),
    "0" + j({"type": "SICBO_BET", "bet_name": "big"}), "0" + j({"type": "set_player_info", "server_id": 42}),
    "0" + j({"no_type": True})))
# Bet values past the 64-bit range, seated: refused, never read with a wrapped sign.
write("game_message", "bets-out-of-range", lines(
    "0" + j(ANNOUNCE) + "<EOF>",
    "0" + j({"type": "join_static_room", "player_id": "1001", "room_name": "Table 2"}) + "<EOF>",
    *["9" + j({"type": "SICBO_BET", "bet_name": "big", "bet_value": v}) + "<EOF>"
      for v in (18446744073709551615, 9223372036854775808, 10**30)]))
for i, m in enumerate([j(ANNOUNCE), bet("big", 100), j({"type": "join_static_room", "player_id": "1", "room_name": "Table 2"})]):
    write("json_record", "request-%02d" % i, m)

# ---- the web API
SESSION = {"username": "Guest", "email": "", "wincount": "1", "losecount": "2", "balance": "12000", "appid": "7",
           "platform": "linux", "level": "3", "levelprogress": "0.5", "login_count": "2", "userid": 0,
           "avatar_id": "1", "multibalance": "0", "userstats": "{}"}
api = {
    "health": "GET\n/health\n\n",
    "usercreate": "POST\n/usercreate\n\n" + j({"username": "Guest", "appid": "7"}),
    "session": "PATCH\n/usersession/{ID}\nKEY\n" + j(SESSION),
    "board": "GET\n/userleaderboard/7/{ID}\n\n",
    "tboard": "GET\n/tournleaderboard/7/{ID}\n\n",
    "social-board": "POST\n/socialleaderboard\n\n" + j({"appid": "7", "list": ["222", "111", "nobody"]}),
    "fblogin": "GET\n/userfblogin/7/5551\nKEY\n",
    "emaillogin": "GET\n/useremaillogin/7/a%40b.c\nKEY\n",
    "gift": "POST\n/creategift\nKEY\n" + j({"giftname": "100", "from_username": "A", "giftfrom": "5551",
                                          "giftto": "222", "gifttype": 1, "appid": "7"}),
    "sendgift": "GET\n/sendgift/7/5551\nKEY\n",
    "giftpatch": "PATCH\n/giftpatch/1\nKEY\n",
    "feedback": "POST\n/feedback\nKEY\n" + j({"userid": "{ID}", "message": "hello", "messagetype": "1", "appid": "7"}),
    "feedbackhistory": "GET\n/feedbackhistory/7/{ID}\nKEY\n",
    "other": "GET\n/otherplayer/7/{ID}\n\n",
    "reply": "POST\n/operator/reply\nOP\n" + j({"userid": "{ID}", "message": "thanks"}),
}
for name, text in api.items():
    write("api", name, text)
write("json_record", "session", j(SESSION))

# ---- the dealer voice: request queries, and an answer of two MPEG-2 layer III frames
for name, text in {
    "phrase": "ie=UTF-8&tl=en-US&client=tw-ob&q=No%20%20more%20%20bets%20%20please.",
    "dice": "ie=UTF-8&tl=vi-VN&client=tw-ob&q=4.%201.%206.%20Total%20%20is%2C%2011",
    "plus": "tl=id-ID&q=YOU,+WIN!",
    "bad-utf8": "tl=en-US&q=%C0%AF%ED%A0%80",
    "twice": "tl=en-US&q=a&q=b&tl=vi-VN",
}.items():
    write("tts", name, text)
write("tts", "mpeg", (bytes([0xFF, 0xF3, 0x60, 0xC4]) + bytes(152)) * 2)

# ---- what a game-server node reads from Redis: a heartbeat's replies and a node's record
record = j({"rooms": [{"name": "Table 1", "min_bet": 10, "max_bet": 1000, "players": 3, "code": "", "tournament": False},
                      {"name": "123456", "min_bet": 1000, "max_bet": 1000000000, "players": 1, "code": "123456",
                       "tournament": False}]})
write("redis_reply", "heartbeat", "+OK\r\n:1\r\n:1\r\n*2\r\n$2\r\nn1\r\n$2\r\nn2\r\n")
write("redis_reply", "records", "*2\r\n$%d\r\n%s\r\n$-1\r\n" % (len(record.encode()), record))
write("redis_reply", "record", record)

# ---- files
write("settings", "shipped", read("config/sicbo.json"))
write("settings", "small", j({"gameserver": {"port": 5566, "host": "127.0.0.1"}, "client": {"logActive": False}}))
write("prefs", "profile", j({"format": "sicbo-prefs", "version": 1, "entries": {
    "name": {"s": "Guest"}, "level": {"i": 3}, "sound": {"f": 0.5}, "balance": {"s": "10000"}, "x": {"f": "nan"}}}))
write("prefs", "bad-entries", j({"format": "sicbo-prefs", "version": 1,
                                 "entries": {"good": {"i": 3}, "bad": {"i": "x"}, "big": {"i": 99999999999}}}))
write("legacy_import", "shipped", """<?xml version='1.0' encoding='utf-8' standalone='yes' ?>
<map>
    <string name="PLAYERNAME">Someone</string>
    <long name="BALANCE" value="250000" />
    <int name="currentlevel" value="7" />
    <boolean name="sound" value="true" />
</map>
""")
write("legacy_import", "text-values", '<map><long name="BALANCE">250000</long><int name="currentlevel">7</int></map>')
write("layout", "singleplayer", read("assets/layouts/singleplayer.json"))
write("layout", "multiplayer", read("assets/layouts/multiplayer.json"))
write("layout", "small", j({"reference": {"width": 1600, "height": 900}, "seats": 0,
                            "lines": [{"name": "small", "x": 0, "y": 100, "w": 220, "h": 270}],
                            "highlights": [{"name": "small", "x": 0, "y": 100, "w": 220, "h": 270}],
                            "chips": [{"name": "small", "x": 110, "y": 235}]}))
