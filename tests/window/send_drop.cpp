// Drops a file on a window the way a file manager does: the XDND protocol, offering the
// file as a text/uri-list, from a window of its own.
//
//   send_drop WINDOW_ID PATH      (DISPLAY names the X server)
//
// Exit code 0 once the window has taken the drop and said it finished.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The newest version offered; the exchange runs at the lower of this and the window's own.
constexpr long XdndVersion = 5;
// One budget for the whole exchange, not for each answer.
constexpr int TimeoutMillis = 10'000;

// Filled by position, so the order here must match the list in InternAtoms.
struct Atoms {
    Atom aware, selection, enter, position, status, drop, finished, actionCopy, uriList;
};

Atoms InternAtoms(Display* d) {
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    return {atom("XdndAware"), atom("XdndSelection"), atom("XdndEnter"),      atom("XdndPosition"), atom("XdndStatus"),
            atom("XdndDrop"),  atom("XdndFinished"),  atom("XdndActionCopy"), atom("text/uri-list")};
}

std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, because isalnum takes no negative values and `c >> 4` has to stay within the 16
    // digits.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "\r\n";
}

// Format 32 data travels in longs, even where a long has 64 bits. With no event mask the message
// goes to the client that created the target window.
void Send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
}

// The next event for the source, or false after the timeout.
bool NextEvent(Display* d, XEvent& e, int& millisLeft) {
    // Polls, because XNextEvent alone would block without a limit. Only the sleeps are counted,
    // and in the caller's variable, so the budget carries over from one event to the next.
    while (XPending(d) == 0) {
        if (millisLeft <= 0) return false;
        struct timespec pause {
            0, 1'000'000
        };
        nanosleep(&pause, nullptr);
        --millisLeft;
    }
    XNextEvent(d, &e);
    return true;
}

int Fail(const char* why) {
    std::fprintf(stderr, "send_drop: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: send_drop WINDOW_ID PATH\n");
        return 2;
    }
    // Base 0 takes the id in decimal or as 0x hexadecimal.
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const std::string uri = FileUri(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return Fail("cannot open display");
    const Atoms a = InternAtoms(d);

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    // The property holds the version number itself, stored as an atom. Without it `version` stays
    // 0 and the check below ends the run.
    if (XGetWindowProperty(d, target, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && count == 1)
        version = static_cast<long>(*reinterpret_cast<Atom*>(data));
    if (data != nullptr) XFree(data);
    if (version < 3) return Fail("the window takes no drops (no XdndAware)");
    version = version < XdndVersion ? version : XdndVersion;

    // Never mapped: it serves as the return address for the answers and as the selection's owner.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Ownership comes before the first message, so that the window can ask for the data as soon as
    // it hears of the drag.
    XSetSelectionOwner(d, a.selection, source, CurrentTime);
    // The middle of the window, in root coordinates, as a pointer over it would be.
    XWindowAttributes attributes;
    XGetWindowAttributes(d, target, &attributes);
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(d, target, DefaultRootWindow(d), attributes.width / 2, attributes.height / 2, &rootX, &rootY,
                          &child);

    const long src = static_cast<long>(source);
    // The version sits in the top byte, and the clear lowest bit says that the types offered fit
    // in this message.
    Send(d, target, a.enter, src, version << 24, static_cast<long>(a.uriList), 0, 0);
    // x goes in the upper 16 bits and y in the lower: (400, 300) is sent as 0x0190012C.
    Send(d, target, a.position, src, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(a.actionCopy));

    int millisLeft = TimeoutMillis;
    bool dropped = false;
    XEvent e;
    while (NextEvent(d, e, millisLeft)) {
        if (e.type == ClientMessage && e.xclient.message_type == a.status) {
            if ((e.xclient.data.l[1] & 1) == 0) return Fail("the window refused the drop");
            // A window may send more than one status; only the first acceptance sends the drop.
            if (!dropped) Send(d, target, a.drop, src, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion failed; it stays so for any type but
            // the URI list.
            reply.xselection.property = None;
            if (r.target == a.uriList) {
                // The data must be in place before the notice goes out, since the requestor reads
                // the property on receiving it.
                XChangeProperty(d, r.requestor, r.property, a.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == a.finished) {
            XCloseDisplay(d);
            return 0;
        }
    }
    // Reached when the time has run out; `dropped` tells which answer was missing.
    return Fail(dropped ? "the window did not finish the drop" : "the window did not answer the drop");
}
