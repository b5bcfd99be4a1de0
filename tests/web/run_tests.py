"""The browser build played in headless Chromium (software WebGL 2), as a player on a phone would:
the page reaches the first screen, taps go through consent, the menu, the garage and the map into
level 1, two fingers drive it at once, sound starts with the first touch, screenshots are checked
by region, and a reload keeps the progress.

    python3 tests/web/run_tests.py BUILD_FOLDER

Prints one line per check and the figures of the run (time to the menu, frame times), then
"N passed, N failed"; exits 1 when a check failed.
"""
import json
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

WIDTH, HEIGHT = 1280, 720
SHOTS = os.environ.get("BUSGAME_WEB_SHOTS")  # a folder to keep the screenshots in


class Failed(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failed(what)


class Game:
    """The page and what its probe (platform/web/WebProbe.cpp) answers."""

    def __init__(self, browser, server):
        self.b, self.server = browser, server

    def open(self, query="fixed"):
        self.b.open(self.server.url("index.html?" + query))

    def ask(self, question, argument=""):
        try:
            raw = self.b.eval(
                "typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('busgame_probe', 'string', "
                f"['string', 'string'], [{json.dumps(question)}, {json.dumps(argument)}]) : null")
        except RuntimeError as e:
            # Asked while the page went away (a reload): no game to answer yet.
            if "navigated or closed" in str(e) or "context" in str(e).lower():
                return None
            raise
        return json.loads(raw) if raw else None

    def scene(self):
        a = self.ask("scene")
        return a.get("scene", -1) if a else -1

    def wait(self, what, test, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if test():
                return
            time.sleep(0.05)
        raise Failed(f"{what}: not within {seconds} s")

    def wait_scene(self, index, seconds=60):
        self.wait(f"scene {index} on show", lambda: self.scene() == index, seconds)

    def frames(self):
        a = self.ask("frames")
        return a["frames"] if a else 0

    def wait_frames(self, n):
        start = self.frames()
        self.wait(f"{n} frames", lambda: self.frames() >= start + n, 60)

    def ratio(self):
        return self.b.eval("window.devicePixelRatio")

    def point(self, path):
        """CSS pixels of an object's centre on the page (the probe answers canvas pixels)."""
        p = self.ask("point", path)
        check(p and p["shown"], f"{path} is not shown")
        r = self.ratio()
        return p["x"] / r, p["y"] / r

    def tap(self, path):
        x, y = self.point(path)
        self.b.touch("touchStart", {1: (x, y)})
        self.wait_frames(2)
        self.b.touch("touchEnd", {})
        self.wait_frames(2)

    def shown(self, path):
        a = self.ask("active", path)
        return bool(a and a["shown"])

    def text(self, path):
        a = self.ask("text", path)
        return a["text"] if a and a["shown"] else None

    def slider(self, path, at=0.5):
        a = self.ask("slider", f"{path} {at}")
        check(a and a["shown"], f"no slider shown at {path}")
        r = self.ratio()
        return a["value"], (a["x"] / r, a["y"] / r)

    def shot(self, name):
        img, png = self.b.screenshot()
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            with open(os.path.join(SHOTS, name + ".png"), "wb") as f:
                f.write(png)
        return img


def bluish(c):
    return c[2] > c[0] + 40 and c[2] > 90


def yellowish(c):
    return c[0] > 180 and c[1] > 140 and c[2] < 120


def spread(img, region):
    """How much a region's pixels vary: a drawn scene is never one flat colour."""
    x0, y0, x1, y1 = region
    vals = []
    for i in range(8):
        for j in range(8):
            vals.append(sum(img.pixel(int((x0 + (x1 - x0) * (i + 0.5) / 8) * img.width),
                                      int((y0 + (y1 - y0) * (j + 0.5) / 8) * img.height))))
    return max(vals) - min(vals)


# The content server is the page's own (a browser fetches from other origins only with their
# leave): the settings the page reads say so, changed in its file system before the game starts.
SAME_ORIGIN_CONTENT = """
Object.defineProperty(window, 'Module', {configurable: true, set(m) {
  const ready = m.onRuntimeInitialized;
  m.onRuntimeInitialized = function () {
    const s = JSON.parse(FS.readFile('/content/settings.json', {encoding: 'utf8'}));
    s.contentServerUrl = location.origin + '/';
    FS.writeFile('/content/settings.json', JSON.stringify(s));
    if (ready) ready();
  };
  delete window.Module;
  window.Module = m;
}});
"""


def downloads(build):
    """The promotion pictures come from a content server through the browser's fetch, unpacked
    (libzip) and decoded (libpng) in the page, and shown on the main menu's button."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "promo-server"))
    import promo_server  # noqa: E402

    magenta = (230, 20, 200)
    archive = promo_server.make_archive({"com.busgame.schoolbus.png": promo_server.png(64, 64, lambda x, y: magenta)})
    server = Server(build, extra={"/com.busgame.citybus.zip": archive})
    browser = Browser(WIDTH, HEIGHT)
    game = Game(browser, server)
    try:
        browser.page("Page.addScriptToEvaluateOnNewDocument", source=SAME_ORIGIN_CONTENT)
        game.open()
        game.wait("the page running the game", lambda: (game.frames() or 0) > 10, 90)
        game.tap("/UserConsent/ConsentPanel/Card/Ok")
        game.wait_scene(1)
        game.wait("the archive unpacked into the data folder", lambda: browser.eval(
            "FS.analyzePath('/data/CP Plugin/com.busgame.schoolbus.png').exists"), 30)
        # A first launch's daily reward comes first, as in the chain above.
        for panel, button in (("/Canvas/DailyReward", "Claim"), ("/Canvas/RewardGiven", "Ok")):
            game.wait(f"{panel} on show", lambda: game.shown(panel), 20)
            game.tap(f"{panel}/Card/{button}")
        game.wait("the main menu at rest", lambda: not game.shown("/Canvas/RewardGiven"), 20)
        game.wait_frames(20)
        # The button shows from the next time the main menu opens.
        game.tap("/Canvas/MainPanel/Play")
        game.wait_scene(2)
        game.tap("/Canvas/Back")
        game.wait_scene(1)
        button = "/Canvas/MainPanel/PromotionButton/AdButton"
        game.wait("the promotion button", lambda: game.shown(button), 20)
        game.wait_frames(10)
        x, y = game.point(button + "/AdImage")
        c = game.shot("promotion").mean((x - 20) / WIDTH, (y - 20) / HEIGHT, (x + 20) / WIDTH, (y + 20) / HEIGHT)
        check(abs(c[0] - magenta[0]) < 40 and abs(c[1] - magenta[1]) < 40 and abs(c[2] - magenta[2]) < 40,
              f"the button shows the downloaded picture's colour {magenta}, not {c}")
    finally:
        browser.close()
        server.close()


def run(build):
    server = Server(build)
    browser = Browser(WIDTH, HEIGHT)
    game = Game(browser, server)
    results, figures = [], {}

    def case(name, body):
        try:
            body()
            results.append((name, None))
            print(f"[ PASS ] {name}", flush=True)
        except Exception as e:  # a failed check, or the page broke
            why = str(e) if isinstance(e, Failed) else traceback.format_exc()
            results.append((name, why))
            print(f"[ FAIL ] {name}: {why}", flush=True)
            return False
        return True

    def first_screen():
        started = time.time()
        game.open()
        game.wait("the page running the game", lambda: game.frames() > 10, 90)
        figures["first launch: page opened to the first screen drawn (s)"] = round(time.time() - started, 2)
        check(game.scene() == 0, f"the start-up scene first, not scene {game.scene()}")
        check(game.shown("/UserConsent/ConsentPanel"), "a first launch asks for consent")
        size = game.ask("point", "/UserConsent/ConsentPanel/Card/Ok")
        check((size["width"], size["height"]) == (WIDTH, HEIGHT),
              f"the canvas fills the window: {size['width']} x {size['height']}, not {WIDTH} x {HEIGHT}")
        img = game.shot("consent")
        card = img.mean(0.35, 0.35, 0.65, 0.45)
        check(bluish(card), f"the consent card is drawn blue in the middle, not {card}")
        ok = game.point("/UserConsent/ConsentPanel/Card/Ok")
        button = img.mean((ok[0] - 30) / WIDTH, (ok[1] - 8) / HEIGHT, (ok[0] + 30) / WIDTH, (ok[1] + 8) / HEIGHT)
        check(yellowish(button), f"the Ok button is drawn yellow where the game says it is, not {button}")

    def sound_after_first_touch():
        check(game.ask("audio")["state"] == "suspended", "no sound before the player has touched the page")
        x, y = game.point("/UserConsent/ConsentPanel/Card/PrivacyPolicy")
        browser.touch("touchStart", {1: (x, y)})
        browser.touch("touchEnd", {})
        # The policy is a page of its own, opened in a tab beside the game's.
        def policy_tab():
            for info in browser.send("Target.getTargets")["targetInfos"]:
                if info.get("type") == "page" and info.get("url", "").endswith("/privacy.html"):
                    return info["targetId"]
            return None
        game.wait("the privacy policy opened in a tab", lambda: policy_tab() is not None, 20)
        browser.send("Target.closeTarget", targetId=policy_tab())
        browser.page("Page.bringToFront")
        game.wait("the sound started by that touch", lambda: game.ask("audio")["state"] == "running", 10)
        mixed = game.ask("audio")["mixed"]
        game.wait_frames(10)
        check(game.ask("audio")["mixed"] > mixed, "the mixer goes on feeding the browser")

    def chain_to_level_one():
        game.tap("/UserConsent/ConsentPanel/Card/Ok")
        game.wait_scene(1)
        game.wait_frames(20)
        check(game.shown("/Canvas/DailyReward"), "a first launch offers the daily reward")
        game.tap("/Canvas/DailyReward/Card/Claim")
        game.wait("the reward given", lambda: game.shown("/Canvas/RewardGiven"), 10)
        game.tap("/Canvas/RewardGiven/Card/Ok")
        game.wait_frames(20)
        menu = game.shot("main_menu")
        check(spread(menu, (0, 0, 1, 1)) > 100, "the main menu is drawn")
        game.tap("/Canvas/MainPanel/Play")
        game.wait_scene(2)
        game.wait_frames(20)
        check(game.text("/Canvas/Cash") == "Cash: $500", f"the garage shows the reward's cash: {game.text('/Canvas/Cash')}")
        garage = game.shot("garage")
        check(spread(garage, (0.25, 0.25, 0.75, 0.75)) > 100, "the garage shows its bus")
        game.tap("/Canvas/Next")
        game.wait_scene(3)
        game.wait_frames(30)
        check(game.text("/Canvas/LevelNo") == "LEVEL : 1", f"the map's card is level 1: {game.text('/Canvas/LevelNo')}")
        level_map = game.shot("level_map")
        check(spread(level_map, (0, 0.15, 1, 0.85)) > 100, "the map is drawn")
        game.tap("/Canvas/Next")
        game.wait_scene(5, 120)
        game.wait_frames(30)
        check(game.text("/Canvas/Controls/Driving/SpeedText/Unit") == "km/h", "the level's speedometer is on show")

    def two_fingers_drive():
        speed_path, steer_path = "/Canvas/Controls/Driving/Speed", "/Canvas/Controls/Driving/Steer"
        before = game.shot("level_start")
        _, s0 = game.slider(speed_path, 0.02)
        _, t0 = game.slider(steer_path, 0.5)
        _, s1 = game.slider(speed_path, 0.65)
        _, t1 = game.slider(steer_path, 0.05)
        browser.touch("touchStart", {7: s0})
        browser.touch("touchStart", {7: s0, 8: t0})
        game.wait_frames(2)
        browser.touch("touchMove", {7: s1, 8: t1})
        game.wait_frames(2)
        speed, _ = game.slider(speed_path)
        steer, _ = game.slider(steer_path)
        check(abs(speed - 0.65) < 0.03 and abs(steer - 0.05) < 0.03,
              f"both fingers work their controls at once: throttle {speed:.2f}, steering {steer:.2f}")
        browser.touch("touchEnd", {8: t1})  # the steering finger lifts
        game.wait_frames(2)
        speed, _ = game.slider(speed_path)
        steer, _ = game.slider(steer_path)
        check(abs(steer - 0.5) < 0.03, f"the steering springs back when its finger lifts: {steer:.2f}")
        check(abs(speed - 0.65) < 0.03, f"while the other finger keeps the throttle: {speed:.2f}")
        browser.touch("touchEnd", {})
        game.wait_frames(120)
        frames = game.ask("frames")
        figures["gameplay: milliseconds between frames (software WebGL)"] = round(frames["intervalMs"], 2)
        figures["gameplay: milliseconds of the game's own work a frame"] = round(frames["workMs"], 2)
        shown = game.text("/Canvas/Controls/Driving/SpeedText")
        check(shown is not None and any(ch.isdigit() and ch != "0" for ch in shown),
              f"the speedometer shows the bus moving: {shown!r}")
        after = game.shot("driving")
        sky, road = after.mean(0.3, 0.02, 0.7, 0.12), after.mean(0.3, 0.75, 0.7, 0.85)
        check(sky != road and spread(after, (0, 0, 1, 1)) > 100, "the level is drawn: sky and road differ")
        moved = sum(abs(a - b) for a, b in zip(before.mean(0.1, 0.3, 0.9, 0.7), after.mean(0.1, 0.3, 0.9, 0.7)))
        check(moved > 1, "the view changed as the bus drove")

    def keys_play():
        speed_path = "/Canvas/Controls/Driving/Speed"

        def press(key, code, vk):
            browser.key("keyDown", key, code, vk)
            game.wait_frames(2)
            browser.key("keyUp", key, code, vk)
            game.wait_frames(2)
            return game.slider(speed_path)[0]

        v0 = game.slider(speed_path)[0]
        v1 = press("ArrowDown", "ArrowDown", 40)
        check(v1 < v0 - 0.01, f"Down takes the throttle a step down: {v0:.2f} -> {v1:.2f}")
        v2 = press("w", "KeyW", 87)
        check(v2 > v1 + 0.01, f"W takes it a step up: {v1:.2f} -> {v2:.2f}")

    def reload_keeps_progress():
        # What was stored reaches the browser's storage within a second.
        time.sleep(1.5)
        started = time.time()
        game.open("")  # the player's own clock this time
        game.wait("the game running again", lambda: game.frames() > 0, 90)
        game.wait_scene(1, 60)
        figures["returning player: page opened to the main menu (s)"] = round(time.time() - started, 2)
        game.wait_frames(20)
        check(not game.shown("/Canvas/DailyReward"), "today's reward, claimed before the reload, is not offered again")
        cash = game.ask("store", "Cash")
        check(cash["has"] and cash["int"] == 500, f"the cash is kept across the reload: {cash}")

    def pixel_ratio():
        # A phone's screen: fewer CSS pixels than drawn ones.
        browser.page("Emulation.setDeviceMetricsOverride", width=WIDTH // 2, height=HEIGHT // 2,
                     deviceScaleFactor=2, mobile=True)
        game.wait_frames(10)
        size = game.ask("point", "/Canvas/MainPanel/Play")
        check((size["width"], size["height"]) == (WIDTH, HEIGHT),
              f"the canvas is drawn at the device's pixels: {size['width']} x {size['height']}")
        game.shot("phone_menu")
        game.tap("/Canvas/MainPanel/Play")  # at half the canvas pixels, in CSS pixels
        game.wait_scene(2)

    def context_lost():
        game.wait_frames(10)
        before = game.frames()
        browser.eval("(() => { const x = document.getElementById('canvas').getContext('webgl2')"
                     ".getExtension('WEBGL_lose_context'); x.loseContext(); setTimeout(() => x.restoreContext(), 300); })()")
        game.wait("the page started again", lambda: 0 < game.frames() < before, 60)
        game.wait_scene(1, 60)
        check(game.ask("store", "Cash")["int"] == 500, "with the progress kept")

    def no_page_errors():
        thrown = [e["params"]["exceptionDetails"] for e in browser.events if e.get("method") == "Runtime.exceptionThrown"]
        check(not thrown, "uncaught errors in the page: " + "; ".join(
            d.get("exception", {}).get("description", d.get("text", "?")).splitlines()[0] for d in thrown))

    try:
        if case("the page loads and shows the first screen", first_screen):
            case("sound starts with the first touch; the privacy policy opens beside the game", sound_after_first_touch)
            if case("taps lead through consent, the menu, the garage and the map into level 1", chain_to_level_one):
                case("two fingers work the throttle and the steering at once, and the bus drives", two_fingers_drive)
                case("keys work the controls by their place on the keyboard", keys_play)
            if case("a reload keeps the progress", reload_keeps_progress):
                case("touches land where they are drawn on a screen of twice the pixels", pixel_ratio)
                case("a GPU context lost and given back starts the page again, progress kept", context_lost)
        case("the page ran without an uncaught error", no_page_errors)
    finally:
        logs = browser.console()
        browser.close()
        server.close()
    case("pictures from a content server are fetched, unpacked, decoded and shown", lambda: downloads(build))
    for k, v in figures.items():
        print(f"figure: {k}: {v}")
    failed = [n for n, why in results if why]
    if failed:
        print("page console, last lines:\n  " + "\n  ".join(logs[-30:]))
    passed = len(results) - len(failed)
    print(f"{passed} passed, {len(failed)} failed")
    return 1 if failed or not results else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: run_tests.py BUILD_FOLDER")
    if not os.path.isfile(os.path.join(sys.argv[1], "busgame.wasm")):
        sys.exit(f"run_tests.py: no browser build in {sys.argv[1]} (./web.sh --build makes it)")
    sys.exit(run(sys.argv[1]))
