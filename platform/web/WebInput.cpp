/*
 * Turns browser touch, mouse, key and gamepad input into the InputFrame that the game reads. The
 * callbacks in the anonymous namespace get the WebInput back from their data pointer and call its
 * public methods, which append to next_ as events arrive. Gamepads send nothing here by callback:
 * poll samples them through pollPads, then hands next_ over and starts an empty one. Touches keep
 * a lasting id from press to release through fingers_, and the mouse shares the same touch list.
 * The callbacks hold the object's address, so the constructor's registrations must be undone
 * before it dies.
 */
#include "platform/web/WebInput.h"

#include <emscripten/html5.h>

#include <cmath>

namespace {
// EmscriptenTouchPoint's target coordinates are CSS pixels of the canvas.
vec2 pixelsOf(const WebInput& in, double x, double y) {
    // With a pixel ratio of 2, a touch at CSS position (100, 50) becomes (200, 100).
    return {static_cast<float>(x * in.pixelRatio()), static_cast<float>(y * in.pixelRatio())};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& in = *static_cast<WebInput*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // An event also lists fingers that are resting unchanged. Without this test, a second
        // finger landing would send the first one down again under a new id.
        if (!t.isChanged) continue;
        const vec2 p = pixelsOf(in, t.targetX, t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: in.fingerDown(t.identifier, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: in.fingerMoved(t.identifier, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: in.fingerUp(t.identifier, p, false); break;
            // Touchcancel is the one other type registered for this handler: the browser took the
            // touch away, so it must not count as a tap.
            default: in.fingerUp(t.identifier, p, true); break;
        }
    }
    // Runs once per event after its fingers are queued, however many lifted; a cancelled touch
    // does not count.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) in.gesture();
    return EM_TRUE;  // no scrolling, zooming or copied mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& in = *static_cast<WebInput*>(data);
    // Other buttons are left to the browser, so its own handling of them still applies.
    if (e->button != 0) return EM_FALSE;
    const vec2 p = pixelsOf(in, e->targetX, e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN: in.mouse(TouchPhase::Began, p); break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: in.mouse(TouchPhase::Moved, p); break;
        // Mouseup is the remaining registered type. The gesture runs even when mouse() drops the
        // release because the press began elsewhere.
        default:
            in.mouse(TouchPhase::Ended, p);
            in.gesture();
            break;
    }
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    auto& in = *static_cast<WebInput*>(data);
    const bool used = in.key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    // Any key press counts as a gesture, also one the game has no use for.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) in.gesture();
    return used ? EM_TRUE : EM_FALSE;  // Tab and the arrows play, they do not move the page
}
}  // namespace

WebInput::WebInput(std::string canvas, std::function<void()> gesture)
    : canvas_(std::move(canvas)), gesture_(std::move(gesture)) {
    const char* c = canvas_.c_str();
    // Each registration passes this as the data pointer that the handlers cast back, so the object
    // must stay at one address while registered.
    emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
    // Moves and the release are followed off the canvas too, as a held drag leaves it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
}

WebInput::~WebInput() {
    const char* c = canvas_.c_str();
    // A null callback removes the handler. Targets and event types must mirror the constructor's
    // list, or a later event would reach a destroyed object.
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

void WebInput::fingerDown(long browserId, vec2 p) {
    // Ids run from 1 to 998 and then start over at 1; 0 stays free for the mouse.
    if (nextFinger_ >= 999) nextFinger_ = 1;
    const int id = fingers_[browserId] = nextFinger_++;
    next_.touches.push_back({id, TouchPhase::Began, p});
}

void WebInput::fingerMoved(long browserId, vec2 p) {
    auto it = fingers_.find(browserId);
    // A move of a finger whose press was not recorded, or that has already ended, is dropped.
    if (it != fingers_.end()) next_.touches.push_back({it->second, TouchPhase::Moved, p});
}

void WebInput::fingerUp(long browserId, vec2 p, bool cancelled) {
    auto it = fingers_.find(browserId);
    if (it == fingers_.end()) return;
    // The id is read before the erase, which invalidates the iterator. Once erased, a second end
    // for the same finger is ignored.
    next_.touches.push_back({it->second, cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, p});
    fingers_.erase(it);
}

// Only a press opens the way for moves and one release: Began, Moved, Ended all pass, while a
// further Moved or Ended is dropped until the next Began.
void WebInput::mouse(TouchPhase phase, vec2 p) {
    if (phase == TouchPhase::Began) {
        mouseDown_ = true;
    } else if (!mouseDown_) {
        return;  // a pointer passing over, or a release of a press made elsewhere
    } else if (phase == TouchPhase::Ended) {
        mouseDown_ = false;
    }
    next_.touches.push_back({0, phase, p});
}

bool WebInput::keyOf(const std::string& code, Key& out) {
    static const std::map<std::string, Key> kKeys = {
        {"ArrowUp", Key::Up},   {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right},
        {"KeyW", Key::W},       {"KeyA", Key::A},         {"KeyS", Key::S},         {"KeyD", Key::D},
        {"Tab", Key::Tab},      {"Space", Key::Space},    {"KeyC", Key::C},         {"Escape", Key::Escape},
        {"Enter", Key::Enter},  {"NumpadEnter", Key::Enter}, {"F1", Key::F1},       {"F3", Key::F3}};
    auto it = kKeys.find(code);
    // An unknown code leaves out untouched, so callers must check the result before using it.
    if (it == kKeys.end()) return false;
    out = it->second;
    return true;
}

bool WebInput::key(const char* code, bool down, bool repeat) {
    Key k{};
    if (!code || !keyOf(code, k)) return false;  // F11 stays the browser's own full screen
    // Auto-repeat is not queued as a new press, yet the key still returns true below, so a held
    // arrow does not scroll the page.
    if (down && !repeat) next_.keysDown.push_back(k);
    if (!down) next_.keysUp.push_back(k);
    return true;
}

void WebInput::pollPads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    // The standard mapping's buttons, in PadButton's order.
    static constexpr int kButtons[] = {0, 1, 2, 3, 9, 8};
    // Starts from zero on each poll and is merged over the connected pads, so a released stick
    // falls back to rest.
    float axes[static_cast<int>(PadAxis::Count)] = {};
    for (int i = 0, n = emscripten_get_num_gamepads(); i < n; ++i) {
        EmscriptenGamepadEvent g;
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) {
            padButtons_.erase(i);
            continue;
        }
        unsigned held = 0;
        // Bit b stands for PadButton b, not the browser's index: browser button 9 sits at position
        // 4 of kButtons and sets bit 4. The count test skips buttons a smaller pad lacks.
        for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
            if (kButtons[b] < g.numButtons && g.digitalButton[kButtons[b]]) held |= 1u << b;
        // A pad seen for the first time starts at 0, so buttons already held on it are reported as
        // pressed.
        const unsigned before = padButtons_[i];
        for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
            const unsigned bit = 1u << b;
            // Only changes are queued: before 0b01 and held 0b10 give button 1 down and button 0
            // up.
            if ((held & bit) && !(before & bit)) next_.padDown.push_back(static_cast<PadButton>(b));
            if (!(held & bit) && (before & bit)) next_.padUp.push_back(static_cast<PadButton>(b));
        }
        padButtons_[i] = held;
        // Keeps the value with the larger magnitude and its sign: -0.8 wins over 0.5, and a tie
        // keeps the earlier pad's.
        auto strongest = [](float a, double b) { return std::fabs(b) > std::fabs(a) ? static_cast<float>(b) : a; };
        if (g.numAxes > 1) {
            axes[0] = strongest(axes[0], g.axis[0]);
            axes[1] = strongest(axes[1], g.axis[1]);
        }
        // Index 7 is read below, so the pad needs at least eight buttons.
        if (g.numButtons > 7) {
            axes[2] = strongest(axes[2], g.analogButton[6]);
            axes[3] = strongest(axes[3], g.analogButton[7]);
        }
    }
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) axes_[a] = axes[a];
}

void WebInput::poll(InputFrame& out) {
    // Pads come first so that their button changes leave with this frame and not the next.
    pollPads();
    out = std::move(next_);
    // A moved-from frame has no guaranteed content, so it is reset before new events are added.
    next_ = InputFrame{};
    for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i) out.axes[i] = axes_[i];
    out.screenSize = screen_;
}
