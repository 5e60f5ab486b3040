// Checks of the operator console's script (server/api/console/console.js) in a small stand-in
// of the browser: the key typed in goes only into sessionStorage and the Authorization header
// of the page's own requests, never into an address or another store, and every text a
// player wrote reaches the page as text, never as markup. Exit 0 when every check holds.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const assert = require("assert");

const source = fs.readFileSync(path.join(__dirname, "..", "server", "api", "console", "console.js"), "utf8");
const page = fs.readFileSync(path.join(__dirname, "..", "server", "api", "console", "index.html"), "utf8");

// Nothing in the script or the page may turn text into markup or run text as code.
for (const banned of ["innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "eval(", "new Function",
                      "localStorage", "location.search", "location.hash"])
  assert(!source.includes(banned), "console.js uses " + banned);
assert(!/<script>[^<]/.test(page), "the page carries inline script");
assert(!/\son\w+=/.test(page), "the page carries an inline handler");

class Node {
  constructor(tag, doc) {
    this.tagName = tag; this.doc = doc; this.children = []; this.parentNode = null;
    this.listeners = {}; this.attributes = {}; this.hidden = false; this.className = "";
    this.value = ""; this._text = "";
  }
  get firstChild() { return this.children[0] || null; }
  appendChild(c) { c.parentNode = this; this.children.push(c); return c; }
  removeChild(c) { this.children = this.children.filter((x) => x !== c); c.parentNode = null; return c; }
  set textContent(t) { this.children = []; this._text = String(t); }
  get textContent() { return this._text + this.children.map((c) => c.textContent).join(""); }
  set innerHTML(_) { throw new Error("markup written into the page"); }
  addEventListener(type, fn) { (this.listeners[type] = this.listeners[type] || []).push(fn); }
  dispatch(type) { for (const fn of this.listeners[type] || []) fn({ preventDefault() {} }); }
  getAttribute(n) { return this.attributes[n] === undefined ? null : this.attributes[n]; }
  all() { return [this].concat(...this.children.map((c) => c.all())); }
}

function browser(replies) {
  const doc = { byId: {}, created: [] };
  doc.getElementById = (id) => doc.byId[id] || (doc.byId[id] = new Node("div", doc));
  doc.createElement = (tag) => { const n = new Node(tag, doc); doc.created.push(n); return n; };
  const tabs = ["feedback", "accounts", "boards", "rooms"].map((t) => {
    const b = new Node("button", doc); b.attributes["data-tab"] = t; return b;
  });
  doc.querySelectorAll = () => tabs;
  const session = new Map();
  const requests = [];
  const location = { href: "http://127.0.0.1:8080/console/", assigned: [] };
  const sandbox = {
    document: doc,
    sessionStorage: { getItem: (k) => (session.has(k) ? session.get(k) : null), setItem: (k, v) => session.set(k, String(v)),
                      removeItem: (k) => session.delete(k) },
    location,
    fetch: (url, options) => {
      requests.push({ url: String(url), options });
      const auth = (options.headers || {}).Authorization;
      const reply = auth === "Bearer right-key" ? replies(String(url), options) : { status: 401, body: { success: false } };
      return Promise.resolve({ status: reply.status, ok: reply.status === 200, json: () => Promise.resolve(reply.body) });
    },
    encodeURIComponent, JSON, String, Object, Error, Promise,
  };
  vm.createContext(sandbox);
  vm.runInContext(source, sandbox);
  return { doc, session, requests, location, sandbox };
}

const evil = "<script>alert(1)</script>";
const evilImg = "<img src=x onerror=alert(2)>";
const threads = [{ userid: "7", name: evil, balance: 5, level: "2", last_login: "x", sessions: "1",
                   messages: [{ messagetype: "1", message: evilImg, time: "t" }] }];
function replies(url, options) {
  if (url === "/operator/feedback") return { status: 200, body: { success: true, payload: threads } };
  if (url === "/operator/reply") return { status: 200, body: { success: true, message: "answer stored" } };
  if (url.startsWith("/operator/accounts/"))
    return { status: 200, body: { success: true, payload: [{ userid: "7", name: evil, balance: 1, level: "1" }] } };
  return { status: 404, body: { success: false, message: "no" } };
}

const tick = () => new Promise((r) => setImmediate(r));

(async () => {
  // A wrong key: refused, signed out again, nothing kept.
  let b = browser(replies);
  b.doc.getElementById("key").value = "wrong-key";
  b.doc.getElementById("signin-form").dispatch("submit");
  await tick(); await tick();
  assert.strictEqual(b.session.size, 0, "a refused key stays in the tab");
  assert.strictEqual(b.doc.getElementById("console").hidden, true, "the console shows without a good key");
  assert.strictEqual(b.doc.getElementById("threads").children.length, 0);

  // The right key: the threads, a thread opened, an answer sent.
  b = browser(replies);
  b.doc.getElementById("key").value = "right-key";
  b.doc.getElementById("signin-form").dispatch("submit");
  await tick(); await tick(); await tick();
  assert.strictEqual(b.doc.getElementById("key").value, "", "the key stays in the field");
  assert.strictEqual(b.session.get("sicboOperatorKey"), "right-key");
  assert.strictEqual(b.doc.getElementById("console").hidden, false);
  const list = b.doc.getElementById("threads");
  assert.strictEqual(list.children.length, 1);
  list.children[0].dispatch("click");
  await tick(); await tick();
  const shown = b.doc.getElementById("messages").textContent + b.doc.getElementById("thread-title").textContent;
  assert(shown.includes(evilImg) && shown.includes(evil), "the player's text is not shown as written");
  assert(!b.doc.created.some((n) => n.tagName === "script" || n.tagName === "img"), "player text became elements");
  b.doc.getElementById("reply").value = "We are on it";
  b.doc.getElementById("reply-form").dispatch("submit");
  await tick(); await tick();
  b.doc.getElementById("search").value = "ann&key=1";
  b.doc.getElementById("search-form").dispatch("submit");
  await tick(); await tick();

  const posts = b.requests.filter((r) => r.url === "/operator/reply");
  assert.strictEqual(posts.length, 1, "the answer was not sent");
  assert.deepStrictEqual(JSON.parse(posts[0].options.body), { userid: "7", message: "We are on it" });
  assert(b.requests.some((r) => r.url === "/operator/accounts/ann%26key%3D1"), "the search is not one path segment");
  for (const r of b.requests) {
    assert(!r.url.includes("right-key"), "the key went into an address: " + r.url);
    assert(!String(r.options.body || "").includes("right-key"), "the key went into a body");
    assert.strictEqual(r.options.headers.Authorization, "Bearer right-key");
    assert.strictEqual(r.options.credentials, "omit");
  }
  assert(!b.location.href.includes("right-key"));

  // Signing out forgets the key.
  b.doc.getElementById("signout").dispatch("click");
  assert.strictEqual(b.session.size, 0);
  console.log("console checks: ok (" + b.requests.length + " requests)");
})().catch((e) => { console.error(e.stack || e); process.exit(1); });
