#!/usr/bin/env python3
"""Serves a folder of promotion pictures to the game on this computer only.

The game asks its content server for <contentServerUrl><appIdentifier>.zip and shows one of the
archive's top-level .png or .jpg pictures on its promotion button; a picture's file name, less its
extension, is the store identifier of the game it promotes. This server packs the folder's
pictures into that archive afresh for every request, so pictures added or removed show at the
game's next download. It listens on 127.0.0.1 only.

    tools/promo-server/promo_server.py --dir PICTURES [--port 8765] [--app-id ID]
    tools/promo-server/promo_server.py --demo [--port 8765]     three pictures drawn here

Then set "contentServerUrl": "http://127.0.0.1:8765/" in the game's settings.json.
Standard library only.
"""
import argparse
import http.server
import io
import json
import os
import stat
import struct
import sys
import zipfile
import zlib

HOST = "127.0.0.1"
# What the game lists: exactly these extensions, letter case included.
PICTURE_EXTENSIONS = (".png", ".jpg")
# The game's default limit on a download's size (httpMaxBodyBytes).
GAME_MAX_BYTES = 32 << 20
DEFAULT_APP_ID = "com.busgame.citybus"


def app_id_from_settings():
    """The app identifier in the source tree's content/settings.json, if there is one."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "content", "settings.json")
    try:
        with open(path, encoding="utf-8") as f:
            value = json.load(f).get("appIdentifier", "")
        return value if isinstance(value, str) and value else DEFAULT_APP_ID
    except (OSError, ValueError):
        return DEFAULT_APP_ID


def valid_app_id(app_id):
    # The game refuses any other identifier; it goes into an address and a file name.
    return (0 < len(app_id) <= 255 and app_id not in (".", "..") and
            all(c.isascii() and (c.isalnum() or c in "._") for c in app_id))


def png(width, height, pixel):
    """A PNG of pixel(x, y) -> (r, g, b), written with zlib alone."""
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(x, y)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def demo_pictures():
    """Three cards, each a bus-yellow stripe on a colour of its own, named as store identifiers."""
    cards = {"com.busgame.coachdriver": (40, 90, 170), "com.busgame.schoolbus": (200, 60, 50),
             "com.busgame.citycoach": (40, 140, 80)}
    out = {}
    for name, (r, g, b) in cards.items():
        def pixel(x, y, r=r, g=g, b=b):
            if 70 <= y < 110:
                return (245, 195, 30)
            if 120 <= y < 130 and (x // 20) % 2 == 0:
                return (240, 240, 240)
            shade = 1 - y / 400
            return (int(r * shade), int(g * shade), int(b * shade))
        out[name + ".png"] = png(256, 160, pixel)
    return out


def folder_pictures(folder):
    """The folder's top-level pictures, by name, and the files the game would not show."""
    pictures, skipped = {}, []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        if name.endswith(PICTURE_EXTENSIONS):
            with open(path, "rb") as f:
                pictures[name] = f.read()
        else:
            skipped.append(name)
    return pictures, skipped


def make_archive(pictures):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in sorted(pictures.items()):
            # A plain file's full Unix mode: the game refuses entries that do not say they are one.
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, data)
    return buf.getvalue()


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "busgame-promo/1"
    # Set on the class by make_server.
    archive_path = "/"
    load = staticmethod(lambda: {})

    def _answer(self, with_body):
        if self.path.split("?", 1)[0] != self.archive_path:
            self.send_error(404, "only %s is served here" % self.archive_path)
            return
        body = make_archive(self.load())
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self._answer(True)

    def do_HEAD(self):
        self._answer(False)

    def log_message(self, fmt, *args):
        sys.stderr.write("promo-server: %s %s\n" % (self.address_string(), fmt % args))


def make_server(port, app_id, load):
    """A server on 127.0.0.1:port (0: any free port) answering /<app_id>.zip from load()."""
    handler = type("BoundHandler", (Handler,), {"archive_path": "/" + app_id + ".zip", "load": staticmethod(load)})
    return http.server.ThreadingHTTPServer((HOST, port), handler)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve promotion pictures to the game on 127.0.0.1.")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--dir", help="folder whose top-level .png and .jpg files are served")
    source.add_argument("--demo", action="store_true", help="serve three pictures drawn by this script")
    parser.add_argument("--port", type=int, default=8765, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--app-id", default=None, help="the game's appIdentifier (default: from content/settings.json)")
    args = parser.parse_args(argv)

    app_id = args.app_id or app_id_from_settings()
    if not valid_app_id(app_id):
        parser.error("app identifier %r: only letters, digits, '.' and '_'" % app_id)
    if not 0 <= args.port <= 65535:
        parser.error("port %d is not 0 to 65535" % args.port)
    if args.demo:
        pictures = demo_pictures()
        load = lambda: pictures
    else:
        folder = os.path.abspath(args.dir)
        if not os.path.isdir(folder):
            parser.error("%s is not a folder" % folder)
        pictures, skipped = folder_pictures(folder)
        for name in skipped:
            print("promo-server: skipping %s: the game shows only .png and .jpg files" % name, file=sys.stderr)
        if not pictures:
            print("promo-server: %s holds no .png or .jpg picture yet; the button stays hidden" % folder,
                  file=sys.stderr)
        load = lambda: folder_pictures(folder)[0]

    size = len(make_archive(load()))
    if size > GAME_MAX_BYTES:
        print("promo-server: the archive is %d bytes, more than the game takes by default (%d)" %
              (size, GAME_MAX_BYTES), file=sys.stderr)
    try:
        server = make_server(args.port, app_id, load)
    except OSError as e:
        print("promo-server: cannot listen on %s:%d: %s" % (HOST, args.port, e.strerror), file=sys.stderr)
        return 1
    port = server.server_address[1]
    print("serving %d picture(s) at http://%s:%d/%s.zip" % (len(load()), HOST, port, app_id))
    print('set "contentServerUrl": "http://%s:%d/" in settings.json; Ctrl+C stops' % (HOST, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
