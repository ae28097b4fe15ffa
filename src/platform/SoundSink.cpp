#include "platform/SoundSink.h"

#include <canberra.h>

#include <QApplication>
#include <QByteArray>

namespace tarnwick {

DesktopSoundSink::DesktopSoundSink(std::function<void()> fallback, std::string driver)
    : fallback_(std::move(fallback)), driver_(std::move(driver)) {
    if (!fallback_) fallback_ = [] { QApplication::beep(); };
}

DesktopSoundSink::~DesktopSoundSink() {
    if (context_ != nullptr) ca_context_destroy(context_);
}

bool DesktopSoundSink::Play() {
    // A context that could not connect once is not retried on every alarm: the alarm repeats
    // every few seconds and each attempt may wait for the sound server.
    if (openFailed_) return false;
    if (context_ == nullptr) {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            openFailed_ = true;
            return false;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Tarnwick",
                                CA_PROP_APPLICATION_ID, "tarnwick", nullptr);
        if ((!driver_.empty() && ca_context_set_driver(context_, driver_.c_str()) != CA_SUCCESS) ||
            ca_context_open(context_) != CA_SUCCESS) {
            ca_context_destroy(context_);
            context_ = nullptr;
            openFailed_ = true;
            return false;
        }
    }
    // The description is what a desktop's sound settings or a screen reader may show.
    const QByteArray description =
        QCoreApplication::translate("tarnwick::DesktopSoundSink", "Сигнал тревоги Tarnwick")
            .toUtf8();
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                           description.constData(), nullptr) == CA_SUCCESS;
}

void DesktopSoundSink::Bell() {
    lastPlayed_ = Play();
    if (!lastPlayed_) fallback_();
}

}  // namespace tarnwick
