#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel_fixture.h"

namespace {

class FilesTest : public KernelTest {
protected:
    // The base set-up comes first, so that the counts of blocks and handles are taken before the
    // test opens anything.
    void SetUp() override {
        KernelTest::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kd-files-XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + directory_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        KernelTest::TearDown();
    }
    std::string path(const char* name) const { return directory_ + "/" + name; }
    // Asks the host file system and not the calls under test. A missing file gives -1, which keeps
    // it apart from an empty one with 0.
    static long sizeOf(const std::string& file) {
        struct stat info;
        return stat(file.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
    }

    static std::string contentsOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string directory_;
};

// A file written through the kernel's calls beside the bytes it must hold:
// every write lands in `expected` too, and every look at the file (through
// a second handle, or the length) must find exactly those bytes.
class MirroredFile {
public:
    MirroredFile(const std::string& path) : path_(path) {
        OFSTRUCT info;
        writer_ = OpenFile(path.c_str(), &info, OF_CREATE | OF_READWRITE);
        reader_ = OpenFile(path.c_str(), &info, OF_READ);
    }
    ~MirroredFile() {
        if (reader_ != HFILE_ERROR) _lclose(reader_);
        if (writer_ != HFILE_ERROR) _lclose(writer_);
    }
    bool opened() const { return writer_ != HFILE_ERROR && reader_ != HFILE_ERROR; }
    // A write of `count` bytes at `offset`, each byte from the step number.
    void write(long offset, long count, int step) {
        std::string bytes(static_cast<size_t>(count), '\0');
        for (long i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(step * 31 + i);
        ASSERT_EQ(_llseek(writer_, offset, FILE_BEGIN), offset);
        ASSERT_EQ(_hwrite(writer_, bytes.data(), count), count);
        if (expected_.size() < static_cast<size_t>(offset + count))
            expected_.resize(static_cast<size_t>(offset + count));
        expected_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    }
    // What a second handle reads, and the length, agree with the writes so far.
    void check(long offset, long count) {
        std::string seen(static_cast<size_t>(count), '\0');
        ASSERT_EQ(_llseek(reader_, offset, FILE_BEGIN), offset);
        const LONG got = _hread(reader_, &seen[0], count);
        ASSERT_GE(got, 0);
        seen.resize(static_cast<size_t>(got));
        EXPECT_EQ(seen, expected_.substr(static_cast<size_t>(offset), static_cast<size_t>(count))) << "at " << offset;
        EXPECT_EQ(_llseek(writer_, 0, FILE_END), static_cast<LONG>(expected_.size()));
    }
    // Cuts the file at `length`, through the kernel or DOS.
    void cut(long length, bool throughDos) {
        if (throughDos) {
            WORD result = 0;
            ASSERT_TRUE(DosSetFileLength(static_cast<WORD>(writer_), static_cast<DWORD>(length), &result));
        } else {
            ASSERT_EQ(_llseek(writer_, length, FILE_BEGIN), length);
            ASSERT_EQ(_lwrite(writer_, "", 0), 0u);
        }
        expected_.resize(static_cast<size_t>(length));
    }
    bool close() {
        bool closed = _lclose(writer_) == 0;
        writer_ = HFILE_ERROR;
        return closed;
    }
    const std::string& expected() const { return expected_; }

private:
    std::string path_;
    HFILE writer_ = HFILE_ERROR, reader_ = HFILE_ERROR;
    std::string expected_;
};

}   // namespace

TEST_F(FilesTest, CreateWriteSeekReadAndSetLength) {
    OFSTRUCT info;
    std::string file = path("page.bin");
    HFILE handle = OpenFile(file.c_str(), &info, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(handle, HFILE_ERROR);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(_lwrite(handle, "0123456789", 10), 10);
    EXPECT_EQ(_llseek(handle, 4, FILE_BEGIN), 4);
    char buffer[8] = {};
    EXPECT_EQ(_lread(handle, buffer, 3), 3);
    EXPECT_STREQ(buffer, "456");
    EXPECT_EQ(_llseek(handle, 0, FILE_END), 10);
    EXPECT_EQ(_llseek(handle, 6, FILE_BEGIN), 6);
    // The position is 6, so the ten bytes are cut to "012345". The two bytes written next go to
    // the new end, which makes the 8 checked below.
    EXPECT_EQ(_lwrite(handle, "", 0), 0) << "a count of 0 sets the length here";
    EXPECT_EQ(_hwrite(handle, "ab", 2), 2);
    EXPECT_EQ(_lclose(handle), 0);
    EXPECT_EQ(sizeOf(file), 8);
    EXPECT_EQ(_lclose(handle), HFILE_ERROR) << "closed already";
}

TEST_F(FilesTest, EachHandleKeepsItsOwnPositionAndACreateEmptiesTheFile) {
    OFSTRUCT info;
    std::string file = path("page.bin");
    HFILE first = OpenFile(file.c_str(), &info, OF_CREATE | OF_READWRITE);
    ASSERT_NE(first, HFILE_ERROR);
    EXPECT_EQ(_lwrite(first, "0123456789", 10), 10);
    // Neither open asks for exclusive use, so both handles may exist side by side.
    HFILE second = OpenFile(file.c_str(), &info, OF_READWRITE);
    ASSERT_NE(second, HFILE_ERROR);
    char buffer[4] = {};
    EXPECT_EQ(_lread(second, buffer, 3), 3) << "a new handle starts at the beginning";
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(_llseek(first, 0, FILE_CURRENT), 10) << "the other handle's read left this one where it was";
    // The read left this handle at 3, and 3 - 2 = 1. Writing two bytes then moves it to 3, the
    // position the refused seek must preserve.
    EXPECT_EQ(_llseek(second, -2, FILE_CURRENT), 1);
    EXPECT_EQ(_lwrite(second, "ab", 2), 2);
    EXPECT_EQ(_llseek(second, -5, FILE_BEGIN), -1) << "before the start";
    EXPECT_EQ(_llseek(second, 0, FILE_CURRENT), 3) << "a refused seek leaves the position";
    // One before the end of ten bytes is 9, so a read of three gets only the last byte and returns
    // 1.
    EXPECT_EQ(_llseek(second, -1, FILE_END), 9);
    EXPECT_EQ(_lread(second, buffer, 3), 1);
    EXPECT_EQ(buffer[0], '9');
    EXPECT_EQ(_lclose(second), 0);
    EXPECT_EQ(_lclose(first), 0);

    // Both handles are closed by now, and the file still holds ten bytes for the create to remove.
    HFILE again = OpenFile(file.c_str(), &info, OF_CREATE | OF_READWRITE);
    ASSERT_NE(again, HFILE_ERROR);
    EXPECT_EQ(sizeOf(file), 0) << "a create over a file empties it";
    EXPECT_EQ(_lclose(again), 0);
}

TEST_F(FilesTest, AnExclusivelyOpenFileCannotBeOpenedAgainByAnyName) {
    std::string file = path("scan.dib");
    std::string link = path("link.dib");
    OFSTRUCT info;
    HFILE owner = OpenFile(file.c_str(), &info, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(owner, HFILE_ERROR);
    _lwrite(owner, "data", 4);
    // A second name for the same file: the exclusive claim has to hold for the file itself and not
    // for the path it was opened by.
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_SHARING_VIOLATION);
    // This open would also empty the file, so the refusal must come before the truncation. The
    // size of 4 checked after the close proves it.
    EXPECT_EQ(OpenFile(link.c_str(), &info, OF_CREATE | OF_READWRITE), HFILE_ERROR);
    _lclose(owner);
    EXPECT_EQ(sizeOf(file), 4) << "the refused create did not truncate it";

    // The opposite order: a plain reader is there first, and a later request for exclusive use
    // fails although the reader claimed nothing.
    HFILE reader = OpenFile(file.c_str(), &info, OF_READ);
    ASSERT_NE(reader, HFILE_ERROR);
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_READ | OF_SHARE_EXCLUSIVE), HFILE_ERROR) << "already open";
    _lclose(reader);
}

TEST_F(FilesTest, DeleteAndMissingFiles) {
    OFSTRUCT info;
    std::string file = path("gone.dib");
    HFILE handle = _lcreat(file.c_str(), 0);
    ASSERT_NE(handle, HFILE_ERROR);
    _lclose(handle);
    // A delete returns 1 and leaves no handle to close.
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_DELETE), 1);
    EXPECT_EQ(sizeOf(file), -1);
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_FILE_NOT_FOUND);
    // The path is filled in even when the open fails.
    EXPECT_STREQ(info.szPathName, file.c_str());
}

