/*
 * What kdscan maps into its process for a command, as the dynamic loader
 * reports it: X11's client library only for a command that opens a window,
 * and of the driver libraries only the chosen model's (or all four where
 * the command reports on every model).
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "kdscan_run.h"

namespace {

// The base names of the libraries the loader mapped in a run of kdscan.
std::set<std::string> librariesLoaded(const std::string& directory, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"LD_DEBUG=files", kdscanPath()};
    words.insert(words.end(), args.begin(), args.end());
    RunResult r = runProgram("/usr/bin/env", directory, words);
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<std::string> names;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("file=");
        if (at == std::string::npos) continue;
        std::string path = line.substr(at + 5, line.find(' ', at) - at - 5);
        names.insert(path.substr(path.rfind('/') + 1));
    }
    return names;
}

}   // namespace

TEST(WhatLoads, EachCommandLoadsOnlyWhatItUses) {
    ScratchDirectory dir;
    const std::set<std::string> models = {"KD-7310.so", "KD-7320.so", "KD-5210.so", "KD-5220.so"};
    struct Case {
        std::vector<std::string> args;
        std::set<std::string> driversLoaded;
    } cases[] = {
        {{"-V"}, models},
        {{"-L"}, models},
        {{"info", "--model", "KD-5220"}, {"KD-5220.so"}},
        {{"scan", "--model", "KD-5210", "--type", "mono", "--area", "0,0,64,8", "page.pbm"}, {"KD-5210.so"}},
        {{"params", "--default"}, {"KD-7310.so"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::set<std::string> loaded = librariesLoaded(dir.path(), c.args);
        ASSERT_TRUE(loaded.count("libplatform.so")) << "the loader's report was read";
        EXPECT_FALSE(loaded.count("libX11.so.6")) << "no window, no X11";
        std::set<std::string> drivers;
        for (const std::string& name : loaded)
            if (models.count(name)) drivers.insert(name);
        EXPECT_EQ(drivers, c.driversLoaded);
    }
}
