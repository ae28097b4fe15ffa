// The main window's part in the detector views: its menu item opens and closes them with the
// watch box's size, and closing the window closes them, each storing its position.
#include <QAction>

#include "mainwindow/frmMainTestSupport.h"
#include "platform/WindowMetrics.h"
#include "views/DetectorViews.h"

namespace tarnwick::testing {
namespace {

TEST_F(MainWindowTest, TheViewsMenuItemAndTheCloseHandlerDriveTheViews) {
    Start({FakeEntry("Cam", 320, 240)});
    form->Box().SetBox(4, 6, 200, 100);
    DetectorViews& views = form->Views();

    form->Action("mnuFramesShow")->trigger();
    EXPECT_TRUE(form->Action("mnuFramesShow")->isChecked());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(views.IsShown(i)) << i;
    EXPECT_EQ(views.View(0).size(), QSize(200, 100));
    EXPECT_EQ(views.View(4).height(), 101);
    EXPECT_EQ(views.View(0).parentWidget(), form.get());

    form->Action("mnuFramesShow")->trigger();
    EXPECT_FALSE(form->Action("mnuFramesShow")->isChecked());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(views.IsShown(i)) << i;

    form->Action("mnuFramesShow")->trigger();
    views.View(3).move(ScreenRect().topLeft() + QPoint(120, 80));
    EXPECT_TRUE(form->close());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(Setting(QStringLiteral("FrameForm") + QString::number(i), "left"), "<absent>");
    }
    EXPECT_EQ(Setting("FrameForm3", "left"), QString::number(qRound(120 * TwipsPerPixelX(*form))));
}

}  // namespace
}  // namespace tarnwick::testing
