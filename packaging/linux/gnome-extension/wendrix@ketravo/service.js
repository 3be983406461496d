// The GNOME Shell side of Ketravo Wendrix: the Shell's windows, offered to the program over the
// session bus (bus name org.ketravo.Wendrix.GnomeShell, object /org/ketravo/Wendrix/GnomeShell).
//
// This file is the extension's whole logic, the same for every GNOME Shell. GNOME 43 and 44 load
// an extension as a script of the old module system (imports.gi, init()), GNOME 45 and later as an
// ES module (import ... from 'gi://...', export default class ... extends Extension); neither
// loader can read the other's files, so the build writes extension.js for the Shell it is made
// for from a small wrapper of that form (extension-43.js, extension-45.js), which brings in Gio,
// GLib, Meta and the Shell's Main, with this file set in at its marker (cmake/GnomeExtension.cmake).
// The wrapper calls startService() in enable() and stop() on its answer in disable().
//
// Windows are addressed by Mutter's window id only. Titles and every other text only travel as
// D-Bus data: nothing received is ever evaluated, and no text is ever built into code.
//
// Only the program may call: the executable of the calling process must be one named in a file
// that only root can change (CALLER_FILES); any other caller is refused with AccessDenied.
//
// Hide = minimize, with the window's earlier values kept here, inside the Shell (which outlives
// the program, so a killed program's hidden windows are still found and restored by the next
// one). Mutter offers no way to set a window's skip-taskbar state, so a hidden window is not
// taken out of the overview or Alt+Tab; GNOME has no taskbar of its own.

const BUS_NAME = 'org.ketravo.Wendrix.GnomeShell';
const OBJECT_PATH = '/org/ketravo/Wendrix/GnomeShell';
const IFACE = `<node>
<interface name="org.ketravo.Wendrix.GnomeShell">
  <method name="List">
    <arg type="a(tsubbbbiiiiisb)" direction="out" name="windows"/>
  </method>
  <method name="Hide">
    <arg type="t" direction="in" name="id"/>
    <arg type="b" direction="out" name="found"/>
    <arg type="b" direction="out" name="wasVisible"/>
    <arg type="b" direction="out" name="hidden"/>
  </method>
  <method name="Unhide">
    <arg type="t" direction="in" name="id"/>
    <arg type="b" direction="in" name="minimize"/>
    <arg type="b" direction="in" name="activate"/>
    <arg type="b" direction="out" name="found"/>
    <arg type="b" direction="out" name="wasVisible"/>
  </method>
  <method name="Activate">
    <arg type="t" direction="in" name="id"/>
    <arg type="b" direction="out" name="found"/>
    <arg type="b" direction="out" name="focused"/>
  </method>
  <method name="SetAbove">
    <arg type="t" direction="in" name="id"/>
    <arg type="b" direction="in" name="above"/>
    <arg type="b" direction="out" name="found"/>
  </method>
  <method name="SetOwnAbove">
    <arg type="s" direction="in" name="title"/>
    <arg type="b" direction="in" name="above"/>
    <arg type="b" direction="out" name="found"/>
  </method>
  <method name="Move">
    <arg type="t" direction="in" name="id"/>
    <arg type="i" direction="in" name="x"/>
    <arg type="i" direction="in" name="y"/>
    <arg type="i" direction="in" name="width"/>
    <arg type="i" direction="in" name="height"/>
    <arg type="b" direction="out" name="found"/>
  </method>
  <method name="Close">
    <arg type="t" direction="in" name="id"/>
    <arg type="b" direction="out" name="found"/>
  </method>
  <property name="Version" type="u" access="read"/>
</interface>
</node>`;

// The files that name the programs allowed to call, one absolute path a line (or a pattern of
// paths: * and ? as GLib's simple patterns, where * also matches /): the package's, and one for
// the administrator. A file counts only when root owns it and nobody else may write it.
const CALLER_FILES = ['/usr/share/wendrix/gnome-callers', '/etc/wendrix/gnome-callers'];

// How long Activate waits for the window to get the focus (an X11 window takes it a round trip
// through XWayland after Mutter asked).
const FOCUS_WAIT_MS = 1000;
// How long a wish for Always on Top of a window of the caller's that the Shell has not listed
// yet is kept.
const OWN_ABOVE_WAIT_MS = 60000;

// Windows hidden through us: id -> { minimized } before the hide. Kept at module level, so
// that it survives the extension being disabled and enabled again (the screen lock does that).
const hiddenWindows = new Map();

const LISTED_TYPES = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
    Meta.WindowType.UTILITY];

