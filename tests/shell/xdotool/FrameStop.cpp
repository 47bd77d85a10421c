// tests/shell/xdotool/FrameStop.cpp: holds the desktop up (SIGSTOP) right as it maps the first frame it
// put around a window, until the window's program has handled every notice the X server sent it before
// then (the reparent into that frame among them), then lets the desktop go on (SIGCONT).
// weston maps its frame at 0,0 and moves it to its place only later: a program that handled the reparent
// in that moment read the frame's corner there. The moment is short, so the X server's own notices are
// watched (the root's SubstructureNotify: the reparent, then the frame's map). That the program has
// handled them is read from its answer to a ping (_NET_WM_PING, which Qt answers to the root window):
// a program answers its notices in the order the server sent them.
// Usage: tw_frame_stop DESKTOP_PID. Prints "watching" once it watches (the window may show from then
// on), and "held with the frame at X,Y" where the frame was once the program had answered, the desktop
// still held (a move the desktop asked just before its stop shows there too). Exits 0 then;
// 1 when no frame was mapped, or the program did not answer, within the patience (TW_X_PATIENCE
// seconds, 60 by default); 2 when there is no X server. The desktop never stays held: it goes on at
// every end, a signal's too.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

volatile sig_atomic_t held = 0;
pid_t desktop = 0;

void LetGo() {
    if (held) kill(desktop, SIGCONT);
    held = 0;
}

void Ended(int) {
    LetGo();
    _exit(1);
}

using Clock = std::chrono::steady_clock;

// The next event, waiting until the deadline (nullptr then, or when the connection broke).
xcb_generic_event_t* NextEvent(xcb_connection_t* c, Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return e;
        if (xcb_connection_has_error(c)) return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &free);
    return r ? r->atom : XCB_ATOM_NONE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (desktop = pid_t(std::atoi(argv[1]))) <= 0) {
        std::fprintf(stderr, "usage: tw_frame_stop DESKTOP_PID\n");
        return 2;
    }
    for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, Ended);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");
    // Qt answers a ping to the root's StructureNotify and SubstructureRedirect watchers.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        free(e);
        return 2;
    }
    std::printf("watching\n");
    std::fflush(stdout);

    const char* given = std::getenv("TW_X_PATIENCE");
    const auto patience = std::chrono::seconds(given && *given ? std::atoi(given) : 60);
    auto deadline = Clock::now() + patience;
    std::map<xcb_window_t, xcb_window_t> framed; // frame -> the window in it
    xcb_window_t frame = XCB_NONE, window = XCB_NONE;
    while (frame == XCB_NONE) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> e(NextEvent(c, deadline), &free);
        if (!e) {
            std::printf("no frame mapped\n");
            return 1;
        }
        const uint8_t kind = e->response_type & 0x7f;
        if (kind == XCB_REPARENT_NOTIFY) {
            const auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(e.get());
            if (r->parent != root) framed[r->parent] = r->window;
        } else if (kind == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e.get());
            if (auto f = framed.find(m->window); f != framed.end()) {
                held = 1;
                kill(desktop, SIGSTOP);
                frame = f->first;
                window = f->second;
            }
        }
    }

    // The ping goes to the program that made the window; its answer comes to the root's watchers.
    deadline = Clock::now() + patience;
    constexpr uint32_t Stamp = 0x7e57f5a3;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = protocols;
    m.data.data32[0] = ping;
    m.data.data32[1] = Stamp;
    m.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
    bool answered = false;
    while (!answered) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> e(NextEvent(c, deadline), &free);
        if (!e) break;
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
        const auto* a = reinterpret_cast<xcb_client_message_event_t*>(e.get());
        answered = a->window == root && a->type == protocols && a->data.data32[0] == ping &&
                   a->data.data32[1] == Stamp && a->data.data32[2] == window;
    }
    // Where the frame was once the program had answered, the desktop still held.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, frame, root, 0, 0), nullptr), &free);
    LetGo();
    if (!answered) {
        std::printf("the program did not answer a ping\n");
        return 1;
    }
    if (at)
        std::printf("held with the frame at %d,%d\n", at->dst_x, at->dst_y);
    else
        std::printf("held with the frame gone\n");
    xcb_disconnect(c);
    return 0;
}
