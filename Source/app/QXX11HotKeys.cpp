/*
 * Turns virtual-key codes and modifiers into X key grabs on the root window, and key presses from
 * those grabs back into the same codes for the FOnHotKey handler. Create checks for X11 and
 * installs the object as a native event filter; the destructor removes it. Grab and Ungrab work on
 * one keycode under each lock combination, and DecodeKey is the shared way back for both raw X
 * events and Qt key events.
 */
#include "QXX11HotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

// After Qt: Xlib's macros (None, Bool, Status) would break Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qx {

namespace {

// Caps Lock and Num Lock must not stop a hot key: each grab is made for every
// combination of them.
constexpr uint16_t LockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Alt is taken to be Mod1. DecodeKey holds the reverse mapping, so the two must change together or
// a grabbed key would be reported with other modifiers.
uint16_t XModifiers(uint8_t Modifiers) {
  return static_cast<uint16_t>((Modifiers & KeyShift ? XCB_MOD_MASK_SHIFT : 0) |
                               (Modifiers & KeyAlt ? XCB_MOD_MASK_1 : 0) |
                               (Modifiers & KeyCtrl ? XCB_MOD_MASK_CONTROL : 0));
}

}  // namespace

std::unique_ptr<TQXX11HotKeys> TQXX11HotKeys::Create() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !x11->display()) return nullptr;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // The iterator starts at the first screen, so grabs are made on that screen's root.
  const uint32_t root = xcb_setup_roots_iterator(setup).data->root;
  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<TQXX11HotKeys> keys(new TQXX11HotKeys(connection, x11->display(), root));
  QCoreApplication::instance()->installNativeEventFilter(keys.get());
  return keys;
}

TQXX11HotKeys::TQXX11HotKeys(xcb_connection_t* Connection, _XDisplay* Display, uint32_t Root)
    : FConnection(Connection), FDisplay(Display), FRoot(Root) {}

TQXX11HotKeys::~TQXX11HotKeys() {
  // The application object may already be gone when this runs; then there is no filter list left
  // to leave.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TQXX11HotKeys::Grab(uint16_t VirtualKey, uint8_t Modifiers) {
  const KeySym keysym = VirtualKeyToKeysym(VirtualKey);
  const KeyCode keycode = keysym ? XKeysymToKeycode(FDisplay, keysym) : 0;
  // A key without a keysym, or one the current keyboard layout lacks, can't be grabbed.
  if (!keycode) return false;
  bool refused = false;
  for (uint16_t lock : LockMasks) {
    // The checked request and xcb_request_check wait for the server's answer, so a refusal is
    // known before Grab returns. The error object belongs to the caller and must be freed.
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(FConnection, 1, FRoot, XModifiers(Modifiers) | lock,
                                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(FConnection, cookie)) {
      refused = true;
      free(error);
    }
  }
  // Another client holds the key: release whatever part we got, so that the
  // key is either wholly ours or not at all.
  if (refused) Ungrab(VirtualKey, Modifiers);
  return !refused;
}

void TQXX11HotKeys::Ungrab(uint16_t VirtualKey, uint8_t Modifiers) {
  const KeySym keysym = VirtualKeyToKeysym(VirtualKey);
  const KeyCode keycode = keysym ? XKeysymToKeycode(FDisplay, keysym) : 0;
  if (!keycode) return;
  for (uint16_t lock : LockMasks) xcb_ungrab_key(FConnection, keycode, FRoot, XModifiers(Modifiers) | lock);
  // These requests are unchecked and just queued; without the flush the grabs could linger until
  // something else sends the buffer.
  xcb_flush(FConnection);
}

void TQXX11HotKeys::DecodeKey(_XDisplay* Display, uint8_t Keycode, uint16_t State, uint16_t& VirtualKey,
                              uint8_t& Modifiers) {
  // Group 0, level 0 gives the unshifted symbol, so Shift is reported as a modifier and does not
  // change the key. Lock bits in State are dropped.
  VirtualKey = KeysymToVirtualKey(static_cast<uint32_t>(XkbKeycodeToKeysym(Display, Keycode, 0, 0)));
  Modifiers = static_cast<uint8_t>((State & XCB_MOD_MASK_SHIFT ? KeyShift : 0) |
                                   (State & XCB_MOD_MASK_1 ? KeyAlt : 0) |
                                   (State & XCB_MOD_MASK_CONTROL ? KeyCtrl : 0));
}

bool TQXX11HotKeys::DecodeKeyEvent(const QKeyEvent& Event, uint16_t& VirtualKey, uint8_t& Modifiers) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // X keycodes fit in eight bits and 0 means the scan code is unknown; a larger value would be cut
  // to another key by the cast.
  if (!x11 || !x11->display() || Event.nativeScanCode() == 0 || Event.nativeScanCode() > 255) return false;
  const Qt::KeyboardModifiers held = Event.modifiers();
  DecodeKey(x11->display(), static_cast<uint8_t>(Event.nativeScanCode()),
            static_cast<uint16_t>((held & Qt::ShiftModifier ? XCB_MOD_MASK_SHIFT : 0) |
                                  (held & Qt::AltModifier ? XCB_MOD_MASK_1 : 0) |
                                  (held & Qt::ControlModifier ? XCB_MOD_MASK_CONTROL : 0)),
            VirtualKey, Modifiers);
  return VirtualKey != 0;
}

bool TQXX11HotKeys::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) {
  if (EventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(Message);
  // The top bit marks events sent by another client with SendEvent, so it is masked off before the
  // comparison.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  // Presses meant for our own windows carry another event window and go on to Qt; returning true
  // below keeps grabbed ones from it.
  if (press->event != FRoot) return false;
  uint16_t key = 0;
  uint8_t modifiers = 0;
  DecodeKey(FDisplay, press->detail, press->state, key, modifiers);
  if (FOnHotKey) FOnHotKey(key, modifiers);
  return true;
}

}  // namespace qx