function listed() {
    const windows = global.display.list_all_windows().filter(w =>
        !w.is_override_redirect() && LISTED_TYPES.includes(w.get_window_type()));
    // Bottom to top; the program walks topmost first.
    return global.display.sort_windows_by_stacking(windows).reverse();
}

function windowOf(id) {
    if (typeof id !== 'number' && typeof id !== 'bigint')
        return null;
    for (const w of listed()) {
        if (w.get_id() == id) // eslint-disable-line eqeqeq
            return w;
    }
    return null;
}

function forgetGone(windows) {
    const live = new Set(windows.map(w => String(w.get_id())));
    for (const key of [...hiddenWindows.keys()]) {
        if (!live.has(key))
            hiddenWindows.delete(key);
    }
}

function isHidden(w) {
    const key = String(w.get_id());
    if (!hiddenWindows.has(key))
        return false;
    if (!w.minimized) {
        // Shown again by the user (Alt+Tab, the overview): no longer hidden.
        hiddenWindows.delete(key);
        return false;
    }
    return true;
}

function workspaceIndex(w) {
    if (w.is_on_all_workspaces())
        return -1;
    const ws = w.get_workspace();
    return ws ? ws.index() : -1;
}

// Mutter's "laters" (GNOME 43 has Meta.later_add; 44 and later the compositor's object only).
function addLater(when, callback) {
    const laters = global.compositor && global.compositor.get_laters ? global.compositor.get_laters() : null;
    return laters ? laters.add(when, callback) : Meta.later_add(when, callback);
}

function removeLater(id) {
    const laters = global.compositor && global.compositor.get_laters ? global.compositor.get_laters() : null;
    if (laters)
        laters.remove(id);
    else
        Meta.later_remove(id);
}

function clampInt(v) {
    v = Math.round(Number(v) || 0);
    return Math.max(-2147483648, Math.min(2147483647, v));
}

// The paths (and patterns) named in the caller files that may be trusted.
function allowedCallers() {
    const paths = [];
    for (const name of CALLER_FILES) {
        const file = Gio.File.new_for_path(name);
        try {
            const info = file.query_info('unix::uid,unix::mode,standard::type',
                Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, null);
            if (info.get_file_type() !== Gio.FileType.REGULAR || info.get_attribute_uint32('unix::uid') !== 0 ||
                (info.get_attribute_uint32('unix::mode') & 0o022) !== 0)
                continue; // someone but root could change it
            const [, bytes] = file.load_contents(null);
            for (const line of new TextDecoder().decode(bytes).split('\n')) {
                const path = line.trim();
                if (path.startsWith('/'))
                    paths.push(path);
            }
        } catch (e) {
            // absent or unreadable: it names nobody
        }
    }
    return paths;
}

// The executable of a process, or '' when it cannot be read. A file replaced since the process
// started (a package upgrade) still names the path it was started from.
function executableOf(pid) {
    try {
        return GLib.file_read_link(`/proc/${pid}/exe`).replace(/ \(deleted\)$/, '');
    } catch (e) {
        return '';
    }
}

function callerPidOf(sender) {
    return new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE, 2000, null, (connection, result) => {
                try {
                    resolve(connection.call_finish(result).deepUnpack()[0]);
                } catch (e) {
                    reject(e);
                }
            });
    });
}

class Service {
    constructor() {
        // Windows the Shell has taken (and lists) but not placed yet: id -> { window, rect,
        // later, handlers }. Mutter places a new window when it first shows it, and that
        // placement undoes a move made before; such a move is kept here and made again once
        // the window has its place. An X11 window is shown (and placed) in the first pass of
        // Mutter's "laters" after it was taken, where Mutter works out which windows show; a
        // window still hidden after that pass (a Wayland window without its first frame, a
        // minimized one) is placed when it is first shown.
        this._unplaced = new Map();
        // Always on Top asked for a window of the caller's that the Shell does not list yet
        // (a toolkit asks before its window is mapped): "pid title" -> { pid, title, above,
        // until }; made once the window comes, and again once the Shell has placed it.
        this._ownAbove = new Map();
        // Activate calls waiting for their window to take the focus: each ends itself when called.
        this._focusWaits = new Set();
        this._createdHandler = global.display.connect('window-created',
            (display, w) => this._trackNew(w));
    }

    destroy() {
        global.display.disconnect(this._createdHandler);
        for (const key of [...this._unplaced.keys()])
            this._forgetUnplaced(key);
        for (const end of [...this._focusWaits])
            end();
        this._ownAbove.clear();
    }

