/*
 * Fills the driver menu, connects a driver and refits the window to the video image, all through
 * CapAppForm, which the main window implements, and the cap* wrappers. ConnectDriver ends with
 * ResizeToVideo. ResizeToVideo sizes the outer window from the image and the form's metrics,
 * resizes the capture window, fits the watch region, then runs Form_Resize. SourceDialog refits
 * only when the picture size changed.
 */
#include "capture/mCapApp.h"

#include <QAction>
#include <QPointer>
#include <utility>

namespace tarnwick {

int ListCaptureDrivers(CapAppForm& form) {
    int count = 0;
    for (int index = 0; index <= kLastDriverIndex; ++index) {
        char name[128] = {};
        char version[128] = {};
        if (!capGetDriverDescriptionA(form.CapService(), index, name, sizeof name, version,
                                      sizeof version))
            continue;
        // Index 0 reuses the item that always exists; other items are made on demand, so a skipped
        // index leaves a gap in the map.
        QAction* item = index > 0 ? form.LoadDriverItem(index) : form.mnuDriver.at(0);
        QString caption = QString::fromUtf8(name) + QLatin1Char(' ') + QString::fromUtf8(version);
        // A "&" in a driver's name is shown as itself, not as a mnemonic.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        item->setText(caption);
        item->setEnabled(true);
        ++count;
    }
    return count;
}

bool ConnectDriver(CapAppForm& form, CapHwnd capwnd, int index) {
    if (!capDriverConnect(capwnd, index)) return false;
    CAPDRIVERCAPS caps{};
    if (capDriverGetCaps(capwnd, &caps, sizeof caps)) {
        // Every capability item is turned off before the driver's caps turn some on again, so a
        // dialog the old driver had does not stay enabled. If the caps cannot be read, all items
        // keep their earlier states.
        for (auto& [i, item] : form.mnuDriver) item->setChecked(false);
        if (auto found = form.mnuDriver.find(index); found != form.mnuDriver.end())
            found->second->setChecked(true);
        form.mnuSource->setEnabled(false);
        form.mnuFormat->setEnabled(false);
        form.mnuDisplay->setEnabled(false);
        form.mnuOverlay->setEnabled(false);
        if (caps.fHasDlgVideoSource) form.mnuSource->setEnabled(true);
        if (caps.fHasDlgVideoFormat) form.mnuFormat->setEnabled(true);
        if (caps.fHasDlgVideoDisplay) form.mnuDisplay->setEnabled(true);
        if (caps.fHasOverlay) form.mnuOverlay->setEnabled(true);
    }
    // A rate of 40 ms is about 25 preview frames a second.
    capPreviewRate(capwnd, 40);
    capPreview(capwnd, true);
    form.mnuPreview->setChecked(true);
    ResizeToVideo(form, capwnd);
    return true;
}

void ResizeToVideo(CapAppForm& form, CapHwnd capwnd) {
    CAPSTATUS status{};
    if (capwnd != nullptr && capGetStatus(capwnd, &status, sizeof status)) {
        int w = static_cast<int>(status.uiImageWidth);
        int h = static_cast<int>(status.uiImageHeight);
        // Only a normal window is resized. Example: a 320x240 image, borders 4, menu 20 and
        // caption 22 give an outer size of 328x290.
        if (form.IsNormalState()) {
            form.SetWindowSize(w + 2 * form.XBorder(),
                               h + 2 * form.YBorder() + form.MenuHeight() + form.CaptionHeight());
        }
        capwnd->resize(w, h);
        form.FitWatchRegion(w, h);
    }
    form.Form_Resize();
}

void SourceDialog(CapAppForm& form, CapHwnd capwnd) {
    // The dialog runs a loop of its own: the window may be gone when it returns.
    const QPointer<CaptureWindow> window(capwnd);
    auto pictureSize = [&window] {
        CAPSTATUS status{};
        if (window.isNull() || !capGetStatus(window.data(), &status, sizeof status)) {
            return std::pair<UINT, UINT>{0, 0};
        }
        return std::pair{status.uiImageWidth, status.uiImageHeight};
    };
    const auto before = pictureSize();
    capDlgVideoSource(window.data());
    // A status read that fails gives 0x0.
    if (!window.isNull() && pictureSize() != before) ResizeToVideo(form, window.data());
}

}  // namespace tarnwick
