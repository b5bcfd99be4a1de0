#pragma once
#include <map>

#include "platform/services/InputSource.h"

struct SDL_Window;
typedef union SDL_Event SDL_Event;
struct _SDL_GameController;

// Player input from SDL: the mouse as finger 0, touch-screen fingers (scaled to window pixels),
// the keyboard and game controllers. F11 toggles full screen here; every other key is handed
// to the engine, which works the widgets bound to it.
class SdlInput : public InputSource {
public:
    explicit SdlInput(SDL_Window* window);
    ~SdlInput() override;
    void poll(InputFrame& out) override;
    // One event, as poll() treats it (tests feed events through SDL's queue instead).
    void handle(const SDL_Event& e, InputFrame& out);

private:
    SDL_Window* window_;
    bool mouseDown_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> our touch id
    int nextFinger_ = 1;
    std::map<int, _SDL_GameController*> pads_;
    float axes_[static_cast<int>(PadAxis::Count)] = {};
};
