// Purchases and daily claims killed at any instant (kill -9): what is stored is always the state
// after some whole number of them, so cash spent and items owned agree. A few kills run in the
// ordinary suite; BUSGAME_KILL_LOOPS=N runs N.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/GameStatics.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "menus/BusSelection.h"
#include "platform/core/Log.h"
#include "menus/DailyRewards.h"
#include "platform/services/ProgressStore.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kStartCash = 10'000'000;
constexpr int kBuses = 5;
constexpr int kDays = 5;

// What the store holds of the run's steps.
struct State {
    int32_t cash = kStartCash;
    bool owned[kBuses] = {};
    bool upgraded[kBuses] = {};
    int lastReward = 0;
    bool operator==(const State& o) const {
        for (int i = 0; i < kBuses; ++i)
            if (owned[i] != o.owned[i] || upgraded[i] != o.upgraded[i]) return false;
        return cash == o.cash && lastReward == o.lastReward;
    }
};

std::string describe(const State& s) {
    std::string out = "cash " + std::to_string(s.cash) + ", owned";
    for (int i = 0; i < kBuses; ++i) out += s.owned[i] ? " " + std::to_string(i) : "";
    out += ", upgraded";
    for (int i = 0; i < kBuses; ++i) out += s.upgraded[i] ? " " + std::to_string(i) : "";
    return out + ", last reward day " + std::to_string(s.lastReward);
}

State stateOf(const ProgressStore& store) {
    State s;
    s.cash = store.getInt("Cash");
    for (int i = 0; i < kBuses; ++i) {
        s.owned[i] = store.getString("Bus" + std::to_string(i)) == "Purchased";
        s.upgraded[i] = store.getString("BusUpgrade" + std::to_string(i)) == "Upgraded";
    }
    s.lastReward = store.getInt("LastReward");
    return s;
}

State stored(const fs::path& file, std::string& line) {
    Log log;
    log.setEcho(false);
    auto store = ProgressStore::open(file, log);
    line = log.errors().empty() ? "" : log.errors()[0];
    return stateOf(*store);
}

// The run: in the garage every bus bought and upgraded in turn, then in the main menu five
// daily rewards claimed a day apart. `ready` is called once in the garage, `step` after each
// purchase or claim; false when a scene or its component is missing.
bool shopAndClaim(Harness& h, const std::function<void()>& ready, const std::function<void()>& step) {
    if (!h.loadBuild(2)) return false;
    h.frames(1);
    auto* garage = h.scene().findPath("/EventHandling");
    BusSelection* g = garage ? garage->getComponent<BusSelection>() : nullptr;
    if (!g) return false;
    ready();
    for (int i = 0; i < kBuses; ++i) {
        g->BusSelect(i);
        g->buyBus();
        step();
        g->upgradeBus();
        step();
    }
    if (!h.loadBuild(1)) return false;
    h.frames(1);
    auto* panel = h.scene().findPath("/Canvas/DailyReward");
    DailyRewards* rewards = panel ? panel->getComponent<DailyRewards>() : nullptr;
    if (!rewards) return false;
    for (int day = 1; day <= kDays; ++day) {
        if (!rewards->claim()) return false;
        step();
        h.clock().step(DailyRewards::kDay + 3600);
    }
    return true;
}

// The child: one launch of the game on `dir` that does the whole run. Says 'r' once it is in
// the garage and 'd' when everything is done.
[[noreturn]] void shop(const fs::path& dir, int fd) {
    resetGameStatics();
    Harness h(fs::path{}, {}, [&](EngineConfig& cfg) {
        cfg.dataDir = dir;
        cfg.echoLog = false;
    });
    int steps = 0;
    const bool ran = shopAndClaim(
        h, [&] { (void)!write(fd, "r", 1); },
        [&] {
            if (++steps == 2 * kBuses + kDays) (void)!write(fd, "d", 1);
        });
    // The harness is left to the exit: the run is over once its last step is in the store.
    _exit(ran ? 0 : 3);
}

class PurchaseKill : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "purchase-kill-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

    // One run on a fresh store, killed `killAfter` after the child reached the garage (never,
    // when negative). Returns how long the run took from there.
    std::chrono::microseconds run(const fs::path& dir, std::chrono::microseconds killAfter) {
        fs::create_directories(dir);
        {
            Log log;
            log.setEcho(false);
            ProgressStore::open(dir / "progress.db", log)->setInt("Cash", kStartCash);
        }
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return {};
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            shop(dir, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        EXPECT_EQ(read(fds[0], &c, 1), 1);
        EXPECT_EQ(c, 'r') << "the child never reached the garage";
        const auto from = std::chrono::steady_clock::now();
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            kill(child, SIGKILL);
        } else {
            EXPECT_EQ(read(fds[0], &c, 1), 1);
            EXPECT_EQ(c, 'd');
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        if (killAfter.count() < 0) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from);
    }

    fs::path top_;
};

TEST_F(PurchaseKill, CashAndItemsAgreeAfterEveryKill) {
    // The states the run goes through, step by step, as the game makes them.
    resetGameStatics();
    std::vector<State> states;
    {
        Harness h;
        h.engine().store().setInt("Cash", kStartCash);
        ASSERT_TRUE(shopAndClaim(
            h, [&] { states.push_back(stateOf(h.engine().store())); },
            [&] {
                if (!(stateOf(h.engine().store()) == states.back())) states.push_back(stateOf(h.engine().store()));
            }));
    }
    resetGameStatics();
    ASSERT_GE(states.size(), 10u) << "the run bought and claimed too little to be worth killing";

    // A whole run, to know how long the kills have to land in.
    std::string line;
    const auto whole = run(top_ / "whole", std::chrono::microseconds(-1));
    const State done = stored(top_ / "whole" / "progress.db", line);
    EXPECT_EQ(line, "");
    ASSERT_TRUE(done == states.back()) << describe(done);

    const char* env = std::getenv("BUSGAME_KILL_LOOPS");
    const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 12;
    std::mt19937 rng(2027);
    std::uniform_int_distribution<long> when(0, whole.count());
    int midway = 0;
    for (int k = 0; k < kills; ++k) {
        const fs::path dir = top_ / ("kill-" + std::to_string(k));
        const auto after = std::chrono::microseconds(when(rng));
        run(dir, after);
        const State s = stored(dir / "progress.db", line);
        SCOPED_TRACE("kill " + std::to_string(k) + " after " + std::to_string(after.count()) + " us");
        EXPECT_EQ(line, "") << "the store was damaged";
        size_t m = 0;
        while (m < states.size() && !(states[m] == s)) ++m;
        ASSERT_LT(m, states.size()) << "no whole number of steps leaves " << describe(s);
        if (m > 0 && m + 1 < states.size()) ++midway;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::printf("%d of %d kills landed between the first and the last step\n", midway, kills);
    EXPECT_GT(midway, 0) << "no kill landed inside the run";
}

}  // namespace
