// The extension as GNOME Shell 45 and later load it (an ES module). The build sets the shared
// logic (service.js) in at the marker below; see there.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

//@SERVICE@

export default class WendrixExtension extends Extension {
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
