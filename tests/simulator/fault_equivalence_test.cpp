// Every fault of `kdscan-sim --help`, shown to the host tool by the
// built-in scanner, by kdscan-sim over its socket and by kdscan-sim on a
// serial line (a pseudo-terminal): a fault must end the same way on all
// three (the same exit status, result code and pages written), as it would
// on the wire.  The runs go side by side, since many
// of them wait for a read time-out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/faults.h"

namespace {

const std::string bin = std::string(KD_BINARY_DIR) + "/bin/";

struct FaultRun {
    const char* fault;       // as --fault and sim:fault= take it
    const char* helpEntry;   // the fault's entry in the help text
    bool feeder;             // scanned from the feeder, three sheets, one file a page
    const char* expected;    // how the run ends: "exit 0", or "exit 1 result N"
};

// A full-colour page of 200 rows travels in many blocks, so that faults of
// later blocks are reached.
const FaultRun runs[] = {
    {"refuse:C", "refuse:X", false, "exit 1 result 2"},
    {"silent:C", "silent:X", false, "exit 1 result 17"},
    {"short:G", "short:X", false, "exit 1 result 17"},
    {"bad-lead:status", "bad-lead:status", true, "exit 1 result 2"},
    {"bad-lead:data", "bad-lead:data", false, "exit 1 result 2"},
    {"oversized-block", "oversized-block", false, "exit 1 result 17"},
    {"long-status:300", "long-status[:N]", true, "exit 0"},
    {"status-length:0", "status-length:N", true, "exit 1 result 81"},
    {"drop-after:60", "drop-after:N", false, "exit 1 result 17"},
    {"delay:20", "delay:MS", false, "exit 0"},
    {"delay:6000", "delay:MS", false, "exit 1 result 17"},
    {"unit:not-ready", "unit:not-ready", true, "exit 1 result 81"},
    {"unit:error", "unit:error", true, "exit 1 result 81"},
    {"jam", "jam[:N]", true, "exit 1 result 81"},
    // a jam on the second sheet is named as a jam and fails the run; the
    // page before it is kept (an empty feeder alone ends a run with 0)
    {"jam:2", "jam[:N]", true, "exit 1 result 81"},
    {"zero-length", "zero-length", false, "exit 1 result 17"},
    {"short-unit:3", "short-unit:N", false, "exit 1 result 17"},
    {"drop-in-unit:3", "drop-in-unit:N", false, "exit 1 result 17"},
};

// Faults the table does not run, and why.
const std::set<std::string> notRun = {
    // raw mode is set on the host's end of a socket or a terminal; kdscan-sim refuses the
    // fault and the built-in scanner's refusal is shown below
    "refuse-raw",
    // the reply to a cancel: the runs here do not cancel
    "cancel-reply:XX",
};

std::vector<std::string> helpEntries() {
    std::vector<std::string> entries;
    std::istringstream help(simulator::faultHelp());
    std::string line;
    while (std::getline(help, line)) {
        std::istringstream words(line);
        std::string first;
        if (line.size() > 2 && line[2] != ' ' && (words >> first)) entries.push_back(first);
    }
    return entries;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The shell lines of one run: the scan through the built-in scanner in
// directory `dir`/builtin, the same through kdscan-sim in `dir`/socket and
// `dir`/line; each leaves "exit N" and its standard error in its directory.
std::string runScript(const FaultRun& r, const std::string& dir) {
    const std::string scan = std::string(" --area 0,0,848,200 ") +
                             (r.feeder ? "--source adf --batch=page%d.bmp --batch-count 3" : "page.bmp");
    const std::string sock = dir + "/sim.sock";
    std::string s = "( mkdir -p " + dir + "/builtin " + dir + "/socket\n";
    s += "  cd " + dir + "/builtin && " + bin + "kdscan scan -d " +
         quoted(std::string("sim:fault=") + r.fault + (r.feeder ? ",sheets=3" : "")) + scan +
         " </dev/null >/dev/null 2>err; echo \"exit $?\" >status\n";
    s += "  " + bin + "kdscan-sim --listen " + sock + " --fault " + quoted(r.fault) +
         (r.feeder ? " --option-unit adf --sheets 3" : "") + " 2>/dev/null & sim=$!\n";
    s += "  for i in $(seq 100); do [ -S " + sock + " ] && break; sleep 0.05; done\n";
    s += "  cd " + dir + "/socket && " + bin + "kdscan scan -d unix:" + sock + scan +
         " </dev/null >/dev/null 2>err; echo \"exit $?\" >status\n";
    s += "  kill $sim; wait $sim\n";
    const std::string line = dir + "/sim.line";
    s += "  " + bin + "kdscan-sim --pty " + line + " --fault " + quoted(r.fault) +
         (r.feeder ? " --option-unit adf --sheets 3" : "") + " 2>/dev/null & sim=$!\n";
    s += "  for i in $(seq 100); do [ -c " + line + " ] && break; sleep 0.05; done\n";
    s += "  mkdir -p " + dir + "/line && cd " + dir + "/line && " + bin + "kdscan scan -d " + line + scan +
         " </dev/null >/dev/null 2>err; echo \"exit $?\" >status\n";
    s += "  kill $sim; wait $sim ) &\n";
    return s;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "exit N" and, when the run failed, "result M" from its message.
std::string outcome(const std::string& dir) {
    std::string status = slurp(dir + "/status");
    while (!status.empty() && status.back() == '\n') status.pop_back();
    std::smatch code;
    const std::string err = slurp(dir + "/err");
    if (std::regex_search(err, code, std::regex("result ([0-9]+)"))) status += " result " + code[1].str();
    return status;
}

std::string pagesWritten(const std::string& dir) {
    std::string pages;
    for (const char* name : {"page.bmp", "page1.bmp", "page2.bmp", "page3.bmp"})
        if (access((dir + "/" + name).c_str(), F_OK) == 0) pages += std::string(pages.empty() ? "" : " ") + name;
    return pages;
}

TEST(FaultEquivalence, EveryFaultOfTheHelpIsInTheTable) {
    std::set<std::string> covered(notRun);
    for (const FaultRun& r : runs) covered.insert(r.helpEntry);
    for (const std::string& entry : helpEntries()) EXPECT_TRUE(covered.count(entry)) << entry << " is not run";
}

TEST(FaultEquivalence, EachFaultEndsTheSameInProcessOverTheSocketAndOnASerialLine) {
    const std::string root = std::string(KD_BINARY_DIR) + "/fault_equivalence_" + std::to_string(getpid());
    std::string script = "set -u\nrm -rf " + root + "\n";
    for (size_t i = 0; i < std::size(runs); ++i) script += runScript(runs[i], root + "/" + std::to_string(i));
    script += "wait\n";
    const std::string scriptPath = root + ".sh";
    std::ofstream(scriptPath) << script;
    ASSERT_EQ(std::system(("bash " + scriptPath).c_str()), 0);
    for (size_t i = 0; i < std::size(runs); ++i) {
        const std::string dir = root + "/" + std::to_string(i);
        const std::string builtin = outcome(dir + "/builtin"), socket = outcome(dir + "/socket");
        EXPECT_EQ(builtin, runs[i].expected) << runs[i].fault << " in-process: " << slurp(dir + "/builtin/err");
        EXPECT_EQ(socket, builtin) << runs[i].fault << " over the socket: " << slurp(dir + "/socket/err");
        EXPECT_EQ(pagesWritten(dir + "/socket"), pagesWritten(dir + "/builtin")) << runs[i].fault;
        EXPECT_EQ(outcome(dir + "/line"), builtin)
            << runs[i].fault << " on a serial line: " << slurp(dir + "/line/err");
        EXPECT_EQ(pagesWritten(dir + "/line"), pagesWritten(dir + "/builtin")) << runs[i].fault;
    }
    std::system(("rm -rf " + root + " " + scriptPath).c_str());
}

// The one fault only the built-in scanner can show: its device refuses raw
// mode (34), and kdscan-sim says it cannot.
TEST(FaultEquivalence, RefusedRawModeIsTheBuiltInScannersAndKdscanSimSaysSo) {
    const std::string dir = std::string(KD_BINARY_DIR) + "/fault_equivalence_raw_" + std::to_string(getpid());
    const std::string script = "mkdir -p " + dir + "/builtin && cd " + dir + "/builtin && " + bin +
                               "kdscan scan -d sim:fault=refuse-raw --area 0,0,64,8 page.bmp >/dev/null 2>err;"
                               " echo \"exit $?\" >status; " +
                               bin + "kdscan-sim --listen " + dir +
                               "/s.sock --fault refuse-raw 2>simerr; echo $? >simstatus";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(outcome(dir + "/builtin"), "exit 1 result 34");
    EXPECT_EQ(slurp(dir + "/builtin/simstatus"), "2\n");
    EXPECT_NE(slurp(dir + "/builtin/simerr").find("refuse-raw"), std::string::npos);
    std::system(("rm -rf " + dir).c_str());
}

}   // namespace