// Each node is made, then a delete and two kinds of create are tried on it. All must fail and
// leave the same node in place.
TEST_F(FilesTest, DevicesFifosAndDirectoriesAreNeitherDeletedNorTruncated) {
    struct Node {
        const char* name;
        int (*make)(const char* path);
    } nodes[] = {
        {"fifo", [](const char* p) { return mkfifo(p, 0600); }},
        {"directory", [](const char* p) { return mkdir(p, 0700); }},
        // a node like /dev/null's (needs the right to make device nodes)
        {"null-device", [](const char* p) { return mknod(p, S_IFCHR | 0600, makedev(1, 3)); }},
    };
    for (const Node& node : nodes) {
        SCOPED_TRACE(node.name);
        const std::string file = path(node.name);
        // Making a device node needs special rights, so that case is passed over when mknod fails.
        // A failure to make the fifo or the directory is a test failure.
        if (node.make(file.c_str()) != 0) {
            EXPECT_STREQ(node.name, "null-device") << "only a device node may be beyond this process's rights";
            continue;
        }
        struct stat before;
        // lstat looks at the node itself. Comparing type and inode afterwards also catches a node
        // that was removed and replaced by a regular file.
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        OFSTRUCT info;
        EXPECT_EQ(OpenFile(file.c_str(), &info, OF_DELETE), HFILE_ERROR);
        EXPECT_EQ(info.nErrCode, DOSERR_ACCESS_DENIED);
        EXPECT_EQ(OpenFile(file.c_str(), &info, OF_CREATE | OF_READWRITE), HFILE_ERROR);
        EXPECT_EQ(_lcreat(file.c_str(), 0), HFILE_ERROR);
        struct stat after;
        ASSERT_EQ(lstat(file.c_str(), &after), 0) << "still there";
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// Each fault is armed just before the call it should hit, with no calls skipped and one to fail.
// The file has to come through all of them with the four bytes of the first write.
TEST_F(FilesTest, InjectedFileFaults) {
    std::string file = path("faults.bin");
    HFILE handle = _lcreat(file.c_str(), 0);
    ASSERT_NE(handle, HFILE_ERROR);
    PlatformInjectFault(FAULT_FILE_WRITE_SHORT, 0, 1);
    // A short write stores half of what was asked: 4 of 8 bytes.
    EXPECT_EQ(_lwrite(handle, "abcdefgh", 8), 4);
    PlatformInjectFault(FAULT_FILE_WRITE, 0, 1);
    // The count comes back unsigned, so the error value is cast to match.
    EXPECT_EQ(_lwrite(handle, "abcdefgh", 8), static_cast<UINT>(HFILE_ERROR));
    _llseek(handle, 0, FILE_BEGIN);
    char buffer[8];
    PlatformInjectFault(FAULT_FILE_READ_SHORT, 0, 1);
    EXPECT_EQ(_lread(handle, buffer, 4), 2);
    PlatformInjectFault(FAULT_FILE_SEEK, 0, 1);
    EXPECT_EQ(_llseek(handle, 0, FILE_BEGIN), -1);
    PlatformInjectFault(FAULT_FILE_SET_LENGTH, 0, 1);
    // The read left the position at 2, so a length change that went through would cut the file to
    // 2 bytes.
    EXPECT_EQ(_lwrite(handle, "", 0), static_cast<UINT>(HFILE_ERROR));
    PlatformInjectFault(FAULT_FILE_CLOSE, 0, 1);
    EXPECT_EQ(_lclose(handle), HFILE_ERROR);
    // The failed close has given up the handle, so a retry finds nothing to close and no handle is
    // leaked.
    EXPECT_EQ(_lclose(handle), HFILE_ERROR) << "released all the same";
    PlatformInjectFault(FAULT_FILE_CREATE, 0, 1);
    EXPECT_EQ(_lcreat(file.c_str(), 0), HFILE_ERROR);
    PlatformInjectFault(FAULT_FILE_DELETE, 0, 1);
    OFSTRUCT info;
    EXPECT_EQ(OpenFile(file.c_str(), &info, OF_DELETE), HFILE_ERROR);
    // The failed create did not empty the file and the failed delete did not remove it.
    EXPECT_EQ(sizeOf(file), 4);
}

// Writes are gathered in the kernel before they reach the file; nothing may
// show it: rows written upwards and downwards, across many megabytes (the
// later runs written behind by a thread of their own), rewritten in place,
// looked at between writes and cut, end as the bytes written, and a second
// handle on the file reads them at any time.
TEST_F(FilesTest, GatheredWritesAreInTheFileWheneverItIsLookedAt) {
    constexpr long Row = 7000;    // rows that do not divide a megabyte
    constexpr long Rows = 2100;   // 14.7 MB: many runs each way
    constexpr long Header = 118;
    struct Case {
        const char* name;
        bool downwards;
        long checkEvery;   // rows between looks at the file, 0: only at the end
        bool cutThroughDos;
    } cases[] = {
        {"bottom-up rows, looked at now and then", true, 97, true},
        {"top-down rows, looked at now and then", false, 113, true},
        {"bottom-up rows, every row looked at", true, 1, false},
        {"top-down rows, looked at only at the end", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("gathered.bin");
        {
            MirroredFile f(file);
            ASSERT_TRUE(f.opened());
            f.write(0, Header, 1);
            for (long i = 0; i < Rows; ++i) {
                const long row = c.downwards ? Rows - 1 - i : i;
                f.write(Header + row * Row, Row, static_cast<int>(i + 2));
                if (i == Rows / 3) f.write(14, 40, 3);                         // a header field rewritten in place
                if (i == Rows / 2) f.write(Header + row * Row + 100, 50, 4);   // part of the last row again
                if (c.checkEvery && i % c.checkEvery == 0) f.check(Header + row * Row - 10, Row + 20);
            }
            f.cut(Header + (Rows - 5) * Row + 3, c.cutThroughDos);   // through rows not yet looked at
            f.write(Header + (Rows - 5) * Row + 3, 9, 5);            // after the cut, at the new end
            f.check(0, Header + 2 * Row);
            EXPECT_TRUE(f.close());
            EXPECT_EQ(contentsOf(file), f.expected());
        }
        ASSERT_EQ(OpenFile(file.c_str(), nullptr, OF_DELETE), 1);
    }
}

// Two files written by turns: each keeps its own bytes.
TEST_F(FilesTest, WritesToTwoFilesByTurnsKeepEachFilesBytes) {
    MirroredFile a(path("a.bin")), b(path("b.bin"));
    ASSERT_TRUE(a.opened() && b.opened());
    for (int i = 0; i < 300; ++i) {
        a.write(i * 5000L, 5000, i);
        b.write((299 - i) * 3000L, 3000, i + 7);
    }
    a.check(0, 10000);
    EXPECT_TRUE(a.close());
    EXPECT_TRUE(b.close());
    EXPECT_EQ(contentsOf(path("a.bin")), a.expected());
    EXPECT_EQ(contentsOf(path("b.bin")), b.expected());
}

// A run the file system refuses part of, while the calls go on: the
// handle's next call or its close says so; the bytes before are there.
TEST_F(FilesTest, AGatheredRunThatCannotBeWrittenFailsTheHandle) {
    constexpr long Limit = 12L << 20;   // the file may not grow past this
    constexpr long Write = 10000;
    struct sigaction ignore {
    }, before;
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    struct rlimit size, unlimited;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    size = unlimited;
    size.rlim_cur = Limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);

    const std::string file = path("limited.bin");
    HFILE out = _lcreat(file.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    const std::string bytes(Write, 'k');
    long written = 0;
    bool refused = false;
    while (written < 2 * Limit && !refused) {
        refused = _hwrite(out, bytes.data(), Write) != Write;
        if (!refused) written += Write;
    }
    const bool closed = _lclose(out) == 0;
    setrlimit(RLIMIT_FSIZE, &unlimited);
    sigaction(SIGXFSZ, &before, nullptr);

    EXPECT_TRUE(refused || !closed) << "every write and the close reported success";
    EXPECT_LE(written, Limit + 8 * (1L << 20)) << "failures reported only long after";
    EXPECT_EQ(sizeOf(file), Limit);
    EXPECT_EQ(contentsOf(file), std::string(static_cast<size_t>(Limit), 'k'));
}

// Only a regular file's writes are gathered: a device is owed each write at
// once, and a full one shortens the very write, as before.
TEST_F(FilesTest, WritesToADeviceAreNotGathered) {
    OFSTRUCT info;
    HFILE full = OpenFile("/dev/full", &info, OF_WRITE);
    ASSERT_NE(full, HFILE_ERROR);
    EXPECT_EQ(_lwrite(full, "rows!", 5), 0u) << "nothing written: the short count of a full disk";
    EXPECT_EQ(_lclose(full), 0);
}
