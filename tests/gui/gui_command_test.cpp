/*
 * kdscan gui's command line: what it refuses before any window opens.
 */
#include <gtest/gtest.h>

#include "host/kdscan_run.h"

namespace {

TEST(GuiCommand, ValuesItCannotTakeAreUsageErrorsNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // 0 and 9 lie just outside the range 1 to 8, and 2x shows that a number with text after it is
    // refused too.
    const Case cases[] = {
        {{"gui", "--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
        {{"gui", "--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
        {{"gui", "--scale", "2x"}, "--scale takes a whole number from 1 to 8, not '2x'"},
        {{"gui", "--language", "fr"}, "--language takes ja or en, not 'fr'"},
        {{"gui", "page.png"}, "unexpected argument 'page.png'"},
    };
    ScratchDirectory dir;
    for (const Case& c : cases) {
        RunResult r = runKdscan(dir.path(), c.args);
        EXPECT_EQ(r.status, 2) << c.said;
        // The message may stand anywhere in the error output, so other text around it does not
        // matter.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    // The cases share one directory, so a file left by any of them fails here.
    EXPECT_EQ(dir.names(), std::vector<std::string>{}) << "a refused command leaves nothing behind";
}

}   // namespace
