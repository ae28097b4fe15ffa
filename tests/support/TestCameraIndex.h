// The built-in test camera's place in the driver list, as the settings' "driver"/"index" key
// names it, for tests that start the real program on it.
#pragma once

#include <vector>

#include "platform/capture/CaptureDriver.h"
#include "platform/capture/TestCamera.h"

namespace tarnwick::testing {

inline int TestCameraIndex() {
    const std::vector<DriverEntry> drivers = systemCaptureDrivers(nullptr);
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        if (drivers[i].name == TestCameraDriver::driverName()) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace tarnwick::testing
