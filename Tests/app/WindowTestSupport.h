#pragma once
// What the window tests of the application share. Linking the
// qx_window_test_main object library gives a test program its main(): an X
// server of its own (window tests running beside it click and type on
// theirs) and the application object.

#include <functional>

namespace qxtest {

// Processes the application's events until Condition holds or TimeoutMs
// passes; whether it held.
bool Pump(const std::function<bool()>& Condition, int TimeoutMs);

}  // namespace qxtest
