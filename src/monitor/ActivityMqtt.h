// An activity as the MQTT publisher tells it: one conversion for the program and tarnwick-detect.
#pragma once

#include <QString>

#include "monitor/ActivityLog.h"
#include "mqtt/MqttPublisher.h"

namespace tarnwick {

inline MqttActivity MqttEvent(const ActivityRecord& r, const QString& snapshot) {
    MqttActivity a;
    a.start = r.start;
    a.end = r.end;
    a.recording = r.recording.toStdString();
    a.snapshot = snapshot.toStdString();
    a.peakAreaPercent = r.peakAreaPercent;
    a.peakSizePercent = r.peakSizePercent;
    return a;
}

}  // namespace tarnwick
