// The alarm's one sound behind a small interface, so that tests can record the sounds instead
// of playing them.
#pragma once

#include <functional>
#include <string>

struct ca_context;

namespace tarnwick {

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // One short alarm sound; returns at once.
    virtual void Bell() = 0;
};

// The desktop's "bell" event sound through libcanberra (the sound theme's bell, played by the
// sound server). Where no sound server or theme plays it, the fallback sounds instead: the
// window system's beep (QApplication::beep()) unless another is given.
class DesktopSoundSink : public SoundSink {
public:
    // `driver` names the libcanberra backend to use; empty: its own choice.
    explicit DesktopSoundSink(std::function<void()> fallback = {}, std::string driver = {});
    ~DesktopSoundSink() override;
    DesktopSoundSink(const DesktopSoundSink&) = delete;
    DesktopSoundSink& operator=(const DesktopSoundSink&) = delete;

    void Bell() override;

    // Whether the last Bell() was handed to the sound server (false: the fallback sounded).
    bool lastBellPlayed() const { return lastPlayed_; }

private:
    bool Play();

    std::function<void()> fallback_;
    std::string driver_;
    ca_context* context_ = nullptr;
    bool openFailed_ = false;
    bool lastPlayed_ = false;
};

}  // namespace tarnwick
