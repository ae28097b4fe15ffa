#include <gtest/gtest.h>

#include <stdexcept>

#include "core/AppError.h"
#include "platform/CommandGuard.h"
#include "platform/SettingsStore.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::RecordingMessageBoxes;

TEST(CommandGuard, FailureIsShownInABoxAndTheCallerGoesOn) {
    const struct {
        const char* what;
        std::function<void()> command;
        QString text;
        QString title;
    } cases[] = {
        {"app error", [] { throw AppError(532, "Settings", "Не удалось записать"); },
         QStringLiteral("Не удалось записать"), QStringLiteral("Settings")},
        {"app error without source", [] { throw AppError(7, "", "no source"); },
         QStringLiteral("no source"), kAppTitle},
        {"other exception", [] { throw std::runtime_error("bad thing"); },
         QStringLiteral("bad thing"), kAppTitle},
        {"not an exception", [] { throw 42; }, QStringLiteral("Неизвестная ошибка"), kAppTitle},
    };
    for (const auto& c : cases) {
        RecordingMessageBoxes boxes;
        EXPECT_FALSE(RunCommand(boxes, c.command)) << c.what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, c.text) << c.what;
        EXPECT_EQ(boxes.boxes[0].title, c.title) << c.what;
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical) << c.what;
        EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::Ok) << c.what;
    }
}

TEST(CommandGuard, CommandThatSucceedsShowsNothing) {
    RecordingMessageBoxes boxes;
    bool ran = false;
    EXPECT_TRUE(RunCommand(boxes, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace tarnwick
