/*
 * Drives the DOS device calls against a transport kept in memory, so that every open, read, write,
 * mode change and close can be checked from the caller's side and from the device's. A test fills
 * a DeviceTransport with callbacks that carry a pointer to its Recorder, installs it under a name
 * and works through the handle DosOpen gives. The Recorder has to outlive the installed device,
 * because the callbacks write through that pointer. Each test that installs a device removes it
 * again before it ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform_testing.h"

namespace {

// A transport that records what reaches it.
struct Recorder {
    std::vector<BYTE> written;
    // Closing a handle and removing the device are counted apart: closes goes up when an open
    // ends, destroyed when the device itself is given up.
    int opens = 0, closes = 0, destroyed = 0;
    bool refuseRaw = false;
    bool rawNow = false;

    // The callbacks capture nothing, so all they know of the recorder comes through context, which
    // points at this object; moving or copying the recorder afterwards would leave them writing to
    // the old one.
    DeviceTransport transport() {
        DeviceTransport t = {};
        t.context = this;
        t.open = [](void* c) -> BOOL {
            static_cast<Recorder*>(c)->opens++;
            return TRUE;
        };
        t.close = [](void* c) { static_cast<Recorder*>(c)->closes++; };
        // At most three bytes come back, A0 A1 A2: a request for 8 returns 3, a request for 2
        // returns 2.
        t.read = [](void*, void* buffer, WORD count) -> LONG {
            for (WORD i = 0; i < count && i < 3; i++) static_cast<BYTE*>(buffer)[i] = static_cast<BYTE>(0xA0 + i);
            return count < 3 ? count : 3;
        };
        t.write = [](void* c, const void* buffer, WORD count) -> LONG {
            auto* bytes = static_cast<const BYTE*>(buffer);
            static_cast<Recorder*>(c)->written.insert(static_cast<Recorder*>(c)->written.end(), bytes, bytes + count);
            return count;
        };
        // A refusal returns before rawNow is touched, so the recorded mode stays what it was.
        t.setRaw = [](void* c, BOOL raw) -> BOOL {
            auto* r = static_cast<Recorder*>(c);
            if (r->refuseRaw) return FALSE;
            r->rawNow = raw;
            return TRUE;
        };
        t.destroy = [](void* c) { static_cast<Recorder*>(c)->destroyed++; };
        return t;
    }
};

}   // namespace

TEST(Devices, AnInstalledDeviceOpensReadsWritesAndGoesRaw) {
    Recorder recorder;
    DeviceTransport t = recorder.transport();
    ASSERT_TRUE(DosInstallDevice("KDSCAN$$", &t));
    EXPECT_FALSE(DosInstallDevice("kdscan$$", &t)) << "one device per name";
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("kdscan$$", 2, &handle));
    EXPECT_EQ(PlatformOpenDevices(), 1u);
    WORD info = 0;
    ASSERT_TRUE(DosGetDeviceInfo(handle, &info));
    EXPECT_EQ(info & DEVINFO_ISDEV, DEVINFO_ISDEV);
    EXPECT_EQ(info & DEVINFO_RAW, 0);
    // The set call takes only a low byte, so whatever the get call reported above it is masked off
    // first; 0x0120 below is refused for its high byte of 1.
    EXPECT_TRUE(DosSetDeviceInfo(handle, (info | DEVINFO_RAW) & 0xFF, &result));
    EXPECT_TRUE(recorder.rawNow);
    DosGetDeviceInfo(handle, &info);
    EXPECT_EQ(info & DEVINFO_RAW, DEVINFO_RAW);
    EXPECT_FALSE(DosSetDeviceInfo(handle, 0x0120, &result)) << "the high byte must be 0";

    EXPECT_TRUE(DosWrite(handle,
                         "\x1b"
                         "Q",
                         2, &result));
    EXPECT_EQ(result, 2);
    BYTE reply[8];
    EXPECT_TRUE(DosRead(handle, reply, 8, &result));
    EXPECT_EQ(result, 3) << "a short read is still a success";
    EXPECT_EQ(reply[2], 0xA2);
    EXPECT_TRUE(DosClose(handle, &result));
    // The result word has two meanings: a byte count after a successful read or write, a DOS error
    // code after a failed call.
    EXPECT_FALSE(DosClose(handle, &result));
    EXPECT_EQ(result, DOSERR_INVALID_HANDLE);
    EXPECT_EQ(PlatformOpenDevices(), 0u);
    EXPECT_EQ(recorder.opens, 1);
    EXPECT_EQ(recorder.closes, 1);
    EXPECT_EQ(recorder.written, (std::vector<BYTE>{0x1b, 'Q'}));
    EXPECT_TRUE(DosRemoveDevice("KDSCAN$$"));
    EXPECT_EQ(recorder.destroyed, 1);
}

TEST(Devices, ANameThatIsNotInstalledIsNeverAFile) {
    char pattern[] = "/tmp/kd-dev-XXXXXX";
    std::string directory = mkdtemp(pattern);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    std::string previous = here;
    ASSERT_EQ(chdir(directory.c_str()), 0);
    // A real file of the device's name is put in the current directory, so an open that fell
    // through to the file system would succeed and be noticed. The current directory belongs to
    // the whole process and is changed back before the scratch one is removed.
    int fd = open("KDSCAN$$", O_CREAT | O_WRONLY, 0600);
    close(fd);
    WORD result = 0;
    EXPECT_FALSE(DosOpen("KDSCAN$$", 2, &result));
    EXPECT_EQ(result, DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(PlatformOpenDosHandles(), 0u);
    unlink("KDSCAN$$");
    EXPECT_EQ(chdir(previous.c_str()), 0);
    rmdir(directory.c_str());
}

TEST(Devices, ARefusedRawModeFailsTheCall) {
    Recorder recorder;
    recorder.refuseRaw = true;
    DeviceTransport t = recorder.transport();
    ASSERT_TRUE(DosInstallDevice("RAWLESS", &t));
    WORD handle = 0, result = 0, info = 0;
    ASSERT_TRUE(DosOpen("RAWLESS", 2, &handle));
    EXPECT_FALSE(DosSetDeviceInfo(handle, DEVINFO_ISDEV | DEVINFO_RAW, &result));
    DosGetDeviceInfo(handle, &info);
    EXPECT_EQ(info & DEVINFO_RAW, 0);
    DosClose(handle, &result);
    DosRemoveDevice("RAWLESS");
}

TEST(Devices, RemovingADeviceClosesWhatIsStillOpen) {
    Recorder recorder;
    DeviceTransport t = recorder.transport();
    ASSERT_TRUE(DosInstallDevice("GONE", &t));
    WORD handle = 0, result = 0;
    ASSERT_TRUE(DosOpen("GONE", 2, &handle));
    // Removal closes the transport under the open handle, but the handle itself stays taken until
    // DosClose, which then succeeds without closing the transport a second time.
    EXPECT_TRUE(DosRemoveDevice("GONE"));
    EXPECT_EQ(recorder.closes, 1);
    BYTE byte;
    EXPECT_FALSE(DosRead(handle, &byte, 1, &result)) << "the transport is not reached any more";
    EXPECT_TRUE(DosClose(handle, &result));
    EXPECT_EQ(recorder.closes, 1);
}
