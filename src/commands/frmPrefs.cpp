/*
 * Edits three preferences: back colour, maximum frame count and stream master. Each is held in a
 * member and chosen through radio buttons whose click handlers set it. Form_Load reads the stored
 * values and then selects the matching options through Select, so a handler runs only where the
 * selection changes. OK hands the colour to the opener, writes all three keys of section
 * "preferences" in one batch, and closes only if the write succeeds. Cancel closes without
 * writing.
 */
#include "commands/frmPrefs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commands/CommandDialogs.h"
#include "platform/CommandGuard.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

const QString kPreferences = QStringLiteral("preferences");

}  // namespace

frmPrefs::frmPrefs(PrefsContext context, QWidget* owner)
    : QDialog(owner), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("frmPrefs"));
    setWindowTitle(tr("Настройки"));
    MakeFixedDialog(*this);
    setModal(true);

    const char* frames[] = {QT_TR_NOOP("Background color"), QT_TR_NOOP("Maximum number of frames"),
                            QT_TR_NOOP("Video and audio synchronization")};
    for (int i = 0; i < 3; ++i) {
        staticframe[i] = new QGroupBox(tr(frames[i]), this);
        staticframe[i]->setObjectName(QStringLiteral("staticframe%1").arg(i));
    }
    auto option = [](QGroupBox* frame, const QString& caption, const QString& name) {
        auto* b = new QRadioButton(caption, frame);
        b->setObjectName(name);
        return b;
    };
    const char* colours[] = {QT_TR_NOOP("Default"), QT_TR_NOOP("Lt Gray"), QT_TR_NOOP("Dk Gray"),
                             QT_TR_NOOP("Black")};
    auto* colourBox = new QVBoxLayout(staticframe[0]);
    for (int i = 0; i < 4; ++i) {
        optColor[i] = option(staticframe[0], tr(colours[i]), QStringLiteral("optColor%1").arg(i));
        colourBox->addWidget(optColor[i]);
        connect(optColor[i], &QRadioButton::clicked, this, [this, i] { optColor_Click(i); });
    }
    const char* counts[] = {QT_TR_NOOP("27,000    (15 minutes @ 30fps)"),
                            QT_TR_NOOP("324,000    (3 hours @ 30fps)")};
    auto* framesBox = new QVBoxLayout(staticframe[1]);
    for (int i = 0; i < 2; ++i) {
        optMaxFrames[i] =
            option(staticframe[1], tr(counts[i]), QStringLiteral("optMaxFrames%1").arg(i));
        framesBox->addWidget(optMaxFrames[i]);
        connect(optMaxFrames[i], &QRadioButton::clicked, this,
                [this, i] { optMaxFrames_Click(i); });
    }
    auto* synchBox = new QVBoxLayout(staticframe[2]);
    optSynch[0] = option(staticframe[2], tr("Synch &video to audio"), QStringLiteral("optSynch0"));
    lblSynchNote = new QLabel(tr("(video frame rate may change, VFW 1.x default)"), staticframe[2]);
    // The note is indented by about three average characters so it sits under the option's text
    // rather than under its button.
    lblSynchNote->setContentsMargins(fontMetrics().averageCharWidth() * 3, 0, 0, 0);
    optSynch[1] = option(staticframe[2], tr("&No master (streams may differ in length)"),
                         QStringLiteral("optSynch1"));
    synchBox->addWidget(optSynch[0]);
    synchBox->addWidget(lblSynchNote);
    synchBox->addWidget(optSynch[1]);
    for (int i = 0; i < 2; ++i) {
        connect(optSynch[i], &QRadioButton::clicked, this, [this, i] { optSynch_Click(i); });
    }
    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* left = new QVBoxLayout;
    left->addWidget(staticframe[0]);
    auto* right = new QVBoxLayout;
    right->addWidget(staticframe[1]);
    right->addWidget(staticframe[2]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The initial selections, whose values the stored ones then replace.
    optColor[2]->setChecked(true);
    optMaxFrames[0]->setChecked(true);
    optSynch[0]->setChecked(true);
    Form_Load();
}

void frmPrefs::Select(QRadioButton* option) {
    // click() runs the handler; an option already selected keeps the held value as read.
    if (!option->isChecked()) option->click();
}

void frmPrefs::Form_Load() {
    const SettingsStore& s = ctx_.settings;
    // The three members hold the raw stored values until Select below lets a handler replace any
    // of them.
    colour_ = static_cast<std::uint32_t>(
        SettingNumber(s, kPreferences, QStringLiteral("backcolor"), QStringLiteral("&H404040")));
    maxFrames_ =
        SettingNumber(s, kPreferences, QStringLiteral("maxframes"), QStringLiteral("27000"));
    master_ = s.GetSetting(kAppTitle, kPreferences, QStringLiteral("streammaster"),
                           QStringLiteral("AUDIO"));
    // A colour other than the three listed falls to option 0, whose click then sets colour_ to
    // kPrefsColours[0], so an unlisted stored colour is replaced on OK.
    int colourOption = 0;
    if (colour_ == 0x404040u) {
        colourOption = 2;
    } else if (colour_ == 0xC0C0C0u) {
        colourOption = 1;
    } else if (colour_ == 0u) {
        colourOption = 3;
    }
    Select(optColor[colourOption]);
    // Any count other than 27000 selects option 1. That option starts unselected, so its click
    // sets maxFrames_ to kPrefsMaxFrames[1]; for example, a stored 50000 is not kept.
    Select(optMaxFrames[maxFrames_ == 27000 ? 0 : 1]);
    // Option 0 starts selected, so a matching master gets no click and keeps its stored text. For
    // example, " audio " stays as read and is written back unchanged on OK, while "xyz" clicks
    // option 1 and becomes "NONE".
    Select(optSynch[master_.trimmed().toUpper() == QStringLiteral("AUDIO") ? 0 : 1]);
}

void frmPrefs::optColor_Click(int index) {
    // index is the option's position from the button loop in the constructor.
    colour_ = kPrefsColours[static_cast<std::size_t>(index)];
}

void frmPrefs::optMaxFrames_Click(int index) {
    maxFrames_ = kPrefsMaxFrames[static_cast<std::size_t>(index)];
}

void frmPrefs::optSynch_Click(int index) {
    master_ = index == 0 ? QStringLiteral("AUDIO") : QStringLiteral("NONE");
}

void frmPrefs::cmdOK_Click() {
    // The colour is applied before the save, so it takes effect even when the save fails and the
    // dialog stays open.
    if (ctx_.setBackColor) ctx_.setBackColor(colour_);
    const bool saved = RunCommand(ctx_.messages, [this] {
        SettingsStore& s = ctx_.settings;
        SettingsBatch batch(s);
        s.SaveSetting(kAppTitle, kPreferences, QStringLiteral("backcolor"),
                      CanonicalIntegerText(static_cast<std::int32_t>(colour_)));
        s.SaveSetting(kAppTitle, kPreferences, QStringLiteral("maxframes"),
                      CanonicalIntegerText(maxFrames_));
        s.SaveSetting(kAppTitle, kPreferences, QStringLiteral("streammaster"), master_);
        batch.Commit();
    });
    // RunCommand reports a failed write; the dialog then stays open with its choices.
    if (saved) accept();
}

void frmPrefs::cmdCancel_Click() {
    // Nothing is written and the colour is not applied.
    reject();
}

}  // namespace tarnwick
