// What the end-to-end tests ask of the X server about windows:
//   wm_probe stack       the mapped client windows from bottom to top, one
//                        decimal id a line: the window manager's stacking
//                        list, or without one the root window's children
//   wm_probe close ID    closes window ID as a window manager does: through
//                        the manager's _NET_CLOSE_WINDOW when there is one,
//                        else with a WM_DELETE_WINDOW message to the window
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct Free {
    void operator()(void *P) const
    {
        std::free(P);
    }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

xcb_connection_t *Connection;
xcb_window_t Root;

xcb_atom_t Atom(const char *Name)
{
    Reply<xcb_intern_atom_reply_t> R(xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, std::strlen(Name), Name), nullptr));
    return R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> WindowList(xcb_window_t Window, const char *Property)
{
    Reply<xcb_get_property_reply_t> R(xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, 0, Window, Atom(Property), XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    std::vector<xcb_window_t> List;
    if (R && R->format == 32) {
        auto *Ids = static_cast<xcb_window_t *>(xcb_get_property_value(R.get()));
        List.assign(Ids, Ids + xcb_get_property_value_length(R.get()) / 4);
    }
    return List;
}

bool ManagerRuns()
{
    return !WindowList(Root, "_NET_SUPPORTING_WM_CHECK").empty();
}

int Stack()
{
    std::vector<xcb_window_t> List;
    if (ManagerRuns()) {
        List = WindowList(Root, "_NET_CLIENT_LIST_STACKING");
    } else {
        Reply<xcb_query_tree_reply_t> Tree(
            xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr));
        if (!Tree)
            return 1;
        xcb_window_t *Children = xcb_query_tree_children(Tree.get());
        for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
            Reply<xcb_get_window_attributes_reply_t> A(xcb_get_window_attributes_reply(
                Connection, xcb_get_window_attributes(Connection, Children[I]), nullptr));
            if (A && A->map_state == XCB_MAP_STATE_VIEWABLE)
                List.push_back(Children[I]);
        }
    }
    for (xcb_window_t W : List)
        std::printf("%u\n", W);
    return 0;
}

int Close(xcb_window_t Window)
{
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Window;
    xcb_window_t Target = Window;
    uint32_t Mask = XCB_EVENT_MASK_NO_EVENT;
    if (ManagerRuns()) {
        Message.type = Atom("_NET_CLOSE_WINDOW");
        Message.data.data32[0] = XCB_CURRENT_TIME;
        Message.data.data32[1] = 2; // from a pager or a tool, as the user's wish
        Target = Root;
        Mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    } else {
        Message.type = Atom("WM_PROTOCOLS");
        Message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        Message.data.data32[1] = XCB_CURRENT_TIME;
    }
    xcb_send_event(Connection, 0, Target, Mask, reinterpret_cast<const char *>(&Message));
    // A round trip before we go: the server drops the requests it has not yet
    // carried out of a client whose connection ends, and so lost the message.
    Reply<xcb_get_input_focus_reply_t> Synced(
        xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    return Synced ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    int ScreenNumber;
    Connection = xcb_connect(nullptr, &ScreenNumber);
    if (xcb_connection_has_error(Connection)) {
        std::fprintf(stderr, "wm_probe: no display\n");
        return 2;
    }
    xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int I = 0; I < ScreenNumber; ++I)
        xcb_screen_next(&It);
    Root = It.data->root;
    int Status = 2;
    if (argc == 2 && std::strcmp(argv[1], "stack") == 0)
        Status = Stack();
    else if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        Status = Close(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
    else
        std::fprintf(stderr, "usage: wm_probe stack | wm_probe close WINDOW\n");
    xcb_disconnect(Connection);
    return Status;
}
