#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class Registry;

// Plays named clips and holds float parameters; the desktop renderer poses models from it.
// Headless it keeps the state and a bounded record of the clips played, for tests.
class Animator : public Component {
public:
    // Its fields and methods as scene files name them (platform/scene/Registry).
    static void bind(Registry& r);
    std::string controller;          // authored controller name, for the renderer
    std::vector<std::string> clips;  // the clips the controller has; empty accepts any name

    // Starts a clip from its beginning; an unknown name is logged and changes nothing.
    bool play(const std::string& clipName);
    void stop();
    bool isPlaying() const { return !current_.empty(); }
    // The clip playing, or empty once stopped.
    const std::string& currentClip() const { return current_; }
    // Scaled game time when the current clip started (what a renderer poses from).
    double clipStartTime() const { return clipStart_; }
    const std::vector<std::string>& playedClips() const { return played_; }
    size_t playCount(const std::string& clipName) const;

    void setFloat(const std::string& name, float v);
    // 0 for a parameter never set.
    float getFloat(const std::string& name) const;
    bool hasFloat(const std::string& name) const { return params_.count(name) != 0; }

    static constexpr size_t kPlayedLimit = 64;

private:
    std::string current_;
    double clipStart_ = 0;
    std::vector<std::string> played_;
    std::map<std::string, size_t> playCounts_;
    std::map<std::string, float> params_;
};
