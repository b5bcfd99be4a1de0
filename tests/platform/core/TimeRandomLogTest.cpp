/*
 * Checks the engine's clock, its seeded random numbers and its log. The clock tests feed chosen
 * frame lengths through h.frames and compare the engine's time values with what a StepCounter
 * component received in its callbacks. The random tests draw from Random objects with fixed seeds,
 * so their statistical bounds give the same result on each run. The log tests capture the
 * process's output streams and compare them with the lines the log kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/core/Random.h"
#include "tests/support/Harness.h"

namespace {

class StepCounter : public Component {
public:
    int fixedSteps = 0;
    // Starts at -1, a value no frame passes, so an update that never ran can be told from one that
    // got a zero step.
    float lastDt = -1;
    void fixedUpdate() override { ++fixedSteps; }
    void update(float dt) override { lastDt = dt; }
};

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.load(R"({"objects": []})"));
        counter = &h.scene().createObject("Counter").addComponent<StepCounter>();
    }
    const Time& t() { return h.engine().time(); }
    Harness h;
    StepCounter* counter = nullptr;
};

// Real time is limited to 0.1 s first and scaled afterwards. Negative and NaN lengths count as
// zero, while infinity counts as the 0.1 s limit.
TEST_F(Clock, FrameTimeIsCappedAndScaled) {
    struct Case {
        float real, scale, dt, unscaled;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.f / 60, 1, 1.f / 60, 1.f / 60},
        {0.5f, 1, 0.1f, 0.1f},
        {0.05f, 0.5f, 0.025f, 0.05f},
        {0.05f, 0, 0, 0.05f},
        {-1, 1, 0, 0},
        {nan, 1, 0, 0},
        {inf, 1, 0.1f, 0.1f},
        {0.05f, 2, 0.1f, 0.05f},
    };
    for (const auto& c : cases) {
        h.engine().setTimeScale(c.scale);
        // Copies are needed because t() refers to the live clock. Cases share one engine and its
        // totals keep growing, so only the difference over one frame can be checked.
        double before = t().time, beforeReal = t().unscaledTime;
        h.frames(1, c.real);
        EXPECT_FLOAT_EQ(t().deltaTime, c.dt) << "real " << c.real << " scale " << c.scale;
        EXPECT_FLOAT_EQ(counter->lastDt, c.dt) << "update gets the scaled time";
        EXPECT_FLOAT_EQ(t().unscaledDeltaTime, c.unscaled) << "real " << c.real;
        EXPECT_NEAR(t().time - before, c.dt, 1e-6);
        EXPECT_NEAR(t().unscaledTime - beforeReal, c.unscaled, 1e-6);
    }
}

// The scale is held within 0 to 100, with NaN treated as 0.
TEST_F(Clock, TimeScaleRejectsValuesThatWouldStallTheLoop) {
    struct Case {
        float set, expected;
    };
    const Case cases[] = {{-1, 0}, {std::nanf(""), 0}, {0.25f, 0.25f}, {1e30f, 100}, {INFINITY, 100}};
    for (const auto& c : cases) {
        h.engine().setTimeScale(c.set);
        EXPECT_FLOAT_EQ(h.engine().timeScale(), c.expected) << c.set;
    }
    // The largest scale still finishes a frame with a bounded number of fixed steps.
    counter->fixedSteps = 0;
    // Relies on the last case having left the scale at 100: 0.1 s becomes 10 s, which is 500 steps
    // of 0.02 s.
    h.frames(1, 0.1f);
    EXPECT_GE(counter->fixedSteps, 499);  // 10 s of scaled time, give or take rounding
    EXPECT_LE(counter->fixedSteps, 501);
}

// The expected count is frames times dt, with dt limited to 0.1, times scale, divided by 0.02.
// CappedFrames gives 10 * 0.1 / 0.02 = 50, and OddRate gives 10000 * 0.0173 / 0.02 = 8650.
struct StepCase {
    const char* name;
    float dt, scale;
    int frames;
    int expectedSteps;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FixedSteps : public Clock, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, TwoHundredthsOfScaledTime) {
    const StepCase& c = GetParam();
    h.engine().setTimeScale(c.scale);
    h.frames(c.frames, c.dt);
    EXPECT_EQ(counter->fixedSteps, c.expectedSteps);
    // The tolerance grows with the step count because rounding errors add up; the small constant
    // keeps it above zero for the frozen case.
    EXPECT_NEAR(t().fixedTime, c.expectedSteps * 0.02, 1e-6 * c.expectedSteps + 1e-9);
    // Fixed time never runs ahead of scaled time, nor lags by a whole step.
    EXPECT_LE(t().fixedTime, t().time + 1e-4);
    // The part of scaled time not yet stepped must stay below one step. A larger rest would mean
    // that steps were lost.
    EXPECT_GT(t().fixedTime + 0.02, t().time - 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FixedSteps,
    ::testing::Values(StepCase{"SixtyHertzOneSecond", 1.f / 60, 1, 60, 50},
                      StepCase{"SixtyHertzOneMinute", 1.f / 60, 1, 3600, 3000},
                      StepCase{"HalfSpeed", 1.f / 60, 0.5f, 120, 50}, StepCase{"SlowFrames", 0.05f, 1, 20, 50},
                      StepCase{"CappedFrames", 0.5f, 1, 10, 50}, StepCase{"DoubleSpeed", 1.f / 30, 2, 30, 100},
                      StepCase{"Frozen", 1.f / 60, 0, 600, 0}, StepCase{"OddRate", 0.0173f, 1, 10000, 8650}),
    [](const auto& info) { return std::string(info.param.name); });

// Half a second runs, then a frozen second adds only to real time (1.5 s, 90 frames), then another
// half second brings scaled time to 1.0. Resuming must not make up for the frozen second.
TEST_F(Clock, FrozenTimeKeepsRealTimeRunning) {
    h.frames(30);
    h.engine().setTimeScale(0);
    double frozenAt = t().time;
    h.frames(60);
    EXPECT_DOUBLE_EQ(t().time, frozenAt);
    EXPECT_NEAR(t().unscaledTime, 1.5, 1e-4);
    EXPECT_EQ(t().frameCount, 90);
    h.engine().setTimeScale(1);
    h.frames(30);
    EXPECT_NEAR(t().time, 1.0, 1e-4);
}

TEST(RandomSource, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        differs |= x != c.range(0, 1000);
        EXPECT_EQ(a.value(), b.value());
        EXPECT_EQ(a.insideUnitSphere(), b.insideUnitSphere());
        // The third source makes the same calls as the others, so a difference comes from its seed
        // and not from being at another place in the sequence.
        c.value();
        c.insideUnitSphere();
    }
    EXPECT_TRUE(differs);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.range(0, 1 << 30), b.range(0, 1 << 30));

    // The engine's source takes its seed from the configuration.
    EngineConfig cfg;
    cfg.memoryStore = true;
    cfg.echoLog = false;
    cfg.seed = 99;
    Engine e1(cfg), e2(cfg);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(e1.random().range(0, 100000), e2.random().range(0, 100000));
}

// With at most four possible values, 2000 draws make a missing one practically impossible, so the
// size of the set shows that both the low end and hi - 1 are reached.
TEST(RandomSource, IntegerRangeIsHalfOpen) {
    struct Case {
        int lo, hi;
    };
    for (const Case c : {Case{0, 3}, Case{-2, 2}, Case{5, 6}, Case{-10, -7}}) {
        Random r(1);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << "every value of [" << c.lo << ", " << c.hi << ")";
    }
    Random r(1);
    EXPECT_EQ(r.range(4, 4), 4);  // empty range
    // A reversed range behaves like an empty one and returns the low argument.
    EXPECT_EQ(r.range(4, 1), 4);
    for (int i = 0; i < 1000; ++i) {
        // The float arguments pick the floating-point overload, which also leaves out its upper
        // bound.
        float f = r.range(2.f, 3.f);
        ASSERT_GE(f, 2.f);
        ASSERT_LT(f, 3.f);
        float v = r.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LT(v, 1.f);
    }
}

// The octant counts catch a bias in direction and the shell count a bias in radius. Picking the
// radius uniformly, for example, would put only half of the points beyond 0.5.
TEST(RandomSource, PointsInsideTheUnitSphereFillIt) {
    Random r(3);
    int octants[8] = {};
    int outerShell = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        vec3 p = r.insideUnitSphere();
        float len = glm::length(p);
        ASSERT_LE(len, 1.f + 1e-6f);
        outerShell += len > 0.5f;
        // Each sign gives one bit of the index: x is 1, y is 2 and z is 4. A point with positive x
        // and z and negative y lands in octant 5.
        ++octants[(p.x > 0) | (p.y > 0) << 1 | (p.z > 0) << 2];
    }
    // An even spread gives 500 points per octant; fewer than about 400 counts as a bias.
    for (int o : octants) EXPECT_GT(o, n / 8 * 0.8);
    // Uniform over the ball: seven eighths of the volume lie beyond half the radius.
    EXPECT_NEAR(outerShell / double(n), 0.875, 0.03);
}

TEST(LogLines, KeptAndEchoedToTheirStreams) {
    Log log;
    // Both captures have to start before the first log call, and reading a capture also ends it,
    // which is why the quiet check below starts a new one.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log.info("Level loaded");
    log.error("Download failed: timeout");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Both go to the error stream: standard output is the program's own (summary lines).
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Level loaded\nDownload failed: timeout\n");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Level loaded"}));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Download failed: timeout"}));
    // The search covers both lists: this text is only among the errors, the next one only among
    // the ordinary lines.
    EXPECT_TRUE(log.contains("timeout"));
    EXPECT_TRUE(log.contains("loaded"));
    EXPECT_FALSE(log.contains("crash"));

    // Turning the echo off silences the stream only; the line is still kept and can be searched.
    log.setEcho(false);
    testing::internal::CaptureStderr();
    log.info("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.contains("quiet"));
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(log.errors().empty());
}

TEST(LogLines, ALongRunKeepsOnlyRecentLines) {
    Log log;
    log.setEcho(false);
    for (int i = 0; i < 3 * Log::kKeptLines; ++i) log.info("line " + std::to_string(i));
    EXPECT_LE(log.lines().size(), static_cast<size_t>(Log::kKeptLines));
    // The lower bound leaves room for dropping old lines in bulk, up to half of the limit at once,
    // as long as the newest line survives.
    EXPECT_GE(log.lines().size(), static_cast<size_t>(Log::kKeptLines / 2));
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(3 * Log::kKeptLines - 1));
}

}  // namespace
