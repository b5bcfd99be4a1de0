#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the WebAssembly form into build-web
# and serves it on 127.0.0.1, printing the address to open.
#   ./web.sh [--port N]     build and serve (Ctrl-C stops the server)
#   ./web.sh --build        build only
#   ./web.sh --test         build, then run the browser tests (tests/web) in headless Chromium
set -euo pipefail
cd "$(dirname "$0")"
mode=serve port=8080
while [ $# -gt 0 ]; do
    case "$1" in
        --build) mode=build ;;
        --test) mode=test ;;
        --port) port="${2:?--port needs a number}"; shift ;;
        *) echo "web.sh: unknown argument '$1' (--build, --test, --port N)" >&2; exit 2 ;;
    esac
    shift
done
scripts/deps.sh --web
# The libraries from Debian's sources, compiled once into the build folder and kept there.
cmake/web/deps.sh build-web/deps
# Sources compile in batches, as test.sh's do (cmake/Unity.cmake): about half the compile time.
cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/web/toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
cmake --build build-web --target busgame-web
case "$mode" in
    build) ;;
    test) exec python3 tests/web/run_tests.py build-web ;;
    serve) exec python3 tests/web/serve.py build-web --port "$port" ;;
esac
