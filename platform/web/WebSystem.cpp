// System calls the engine makes that emscripten's C library leaves out.
#include <emscripten/emscripten.h>

// The page's files are memory: what syncfs would flush reaches the browser's storage when the
// page saves the data folder (platform/web/pre.js), so the flush asks for that save.
EM_JS(void, busgame_request_save, (), {
    if (Module.busgameSync) Module.busgameSync();
});

extern "C" int syncfs(int) {
    busgame_request_save();
    return 0;
}
