// Times a program from outside, as its user sees it on an X display: from
// the fork to the first pixels of its window, from a key to the pixels the
// key changes, from the close request to the end of the process, and its
// peak memory. It needs nothing from the program: the X server's damage
// reports say when the window's pixels change.
//
//   kv_xwatch [options] -- program [arguments]
//     --prepare KEYS   once the window has settled, type these keys first,
//                      untimed: key symbols separated by blanks, held keys
//                      joined with "+" ("Control_L+f M e e t")
//     --key KEYSYM     once the window has settled, type this key (XTest)
//                      and time it to the next change of the window's pixels
//     --keys N         that many keys, one after another (default 1)
//     --close          then ask the window to close, as its close box does
//     --settle MS      the window counts as settled after MS milliseconds
//                      without a change (default 1500)
//     --min-width PX   changes narrower than this do not count (the caret
//                      blinking; default 12)
//     --ignore-bottom PX  nor changes within this many pixels of the
//                      window's bottom (the status bar's clock; default 0)
//     --timeout S      give up after S seconds (default 120)
//     --verbose        every change on standard error
//
// Prints one "name value" line per figure (milliseconds, kilobytes):
// first-pixels, settled, key (one line per key), close, peak-rss-kb.
// Exit status 0 when every figure was taken.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    std::string prepare;
    std::string key;
    int keys = 1;
    bool close = false;
    int settleMs = 1500;
    int minWidth = 12;
    int ignoreBottom = 0;
    int timeoutS = 120;
    bool verbose = false;
    std::vector<char *> command;
};

bool ParseOptions(int argc, char **argv, Options &options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--prepare")
            options.prepare = value();
        else if (arg == "--key")
            options.key = value();
        else if (arg == "--keys")
            options.keys = std::atoi(value());
        else if (arg == "--close")
            options.close = true;
        else if (arg == "--settle")
            options.settleMs = std::atoi(value());
        else if (arg == "--min-width")
            options.minWidth = std::atoi(value());
        else if (arg == "--ignore-bottom")
            options.ignoreBottom = std::atoi(value());
        else if (arg == "--timeout")
            options.timeoutS = std::atoi(value());
        else if (arg == "--verbose")
            options.verbose = true;
        else
            return false;
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    options.command.push_back(nullptr);
    return options.command.size() > 1;
}

int IgnoreErrors(Display *, XErrorEvent *)
{
    return 0; // windows come and go while they are looked at
}

class Watcher {
public:
    Watcher(Display *display, const Options &options)
        : display_(display)
        , options_(options)
        , root_(DefaultRootWindow(display))
        , pidAtom_(XInternAtom(display, "_NET_WM_PID", False))
        , protocolsAtom_(XInternAtom(display, "WM_PROTOCOLS", False))
        , deleteAtom_(XInternAtom(display, "WM_DELETE_WINDOW", False))
    {
        int error = 0;
        if (!XDamageQueryExtension(display, &damageEvent_, &error))
            damageEvent_ = -1;
        XSelectInput(display, root_, SubstructureNotifyMask);
        XSync(display, False);
    }

    bool HasDamage() const { return damageEvent_ >= 0; }

