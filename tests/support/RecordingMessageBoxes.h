// A message box stand-in for tests: records every box and answers from a queue
// (or with the first button's natural answer when the queue is empty).
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <deque>
#include <vector>

#include "platform/MessageBoxes.h"

namespace tarnwick::testing {

struct RecordedBox {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override {
        boxes.push_back({text, title, icon, buttons});
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (buttons) {
            case MsgButtons::YesNo:
            case MsgButtons::YesNoCancel:
                return MsgAnswer::Yes;
            case MsgButtons::RetryCancel:
                return MsgAnswer::Retry;
            case MsgButtons::AbortRetryIgnore:
                return MsgAnswer::Abort;
            default:
                return MsgAnswer::Ok;
        }
    }

    std::vector<RecordedBox> boxes;
    std::deque<MsgAnswer> answers;
};

// A message box that stays open (its event loop running) until the test lets it go, as a
// user who leaves it on the screen. With `hold` off it returns at once, as the one above.
class HeldOpenBoxes : public RecordingMessageBoxes {
public:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override {
        const MsgAnswer answer = RecordingMessageBoxes::show(text, title, icon, buttons);
        if (!hold) return answer;
        open = true;
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (release || clock.elapsed() > 90000) loop.quit();
        });
        poll.start(20);
        loop.exec();
        open = false;
        return answer;
    }
    bool hold = true;
    bool open = false;
    bool release = false;
};

}  // namespace tarnwick::testing
