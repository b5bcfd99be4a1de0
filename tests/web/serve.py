"""Serves the browser build on 127.0.0.1 and prints its address:  serve.py FOLDER [--port N]"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Server  # noqa: E402


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--port", type=int, default=8080)
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.folder, "busgame.wasm")):
        sys.exit(f"serve.py: no game in {a.folder} (./web.sh builds it)")
    try:
        server = Server(a.folder, a.port)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1:{a.port}: {e.strerror} (--port N takes another)")
    print(f"The game is at {server.url('index.html')} (Ctrl-C stops it)", flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        server.close()


if __name__ == "__main__":
    main()
