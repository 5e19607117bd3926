// tazle-x-query wm | stack | focus: what the X server shows, for the tests.
//   wm     exits 0 while a window manager holds the screen, 1 otherwise
//   stack  the titles of the windows shown, one a line, the topmost first (a window manager's
//          frame counts as the window it holds)
//   focus  the title of the window with the keyboard, "(none)" or "(pointer root)"
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string titleOf(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The first title on the window or a window inside it.
std::string titleWithin(Display* display, Window window) {
    if (std::string title = titleOf(display, window); !title.empty())
        return title;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::string found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found.empty(); ++i) found = titleWithin(display, children[i]);
        if (children)
            XFree(children);
    }
    return found;
}

int stack(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 2;
    // The server lists the bottommost first.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.width <= 1)
            continue;
        if (const std::string title = titleWithin(display, children[i]); !title.empty())
            std::printf("%s\n", title.c_str());
    }
    if (children)
        XFree(children);
    return 0;
}

int focus(Display* display) {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    if (window == None)
        std::printf("(none)\n");
    else if (window == PointerRoot)
        std::printf("(pointer root)\n");
    else
        std::printf("%s\n", titleWithin(display, window).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tazle-x-query wm|stack|focus\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tazle-x-query: no display\n");
        return 2;
    }
    int status = 2;
    if (std::strcmp(argv[1], "wm") == 0) {
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
        status = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None ? 0 : 1;
    } else if (std::strcmp(argv[1], "stack") == 0) {
        status = stack(display);
    } else if (std::strcmp(argv[1], "focus") == 0) {
        status = focus(display);
    } else {
        std::fprintf(stderr, "tazle-x-query: no such question: %s\n", argv[1]);
    }
    XCloseDisplay(display);
    return status;
}
