// A message box stand-in for tests: records every box and answers from a queue
// (or with the first button's natural answer when the queue is empty).
#pragma once

#include <QString>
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

}  // namespace tarnwick::testing
