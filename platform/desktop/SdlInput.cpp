/*
 * Turns SDL's event queue into one InputFrame per poll. poll() clears the frame and passes each
 * waiting event to handle(), which appends touches, key and button changes in the order they
 * arrive. What must outlast a frame lives in the object: whether the mouse is held, the numbers
 * given to fingers, the open controllers and the last axis positions. Keys and buttons are
 * therefore reported as changes, axes as current levels.
 */
#include "platform/desktop/SdlInput.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <optional>

namespace {
// These are keycodes, so W is the key that types w in the player's layout, not a fixed place on
// the keyboard. Keys outside the table give nullopt and are dropped by handle().
std::optional<Key> keyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_TAB: return Key::Tab;
        case SDLK_SPACE: return Key::Space;
        case SDLK_c: return Key::C;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_F1: return Key::F1;
        case SDLK_F3: return Key::F3;
        case SDLK_F11: return Key::F11;
        default: return std::nullopt;
    }
}

std::optional<PadButton> padOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        default: return std::nullopt;
    }
}

// Only the left stick and the triggers are mapped; movement of the right stick is ignored.
std::optional<PadAxis> axisOf(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
        default: return std::nullopt;
    }
}
}  // namespace

SdlInput::SdlInput(SDL_Window* window) : window_(window) {
    // Game controllers already plugged in arrive as added events too.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void SdlInput::poll(InputFrame& out) {
    out = InputFrame{};
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out);
    // SDL reports an axis only when it changes, so the stored values are copied each frame;
    // otherwise a stick held still would read as zero.
    for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i) out.axes[i] = axes_[i];
    int w = 1280, h = 720;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    out.screenSize = {static_cast<float>(w), static_cast<float>(h)};
}

void SdlInput::handle(const SDL_Event& e, InputFrame& out) {
    int w = 1280, h = 720;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send mouse events; their fingers are handled as fingers.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Remembered so that motion counts only as a drag, and a release without its press is
            // ignored.
            mouseDown_ = true;
            out.touches.push_back({0, TouchPhase::Began, {float(e.button.x), float(e.button.y)}});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            out.touches.push_back({0, TouchPhase::Moved, {float(e.motion.x), float(e.motion.y)}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            out.touches.push_back({0, TouchPhase::Ended, {float(e.button.x), float(e.button.y)}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // In a 1280 by 720 window, a finger at (0.5, 0.25) lands on (640, 180).
            vec2 p{e.tfinger.x * w, e.tfinger.y * h};  // SDL gives 0..1 of the window
            auto id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // Finger numbers run from 1 to 998 and then start over; 0 belongs to the mouse.
                if (nextFinger_ >= 999) nextFinger_ = 1;
                fingers_[id] = nextFinger_++;
                out.touches.push_back({fingers_[id], TouchPhase::Began, p});
                break;
            }
            auto it = fingers_.find(id);
            // Motion or release of a finger whose press was not seen has no number to report
            // under.
            if (it == fingers_.end()) break;
            if (e.type == SDL_FINGERMOTION) {
                out.touches.push_back({it->second, TouchPhase::Moved, p});
            } else {
                out.touches.push_back({it->second, TouchPhase::Ended, p});
                // Forgotten on release, so the next press gets a new number even if SDL reuses its
                // id.
                fingers_.erase(it);
            }
            break;
        }
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held key counts as one press.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11 && window_) {
                // The desktop mask includes the plain full-screen bit, so F11 leaves either kind
                // of full screen. The key is still reported below.
                bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            if (auto k = keyOf(e.key.keysym.sym)) out.keysDown.push_back(*k);
            break;
        case SDL_KEYUP:
            if (auto k = keyOf(e.key.keysym.sym)) out.keysUp.push_back(*k);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival "which" is a device index, on removal an instance id. The map is keyed by
            // instance id so that the removal event can find its controller.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (auto b = padOf(e.cbutton.button)) out.padDown.push_back(*b);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = padOf(e.cbutton.button)) out.padUp.push_back(*b);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's range is lopsided: -32768 / 32767 falls just below -1, so it is cut off there.
            // All controllers share these axes, and the latest movement wins.
            if (auto a = axisOf(e.caxis.axis)) axes_[static_cast<int>(*a)] = std::fmax(-1.f, e.caxis.value / 32767.f);
            break;
        default: break;
    }
}
