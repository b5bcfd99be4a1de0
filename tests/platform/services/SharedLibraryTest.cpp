/*
 * Opens the real math library and a library name that does not exist, first through
 * openSharedLibrary and then through LazyLibrary. Both take an array of names and an array of
 * slots matched by index, and both explain a failure in an error string. The slots are untyped, so
 * a test casts one to Cos before calling it.
 */
#include "platform/services/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using Cos = double (*)(double);

TEST(SharedLibraryTest, OpensALibraryAndLooksUpEveryNameOrNone) {
    const char* const names[] = {"cos", "sqrt"};
    void* slots[2] = {};
    std::string error;
    ASSERT_TRUE(openSharedLibrary("libm.so.6", names, slots, 2, error)) << error;
    EXPECT_DOUBLE_EQ(reinterpret_cast<Cos>(slots[0])(0.0), 1.0);
    EXPECT_DOUBLE_EQ(reinterpret_cast<Cos>(slots[1])(9.0), 3.0);

    struct Case {
        const char* library;
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"libnone-such.so.1", "cos", "libnone-such.so.1 could not be loaded (libnone-such.so.1: cannot open"},
        {"libm.so.6", "no_such_function", "libm.so.6 could not be used: it has no no_such_function"},
    };
    for (const Case& c : cases) {
        // "cos" comes first on purpose: with libm.so.6 it can be found and only the second name
        // fails, so a null out[0] shows that a partial result is not handed out.
        const char* const two[] = {"cos", c.name};
        void* out[2] = {};
        error.clear();
        EXPECT_FALSE(openSharedLibrary(c.library, two, out, 2, error));
        // rfind with position 0 is a prefix test, so the rest of the message may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(out[0], nullptr);  // all or nothing
    }
}

// A table that failed to load stays empty and says so; the same table with a library that is
// there fills, and its functions work.
TEST(SharedLibraryTest, ALazyTableLoadsOnceAndOnlyWhenTheLibraryIsThere) {
    const char* const names[] = {"cos"};
    void* missingSlots[1] = {};
    LazyLibrary missing("libnone-such.so.1", names, missingSlots, 1);
    std::string error;
    EXPECT_FALSE(missing.load(error));
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(error.find("libnone-such.so.1 could not be loaded"), std::string::npos) << error;
    // The death test runs in a child process, so this one carries on to the working table.
    EXPECT_DEATH(missing.slot(0), "busgame: libnone-such.so.1 could not be loaded");

    void* slots[1] = {};
    LazyLibrary math("libm.so.6", names, slots, 1);
    EXPECT_FALSE(math.loaded());
    // The first call through the table opens the library.
    EXPECT_DOUBLE_EQ(reinterpret_cast<Cos>(math.slot(0))(0.0), 1.0);
    EXPECT_TRUE(math.loaded());
    error.clear();
    EXPECT_TRUE(math.load(error));
    EXPECT_EQ(error, "");
}
}  // namespace
