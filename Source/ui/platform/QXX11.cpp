/*
 * Asks the X server about compositor, window manager and window states over Qt's connection.
 * Nothing is cached: each question waits for the server's reply, which xcb allocates and the
 * caller releases with free. The public functions first fetch the connection and, when there is
 * none, return false or do nothing.
 */
#include "QXX11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qx {

namespace {

xcb_connection_t* Connection() {
  auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return X11 ? X11->connection() : nullptr;
}

// The screen part of DISPLAY (":0.1" is screen 1); 0 when absent.
int DefaultScreenNumber() {
  const char* Display = std::getenv("DISPLAY");
  const char* Dot = Display ? std::strrchr(Display, '.') : nullptr;
  const char* Colon = Display ? std::strrchr(Display, ':') : nullptr;
  // The dot counts only after the colon: "a.b:0" has its dot in the host name and gives 0.
  return Dot && Colon && Dot > Colon ? std::atoi(Dot + 1) : 0;
}

// The 0 passed to xcb_intern_atom creates the atom when the server doesn't know the name yet.
xcb_atom_t Atom(xcb_connection_t* C, const char* Name) {
  xcb_intern_atom_reply_t* Reply =
      xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(std::strlen(Name)), Name), nullptr);
  const xcb_atom_t Result = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(Reply);
  return Result;
}

xcb_window_t RootOf(xcb_connection_t* C) {
  const xcb_setup_t* Setup = xcb_get_setup(C);
  xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(Setup);
  // Stops at the last screen when the number is too high: 5 on a server with two screens gives the
  // second.
  for (int I = DefaultScreenNumber(); I > 0 && Screens.rem > 1; --I) xcb_screen_next(&Screens);
  return Screens.data->root;
}

std::vector<xcb_atom_t> WindowStates(xcb_connection_t* C, xcb_window_t Window, xcb_atom_t State) {
  xcb_get_property_reply_t* Reply =
      xcb_get_property_reply(C, xcb_get_property(C, 0, Window, State, XCB_ATOM_ATOM, 0, 1024), nullptr);
  std::vector<xcb_atom_t> States;
  // A window without the property answers with another type, which leaves the list empty.
  if (Reply && Reply->format == 32 && Reply->type == XCB_ATOM_ATOM) {
    const auto* Values = static_cast<const xcb_atom_t*>(xcb_get_property_value(Reply));
    // The length is in bytes: 12 bytes make 3 atoms.
    States.assign(Values, Values + xcb_get_property_value_length(Reply) / sizeof(xcb_atom_t));
  }
  free(Reply);
  return States;
}

// A window manager that follows EWMH names its check window on the root.
bool WindowManagerRunning(xcb_connection_t* C) {
  const xcb_atom_t Check = Atom(C, "_NET_SUPPORTING_WM_CHECK");
  if (Check == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* Reply =
      xcb_get_property_reply(C, xcb_get_property(C, 0, RootOf(C), Check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool Running = Reply && xcb_get_property_value_length(Reply) >= int(sizeof(xcb_window_t));
  free(Reply);
  return Running;
}

}  // namespace

bool RunningOnX11() { return Connection() != nullptr; }

bool CompositorRunning() {
  xcb_connection_t* C = Connection();
  if (!C) return false;
  const std::string Name = "_NET_WM_CM_S" + std::to_string(DefaultScreenNumber());
  // The 1 asks only for an existing atom; if nobody has named the selection, nobody owns it.
  xcb_intern_atom_reply_t* Atom =
      xcb_intern_atom_reply(C, xcb_intern_atom(C, 1, uint16_t(Name.size()), Name.c_str()), nullptr);
  if (!Atom) return false;
  xcb_get_selection_owner_reply_t* Owner =
      Atom->atom ? xcb_get_selection_owner_reply(C, xcb_get_selection_owner(C, Atom->atom), nullptr) : nullptr;
  const bool Owned = Owner && Owner->owner != XCB_NONE;
  free(Owner);
  free(Atom);
  return Owned;
}

void SetSkipTaskbar(QWidget& Window, bool Skip) {
  xcb_connection_t* C = Connection();
  if (!C) return;
  // winId creates the native window if it doesn't exist yet, so the property has a window to go
  // on.
  const auto Id = static_cast<xcb_window_t>(Window.winId());
  const xcb_atom_t State = Atom(C, "_NET_WM_STATE");
  const xcb_atom_t SkipTaskbar = Atom(C, "_NET_WM_STATE_SKIP_TASKBAR");
  if (Window.isVisible() && WindowManagerRunning(C)) {
    // Zeroed at the start, so data32[2], the slot for a second state, stays empty.
    xcb_client_message_event_t Event{};
    Event.response_type = XCB_CLIENT_MESSAGE;
    Event.format = 32;
    Event.window = Id;
    Event.type = State;
    Event.data.data32[0] = Skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    Event.data.data32[1] = SkipTaskbar;
    Event.data.data32[3] = 1;  // from a normal application
    // Sent to the root window with these masks because the window manager listens there for such
    // requests.
    xcb_send_event(C, 0, RootOf(C), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&Event));
  } else {
    std::vector<xcb_atom_t> States = WindowStates(C, Id, State);
    // The property is replaced as a whole, so the other states are read and written back. Erasing
    // first keeps a repeated call from listing the atom twice.
    std::erase(States, SkipTaskbar);
    if (Skip) States.push_back(SkipTaskbar);
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, Id, State, XCB_ATOM_ATOM, 32, uint32_t(States.size()),
                        States.data());
  }
  // Without the flush the request could wait in xcb's buffer until something else is sent.
  xcb_flush(C);
}

// The manager handles a request from SetSkipTaskbar in its own time, so a call right after it may
// still see the former state.
bool SkipsTaskbar(QWidget& Window) {
  xcb_connection_t* C = Connection();
  if (!C) return false;
  const std::vector<xcb_atom_t> States =
      WindowStates(C, static_cast<xcb_window_t>(Window.winId()), Atom(C, "_NET_WM_STATE"));
  return std::find(States.begin(), States.end(), Atom(C, "_NET_WM_STATE_SKIP_TASKBAR")) != States.end();
}

}  // namespace qx
