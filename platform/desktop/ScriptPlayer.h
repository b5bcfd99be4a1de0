#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

class DesktopApp;

// One line of an input script. A point is either reference coordinates (x, y on a 1280 x 720
// screen, origin top left, scaled to the window) or the path of a widget, whose centre it means.
struct ScriptStep {
    enum class Kind { Wait, WaitScene, Tap, Key, Hold, Drag, Shot, ExpectScene, ExpectText, ExpectActive };
    struct Point {
        std::string path;  // empty: `at`
        vec2 at{0};
    };
    Kind kind = Kind::Wait;
    int line = 0;
    float seconds = 0;  // wait, hold, drag
    Point from, to;     // tap, hold and drag (from), drag (to)
    int key = 0;        // SDL keycode of key and hold; 0 when a hold is a press on a point
    std::string text;   // shot: the file; expect-text: the text looked for
    std::string path;   // expect-text, expect-active
    int scene = 0;
    bool negate = false;  // expect-active ... off
};

// Reads a script: one step a line, blank lines and lines starting with # ignored.
//   wait S                 let S seconds of frames pass
//   wait-scene I           let frames pass until scene I is on show (a background load takes
//                          the time it takes), at most a minute of the clock on the wall
//   tap X Y | tap PATH     press and release there
//   key NAME               press and release a key (SDL key names: Tab, Left, Space, F3 ...)
//   hold NAME S | hold X Y S | hold PATH S    keep a key or a press down for S seconds
//   drag FROM TO S         press at FROM, move to TO over S seconds, release (FROM, TO: X Y or PATH)
//   shot FILE.png          write a PNG of the frame
//   expect-scene I         the scene on show is build index I
//   expect-text PATH TEXT  the text widget at PATH shows TEXT somewhere in its text
//   expect-active PATH [off]   the object at PATH is shown (or not)
// False with "line N: ..." in `error` on the first line it cannot read.
bool parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error);

// Plays a script into a running game through SDL's event queue, the way a player's hands
// would: call beforeFrame() before each frame and afterFrame() after it. Expectations that do
// not hold are logged and counted, and the script goes on.
class ScriptPlayer {
public:
    ScriptPlayer(DesktopApp& app, std::vector<ScriptStep> steps);
    void beforeFrame(float dt);
    void afterFrame();
    bool finished() const { return next_ >= steps_.size() && phase_ == 0; }
    int failures() const { return failures_; }

private:
    vec2 pixel(const ScriptStep::Point& p, bool& ok);
    void fail(const ScriptStep& s, const std::string& why);
    void begin(const ScriptStep& s);
    void mouse(unsigned type, vec2 p);
    void keyEvent(unsigned type, int key);

    DesktopApp& app_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    int phase_ = 0;         // 0: take the next step; 1: the step is under way
    float left_ = 0;        // seconds of the step still to run
    float elapsed_ = 0;     // seconds the step has run
    double startedAt_ = 0;  // wall-clock seconds when a wait-scene began
    vec2 from_{0}, to_{0};
    bool shotDue_ = false;
    int failures_ = 0;
};