    int Run()
    {
        start_ = Clock::now();
        child_ = fork();
        if (child_ == 0) {
            execvp(options_.command[0], options_.command.data());
            std::perror(options_.command[0]);
            _exit(127);
        }
        if (child_ < 0)
            return 2;

        const double firstPixels = WaitForChange(Clock::now(), true);
        if (firstPixels < 0)
            return Fail("the window showed no pixels");
        std::printf("first-pixels %.1f\n", firstPixels);
        const double settled = WaitUntilSettled();
        if (settled < 0)
            return Fail("the window never settled");
        std::printf("settled %.1f\n", settled);
        std::fflush(stdout);

        for (const std::string &combo : Split(options_.prepare, ' ')) {
            if (!Type(combo))
                return Fail("unknown key");
            if (WaitUntilSettled() < 0)
                return Fail("the window never settled after a key");
        }

        if (!options_.key.empty()) {
            for (int i = 0; i < options_.keys; ++i) {
                if (!Type(options_.key))
                    return Fail("unknown key");
                const double changed = WaitForChange(Clock::now(), false);
                if (changed < 0)
                    return Fail("the key changed no pixels");
                std::printf("key %.1f\n", changed);
                std::fflush(stdout);
                if (WaitUntilSettled() < 0)
                    return Fail("the window never settled after the key");
            }
        }

        if (options_.close) {
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = window_;
            message.xclient.message_type = protocolsAtom_;
            message.xclient.format = 32;
            message.xclient.data.l[0] = static_cast<long>(deleteAtom_);
            message.xclient.data.l[1] = CurrentTime;
            const auto asked = Clock::now();
            XSendEvent(display_, window_, False, NoEventMask, &message);
            XFlush(display_);
            const double closed = WaitForExit(asked);
            if (closed < 0)
                return Fail("the program did not end");
            std::printf("close %.1f\n", closed);
        } else {
            kill(child_, SIGTERM);
            WaitForExit(Clock::now());
        }
        std::printf("peak-rss-kb %ld\n", peakRssKb_);
        std::fflush(stdout);
        return 0;
    }

private:
    static std::vector<std::string> Split(const std::string &text, char separator)
    {
        std::vector<std::string> parts;
        std::string part;
        for (const char c : text + separator) {
            if (c != separator) {
                part += c;
            } else if (!part.empty()) {
                parts.push_back(part);
                part.clear();
            }
        }
        return parts;
    }

