/*
 * What the link tests share: the library's objects on a started host and a
 * scripted device under the scanner's name.
 */
#ifndef TESTS_DRIVER_LINK_LINK_FIXTURE_H
#define TESTS_DRIVER_LINK_LINK_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>

#include "core/library_state.h"
#include "driver_fixture.h"
#include "fake_device.h"
#include "link/command_protocol.h"
#include "models/model_profile.h"

class Link : public DriverObjectsTest {
protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        params.assign(library.defaultParamsImage, library.defaultParamsImage + 64);
    }
    void TearDown() override {
        EXPECT_EQ(PlatformOpenDevices(), 0u) << "every sequence closes its channel";
        DriverObjectsTest::TearDown();
    }

    bool optionUnits() const { return hasOptionUnits(modelProfile); }
    std::vector<BYTE> params;
};

#endif
