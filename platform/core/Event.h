#pragma once
#include <functional>
#include <utility>
#include <vector>

// A list of handlers without arguments, called in order of subscription. Handlers may
// subscribe or unsubscribe while it is being raised: a handler added then is first called
// next time, one removed then is not called any more (its owner may be gone).
class Event {
public:
    using Token = int;
    Token subscribe(std::function<void()> fn) {
        handlers_.push_back({++last_, std::move(fn)});
        return last_;
    }
    void unsubscribe(Token t) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == t) {
                handlers_.erase(it);
                return;
            }
    }
    void raise() {
        auto copy = handlers_;
        for (auto& [token, fn] : copy)
            if (isSubscribed(token)) fn();
    }
    size_t size() const { return handlers_.size(); }
    bool isSubscribed(Token t) const {
        for (auto& h : handlers_)
            if (h.first == t) return true;
        return false;
    }

private:
    Token last_ = 0;
    std::vector<std::pair<Token, std::function<void()>>> handlers_;
};
