// The capture window's own dialogs: video format and video compression, and the driver's
// source and display dialogs as the window opens them.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "platform/SettingsStore.h"
#include "platform/capture/CaptureDialogSupport.h"
#include "platform/capture/CaptureWindow.h"

namespace tarnwick {

namespace {

// Both the encoder and the quality key of dialogVideoCompression are saved under this section.
const QString kCompressionSection = QStringLiteral("capture compression");

}  // namespace

bool CaptureWindow::dialogVideoFormat() {
    // Nothing opens when there is no driver or another activity refuses a dialog. From here on,
    // ActivityScope marks the dialog as running until the method returns.
    if (!driver_ || !mayStart(CaptureActivity::Dialog)) return false;
    ActivityScope dialog(this, CaptureActivity::Dialog);
    const DibFormat cur = driver_->format();
    QDialog dlg(window());
    dlg.setWindowTitle(tr("Video Format"));
    auto* form = new QFormLayout(&dlg);
    auto* sizes = new QComboBox(&dlg);
    std::vector<FrameSize> offered = driver_->frameSizes();
    // The current size is added when the driver does not list it, so some entry always matches the
    // format. Example: offered 640x480 and 320x240 with a current 800x600 gives a third entry,
    // which is selected.
    if (std::find(offered.begin(), offered.end(), FrameSize{cur.width, cur.height}) ==
        offered.end()) {
        offered.push_back({cur.width, cur.height});
    }
    for (const FrameSize& s : offered) {
        sizes->addItem(
            QStringLiteral("%1 x %2").arg(s.width).arg(s.height));  // untranslated: a size
        if (s.width == cur.width && s.height == cur.height)
            sizes->setCurrentIndex(sizes->count() - 1);
    }
    auto* depth = new QComboBox(&dlg);
    const int depths[] = {8, 16, 24, 32};
    const char* names[] = {QT_TR_NOOP("8 bits (grey)"), QT_TR_NOOP("16 bits (RGB555)"),
                           QT_TR_NOOP("24 bits (RGB)"), QT_TR_NOOP("32 bits (RGB)")};
    for (int i = 0; i < 4; ++i) {
        depth->addItem(tr(names[i]), depths[i]);
        // A depth that matches none of the four leaves the first item, 8 bits, selected.
        if (depths[i] == cur.bitCount) depth->setCurrentIndex(i);
    }
    form->addRow(tr("Image size"), sizes);
    form->addRow(tr("Pixel depth"), depth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    fitDialog(dlg);
    // exec() runs a nested event loop, and the window may start closing or lose its driver
    // meanwhile. So all three are checked again before anything is used.
    if (dlg.exec() != QDialog::Accepted || !dialog.alive() || !driver_ || closing()) return false;
    // Items were added in the order of `offered`, so the combo index selects the same size.
    const FrameSize s = offered[static_cast<std::size_t>(sizes->currentIndex())];
    return setVideoFormat(DibFormat{s.width, s.height, depth->currentData().toInt()}.header());
}

bool CaptureWindow::dialogVideoSource() {
    if (!driver_ || !mayStart(CaptureActivity::Dialog) || !driver_->hasSourceDialog()) return false;
    ActivityScope dialog(this, CaptureActivity::Dialog);
    // Kept so that formatMayHaveChanged can compare it with the format after the driver's dialog.
    const BITMAPINFOHEADER before = videoFormat();
    const bool ok = driver_->sourceDialog(window());
    if (!dialog.alive() || !driver_ || closing()) return false;
    if (ok) {
        if (!driver_->isStarted()) driver_->start();
        // A source that failed, or is still missing, stops the preview and shows the driver's
        // reason. Otherwise the message is cleared, the stream clock restarts and the preview
        // timer runs again if preview is on.
        if (driver_->state() == DriverState::Failed || driver_->needsSource()) {
            DriverFrame none;
            driver_->nextFrame(none, std::chrono::milliseconds(0));
            sourceFailed_ = true;
            previewTimer_.stop();
            showNoPicture(driver_->lastError());
        } else {
            sourceFailed_ = false;
            noPicture_.clear();
            streamStartMs_ = steadyMs();
            if (preview_) previewTimer_.start(previewRateMs_);
        }
    }
    // This runs even when the dialog was cancelled.
    formatMayHaveChanged(before);
    return ok;
}

bool CaptureWindow::dialogVideoDisplay() {
    if (!driver_ || !mayStart(CaptureActivity::Dialog) || !driver_->hasDisplayDialog())
        return false;
    ActivityScope dialog(this, CaptureActivity::Dialog);
    return driver_->displayDialog(window());
}

bool CaptureWindow::dialogVideoCompression() {
    if (!driver_ || !mayStart(CaptureActivity::Dialog)) return false;
    ActivityScope dialog(this, CaptureActivity::Dialog);
    QDialog dlg(window());
    dlg.setWindowTitle(tr("Video Compression"));
    auto* form = new QFormLayout(&dlg);
    auto* codec = new QComboBox(&dlg);
    const std::vector<AviEncoderChoice> choices = aviEncoderChoices();
    for (const AviEncoderChoice& c : choices) {
        // An encoder saved earlier that is no longer offered matches no entry, so the first choice
        // stays selected.
        codec->addItem(tr(c.title.c_str()), QString::fromStdString(c.encoder));
        if (c.encoder == compression_.encoder) codec->setCurrentIndex(codec->count() - 1);
    }
    auto* quality = new QSlider(Qt::Horizontal, &dlg);
    quality->setRange(1, 100);
    quality->setValue(compression_.quality);
    auto* qualityText = new QLabel(QString::number(compression_.quality), &dlg);
    connect(quality, &QSlider::valueChanged, qualityText,
            [qualityText](int v) { qualityText->setNum(v); });
    // Full frames have no quality to choose.
    auto enableQuality = [codec, quality, qualityText] {
        const bool compressed = !codec->currentData().toString().isEmpty();
        quality->setEnabled(compressed);
        qualityText->setEnabled(compressed);
    };
    connect(codec, &QComboBox::currentIndexChanged, &dlg, enableQuality);
    // Called once so that the slider's state matches the preselected codec before any change
    // signal.
    enableQuality();
    form->addRow(tr("Compressor"), codec);
    form->addRow(tr("Compression quality"), quality);
    form->addRow(QString(), qualityText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    fitDialog(dlg);
    // The driver is not checked here, because the choice is only stored on the window.
    if (dlg.exec() != QDialog::Accepted || !dialog.alive() || closing()) return false;
    // compression_ changes only after acceptance, so Cancel leaves the earlier choice.
    compression_.encoder = codec->currentData().toString().toStdString();
    compression_.quality = quality->value();
    // Without a settings store, the choice lasts only as long as compression_ in this window.
    if (SettingsStore* st = service_.settings()) {
        // Both keys in one write: a store that fails never keeps a codec without its quality.
        SettingsBatch batch(*st);
        st->SaveSetting(kAppTitle, kCompressionSection, QStringLiteral("encoder"),
                        QString::fromStdString(compression_.encoder));
        st->SaveSetting(kAppTitle, kCompressionSection, QStringLiteral("quality"),
                        QString::number(compression_.quality));
        batch.Commit();
    }
    return true;
}

}  // namespace tarnwick
