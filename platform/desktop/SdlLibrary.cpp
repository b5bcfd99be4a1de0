/*
 * Gives the program its SDL entry points in one of two ways, chosen when it is built. With
 * BUSGAME_LINKED_LIBRARIES set, SDL is an ordinary linked library and both functions here simply
 * answer true. Otherwise the function table is handed, with the library name, to the lazy-library
 * macro, and loadSdl() and sdlLoaded() both ask the object made from that same table. In that
 * second form loadSdl() has to succeed before any SDL function in the table is called.
 */
#include "platform/desktop/SdlLibrary.h"

#ifdef BUSGAME_LINKED_LIBRARIES
// Linked at build time (a platform without dlopen): always there.
bool loadSdl(std::string&) { return true; }
// Both answers are constant here, and loadSdl() leaves its error string untouched, so callers can
// use the same sequence in either build.
bool sdlLoaded() { return true; }
#else
#include <SDL2/SDL.h>

#include "platform/services/SharedLibrary.h"

// Every SDL function the game and its tests call, as (result, name, parameters, arguments);
// one missing here fails the link, as nothing else defines it.
// clang-format off
#define BUSGAME_SDL_FUNCTIONS(X) \
    X(void, SDL_ClearQueuedAudio, (SDL_AudioDeviceID dev), (dev)) \
    X(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev)) \
    X(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags)) \
    X(void, SDL_Delay, (Uint32 ms), (ms)) \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window)) \
    X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window)) \
    X(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context)) \
    X(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value)) \
    X(int, SDL_GL_SetSwapInterval, (int interval), (interval)) \
    X(void, SDL_GL_SwapWindow, (SDL_Window * window), (window)) \
    X(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller)) \
    X(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), (gamecontroller)) \
    X(SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), (joystick_index)) \
    X(const char *, SDL_GetCurrentVideoDriver, (void), ()) \
    X(const char *, SDL_GetError, (void), ()) \
    X(SDL_Keycode, SDL_GetKeyFromName, (const char *name), (name)) \
    X(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev)) \
    X(SDL_Scancode, SDL_GetScancodeFromKey, (SDL_Keycode key), (key)) \
    X(Uint64, SDL_GetTicks64, (void), ()) \
    X(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window)) \
    X(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h)) \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags)) \
    X(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc *desc), (desc)) \
    X(void, SDL_JoystickClose, (SDL_Joystick *joystick), (joystick)) \
    X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), (joystick)) \
    X(SDL_Joystick *, SDL_JoystickOpen, (int device_index), (device_index)) \
    X(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick *joystick, int axis, Sint16 value), (joystick, axis, value)) \
    X(SDL_AudioDeviceID, SDL_OpenAudioDevice, (const char *device, int iscapture, const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes), (device, iscapture, desired, obtained, allowed_changes)) \
    X(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on)) \
    X(int, SDL_PollEvent, (SDL_Event * event), (event)) \
    X(int, SDL_PushEvent, (SDL_Event * event), (event)) \
    X(int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void *data, Uint32 len), (dev, data, len)) \
    X(void, SDL_QuitSubSystem, (Uint32 flags), (flags)) \
    X(SDL_RWops *, SDL_RWFromFile, (const char *file, const char *mode), (file, mode)) \
    X(int, SDL_RWclose, (SDL_RWops *context), (context)) \
    X(size_t, SDL_RWread, (SDL_RWops *context, void *ptr, size_t size, size_t maxnum), (context, ptr, size, maxnum)) \
    X(Sint64, SDL_RWsize, (SDL_RWops *context), (context)) \
    X(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value)) \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
// clang-format on

BUSGAME_LAZY_LIBRARY(BUSGAME_SDL_FUNCTIONS, kSdlLibrary)

bool loadSdl(std::string& error) { return BUSGAME_LAZY(BUSGAME_SDL_FUNCTIONS).load(error); }
// Both functions name the same table as the BUSGAME_LAZY_LIBRARY line above, and the three uses
// must stay in step because the table is what identifies the library object. A new SDL call needs
// a row whose result and parameter types agree with SDL's own header, which is included above. The
// last column repeats the parameter names, without types, in the same order; a function that takes
// nothing is written with (void) and then (), as SDL_GetError is.
bool sdlLoaded() { return BUSGAME_LAZY(BUSGAME_SDL_FUNCTIONS).loaded(); }
#endif
