/*
 * Turns a line-based text script into steps, then plays them against the running app as synthetic
 * SDL input, waits, checks and screenshots. Parsing stops at the first bad line, so only
 * well-formed steps reach the player. Playing is a small state machine driven once before and once
 * after a frame: at phase 0 the next step may begin, at phase 1 the step at next_ - 1 is still
 * running. Steps that finish at once run back to back within one frame, and a failed step is
 * counted and logged while the script goes on.
 */
#include "platform/desktop/ScriptPlayer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/runtime/Engine.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/desktop/GlesRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widget.h"

namespace {
// Script points are written on this grid whatever the window's size; parsing bounds them by it and
// pixel() scales them from it.
constexpr vec2 kReference{1280, 720};

// Splits at whitespace, which also drops the carriage return of a Windows line ending. No word is
// ever empty, so callers may read a word's first character without a check.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// What follows the first `n` words of the line, blanks around it dropped.
std::string restAfter(const std::string& line, size_t n) {
    // Works on the raw line, not on words(), so that blanks inside a file name or an expected text
    // survive. With n = 2, "expect-text /hud/score 10  points" gives "10  points", both inner
    // blanks kept.
    size_t i = 0;
    for (size_t k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return {};
    }
    size_t b = line.find_first_not_of(" \t", i);
    if (b == std::string::npos) return {};
    size_t e = line.find_last_not_of(" \t\r");
    return line.substr(b, e - b + 1);
}

// Accepts the word only if strtof consumes all of it, so "12s" is refused, as are infinities, NaN
// and values outside lo to hi, both ends included. On failure out keeps its value.
bool number(const std::string& s, float lo, float hi, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A point from words[i...]: a path (one word) or X Y; advances i past it.
bool point(const std::vector<std::string>& w, size_t& i, ScriptStep::Point& out) {
    // On failure i stays where it was. On success it stands at the first word after the point,
    // which lets callers read two points in a row and then check what is left.
    if (i >= w.size()) return false;
    if (w[i][0] == '/') {
        out.path = w[i++];
        return true;
    }
    if (i + 1 >= w.size()) return false;
    if (!number(w[i], 0, kReference.x, out.at.x) || !number(w[i + 1], 0, kReference.y, out.at.y)) return false;
    i += 2;
    return true;
}
}  // namespace

// Returns false at the first bad line with its number in error; out then holds the steps before
// it. Blank lines and those starting with # make no step but are counted, so the numbers match the
// text.
bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        ScriptStep s;
        s.line = n;
        const std::string& op = w[0];
        auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(n) + ": " + what;
            return false;
        };
        size_t i = 1;
        constexpr float kLongest = 3600;  // an hour: longer is a typing slip
        if (op == "wait") {
            s.kind = ScriptStep::Kind::Wait;
            if (w.size() != 2 || !number(w[1], 0, kLongest, s.seconds)) return bad("wait takes seconds, 0 to 3600");
        } else if (op == "wait-scene") {
            s.kind = ScriptStep::Kind::WaitScene;
            float v = 0;
            // Numbers are read as floats, so the floor test is what refuses a scene such as 2.5.
            if (w.size() != 2 || !number(w[1], 0, 5, v) || v != std::floor(v)) return bad("wait-scene takes 0 to 5");
            s.scene = static_cast<int>(v);
        } else if (op == "tap") {
            s.kind = ScriptStep::Kind::Tap;
            if (!point(w, i, s.from) || i != w.size()) return bad("tap takes X Y (on 1280 x 720) or a widget path");
        } else if (op == "key") {
            s.kind = ScriptStep::Kind::Key;
            // The name must be a single word, so SDL key names with a blank in them, such as "Left
            // Shift", cannot be given.
            if (w.size() != 2 || (s.key = SDL_GetKeyFromName(w[1].c_str())) == SDLK_UNKNOWN)
                return bad("key takes one key name, such as Tab, Left, Space or F3");
        } else if (op == "hold") {
            s.kind = ScriptStep::Kind::Hold;
            // Three words without a leading slash mean a key: "hold 5 2" holds the key 5 for two
            // seconds, while "hold 100 200 2" has four words and holds the mouse at a point.
            // Either way i ends at the word for the seconds.
            const bool isKey = w.size() == 3 && w[1][0] != '/';
            if (isKey) {
                if ((s.key = SDL_GetKeyFromName(w[1].c_str())) == SDLK_UNKNOWN)
                    return bad("unknown key '" + w[1] + "'");
                i = 2;
            } else if (!point(w, i, s.from)) {
                return bad("hold takes a key name, X Y or a widget path, then seconds");
            }
            if (i + 1 != w.size() || !number(w[i], 0, kLongest, s.seconds))
                return bad("hold ends with seconds, 0 to 3600");
        } else if (op == "drag") {
            s.kind = ScriptStep::Kind::Drag;
            if (!point(w, i, s.from) || !point(w, i, s.to) || i + 1 != w.size() ||
                !number(w[i], 0, kLongest, s.seconds))
                return bad("drag takes FROM TO SECONDS, each point X Y or a widget path");
        } else if (op == "shot") {
            s.kind = ScriptStep::Kind::Shot;
            s.text = restAfter(line, 1);
            // At least five characters, so a bare ".png" without a name is refused.
            if (s.text.size() < 5 || s.text.compare(s.text.size() - 4, 4, ".png") != 0)
                return bad("shot takes a file name ending in .png");
        } else if (op == "expect-scene") {
            s.kind = ScriptStep::Kind::ExpectScene;
            float v = 0;
            if (w.size() != 2 || !number(w[1], 0, 5, v) || v != std::floor(v)) return bad("expect-scene takes 0 to 5");
            s.scene = static_cast<int>(v);
        } else if (op == "expect-text") {
            s.kind = ScriptStep::Kind::ExpectText;
            if (w.size() < 3 || w[1][0] != '/') return bad("expect-text takes a widget path and the text");
            s.path = w[1];
            s.text = restAfter(line, 2);
        } else if (op == "expect-active") {
            s.kind = ScriptStep::Kind::ExpectActive;
            if (w.size() < 2 || w.size() > 3 || w[1][0] != '/' || (w.size() == 3 && w[2] != "off"))
                return bad("expect-active takes an object path and optionally off");
            s.path = w[1];
            s.negate = w.size() == 3;
        } else {
            return bad("unknown step '" + op + "'");
        }
        out.push_back(std::move(s));
    }
    return true;
}

