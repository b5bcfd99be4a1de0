#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root and checks what a
# player's system gets: the files in their places, the desktop entry, the AppStream data, the
# icons, the declared packages, and the installed program playing a level away from the source
# tree. Usage: package_test.sh BUILD_DIR CPACK APP_ID VERSION "ICON_SIZES"
set -euo pipefail
build=$1 cpack=$2 id=$3 version=$4 sizes=$5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/busgame-package-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$tmp"/out/busgame_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no busgame_*.deb in $tmp/out"
case "$(basename "$deb")" in busgame_"$version"_*.deb) ;; *) fail "package name $(basename "$deb") lacks version $version" ;; esac

# The runtime packages: those of the linked libraries and those opened at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libsdl2-2.0-0 libsqlite3-0 libcurl4 libzip4 libpng16-16 libturbojpeg0 libegl1 libgles2 libstdc++6; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

root=$tmp/root
dpkg -x "$deb" "$root"
for f in usr/bin/busgame usr/bin/busgame-headless usr/share/busgame/settings.json \
         usr/share/busgame/privacy.html usr/share/busgame/scenes/5_gameplay.json \
         usr/share/busgame/fonts/DejaVuSans.ttf usr/share/busgame/fonts/DejaVuSansMono.ttf \
         usr/share/applications/"$id".desktop usr/share/metainfo/"$id".metainfo.xml; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# Nothing of a build or source tree goes into the package.
if find "$root" -name '*.a' -o -name '*.o' -o -name 'CMakeLists.txt' | grep -q .; then fail "build files packaged"; fi

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry invalid"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo invalid"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo release is not $version"

# Each icon is a PNG of its stated size, with an opaque middle and see-through corners.
for s in $sizes; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
  [ -f "$png" ] || fail "no ${s}x${s} icon"
  python3 - "$png" "$s" <<'PY' || fail "icon $s is wrong"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
w, h, depth, kind = struct.unpack('>IIBB', data[16:26])
n = int(sys.argv[2])
assert (w, h) == (n, n), (w, h)
assert depth == 8 and kind == 6, 'not 8-bit RGBA'
raw, pos = b'', 8
while pos < len(data):
    size, tag = struct.unpack('>I4s', data[pos:pos + 8])
    if tag == b'IDAT': raw += data[pos + 8:pos + 8 + size]
    pos += 12 + size
raw = zlib.decompress(raw)
stride = n * 4
rows, prev = [], bytearray(stride)
for y in range(n):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
alpha = lambda x, y: rows[y][x * 4 + 3]
assert alpha(0, 0) < 40 and alpha(n - 1, n - 1) < 40, 'corners not see-through'
assert alpha(n // 2, n // 2) == 255, 'middle not opaque'
colours = {tuple(rows[y][x * 4:x * 4 + 3]) for y in range(n) for x in range(n) if alpha(x, y) == 255}
assert len(colours) >= (6 if n < 32 else 20), 'hardly a picture: %d colours' % len(colours)
PY
done

# The installed programs, run from elsewhere with a home of their own.
home=$tmp/home
mkdir -p "$home"
run() { (cd / && env -u BUSGAME_TEST_BIN HOME="$home" XDG_DATA_HOME="$home/data" "$@"); }
out=$(run "$root/usr/bin/busgame" --version) || fail "--version failed"
[ "$out" = "busgame $version" ] || fail "--version printed '$out'"
run "$root/usr/bin/busgame" --help | grep -q -- "--autoplay" || fail "--help lists no --autoplay"
for bin in busgame busgame-headless; do
  out=$(run "$root/usr/bin/$bin" --headless --autoplay --level 0) || { echo "$out"; fail "$bin did not complete level 0"; }
  tail -n1 <<<"$out" | grep -q '^completed' || { echo "$out"; fail "$bin's last line is not 'completed'"; }
done
# The windowed game draws from the installed content and fonts (offscreen, no sound card needed).
# Mesa's unloaded drivers leave what a sanitizer build's leak check reports with no module to name.
run env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/busgame" --screenshot "$tmp/menu.png" \
  --scene 1 --frames 3 >"$tmp/window.log" 2>&1 || { cat "$tmp/window.log"; fail "the installed game did not draw"; }
[ -s "$tmp/menu.png" ] || fail "no screenshot from the installed game"
if grep -qi "cannot read the UI font\|error" "$tmp/window.log"; then cat "$tmp/window.log"; fail "the installed game reported an error"; fi
# It plays what was installed, not this tree: with the installed gameplay scene broken, it fails.
echo '{' >"$root/usr/share/busgame/scenes/5_gameplay.json"
if run "$root/usr/bin/busgame" --headless --autoplay --level 0 >"$tmp/broken.log" 2>&1; then
  fail "the installed program did not read its own content"
fi
echo "package test passed: $(basename "$deb")"
