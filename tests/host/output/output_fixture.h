/*
 * What the output tests share: a scratch directory of their own, a scan
 * file written into it, a page written through a document writer, and the
 * independent readers run over the result (tests/host/output/check_output.py
 * on Pillow, ImageMagick, poppler and libtiff's tools).
 */
#ifndef TESTS_HOST_OUTPUT_OUTPUT_FIXTURE_H
#define TESTS_HOST_OUTPUT_OUTPUT_FIXTURE_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document_writer.h"
#include "host/output/scan_page_builder.h"

namespace outputtest {

// The threads the process has now: the writers' workers must be gone once
// their document is.
inline size_t threadsOfThisProcess() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

struct Checked {
    int status = -1;
    std::string out;
};

// Runs the command (no shell), standard output and error captured together.
inline Checked runCommand(const std::vector<std::string>& words) {
    Checked result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

inline Checked runChecker(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/python3", std::string(KD_SOURCE_DIR) + "/tests/host/output/check_output.py"});
    return runCommand(args);
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kd-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { runCommand({"rm", "-rf", dir_}); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A scan file of the recipe, by name in the scratch directory.
    std::string scanFile(const PageRecipe& recipe, const std::string& name = "page.bmp") {
        const std::string file = path(name);
        writeBytes(file, buildScanFile(recipe));
        return file;
    }

    // The pages written into one document of the format; empty on success,
    // else the first error.
    std::string writeDocument(host::output::Format format, const std::vector<PageRecipe>& pages,
                              const std::string& output, const host::output::WriteOptions& options = {}) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return "cannot create " + output;
        std::string error;
        std::unique_ptr<host::output::DocumentWriter> writer =
            host::output::openDocumentWriter(format, fd, options, error);
        bool ok = writer != nullptr;
        for (size_t i = 0; ok && i < pages.size(); ++i) {
            host::output::ScanFileReader reader;
            ok = reader.open(scanFile(pages[i], "page" + std::to_string(i) + ".bmp"), error) &&
                 writer->addPage(reader, error);
        }
        ok = ok && writer->finish(error);
        close(fd);
        return ok ? "" : error.empty() ? "failed without a reason" : error;
    }

    std::string dir_;
};

}   // namespace outputtest

#endif
