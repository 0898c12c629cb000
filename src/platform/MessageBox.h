#pragma once

#include <functional>
#include <string>
#include <string_view>

class QObject;

// One seam for every message box of the program: the shell installs a real dialog,
// tests install a recorder. Texts are the program's bytes, shown as UTF-8 (or Latin-1).
enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct MessageBoxRequest {
    QObject* owner = nullptr; // the window that owns the box, or none
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

using MessageBoxHandler = std::function<MsgAnswer(const MessageBoxRequest&)>;

// Installs the handler and returns the previous one. Without a handler a box is
// written to standard error and answered with OK (or Yes).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

MsgAnswer ShowMessageBox(QObject* owner, std::string_view text, std::string_view caption,
                         MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
