// A probe, not part of the program: what a GNOME Shell extension shipped with wendrix could
// offer it over D-Bus (object /org/ketravo/Wendrix on GNOME Shell's own bus name). Windows
// are named by Mutter's window id, and no text ever becomes code.
const { Gio } = imports.gi;

const IFACE = `<node><interface name="org.ketravo.Wendrix">
  <method name="List"><arg type="a(tsub)" direction="out" name="windows"/></method>
  <method name="Minimize"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
</interface></node>`;

function windowOf(id) {
    for (const actor of global.get_window_actors())
        if (actor.meta_window.get_id() === id) return actor.meta_window;
    return null;
}

class Service {
    // id, title, pid, minimized
    List() {
        return global.get_window_actors().map(a => a.meta_window)
            .map(w => [w.get_id(), w.get_title() || '', w.get_pid(), w.minimized]);
    }
    Minimize(id) {
        const w = windowOf(id);
        if (!w) return false;
        w.minimize();
        return true;
    }
}

let exported = null;
function init() {}
function enable() {
    exported = Gio.DBusExportedObject.wrapJSObject(IFACE, new Service());
    exported.export(Gio.DBus.session, '/org/ketravo/Wendrix');
}
function disable() {
    if (exported) exported.unexport();
    exported = null;
}