    // Presses the keys of a combination in order and lets them go in the
    // reverse order; false for a key symbol the keyboard lacks.
    bool Type(const std::string &combo)
    {
        std::vector<KeyCode> codes;
        for (const std::string &name : Split(combo, '+')) {
            const KeySym symbol = XStringToKeysym(name.c_str());
            const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
            if (code == 0)
                return false;
            codes.push_back(code);
        }
        // Capitals are typed with Shift held.
        const bool shift = combo.size() == 1 && std::isupper(static_cast<unsigned char>(combo[0]));
        const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
        for (const KeyCode code : codes)
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            XTestFakeKeyEvent(display_, *code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
        XFlush(display_);
        return true;
    }

    int Fail(const char *what)
    {
        std::fprintf(stderr, "kv_xwatch: %s\n", what);
        if (!exited_) {
            kill(child_, SIGKILL);
            WaitForExit(Clock::now());
        }
        return 1;
    }

    pid_t PidOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data)
                == Success
            && data && count == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    // Damage is watched on every new top-level window; only the program's
    // own (by _NET_WM_PID) counts.
    void Handle(XEvent &event)
    {
        if (event.type == CreateNotify) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask);
            damages_[window] = XDamageCreate(display_, window, XDamageReportNonEmpty);
            return;
        }
        if (event.type == DestroyNotify) {
            damages_.erase(event.xdestroywindow.window);
            return;
        }
    }

    // A change of the program's window that counts: not the caret, not the
    // ignored strip at the bottom.
    bool Counts(const XDamageNotifyEvent &damage, XRectangle *box)
    {
        const Damage handle = damage.damage;
        XserverRegion region = XFixesCreateRegion(display_, nullptr, 0);
        XDamageSubtract(display_, handle, None, region);
        int count = 0;
        XRectangle bounds{};
        XRectangle *rects = XFixesFetchRegionAndBounds(display_, region, &count, &bounds);
        XFixesDestroyRegion(display_, region);
        bool counts = false;
        const int bottom = damage.geometry.height - options_.ignoreBottom;
        for (int i = 0; i < count; ++i) {
            const XRectangle &r = rects[i];
            if (r.width >= options_.minWidth && (options_.ignoreBottom <= 0 || r.y < bottom))
                counts = true;
        }
        if (rects)
            XFree(rects);
        *box = bounds;
        return counts;
    }

    // Milliseconds from since to the next counted change of the program's
    // window (the first one: of any window of the program); -1 on timeout or
    // when the program ended.
    double WaitForChange(Clock::time_point since, bool first)
    {
        const auto deadline = since + std::chrono::seconds(options_.timeoutS);
        while (Clock::now() < deadline) {
            XDamageNotifyEvent damage;
            if (!NextDamage(deadline, &damage))
                return -1;
            XRectangle box{};
            const bool counts = Counts(damage, &box);
            if (!OwnWindow(damage.drawable))
                continue;
            if (options_.verbose)
                std::fprintf(stderr, "  %.1f ms: %dx%d+%d+%d%s\n", MillisecondsSince(start_),
                             box.width, box.height, box.x, box.y, counts ? "" : " (ignored)");
            if (first && window_ == None)
                window_ = damage.drawable;
            if (counts && damage.drawable == window_)
                return MillisecondsSince(since);
        }
        return -1;
    }

    // Milliseconds from the start to the last counted change before a
    // quiet spell of settleMs; -1 on timeout.
    double WaitUntilSettled()
    {
        double last = MillisecondsSince(start_);
        const auto deadline = Clock::now() + std::chrono::seconds(options_.timeoutS);
        for (;;) {
            const auto quietUntil = start_ + std::chrono::microseconds(
                                        static_cast<long>((last + options_.settleMs) * 1000));
            if (Clock::now() >= deadline)
                return -1;
            XDamageNotifyEvent damage;
            if (!NextDamage(std::min(quietUntil, deadline), &damage))
                return exited_ ? -1 : last;
            XRectangle box{};
            if (Counts(damage, &box) && damage.drawable == window_) {
                last = MillisecondsSince(start_);
                if (options_.verbose)
                    std::fprintf(stderr, "  %.1f ms: %dx%d+%d+%d (settling)\n", last, box.width,
                                 box.height, box.x, box.y);
            }
        }
    }

    bool OwnWindow(Window window)
    {
        auto found = owners_.find(window);
        if (found == owners_.end())
            found = owners_.emplace(window, PidOf(window) == child_).first;
        return found->second;
    }

    // The next damage report before the deadline, the other events handled
    // on the way; false when none came.
    bool NextDamage(Clock::time_point deadline, XDamageNotifyEvent *damage)
    {
        for (;;) {
            if (!NextEvent(deadline))
                return false;
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == damageEvent_ + XDamageNotify) {
                *damage = reinterpret_cast<XDamageNotifyEvent &>(event);
                return true;
            }
            Handle(event);
        }
    }

    // True when an event is waiting before the deadline.
    bool NextEvent(Clock::time_point deadline)
    {
        const int fd = ConnectionNumber(display_);
        while (!XPending(display_)) {
            if (!exited_) {
                int status = 0;
                rusage usage{};
                if (wait4(child_, &status, WNOHANG, &usage) == child_) {
                    exited_ = true;
                    peakRssKb_ = usage.ru_maxrss;
                    return false;
                }
            } else {
                return false;
            }
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            // Short waits: the program's end is seen by polling.
            const long micros = std::min<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(left).count(), 2000);
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, micros};
            select(fd + 1, &read, nullptr, nullptr, &wait);
        }
        return true;
    }

    double WaitForExit(Clock::time_point since)
    {
        const auto deadline = since + std::chrono::seconds(options_.timeoutS);
        while (!exited_ && Clock::now() < deadline) {
            int status = 0;
            rusage usage{};
            const pid_t done = wait4(child_, &status, WNOHANG, &usage);
            if (done == child_) {
                exited_ = true;
                peakRssKb_ = usage.ru_maxrss;
                break;
            }
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            usleep(500);
        }
        return exited_ ? MillisecondsSince(since) : -1;
    }

    Display *display_;
    const Options &options_;
    Window root_;
    Atom pidAtom_, protocolsAtom_, deleteAtom_;
    int damageEvent_ = -1;
    Clock::time_point start_;
    pid_t child_ = -1;
    bool exited_ = false;
    long peakRssKb_ = 0;
    Window window_ = None;
    std::map<Window, Damage> damages_;
    std::map<Window, bool> owners_;
};

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: kv_xwatch [--prepare KEYS] [--key KEYSYM] [--keys N] [--close] [--settle MS] "
                             "[--min-width PX] [--ignore-bottom PX] [--timeout S] [--verbose] "
                             "-- program [arguments]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kv_xwatch: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Watcher watcher(display, options);
    if (!watcher.HasDamage()) {
        std::fprintf(stderr, "kv_xwatch: the X server has no DAMAGE extension\n");
        return 2;
    }
    const int result = watcher.Run();
    XCloseDisplay(display);
    return result;
}
