#!/usr/bin/env python3
"""Saves a screenshot of the headless KWin desktop (tests/desktop/kwin-session.sh) as a PNG,
through KWin's own screenshot interface (org.kde.KWin.ScreenShot2; the session lets it answer
without asking). Usage: kwin-screenshot.py OUTPUT.png"""
import os
import subprocess
import sys
import threading

import dbus


def main():
    out = sys.argv[1]
    bus = dbus.SessionBus()
    shot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                          "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    chunks = []
    reader = threading.Thread(target=lambda: chunks.append(os.fdopen(read_end, "rb").read()))
    reader.start()
    names = shot.get_dbus_method("CaptureActiveScreen")
    meta = names(dbus.Dictionary({"include-cursor": False}, signature="sv"), dbus.types.UnixFd(write_end))
    os.close(write_end)
    reader.join()
    data = chunks[0]
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    # QImage's 32-bit formats hold B, G, R, A bytes in memory on little-endian machines.
    ppm = bytearray(b"P6 %d %d 255\n" % (width, height))
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        px = bytearray(width * 3)
        px[0::3] = row[2::4]
        px[1::3] = row[1::4]
        px[2::3] = row[0::4]
        ppm += px
    subprocess.run(["convert", "ppm:-", out], input=bytes(ppm), check=True)


if __name__ == "__main__":
    main()
