#pragma once
// Screen readers see the windowless controls as children of their window:
// one accessible interface per control, with the control's own name, role,
// value and state, and a press action for buttons.

class QAccessibleInterface;

namespace qx {

class TQXFormEx;

// Once per program, after the QApplication exists.
void InstallAccessibility();
// The interface of the control at Index of Form (for focus events and tests).
QAccessibleInterface* AccessibleControl(TQXFormEx* Form, int Index);
// Tells assistive technology that the control at Index has the focus.
void NotifyAccessibleFocus(TQXFormEx* Form, int Index);

}  // namespace qx
