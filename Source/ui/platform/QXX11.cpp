#include "QXX11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string>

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
  return Dot && Colon && Dot > Colon ? std::atoi(Dot + 1) : 0;
}

}  // namespace

bool RunningOnX11() { return Connection() != nullptr; }

bool CompositorRunning() {
  xcb_connection_t* C = Connection();
  if (!C) return false;
  const std::string Name = "_NET_WM_CM_S" + std::to_string(DefaultScreenNumber());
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

}  // namespace qx
