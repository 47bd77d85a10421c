// tests/shell/xdotool/KeyboardFree.cpp: says whether another client (the window manager) holds the
// keyboard. Keys typed while a window manager holds it go to the window manager, not to the window that
// has the focus: fluxbox holds it for a while around the maximising of its Alt+F10, and a slow fluxbox
// still held it when a script typed the next shortcut, which the program then never heard (only the
// releases came after). The X server tells only by refusing a grab: the keyboard is taken for a moment
// and let go at once. With the argument "pointer" it says the same of the pointer: clicks made while a
// client holds it go to that client (a window manager still moving the window a click on its title bar
// began), wherever they land. Exits 0 when it is free, 1 when another client holds it (or it is frozen),
// 2 when there is no X server.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool pointer = argc > 1 && std::strcmp(argv[1], "pointer") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool free = false;
    if (pointer) {
        xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
            c, xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        free = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        if (free) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    } else {
        xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        free = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        if (free) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    }
    xcb_disconnect(c); // flushes the ungrab
    return free ? 0 : 1;
}
