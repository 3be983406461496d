// The extension as GNOME Shell 43 and 44 load it (the old module system). The build sets the
// shared logic (service.js) in at the marker below; see there.
'use strict';

const { Gio, GLib, Meta } = imports.gi;
const Main = imports.ui.main;

//@SERVICE@

class Extension {
    enable() {
        this._service = startService();
    }

    disable() {
        if (this._service) {
            this._service.stop();
            this._service = null;
        }
    }
}

function init() {
    return new Extension();
}