    _trackNew(w) {
        this._applyOwnAbove(w);
        const key = String(w.get_id());
        const entry = { window: w, rect: null, later: 0, handlers: [] };
        this._unplaced.set(key, entry);
        const placed = () => {
            this._forgetUnplaced(key);
            if (entry.rect)
                w.move_resize_frame(true, ...entry.rect);
            this._applyOwnAbove(w, true);
        };
        entry.handlers.push(w.connect('shown', placed));
        entry.handlers.push(w.connect('unmanaged', () => this._forgetUnplaced(key)));
        // A toolkit may give the title a moment after the window.
        entry.handlers.push(w.connect('notify::title', () => this._applyOwnAbove(w)));
        // Before the redraw: after the pass that works out which windows show, in that frame.
        entry.later = addLater(Meta.LaterType.BEFORE_REDRAW, () => {
            entry.later = 0;
            if (!w.is_hidden())
                placed();
            return false;
        });
    }

    _forgetUnplaced(key) {
        const entry = this._unplaced.get(key);
        if (!entry)
            return;
        this._unplaced.delete(key);
        for (const id of entry.handlers)
            entry.window.disconnect(id);
        if (entry.later)
            removeLater(entry.later);
        entry.later = 0;
    }

    // A wish of SetOwnAbove for this window: made; once the window is placed, also forgotten.
    _applyOwnAbove(w, placed = false) {
        const now = GLib.get_monotonic_time() / 1000;
        for (const [key, wish] of this._ownAbove) {
            if (wish.until < now)
                this._ownAbove.delete(key);
        }
        const key = `${w.get_pid()} ${w.get_title()}`;
        const wish = this._ownAbove.get(key);
        if (!wish)
            return;
        if (wish.above)
            w.make_above();
        else
            w.unmake_above();
        if (placed)
            this._ownAbove.delete(key);
    }

    // Resolves to whether w has the focus, at once or within FOCUS_WAIT_MS.
    _focusOf(w) {
        if (global.display.get_focus_window() === w)
            return Promise.resolve(true);
        return new Promise(resolve => {
            let handler = 0, timer = 0;
            const end = () => {
                this._focusWaits.delete(end);
                if (handler)
                    global.display.disconnect(handler);
                if (timer)
                    GLib.source_remove(timer);
                handler = timer = 0;
                resolve(global.display.get_focus_window() === w);
            };
            handler = global.display.connect('notify::focus-window', () => {
                if (global.display.get_focus_window() === w)
                    end();
            });
            timer = GLib.timeout_add(GLib.PRIORITY_DEFAULT, FOCUS_WAIT_MS, () => {
                timer = 0;
                end();
                return GLib.SOURCE_REMOVE;
            });
            this._focusWaits.add(end);
        });
    }

    get Version() {
        return 2;
    }

    List() {
        const windows = listed();
        forgetGone(windows);
        const focus = global.display.get_focus_window();
        return windows.map(w => {
            const r = w.get_frame_rect();
            const pid = w.get_pid();
            return [w.get_id(), String(w.get_title() || ''), pid > 0 ? pid : 0, !!w.minimized,
                !!w.is_skip_taskbar(), isHidden(w), !!w.is_above(), workspaceIndex(w),
                clampInt(r.x), clampInt(r.y), clampInt(r.width), clampInt(r.height),
                String(w.get_wm_class() || ''), w === focus];
        });
    }

    Hide(id) {
        const w = windowOf(id);
        if (!w)
            return [false, false, false];
        const key = String(w.get_id());
        if (isHidden(w))
            return [true, false, true];
        if (!w.can_minimize())
            return [true, true, false];
        hiddenWindows.set(key, { minimized: !!w.minimized });
        if (!w.minimized)
            w.minimize();
        if (!w.minimized) {
            hiddenWindows.delete(key);
            return [true, true, false];
        }
        return [true, true, true];
    }

    Unhide(id, minimize, activate) {
        const w = windowOf(id);
        if (!w)
            return [false, false];
        const wasVisible = !isHidden(w);
        const key = String(w.get_id());
        const earlier = hiddenWindows.get(key);
        hiddenWindows.delete(key);
        const stayMinimized = minimize === true || (earlier !== undefined && earlier.minimized === true);
        if (stayMinimized) {
            if (!w.minimized)
                w.minimize();
        } else {
            if (w.minimized)
                w.unminimize();
            if (activate === true)
                this._activate(w);
        }
        return [true, wasVisible];
    }

