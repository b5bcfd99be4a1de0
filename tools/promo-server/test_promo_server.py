#!/usr/bin/env python3
"""The promotion server packs a folder's pictures as the game expects, on loopback only."""
import io
import os
import stat
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import promo_server  # noqa: E402


class PromoServerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = self.dir.name
        self.server = promo_server.make_server(0, "com.test.bus", lambda: promo_server.folder_pictures(self.folder)[0])
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.dir.cleanup()

    def put(self, name, data=b"x"):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def fetch(self, path):
        with urllib.request.urlopen(self.base + path, timeout=5) as r:
            return r.status, r.headers.get("Content-Type"), r.read()

    def test_serves_only_the_games_pictures_and_sees_changes(self):
        picture = promo_server.png(4, 3, lambda x, y: (x * 60, y * 80, 200))
        self.put("com.a.one.png", picture)
        self.put("com.a.two.jpg", b"\xff\xd8jpeg")
        for skipped in ("notes.txt", "upper.PNG", "long.jpeg"):
            self.put(skipped)
        os.mkdir(os.path.join(self.folder, "sub"))
        self.put(os.path.join("sub", "deep.png"))
        status, kind, body = self.fetch("com.test.bus.zip")
        self.assertEqual((status, kind), (200, "application/zip"))
        with zipfile.ZipFile(io.BytesIO(body)) as z:
            self.assertEqual(z.namelist(), ["com.a.one.png", "com.a.two.jpg"])
            self.assertEqual(z.read("com.a.one.png"), picture)
            self.assertIsNone(z.testzip())
            for info in z.infolist():  # the game takes only entries that say they are plain files
                self.assertTrue(stat.S_ISREG(info.external_attr >> 16), info.filename)
        # Packed afresh for each request.
        os.remove(os.path.join(self.folder, "com.a.two.jpg"))
        with zipfile.ZipFile(io.BytesIO(self.fetch("com.test.bus.zip")[2])) as z:
            self.assertEqual(z.namelist(), ["com.a.one.png"])

    def test_other_paths_are_not_found(self):
        self.put("com.a.one.png")
        for path in ("", "other.zip", "com.test.bus", "../com.test.bus.zip", "com.a.one.png"):
            with self.assertRaises(urllib.error.HTTPError) as e:
                self.fetch(path)
            self.assertEqual(e.exception.code, 404, path)

    def test_listens_on_loopback_only(self):
        self.assertEqual(self.server.server_address[0], "127.0.0.1")

    def test_demo_pictures_are_real_pngs(self):
        pictures = promo_server.demo_pictures()
        self.assertEqual(len(pictures), 3)
        for name, data in pictures.items():
            self.assertTrue(name.endswith(".png"))
            self.assertTrue(promo_server.valid_app_id(name[:-4]))
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(data[16:24], (256).to_bytes(4, "big") + (160).to_bytes(4, "big"))

    def test_identifiers_the_game_would_refuse_are_refused(self):
        for bad in ("", ".", "..", "a/b", "a b", "é", "x" * 256):
            self.assertFalse(promo_server.valid_app_id(bad), bad)
        self.assertTrue(promo_server.valid_app_id("com.busgame.citybus"))
        with self.assertRaises(SystemExit):
            promo_server.main(["--demo", "--app-id", "../x"])


if __name__ == "__main__":
    unittest.main()
