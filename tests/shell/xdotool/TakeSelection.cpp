// tests/shell/xdotool/TakeSelection.cpp: another program takes an X selection (PRIMARY, as a program
// does when text is selected in it) and ends, dropping it. Exits 0 once it held the selection and let it
// go by ending, 1 when the selection could not be taken, 2 when there is no X server.
// Usage: tw_take_selection [NAME] (PRIMARY when none is named)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "PRIMARY";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) return 1;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_set_selection_owner(c, w, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool held = owner && owner->owner == w;
    std::free(owner);
    xcb_disconnect(c); // the window goes, and the selection with it
    return held ? 0 : 1;
}
