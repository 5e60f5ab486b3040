// The operator's console. The key lives only in this tab's sessionStorage and goes to the
// server in the Authorization header of the page's own requests, never in an address. Every
// text a player wrote is put into the page as text (textContent), never as markup.
(function () {
  "use strict";
  var KEY = "sicboOperatorKey";
  var doc = document;
  var openThread = null;

  function $(id) { return doc.getElementById(id); }
  function el(tag, text, cls) {
    var e = doc.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }
  function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }
  function key() { return sessionStorage.getItem(KEY) || ""; }
  function status(text) { $("status").textContent = text || ""; }

  function api(path, options) {
    options = options || {};
    var headers = { "Authorization": "Bearer " + key() };
    if (options.body) headers["Content-Type"] = "application/json";
    return fetch(path, { method: options.method || "GET", headers: headers, body: options.body,
                         cache: "no-store", credentials: "omit", referrerPolicy: "no-referrer" })
      .then(function (res) {
        if (res.status === 401) { signOut("The key was refused."); throw new Error("refused"); }
        return res.json().then(function (body) {
          if (!res.ok || !body.success) throw new Error(body.message || ("error " + res.status));
          return body;
        });
      });
  }

  function signOut(why) {
    sessionStorage.removeItem(KEY);
    $("console").hidden = true;
    $("signout").hidden = true;
    $("signin").hidden = false;
    $("signin-error").textContent = why || "";
  }

  function signedIn() {
    $("signin").hidden = true;
    $("console").hidden = false;
    $("signout").hidden = false;
    show("feedback");
  }

  function show(tab) {
    ["feedback", "accounts", "boards", "rooms"].forEach(function (t) {
      $("tab-" + t).hidden = t !== tab;
    });
    var buttons = doc.querySelectorAll("nav button");
    for (var i = 0; i < buttons.length; i++)
      buttons[i].className = buttons[i].getAttribute("data-tab") === tab ? "active" : "";
    status("");
    if (tab === "feedback") loadThreads();
    if (tab === "boards") loadBoards();
    if (tab === "rooms") loadRooms();
  }

  function figures(a) {
    return "Balance " + a.balance + " \u00b7 level " + a.level + " \u00b7 last login " + a.last_login +
      " \u00b7 sessions " + a.sessions;
  }

  function loadThreads() {
    return api("/operator/feedback").then(function (body) {
      var list = $("threads");
      clear(list);
      body.payload.forEach(function (t) {
        var li = el("li");
        li.appendChild(el("div", (t.name || "?") + " (" + t.userid + ")", "who"));
        var last = t.messages.length ? t.messages[t.messages.length - 1] : null;
        li.appendChild(el("div", last ? last.message : "", "last"));
        if (openThread && openThread.userid === t.userid) li.className = "open";
        li.addEventListener("click", function () { openThread = t; renderThread(t); loadThreads(); });
        list.appendChild(li);
        if (openThread && openThread.userid === t.userid) renderThread(t);
      });
    }).catch(function (e) { status(e.message); });
  }

  function renderThread(t) {
    $("thread-title").textContent = (t.name || "?") + " (" + t.userid + ")";
    $("thread-figures").textContent = t.balance !== undefined ? figures(t) : "";
    var list = $("messages");
    clear(list);
    t.messages.forEach(function (m) {
      var li = el("li", m.message, m.messagetype === "2" ? "operator" : "player");
      li.appendChild(el("span", (m.messagetype === "2" ? "Answer \u00b7 " : "") + m.time, "time"));
      list.appendChild(li);
    });
    $("reply-form").hidden = false;
  }

  function sendReply(ev) {
    ev.preventDefault();
    var text = $("reply").value;
    if (!openThread || !text.trim()) return;
    api("/operator/reply", { method: "POST", body: JSON.stringify({ userid: openThread.userid, message: text }) })
      .then(function () { $("reply").value = ""; return loadThreads(); })
      .catch(function (e) { status(e.message); });
  }

  function search(ev) {
    ev.preventDefault();
    var q = $("search").value.trim();
    if (!q) return;
    api("/operator/accounts/" + encodeURIComponent(q)).then(function (body) {
      var rows = $("accounts");
      clear(rows);
      body.payload.forEach(function (a) {
        var tr = el("tr");
        [a.userid, a.name, a.balance, a.level, a.last_login, a.sessions].forEach(function (v) { tr.appendChild(el("td", v)); });
        rows.appendChild(tr);
      });
      if (!body.payload.length) status("No account found.");
    }).catch(function (e) { status(e.message); });
  }

  function board(id, rows, figure) {
    var body = $(id);
    clear(body);
    rows.forEach(function (r, i) {
      var tr = el("tr");
      tr.appendChild(el("td", i + 1));
      tr.appendChild(el("td", r.username));
      tr.appendChild(el("td", figure(r)));
      body.appendChild(tr);
    });
  }

  function loadBoards() {
    api("/operator/boards").then(function (body) {
      board("board-weekly", body.weekly, function (r) { return r.balance; });
      board("board-tournament", body.tournament, function (r) { return r.multibalance; });
    }).catch(function (e) { status(e.message); });
  }

  function loadRooms() {
    api("/operator/rooms").then(function (body) {
      var rows = $("rooms");
      clear(rows);
      Object.keys(body.payload).forEach(function (name) {
        var tr = el("tr");
        tr.appendChild(el("td", name.replace(/^sicbo_game_/, "").replace(/_/g, " ")));
        tr.appendChild(el("td", body.payload[name]));
        rows.appendChild(tr);
      });
    }).catch(function (e) { status(e.message); });
  }

  $("signin-form").addEventListener("submit", function (ev) {
    ev.preventDefault();
    var k = $("key").value;
    $("key").value = "";
    if (!k) return;
    sessionStorage.setItem(KEY, k);
    // The key is tried on the threads: a refused one signs out again with the reason.
    api("/operator/feedback").then(signedIn).catch(function () {});
  });
  $("signout").addEventListener("click", function () { signOut(""); });
  $("reply-form").addEventListener("submit", sendReply);
  $("search-form").addEventListener("submit", search);
  $("rooms-refresh").addEventListener("click", loadRooms);
  var tabs = doc.querySelectorAll("nav button");
  for (var i = 0; i < tabs.length; i++)
    tabs[i].addEventListener("click", (function (t) { return function () { show(t); }; })(tabs[i].getAttribute("data-tab")));

  if (key()) signedIn(); else signOut("");
})();
