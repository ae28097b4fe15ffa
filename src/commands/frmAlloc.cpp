#include "commands/frmAlloc.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tarnwick {

namespace {

constexpr std::int64_t kMByte = 1048576;
// A file of at most half an MByte starts the box at 1.
constexpr std::int64_t kHalfMByte = 524288;

// The box's number: its leading digits ("" reads 0).
std::int64_t BoxNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

frmAlloc::frmAlloc(CapHwnd capwnd, QWidget* owner, FreeBytesQuery freeBytes)
    : QDialog(owner), capwnd_(capwnd), freeBytes_(std::move(freeBytes)) {
    setObjectName(QStringLiteral("frmAlloc"));
    setWindowTitle(tr("Set File Size"));
    // Fixed border, no minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    Label1 = named(new QLabel(tr("Enter the Amount of disk space to set aside for "
                                 "the capture file.  Existing video data in the file "
                                 "will be lost."),
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    Label2 = named(new QLabel(tr("Free disk space:"), this), "Label2");
    lblFreeDisk = named(new QLabel(this), "lblFreeDisk");
    lblFreeDisk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5 = named(new QLabel(tr("MBytes"), this), "Label5");
    Label3 = named(new QLabel(tr("Capture file size:"), this), "Label3");
    txtAlloc = named(new QLineEdit(QStringLiteral("1"), this), "txtAlloc");
    txtAlloc->setAlignment(Qt::AlignRight);
    // Only digits, at most four typed (backspace and the other editing keys stay). The limit is
    // the validator's rather than the box's maximum length, which would also cut the start value
    // of a file of 10000 MBytes and more, or a clamp to a free space that large, to four digits.
    txtAlloc->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), txtAlloc));
    Label6 = named(new QLabel(tr("MBytes"), this), "Label6");
    cmdOK = named(new QPushButton(tr("&OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(tr("&Cancel"), this), "cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(lblFreeDisk, 1, 1);
    grid->addWidget(Label5, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtAlloc, 2, 1);
    grid->addWidget(Label6, 2, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 3, 2, 1);
    Label1->setMinimumWidth(fontMetrics().averageCharWidth() * 48);

    connect(txtAlloc, &QLineEdit::textChanged, this, [this] { txtAlloc_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
    setFixedSize(sizeHint());
}

void frmAlloc::Form_Load() {
    // Each step goes on when it fails.
    char buffer[kCapFilePathSize] = {};
    const bool named = capFileGetCaptureFile(capwnd_, buffer, sizeof buffer) && buffer[0] != 0;
    const QString path = named ? QString::fromUtf8(buffer) : QString();
    if (named) lblFreeDisk->setText(DiskFreeMBytes(path, freeBytes_));
    const QFileInfo file(path);
    const std::int64_t length = named && file.isFile() ? file.size() : 0;
    txtAlloc->setText(length <= kHalfMByte ? QStringLiteral("1")
                                           : QString::number(length / kMByte));
    txtAlloc->selectAll();
}

void frmAlloc::txtAlloc_Change() {
    const std::int64_t n = BoxNumber(txtAlloc->text());
    if (n < 0) {
        txtAlloc->setText(QStringLiteral("1"));
        return;
    }
    // Never more than the free space, when the free space is known.
    const std::int64_t free = BoxNumber(lblFreeDisk->text());
    if (free >= 1 && n > free) txtAlloc->setText(lblFreeDisk->text());
}

std::optional<std::int64_t> frmAlloc::AllocBytes() const {
    if (txtAlloc->text().isEmpty()) return std::nullopt;
    return BoxNumber(txtAlloc->text()) * kMByte;
}

void frmAlloc::cmdOK_Click() {
    // An empty box reserves nothing; a failed reservation is reported by the capture window's
    // error callback.
    if (const std::optional<std::int64_t> bytes = AllocBytes()) capFileAlloc(capwnd_, *bytes);
    accept();
}

void frmAlloc::cmdCancel_Click() {
    reject();
}

}  // namespace tarnwick
