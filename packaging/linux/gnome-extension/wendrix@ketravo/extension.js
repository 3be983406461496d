// The GNOME Shell side of Ketravo Wendrix: the Shell's windows, offered to the program over the
// session bus (bus name org.ketravo.Wendrix.GnomeShell, object /org/ketravo/Wendrix/GnomeShell).
//
// Windows are addressed by Mutter's window id only. Titles and every other text only travel as
// D-Bus data: nothing received is ever evaluated, and no text is ever built into code.
//
// Hide = minimize, with the window's earlier values kept here, inside the Shell (which outlives
// the program, so a killed program's hidden windows are still found and restored by the next
// one). Mutter offers no way to set a window's skip-taskbar state, so a hidden window is not
// taken out of the overview or Alt+Tab; GNOME has no taskbar of its own.
'use strict';

const { Gio, Meta } = imports.gi;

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
  </method>
  <method name="SetAbove">
    <arg type="t" direction="in" name="id"/>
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

// Mutter's "laters" (GNOME 43 has Meta.later_add; 44 and later also the compositor's object).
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
        this._createdHandler = global.display.connect('window-created',
            (display, w) => this._trackUnplaced(w));
    }

    destroy() {
        global.display.disconnect(this._createdHandler);
        for (const key of [...this._unplaced.keys()])
            this._forgetUnplaced(key);
    }

    _trackUnplaced(w) {
        const key = String(w.get_id());
        const entry = { window: w, rect: null, later: 0, handlers: [] };
        this._unplaced.set(key, entry);
        const placed = () => {
            this._forgetUnplaced(key);
            if (entry.rect)
                w.move_resize_frame(true, ...entry.rect);
        };
        entry.handlers.push(w.connect('shown', placed));
        entry.handlers.push(w.connect('unmanaged', () => this._forgetUnplaced(key)));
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

    get Version() {
        return 1;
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
        // A time of now: the time of the last event would be older than the focused window's
        // last use, and Mutter would refuse the focus.
        const time = global.display.get_current_time_roundtrip();
        const ws = w.get_workspace();
        if (ws && !w.is_on_all_workspaces())
            w.activate_with_workspace(time, ws);
        else
            w.activate(time);
    }

    Activate(id) {
        const w = windowOf(id);
        if (!w)
            return false;
        if (!isHidden(w))
            this._activate(w); // a hidden window stays hidden
        return true;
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

class Extension {
    enable() {
        this._service = new Service();
        this._exported = Gio.DBusExportedObject.wrapJSObject(IFACE, this._service);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._owner = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        if (this._owner) {
            Gio.bus_unown_name(this._owner);
            this._owner = 0;
        }
        if (this._exported) {
            this._exported.unexport();
            this._exported = null;
        }
        if (this._service) {
            this._service.destroy();
            this._service = null;
        }
    }
}

function init() {
    return new Extension();
}