ScriptPlayer::ScriptPlayer(DesktopApp& app, std::vector<ScriptStep> steps) : app_(app), steps_(std::move(steps)) {}

// Only records the failure. The caller decides how the step ends, and later steps still run.
void ScriptPlayer::fail(const ScriptStep& s, const std::string& why) {
    ++failures_;
    app_.engine().log().error("Script line " + std::to_string(s.line) + ": " + why);
}

// Finds the window position of a point at the moment of the call. A path gives the centre of a
// widget or the projected position of another object; ok turns false if the object is missing,
// inactive or not in front of the camera.
vec2 ScriptPlayer::pixel(const ScriptStep::Point& p, bool& ok) {
    int w = 1280, h = 720;
    if (app_.window()) SDL_GetWindowSize(app_.window(), &w, &h);
    const vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    ok = true;
    // In a 1920 x 1080 window the script point 640 360 becomes 960, 540.
    if (p.path.empty()) return p.at * screen / kReference;
    Scene* scene = app_.engine().scene();
    GameObject* o = scene ? scene->findPath(p.path) : nullptr;
    if (!o || !o->activeInHierarchy()) {
        ok = false;
        return {};
    }
    if (o->getComponent<Widget>()) return UiLayout::rectOf(*o, screen).center();
    // A world object (a map marker): where the camera of the last frame shows it.
    const RenderCamera& c = app_.engine().renderList().camera;
    glm::vec4 clip = c.projection * c.view * glm::vec4(o->position(), 1);
    // At w of zero or below, the point is not in front of a perspective camera and the division
    // would give a false position. Written as a negation, the test refuses NaN too.
    if (!(clip.w > 0)) {
        ok = false;
        return {};
    }
    const vec2 ndc = vec2(clip) / clip.w;
    // Clip space has y pointing up and the window has it pointing down, hence 1 - ndc.y: the top
    // edge, ndc.y = 1, lands on pixel row 0.
    return {(ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y};
}

// Queues a left-button event in SDL's own event queue, so it takes the path of real input.
// Positions are cut to whole pixels.
void ScriptPlayer::mouse(unsigned type, vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(p.x), e.motion.y = static_cast<int>(p.y);
        // Marks the left button as held during the motion, as a real drag would report it.
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x), e.button.y = static_cast<int>(p.y);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
}

