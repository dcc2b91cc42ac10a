#!/usr/bin/python3
# WebKitGTK (the engine of Safari) for the browser tests: one WebView in a window of the X
# display, driven through standard input, one JSON request a line, one JSON answer a line:
#   {"op": "open", "url": u, "width": w, "height": h, "preload": js}   loads u in a w x h window,
#                                                                     js running before the page's own
#   {"op": "resize", "width": w, "height": h}
#   {"op": "eval", "js": expression}   -> {"ok": true, "value": <the value as JSON>}
#   {"op": "shot", "path": p}          writes the visible page as PNG
#   {"op": "quit"}
# Errors answer {"ok": false, "error": text}. Needs Debian's gir1.2-webkit2-4.1, python3-gi and python3-gi-cairo.
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

window = Gtk.Window()
manager = WebKit2.UserContentManager()
view = WebKit2.WebView.new_with_user_content_manager(manager)
window.add(view)
pending_load = []


def answer(payload):
    sys.stdout.write(json.dumps(payload) + "\n")
    sys.stdout.flush()


def on_load(_view, event):
    if event == WebKit2.LoadEvent.FINISHED and pending_load:
        pending_load.pop()({"ok": True})


def on_failed(_view, _event, uri, error):
    if pending_load:
        pending_load.pop()({"ok": False, "error": "load failed: " + uri + ": " + error.message})
    return True


view.connect("load-changed", on_load)
view.connect("load-failed", on_failed)


def evaluate(js, reply):
    def done(source, result, _data):
        try:
            value = source.evaluate_javascript_finish(result)
            text = value.to_json(0) if value is not None and not value.is_undefined() else None
            reply({"ok": True, "value": json.loads(text) if text else None})
        except Exception as e:  # noqa: BLE001 (every failure answers)
            reply({"ok": False, "error": e.message})

    view.evaluate_javascript(js, -1, None, None, None, done, None)


def snapshot(path, reply):
    def done(source, result, _data):
        try:
            surface = source.get_snapshot_finish(result)
            surface.write_to_png(path)
            reply({"ok": True})
        except Exception as e:  # noqa: BLE001 (every failure answers)
            reply({"ok": False, "error": e.message})

    view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, done, None)


def handle(request):
    op = request.get("op")
    if op == "open":
        manager.remove_all_scripts()
        if request.get("preload"):
            manager.add_script(WebKit2.UserScript.new(request["preload"], WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                                      WebKit2.UserScriptInjectionTime.START, None, None))
        window.resize(request["width"], request["height"])
        window.show_all()
        pending_load.append(answer)
        view.load_uri(request["url"])
    elif op == "resize":
        window.resize(request["width"], request["height"])
        answer({"ok": True})
    elif op == "eval":
        evaluate(request["js"], answer)
    elif op == "shot":
        snapshot(request["path"], answer)
    elif op == "quit":
        answer({"ok": True})
        Gtk.main_quit()
    else:
        answer({"ok": False, "error": "unknown op " + str(op)})


def on_input(channel, _condition):
    line = channel.readline()
    if not line:
        Gtk.main_quit()
        return False
    try:
        handle(json.loads(line))
    except Exception as e:  # a bad request answers, the driver goes on
        answer({"ok": False, "error": repr(e)})
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
answer({"ok": True, "ready": True, "version": "%d.%d.%d" % (WebKit2.get_major_version(), WebKit2.get_minor_version(), WebKit2.get_micro_version())})
Gtk.main()
