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

// What the store holds after the first m steps of the run below.
struct State {
    int32_t cash = kStartCash;
    bool owned[kBuses] = {true, false, false, false, false};  // the garage owns bus 0 on sight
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

// Every bus bought and upgraded in turn, then five daily rewards claimed a day apart.
std::vector<State> expectedStates(const std::vector<int>& busPrice, const std::vector<int>& upgradePrice) {
    std::vector<State> states(1);
    for (int i = 0; i < kBuses; ++i) {
        State s = states.back();
        if (!s.owned[i]) {
            s.owned[i] = true;
            s.cash -= busPrice[static_cast<size_t>(i)];
            states.push_back(s);
        }
        s.upgraded[i] = true;
        s.cash -= upgradePrice[static_cast<size_t>(i)];
        states.push_back(s);
    }
    for (int day = 1; day <= kDays; ++day) {
        State s = states.back();
        s.lastReward = day;
        if (day == 3) s.cash += 1000;
        if (day == 5) s.cash += 5000;
        // A day's bus the player owns already is paid out at its worth (the main menu's values).
        static const int kWorth[] = {500, 2000, 5000, 8000, 12000};
        if (day != 3 && day != 5) {
            if (day == 1 || s.owned[day - 1]) s.cash += kWorth[day - 1];
            s.owned[day - 1] = true;
        }
        states.push_back(s);
    }
    return states;
}

State stored(const fs::path& file, std::string& line) {
    Log log;
    log.setEcho(false);
    auto store = ProgressStore::open(file, log);
    line = log.errors().empty() ? "" : log.errors()[0];
    State s;
    s.cash = store->getInt("Cash");
    for (int i = 0; i < kBuses; ++i) {
        s.owned[i] = store->getString("Bus" + std::to_string(i)) == "Purchased";
        s.upgraded[i] = store->getString("BusUpgrade" + std::to_string(i)) == "Upgraded";
    }
    s.lastReward = store->getInt("LastReward");
    return s;
}

// The child: one launch of the game on `dir` that does the whole run. Says 'r' once it is in
// the garage and 'd' when everything is done.
[[noreturn]] void shop(const fs::path& dir, int fd) {
    resetGameStatics();
    {
        Harness h(fs::path{}, {}, [&](EngineConfig& cfg) {
            cfg.dataDir = dir;
            cfg.echoLog = false;
        });
        if (!h.loadBuild(2)) _exit(3);
        h.frames(1);
        auto* garage = h.scene().findPath("/EventHandling");
        BusSelection* g = garage ? garage->getComponent<BusSelection>() : nullptr;
        if (!g || write(fd, "r", 1) != 1) _exit(4);
        for (int i = 0; i < kBuses; ++i) {
            g->BusSelect(i);
            g->buyBus();
            g->upgradeBus();
        }
        if (!h.loadBuild(1)) _exit(5);
        h.frames(1);
        auto* panel = h.scene().findPath("/Canvas/DailyReward");
        DailyRewards* rewards = panel ? panel->getComponent<DailyRewards>() : nullptr;
        if (!rewards) _exit(6);
        for (int day = 1; day <= kDays; ++day) {
            if (!rewards->claim()) _exit(7);
            h.clock().step(DailyRewards::kDay + 3600);
        }
        if (write(fd, "d", 1) != 1) _exit(8);
    }
    _exit(0);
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
    resetGameStatics();
    std::vector<int> busPrice, upgradePrice;
    {
        Harness h;
        ASSERT_TRUE(h.loadBuild(2));
        busPrice = h.comp<BusSelection>("/EventHandling").busPrice;
        upgradePrice = h.comp<BusSelection>("/EventHandling").upgradePrice;
    }
    resetGameStatics();
    ASSERT_EQ(busPrice.size(), static_cast<size_t>(kBuses));
    ASSERT_EQ(upgradePrice.size(), static_cast<size_t>(kBuses));
    const std::vector<State> states = expectedStates(busPrice, upgradePrice);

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
