// Ketravo Wendrix's helper inside KWin: answers one request of the program and is unloaded.
//
// This file is fixed: it is built into the program and written out as it is. The request
// comes from the program as D-Bus values (a token, an operation, a window's internal id and a
// JSON text of parameters); windows are addressed by their internal id only. Titles and every
// other text travel as JSON data and are never evaluated. Works with KWin 5 (clientList,
// activeClient) and KWin 6 (windowList, activeWindow), whichever the running KWin offers.
"use strict";

var SERVICE = "org.ketravo.Wendrix";
var PATH = "/org/ketravo/Wendrix";
var IFACE = "org.ketravo.Wendrix.KWin";

function allWindows() {
    return workspace.windowList ? workspace.windowList() : workspace.clientList();
}

function idOf(w) {
    return String(w.internalId);
}

function findWindow(id) {
    var list = allWindows();
    for (var i = 0; i < list.length; ++i) {
        if (idOf(list[i]) === id) return list[i];
    }
    return null;
}

function isHidden(w) {
    return !!(w.minimized && w.skipTaskbar && w.skipSwitcher && w.skipPager);
}

function number(value) {
    var n = Number(value);
    return isFinite(n) ? n : 0;
}

function describe(w) {
    var g = w.frameGeometry;
    return {
        id: idOf(w),
        caption: String(w.caption),
        pid: number(w.pid),
        resourceClass: String(w.resourceClass),
        resourceName: String(w.resourceName),
        minimized: !!w.minimized,
        skipTaskbar: !!w.skipTaskbar,
        skipSwitcher: !!w.skipSwitcher,
        skipPager: !!w.skipPager,
        keepAbove: !!w.keepAbove,
        dock: !!w.dock,
        popup: !!w.popupWindow,
        desktop: !!w.desktopWindow,
        x: g ? number(g.x) : 0,
        y: g ? number(g.y) : 0,
        width: g ? number(g.width) : 0,
        height: g ? number(g.height) : 0,
        stacking: number(w.stackingOrder),
        active: !!w.active,
        x11: number(w.windowId)
    };
}

function answer(token, result) {
    callDBus(SERVICE, PATH, IFACE, "Reply", token, JSON.stringify(result));
}

function activate(w) {
    if (workspace.windowList) {
        workspace.activeWindow = w;
    } else {
        workspace.activeClient = w;
    }
}

function flag(value, fallback) {
    return typeof value === "boolean" ? value : fallback;
}

function parseData(text) {
    try {
        var value = JSON.parse(text);
        return value !== null && typeof value === "object" ? value : {};
    } catch (e) {
        return {};
    }
}

function list(token) {
    var windows = allWindows();
    var out = [];
    for (var i = 0; i < windows.length; ++i) {
        if (windows[i].popupWindow) continue;
        out.push(describe(windows[i]));
    }
    answer(token, { ok: true, windows: out });
}

// Each operation hands its result to reply: the answer of a request, or one item of a batch.
function hide(token, id, w, reply) {
    if (isHidden(w)) {
        reply({ ok: true, found: true, wasVisible: false, hidden: true });
        return;
    }
    var before = {
        minimized: !!w.minimized,
        skipTaskbar: !!w.skipTaskbar,
        skipSwitcher: !!w.skipSwitcher,
        skipPager: !!w.skipPager
    };
    // The program keeps the earlier values before anything changes, so that they outlive it.
    callDBus(SERVICE, PATH, IFACE, "Remember", token, id, JSON.stringify(before), function (kept) {
        if (kept !== true) {
            reply({ ok: false, error: "the earlier values could not be kept" });
            return;
        }
        var now = findWindow(id);
        if (!now) {
            reply({ ok: true, found: false });
            return;
        }
        // Minimized first: minimizing an X11 window clears its skip-taskbar flag.
        now.minimized = true;
        if (!now.minimized) {
            // KWin refuses to minimize this window: it stays as it was.
            reply({ ok: true, found: true, wasVisible: true, hidden: false });
            return;
        }
        now.skipTaskbar = true;
        now.skipSwitcher = true;
        now.skipPager = true;
        reply({ ok: true, found: true, wasVisible: true, hidden: isHidden(now) });
    });
}

