// The about box: its caption, the program's icon, its name with one line that says what it does,
// and the "&OK" button that closes it.
#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include "commands/frmAbout.h"

namespace tarnwick {
namespace {

TEST(frmAbout, ShowsTheIconTheNameOneLineOfDescriptionAndOk) {
    QWidget owner;
    QPixmap mark(32, 32);
    mark.fill(Qt::red);
    owner.setWindowIcon(QIcon(mark));
    frmAbout about(&owner);
    EXPECT_EQ(about.windowTitle(), "О программе");
    ASSERT_NE(about.lblIcon(), nullptr);
    const QPixmap shown = about.lblIcon()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    EXPECT_EQ(about.lblTitle()->text(), "Tarnwick");
    ASSERT_NE(about.lblText(), nullptr);
    EXPECT_FALSE(about.lblText()->text().isEmpty());
    EXPECT_FALSE(about.lblText()->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(about.cmdOK()->text(), "&OK");

    about.show();
    about.cmdOK()->click();
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace tarnwick
