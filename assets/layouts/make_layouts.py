#!/usr/bin/env python3
"""Writes singleplayer.json and multiplayer.json, the bet-spot layouts of the 3D table.

The felt is a reference rectangle of 1600 x 900 units (one unit is one millimetre of felt),
origin at the far-left corner as the player sees it, y towards the player. Rows from the
dealer's side: the dealer strip ("stack"), small / doubles / triples / big, the fourteen
totals, the fifteen combinations, the six singles, and the front strip ("player", the
"chips" tray; at the multiplayer table the seats' places "player1".."player4").

Neighbouring spots share their borders; a touch on a shared border belongs to neither.
Edit the geometry here and run the script again; the game reads only the JSON files.
"""
import json
import os

W, H = 1600, 900
SEATS = 4

def rect(name, x, y, w, h, **extra):
    r = {"name": name, "x": x, "y": y, "w": w, "h": h}
    r.update(extra)
    return r

def lines():
    out = [rect("stack", 620, 10, 360, 80, touchable=False)]
    top, row_h = 100, 270
    out.append(rect("small", 0, top, 220, row_h))
    for i in range(3):
        out.append(rect("double%d" % (i + 1), 220 + 120 * i, top, 120, row_h))
    for i in range(3):
        out.append(rect("trible%d" % (i + 1), 580, top + 90 * i, 140, 90))
    out.append(rect("trible", 720, top, 160, row_h))
    for i in range(3):
        out.append(rect("trible%d" % (i + 4), 880, top + 90 * i, 140, 90))
    for i in range(3):
        out.append(rect("double%d" % (i + 4), 1020 + 120 * i, top, 120, row_h))
    out.append(rect("big", 1380, top, 220, row_h))
    for n in range(4, 18):
        out.append(rect("total%d" % n, 16 + 112 * (n - 4), 370, 112, 170))
    combos = [(a, b) for a in range(1, 7) for b in range(a + 1, 7)]
    for i, (a, b) in enumerate(combos):
        out.append(rect("comb%d%d" % (a, b), 20 + 104 * i, 540, 104, 170))
    for n in range(1, 7):
        out.append(rect("single%d" % n, 20 + 260 * (n - 1), 710, 260, 110))
    out.append(rect("player", 650, 830, 300, 60, touchable=False))
    out.append(rect("chips", 1280, 830, 300, 60))
    return out

def centre(r):
    return r["x"] + r["w"] / 2, r["y"] + r["h"] / 2

# Where each seat's pile sits inside a spot, as fractions of the spot (seat 1 nearest the player).
SEAT_SPOT = {1: (0.3, 0.7), 2: (0.7, 0.7), 3: (0.3, 0.3), 4: (0.7, 0.3)}
SEAT_PLACE = {1: (800, 860), 2: (170, 860), 3: (480, 860), 4: (1120, 860)}

def point(name, x, y):
    return {"name": name, "x": round(x, 2), "y": round(y, 2)}

def layout(seats):
    ls = lines()
    highlights = [rect(l["name"], l["x"], l["y"], l["w"], l["h"])
                  for l in ls if l.get("touchable", True) and l["name"] != "chips"]
    chips = []
    if seats == 0:
        for l in ls:
            chips.append(point(l["name"], *centre(l)))
    else:
        for seat in range(1, seats + 1):
            for l in ls:
                if l["name"] in ("stack", "player", "chips"):
                    continue
                fx, fy = SEAT_SPOT[seat]
                chips.append(point(l["name"] + str(seat), l["x"] + l["w"] * fx, l["y"] + l["h"] * fy))
            chips.append(point("player%d" % seat, *SEAT_PLACE[seat]))
        for l in ls:
            if l["name"] in ("stack", "chips"):
                chips.append(point(l["name"], *centre(l)))
    return {
        "reference": {"width": W, "height": H},
        "seats": seats,
        "buttonColors": {
            "Normal": [1, 1, 1, 1], "Highlighted": [0.96, 0.96, 0.96, 1],
            "Pressed": [0.78, 0.78, 0.78, 1], "Selected": [0.96, 0.96, 0.96, 1],
            "Disabled": [0.1, 0.1, 0.1, 0.6],
        },
        "lines": [dict(l, color=[1, 1, 1, 0], sprite="") for l in ls],
        "highlights": highlights,
        "chips": chips,
    }

def write(path, doc):
    # One entry per line: readable diffs, still plain JSON.
    parts = ["{"]
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        comma = "," if i + 1 < len(keys) else ""
        v = doc[k]
        if isinstance(v, list):
            parts.append('  "%s": [' % k)
            for j, e in enumerate(v):
                parts.append("    " + json.dumps(e) + ("," if j + 1 < len(v) else ""))
            parts.append("  ]" + comma)
        else:
            parts.append('  "%s": %s%s' % (k, json.dumps(v), comma))
    parts.append("}")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "singleplayer.json"), layout(0))
    write(os.path.join(here, "multiplayer.json"), layout(SEATS))
