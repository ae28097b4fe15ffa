// What every test of the whole main window builds on: an in-memory settings store, recorded
// message boxes, the program's modules, and the capture service and main window that a fixture
// makes over them (torn down window first).
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "capture/mCapApp.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/CaptureWindow.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick::testing {

class MainWindowWorld : public ::testing::Test {
protected:
    void TearDown() override {
        form.reset();
        service.reset();
    }
    QString Setting(const QString& section, const QString& key) const {
        return settings.GetSetting(kAppTitle, section, key, QStringLiteral("<absent>"));
    }
    void Put(const QString& section, const QString& key, const QString& value) {
        settings.SaveSetting(kAppTitle, section, key, value);
    }

    MemorySettingsStore settings;
    RecordingMessageBoxes boxes;
    MonitorModule monitor;
    CapAppModule capApp;
    std::unique_ptr<CaptureService> service;
    std::unique_ptr<frmMain> form;
};

}  // namespace tarnwick::testing
