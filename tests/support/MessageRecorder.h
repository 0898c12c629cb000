#pragma once

#include "platform/MessageBox.h"

#include <deque>
#include <vector>

// Keeps every message box shown while it lives and answers from a queue
// (OK or Yes when the queue is empty).
class MessageRecorder {
public:
    MessageRecorder() {
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            shown.push_back(request);
            if (answers.empty())
                return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
            const MsgAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(std::move(previous)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<MessageBoxRequest> shown;
    std::deque<MsgAnswer> answers;

private:
    MessageBoxHandler previous;
};
