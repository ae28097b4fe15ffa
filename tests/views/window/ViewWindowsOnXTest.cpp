// The detector views as real windows under a real window manager: they appear beside the main
// window with exactly the inner size asked for, stay above it when it is raised, and hand the
// focus back to it when they are activated.
//
// The program runs its own Xvfb display and an openbox window manager on it: a window manager
// on the display shared by the other tests would decorate and move their windows.
#include <QtGui/qguiapplication_platform.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/IniSettingsStore.h"
#include "platform/WindowMetrics.h"
#include "support/RecordingMessageBoxes.h"
#include "views/DetectorViews.h"

namespace {

using namespace tarnwick;

// Why the window test cannot run here, empty when it can.
std::string g_skipReason;

pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    if (keepFd < 0) setsid();
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Starts Xvfb on a free display; returns its name (":N") or "" when it cannot.
std::string StartXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"},
                fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// ---------------------------------------------------------------------------------------------
// What the X server says

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        Connection(),
        xcb_intern_atom(Connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// A property holding window ids.
std::vector<xcb_window_t> Windows(xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_window_t> result;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window, property, XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (r != nullptr) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        result.assign(ids, ids + xcb_get_property_value_length(r) / 4);
        std::free(r);
    }
    return result;
}

// Whether a window has the property at all (empty or not).
bool HasProperty(xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window, property, XCB_ATOM_ANY, 0, 0),
        nullptr);
    const bool has = r != nullptr && r->type != XCB_ATOM_NONE;
    std::free(r);
    return has;
}

// Place of a window in the window manager's stacking order, bottom 0; -1 when not listed.
int StackingIndex(const QWidget& w) {
    const std::vector<xcb_window_t> stack = Windows(Root(), Atom("_NET_CLIENT_LIST_STACKING"));
    const auto found = std::find(stack.begin(), stack.end(), static_cast<xcb_window_t>(w.winId()));
    return found == stack.end() ? -1 : static_cast<int>(found - stack.begin());
}

// A real click of the first button at a screen position, through the server's test extension:
// the window manager sees it as the user's.
void Click(QPoint at) {
    xcb_connection_t* c = Connection();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(),
                        static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// A round trip to the server, then the events it answered with.
void RoundTrip() {
    std::free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
    QCoreApplication::processEvents();
}

// Counts the presses and activations a window gets.
class Presses : public QObject {
public:
    int count = 0;
    int activations = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++count;
        if (e->type() == QEvent::WindowActivate) ++activations;
        return false;
    }
};

// A window manager on a loaded machine (the whole suite beside other builds) has been seen to
// take past 20 s to frame and place all five views: the deadline is generous, never a measure.
constexpr int kFramedDeadlineMs = 90000;

