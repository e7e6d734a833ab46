#pragma once
// What the core asks of the user goes through this interface: the GUI shows a
// message box, the command-line tool prints to stderr, tests script the answers.

#include <string>

namespace tarnwell {

enum class MsgIcon { None, Information, Warning, Error };
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // text and caption are Windows-1252 bytes.
    virtual MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

}  // namespace tarnwell