    _activate(w) {
        // As the Shell activates a window the user picks (the overview, the dash): its workspace
        // becomes the active one, the overview closes. A time of now: the time of the last event
        // would be older than the focused window's last use, and Mutter would refuse the focus.
        const ws = w.is_on_all_workspaces() ? null : w.get_workspace();
        Main.activateWindow(w, global.display.get_current_time_roundtrip(), ws ? ws.index() : undefined);
    }

    // found, and whether the window has the focus now (a hidden window stays hidden, and that
    // is no failure).
    async Activate(id) {
        const w = windowOf(id);
        if (!w)
            return [false, false];
        if (isHidden(w))
            return [true, true];
        this._activate(w);
        return [true, await this._focusOf(w)];
    }

    SetAbove(id, above) {
        const w = windowOf(id);
        if (!w)
            return false;
        if (above === true)
            w.make_above();
        else
            w.unmake_above();
        return true;
    }

    // Always on Top for the caller's own window of this title: at once when the Shell lists it,
    // else as soon as it comes.
    SetOwnAbove(title, above, callerPid) {
        const key = `${callerPid} ${title}`;
        this._ownAbove.set(key, { above: above === true, until: GLib.get_monotonic_time() / 1000 + OWN_ABOVE_WAIT_MS });
        let found = false;
        for (const w of listed()) {
            if (w.get_pid() === callerPid && w.get_title() === title) {
                found = true;
                this._applyOwnAbove(w, !this._unplaced.has(String(w.get_id())));
            }
        }
        return found;
    }

    Move(id, x, y, width, height) {
        const w = windowOf(id);
        if (!w)
            return false;
        if (w.get_maximized())
            w.unmaximize(Meta.MaximizeFlags.BOTH);
        const r = w.get_frame_rect();
        const nw = width > 0 ? width : r.width;
        const nh = height > 0 ? height : r.height;
        const rect = [clampInt(x), clampInt(y), clampInt(nw), clampInt(nh)];
        w.move_resize_frame(true, ...rect);
        const unplaced = this._unplaced.get(String(w.get_id()));
        if (unplaced)
            unplaced.rect = rect; // made again once the Shell has placed the window
        return true;
    }

    Close(id) {
        const w = windowOf(id);
        if (!w)
            return false;
        w.delete(global.get_current_time());
        return true;
    }
}

// What the bus sees: every method of IFACE as the Service's method of that name, run only for a
// caller that may call (the Service's methods get the caller's process id as a last argument).
class Gate {
    constructor(service) {
        this._service = service;
        // Callers already looked at: unique bus name -> { pid (0: refused), who }. A unique name
        // is never given to another connection.
        this._verdicts = new Map();
        const info = Gio.DBusNodeInfo.new_for_xml(IFACE).interfaces[0];
        for (const method of info.methods) {
            const signature = `(${method.out_args.map(a => a.signature).join('')})`;
            const single = method.out_args.length === 1;
            this[`${method.name}Async`] = (args, invocation) =>
                this._serve(method.name, signature, single, args, invocation);
        }
    }

    get Version() {
        return this._service.Version;
    }

    async _serve(name, signature, single, args, invocation) {
        try {
            const pid = await this._callerPid(invocation);
            if (!pid)
                return;
            const answer = await this._service[name](...args, pid);
            invocation.return_value(new GLib.Variant(signature, single ? [answer] : answer));
        } catch (e) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(e));
        }
    }

    // The caller's process id when it may call; else 0, the call answered with the refusal.
    async _callerPid(invocation) {
        const sender = invocation.get_sender();
        let verdict = this._verdicts.get(sender);
        if (!verdict) {
            const pid = await callerPidOf(sender);
            const exe = executableOf(pid);
            const allowed = exe !== '' && allowedCallers().some(p => GLib.pattern_match_simple(p, exe));
            verdict = { pid: allowed ? pid : 0, who: exe || `process ${pid}` };
            if (this._verdicts.size >= 64)
                this._verdicts.clear();
            this._verdicts.set(sender, verdict);
        }
        if (!verdict.pid)
            this._refuse(invocation, verdict.who);
        return verdict.pid;
    }

    _refuse(invocation, who) {
        invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
            `${who} may not use the wendrix@ketravo extension: only the programs named in ` +
            `${CALLER_FILES.join(' or ')} may`);
    }
}

// Offers the service on the session bus; the answer's stop() takes it away again.
function startService() {
    const service = new Service();
    const exported = Gio.DBusExportedObject.wrapJSObject(IFACE, new Gate(service));
    exported.export(Gio.DBus.session, OBJECT_PATH);
    const owner = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
        null, null);
    return {
        stop() {
            Gio.bus_unown_name(owner);
            exported.unexport();
            service.destroy();
        },
    };
}