function show(w, data, reply) {
    if (!isHidden(w)) {
        if (data.minimize === true) w.minimized = true;
        reply({ ok: true, found: true, wasVisible: true });
        return;
    }
    var earlier = data.earlier !== null && typeof data.earlier === "object" ? data.earlier : {};
    var minimized = flag(earlier.minimized, false);
    w.skipTaskbar = flag(earlier.skipTaskbar, false);
    w.skipSwitcher = flag(earlier.skipSwitcher, false);
    w.skipPager = flag(earlier.skipPager, false);
    w.minimized = minimized;
    if (!minimized && data.activate === true) activate(w);
    reply({ ok: true, found: true, wasVisible: false });
}

// Hides and shows of many windows in one run of the script (the AutoHide pass), one after
// another in the order given; the answer lists each one's result in that order.
function batch(token, data) {
    var items = Array.isArray(data.items) ? data.items : [];
    var results = [];
    var i = 0;
    var next = function () {
        if (i >= items.length) {
            answer(token, { ok: true, results: results });
            return;
        }
        var item = items[i++];
        if (item === null || typeof item !== "object") item = {};
        var id = String(item.id);
        var itemData = item.data !== null && typeof item.data === "object" ? item.data : {};
        var done = function (result) {
            results.push(result);
            next();
        };
        var w = findWindow(id);
        if (!w) done({ ok: true, found: false });
        else if (item.op === "hide") hide(token, id, w, done);
        else if (item.op === "show") show(w, itemData, done);
        else done({ ok: false, error: "unknown operation" });
    };
    next();
}

function raise(token, w) {
    // A hidden window stays hidden, as a raised hidden window does on Windows.
    if (!isHidden(w)) activate(w);
    answer(token, { ok: true, found: true });
}

function setAbove(token, w, data) {
    w.keepAbove = data.above === true;
    answer(token, { ok: true, found: true, keepAbove: !!w.keepAbove });
}

function move(token, w, data) {
    var g = w.frameGeometry;
    var x = typeof data.x === "number" ? data.x : g.x;
    var y = typeof data.y === "number" ? data.y : g.y;
    var width = typeof data.width === "number" && data.width > 0 ? data.width : g.width;
    var height = typeof data.height === "number" && data.height > 0 ? data.height : g.height;
    w.frameGeometry = { x: x, y: y, width: width, height: height };
    answer(token, { ok: true, found: true });
}

function closeWindow(token, w) {
    w.closeWindow();
    answer(token, { ok: true, found: true });
}

// Keep Above for one of the program's own windows, found by its process and caption: at once
// when it is there, else as soon as KWin adds it (this script then stays loaded until the
// program unloads it).
function ownAbove(token, data) {
    var pid = number(data.pid);
    var caption = typeof data.caption === "string" ? data.caption : null;
    var above = data.above === true;
    var matches = function (w) {
        return number(w.pid) === pid && caption !== null && String(w.caption) === caption;
    };
    var windows = allWindows();
    var found = false;
    for (var i = 0; i < windows.length; ++i) {
        if (matches(windows[i])) {
            windows[i].keepAbove = above;
            found = true;
        }
    }
    if (!found) {
        var added = workspace.windowAdded ? workspace.windowAdded : workspace.clientAdded;
        added.connect(function (w) {
            if (matches(w)) w.keepAbove = above;
        });
    }
    answer(token, { ok: true, found: found, waiting: !found });
}

function serve(token, op, id, dataText) {
    token = String(token);
    op = String(op);
    id = String(id);
    var data = parseData(String(dataText));
    if (op === "list") {
        list(token);
        return;
    }
    if (op === "ownAbove") {
        ownAbove(token, data);
        return;
    }
    if (op === "batch") {
        batch(token, data);
        return;
    }
    var w = findWindow(id);
    if (!w) {
        answer(token, { ok: true, found: false });
        return;
    }
    var reply = function (result) {
        answer(token, result);
    };
    if (op === "hide") hide(token, id, w, reply);
    else if (op === "show") show(w, data, reply);
    else if (op === "raise") raise(token, w);
    else if (op === "above") setAbove(token, w, data);
    else if (op === "move") move(token, w, data);
    else if (op === "close") closeWindow(token, w);
    else answer(token, { ok: false, error: "unknown operation" });
}

callDBus(SERVICE, PATH, IFACE, "Request", serve);
