#include "views/InputMethod.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

InputMethodSwitcher &Switcher()
{
    static InputMethodSwitcher switcher;
    return switcher;
}

// fcitx5-remote -o activates and -c deactivates the input method of the
// focused input context; other input methods give a program no such switch.
bool SwitchFcitx5(bool open)
{
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("fcitx5-remote"));
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program,
                                   {open ? QStringLiteral("-o") : QStringLiteral("-c")});
}

} // namespace

bool SetInputMethodOpen(bool open)
{
    if (Switcher())
        return Switcher()(open);
    return SwitchFcitx5(open);
}

InputMethodSwitcher SetInputMethodSwitcher(InputMethodSwitcher switcher)
{
    InputMethodSwitcher previous = std::move(Switcher());
    Switcher() = std::move(switcher);
    return previous;
}
