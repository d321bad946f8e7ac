#pragma once
// Global hot keys on X11: passive key grabs on the root window through xcb.
// A grab the server refuses (another client holds the key) is reported as
// such. Key presses of our grabs arrive through Qt's native event filter and
// go to OnHotKey with the key's virtual-key code and modifiers.

#include <QAbstractNativeEventFilter>
#include <QKeyEvent>
#include <functional>

#include "UKeys.h"

struct xcb_connection_t;
struct _XDisplay;

namespace qx {

class TQXX11HotKeys : public IQXHotKeyGrabber, public QAbstractNativeEventFilter {
 public:
  // Null when the application does not run on X11.
  static std::unique_ptr<TQXX11HotKeys> Create();
  ~TQXX11HotKeys() override;

  bool Grab(uint16_t VirtualKey, uint8_t Modifiers) override;
  void Ungrab(uint16_t VirtualKey, uint8_t Modifiers) override;
  void SetOnHotKey(std::function<void(uint16_t VirtualKey, uint8_t Modifiers)> Handler) {
    FOnHotKey = std::move(Handler);
  }

  bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

  // The virtual-key code and modifiers of a key event of our windows; false
  // off X11 or for a key the table does not know.
  static bool DecodeKeyEvent(const QKeyEvent& Event, uint16_t& VirtualKey, uint8_t& Modifiers);
  // The virtual-key code and modifiers of an X key event (keycode, state).
  static void DecodeKey(_XDisplay* Display, uint8_t Keycode, uint16_t State, uint16_t& VirtualKey,
                        uint8_t& Modifiers);

 private:
  TQXX11HotKeys(xcb_connection_t* Connection, _XDisplay* Display, uint32_t Root);

  xcb_connection_t* FConnection;
  _XDisplay* FDisplay;
  uint32_t FRoot;
  std::function<void(uint16_t, uint8_t)> FOnHotKey;
};

}  // namespace qx