TEST(ViewWindowsOnX, BesideTheMainWindowAboveItAndGivingTheFocusBack) {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    // The manager lists the windows it manages once it has set itself up.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return HasProperty(Root(), Atom("_NET_CLIENT_LIST_STACKING")); }, 20000))
        << "the window manager did not start";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniSettingsStore store(dir.filePath(QStringLiteral("Tarnwick.ini")));
    tarnwick::testing::RecordingMessageBoxes boxes;
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Tarnwick"));
    owner.setGeometry(40, 60, 400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 20000));
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.frameGeometry() != owner.geometry(); }, 20000))
        << "no frame around the main window";

    // The views' sections place them to the right of the main window, one below the other.
    const QRect main = owner.frameGeometry();
    const double tppX = TwipsPerPixelX(owner);
    const double tppY = TwipsPerPixelY(owner);
    const QSize box(160, 120);
    std::array<QPoint, 5> at;
    for (int i = 0; i < 5; ++i) {
        at[static_cast<std::size_t>(i)] =
            QPoint(main.right() + 30 + (i == 4 ? 220 : 0), 20 + (i == 4 ? 0 : i * 200));
        const QString section = QStringLiteral("FrameForm") + QString::number(i);
        store.SaveSetting(kAppTitle, section, QStringLiteral("left"),
                          QString::number(at[static_cast<std::size_t>(i)].x() * tppX));
        store.SaveSetting(kAppTitle, section, QStringLiteral("top"),
                          QString::number(at[static_cast<std::size_t>(i)].y() * tppY));
    }
    store.SaveSetting(kAppTitle, QStringLiteral("FrameForm4"), QStringLiteral("width"),
                      QString::number(500 * tppX));

    DetectorViews views(owner, store, boxes, [&] { return box; });
    views.ShowDetectorViews();
    for (int i = 0; i < 5; ++i) {
        frmFrame& v = views.View(i);
        SCOPED_TRACE(i);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, 20000));
        const QSize inner = i == 4 ? QSize(500 - 2 * v.XBorder(), 101) : box;
        // The frame is known only once the window manager has framed the window; the view is
        // then placed again with it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return v.frameGeometry().topLeft() == at[static_cast<std::size_t>(i)] &&
                       v.size() == inner && v.XBorder() > 0;
            },
            kFramedDeadlineMs))
            << "frame at " << v.frameGeometry().x() << "," << v.frameGeometry().y() << " inner "
            << v.width() << "x" << v.height();
        EXPECT_GT(v.frameGeometry().left(), main.right());
        const std::vector<xcb_window_t> transientFor =
            Windows(static_cast<xcb_window_t>(v.winId()), XCB_ATOM_WM_TRANSIENT_FOR);
        ASSERT_EQ(transientFor.size(), 1u);
        EXPECT_EQ(transientFor[0], static_cast<xcb_window_t>(owner.winId()));
    }

    // The main window keeps the focus, and gets it back when a view is activated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isActiveWindow(); }, 20000));
    Presses presses;
    views.View(2).installEventFilter(&presses);
    Click(views.View(2).mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.count > 0; }, 20000))
        << "the click did not reach the view";
    // The click has been handled: whatever focus change it caused has been seen too.
    RoundTrip();
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isActiveWindow(); }, 20000))
        << "the focus stayed in the view";
    EXPECT_FALSE(views.View(2).isActiveWindow());

    // Another window over the main window; raising the main window brings its views along.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(main.adjusted(20, 20, 600, 400));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 20000));
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return StackingIndex(other) > StackingIndex(owner); }, 20000));
    owner.raise();
    owner.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return StackingIndex(owner) > StackingIndex(other); }, 20000));
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(StackingIndex(views.View(i)), StackingIndex(owner)) << "view " << i;
    }
}

}  // namespace

// Waits until the window manager on `display` manages windows: a probe window mapped there gets
// its frame extents. The test's windows are then managed from the start.
bool WaitForWindowManager(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char* name = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t extents = a ? a->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(a);
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool managed = false;
    for (int tries = 0; tries < 400 && !managed; ++tries) {
        // Mapped again on every try: a map request made before the manager took over the
        // screen is never seen by it.
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_ANY, 0, 4), nullptr);
        managed = r != nullptr && r->type != XCB_ATOM_NONE;
        std::free(r);
        if (!managed) poll(nullptr, 0, 50);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    xcb_disconnect(c);
    return managed;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strstr(argv[i], "list_tests");
    if (listing) return RUN_ALL_TESTS();

    pid_t server = -1;
    pid_t manager = -1;
    std::string display;
    if (!OnPath("Xvfb")) {
        g_skipReason = "Xvfb is not installed";
    } else if (!OnPath("openbox")) {
        g_skipReason = "openbox (a window manager for the window test) is not installed";
    } else if ((display = StartXvfb(server)).empty()) {
        g_skipReason = "Xvfb did not start";
    }
    if (!g_skipReason.empty()) {
        // Still a display for the application, when there is one; the test only skips.
        if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        manager = Spawn({"openbox", "--sm-disable"});
        if (!WaitForWindowManager(display)) g_skipReason = "openbox did not start on " + display;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    Stop(manager);
    Stop(server);
    return result;
}
