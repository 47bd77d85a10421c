// tests/shell/xdotool/SendKey.cpp: sends a window a key as one synthetic event, the way some automation
// sends a shortcut: a press and a release of the key that types KEYSYM, the modifiers only in the
// events' state (no events of the modifier keys themselves). xdotool cannot: it sends each modifier
// key as a key of its own, and to the window that has the keyboard it types the keys instead.
// Usage: tw_send_key WINDOW KEYSYM STATE (decimal window id; keysym and X modifier mask as numbers, e.g.
// 0x6d for m, 5 for Shift and Control). Exits 0 once the X server has taken both events, 1 when no key
// types KEYSYM, 2 when there is no X server.
#include "tests/support/windows/XKeys.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) return 2;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto keysym = xcb_keysym_t(std::strtoul(argv[2], nullptr, 0));
    const auto state = uint16_t(std::strtoul(argv[3], nullptr, 0));
    const xcb_keycode_t code = testing_support::KeycodeOf(c, keysym);
    if (!code) return 1;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = code;
        e.time = XCB_CURRENT_TIME;
        e.root = root;
        e.event = window;
        e.same_screen = 1;
        e.state = state;
        xcb_send_event(c, 1, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    // Taken once a question asked after them is answered.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