void ScriptPlayer::keyEvent(unsigned type, int key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    // Fills in the scancode as well, so that code reading either the key or its physical position
    // sees the press.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Starts a step. Those that need later frames set phase_ to 1; checks, and steps whose target is
// not shown, leave it at 0, so beforeFrame() goes straight on to the next step.
void ScriptPlayer::begin(const ScriptStep& s) {
    using K = ScriptStep::Kind;
    bool ok = true;
    switch (s.kind) {
        case K::Wait:
            left_ = s.seconds;
            phase_ = 1;
            break;
        case K::WaitScene:
            // Timed by SDL's clock rather than by summing dt, so the limit is in real seconds
            // whatever dt the frames report.
            startedAt_ = SDL_GetTicks64() / 1000.0;
            phase_ = 1;
            break;
        case K::Tap:
        case K::Drag:
            from_ = pixel(s.from, ok);
            // Both ends are fixed here, before the button goes down; a target that moves during
            // the drag is not followed.
            if (ok && s.kind == K::Drag) to_ = pixel(s.to, ok);
            if (!ok) {
                fail(s, "nothing shown at " + (s.from.path.empty() ? s.to.path : s.from.path));
                break;
            }
            mouse(SDL_MOUSEBUTTONDOWN, from_);
            elapsed_ = 0;
            phase_ = 1;
            break;
        case K::Key:
            keyEvent(SDL_KEYDOWN, s.key);
            phase_ = 1;
            break;
        case K::Hold:
            if (s.key) {
                keyEvent(SDL_KEYDOWN, s.key);
            } else {
                from_ = pixel(s.from, ok);
                if (!ok) {
                    fail(s, "nothing shown at " + s.from.path);
                    break;
                }
                mouse(SDL_MOUSEBUTTONDOWN, from_);
            }
            left_ = s.seconds;
            phase_ = 1;
            break;
        case K::Shot:
            // The picture is taken in afterFrame(). Phase 1 keeps later steps from starting before
            // then.
            shotDue_ = true;
            phase_ = 1;
            break;
        case K::ExpectScene: {
            const int at = app_.engine().scenes().currentIndex();
            if (at != s.scene)
                fail(s, "expected scene " + std::to_string(s.scene) + ", scene " + std::to_string(at) + " is on show");
            break;
        }
        case K::ExpectText:
        case K::ExpectActive: {
            Scene* scene = app_.engine().scene();
            GameObject* o = scene ? scene->findPath(s.path) : nullptr;
            const bool shown = o && o->activeInHierarchy();
            if (s.kind == K::ExpectActive) {
                // A missing object counts as not shown, so "off" passes for a path that does not
                // exist as well as for an inactive object.
                if (shown == s.negate) fail(s, s.path + (s.negate ? " is shown" : " is not shown"));
                break;
            }
            Text* t = o ? o->getComponent<Text>() : nullptr;
            if (!shown || !t)
                fail(s, "no text shown at " + s.path);
            else if (t->text.find(s.text) == std::string::npos)
                fail(s, s.path + " shows \"" + t->text + "\", not \"" + s.text + "\"");
            break;
        }
    }
}

// First moves the running step on, then starts new ones until one needs time. Cases that return
// after releasing a key or button leave the next step to a later frame; those that break let it
// start in this one.
void ScriptPlayer::beforeFrame(float dt) {
    using K = ScriptStep::Kind;
    if (phase_ == 1) {
        // next_ was already advanced when the step began, so the running step is the one before
        // it.
        const ScriptStep& s = steps_[next_ - 1];
        switch (s.kind) {
            case K::Wait:
                left_ -= dt;
                // The small tolerance keeps rounding in the repeated subtraction from costing an
                // extra frame.
                if (left_ > 1e-4f) return;
                phase_ = 0;
                break;  // the next step starts in this frame
            case K::WaitScene:
                if (app_.engine().scenes().currentIndex() != s.scene) {
                    if (SDL_GetTicks64() / 1000.0 - startedAt_ < 60) return;
                    // After the timeout the step counts as failed and the script carries on in
                    // whatever scene is showing.
                    fail(s, "scene " + std::to_string(s.scene) + " did not come within a minute");
                }
                phase_ = 0;
                break;
            case K::Tap:
                // Press and release fall in different frames, so a frame runs with the button
                // down. The release goes to the stored position, even if the widget has moved.
                mouse(SDL_MOUSEBUTTONUP, from_);
                phase_ = 0;
                return;
            case K::Key:
                keyEvent(SDL_KEYUP, s.key);
                phase_ = 0;
                return;
            case K::Hold:
                left_ -= dt;
                if (left_ > 1e-4f) return;
                if (s.key)
                    keyEvent(SDL_KEYUP, s.key);
                else
                    mouse(SDL_MOUSEBUTTONUP, from_);
                phase_ = 0;
                return;
            case K::Drag: {
                elapsed_ += dt;
                // A drag from x = 100 to 300 over 0.5 s with dt = 0.1 gives t = 0.2 and x = 140 on
                // its first move. Zero seconds jumps to the end in one move; the cap at 1 keeps a
                // long frame from overshooting.
                const float t = s.seconds > 0 ? std::min(1.f, elapsed_ / s.seconds) : 1.f;
                const vec2 p = from_ + (to_ - from_) * t;
                mouse(SDL_MOUSEMOTION, p);
                if (t < 1) return;
                // The release follows a motion to the same spot, so the pointer is at the end
                // point before the button goes up.
                mouse(SDL_MOUSEBUTTONUP, p);
                phase_ = 0;
                return;
            }
            default: return;  // a shot is taken after the frame
        }
    }
    while (phase_ == 0 && next_ < steps_.size()) begin(steps_[next_++]);
}

// Does nothing unless a shot step is waiting. Setting phase_ back to 0 lets the next beforeFrame()
// continue, whether or not the picture could be saved.
void ScriptPlayer::afterFrame() {
    if (!shotDue_) return;
    shotDue_ = false;
    phase_ = 0;
    const ScriptStep& s = steps_[next_ - 1];
    std::string error;
    // The frame has been swapped: draw it once more into the back buffer to read it.
    app_.renderer().draw(app_.engine().renderList());
    if (!app_.screenshot(s.text, error)) fail(s, error);
}
