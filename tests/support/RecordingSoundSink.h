// A sound sink for tests: counts the alarm sounds instead of playing them.
#pragma once

#include "platform/SoundSink.h"

namespace tarnwick::testing {

class RecordingSoundSink : public SoundSink {
public:
    void Bell() override { ++bells; }
    int bells = 0;
};

}  // namespace tarnwick::testing
