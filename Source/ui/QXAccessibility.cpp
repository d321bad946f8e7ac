/*
 * Exposes windowless controls to Qt's accessibility tree. The installed factory answers for a
 * TQXFormEx with a window interface, which makes a child interface the first time an index is
 * asked for, registers it with Qt and keeps its id in FChildren. A child holds just the form and
 * an index and looks its control up again whenever it needs it, so a changed control list shows up
 * at once. Focus news goes out as an event on the form that carries the child index.
 */
#include "QXAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <map>

#include "QXControls.h"
#include "QXForms.h"

namespace qx {

namespace {

// The switch has no default, so a compiler can warn when a role is added; a value outside the enum
// ends up as Client.
QAccessible::Role RoleOf(TQXGraphicControl::TRole Role) {
  using R = TQXGraphicControl::TRole;
  switch (Role) {
    case R::Button: return QAccessible::Button;
    case R::CheckButton: return QAccessible::CheckBox;
    case R::Slider: return QAccessible::Slider;
    case R::StaticText: return QAccessible::StaticText;
    case R::Picture: return QAccessible::Graphic;
    case R::Animation: return QAccessible::Animation;
    case R::List: return QAccessible::List;
  }
  return QAccessible::Client;
}

// A control is addressed by its window and its index there, so that an
// interface outliving a skin change never touches a destroyed control.
class TQXAccessibleControl : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TQXAccessibleControl(TQXFormEx* Form, int Index) : FForm(Form), FIndex(Index) {}

  bool isValid() const override { return Control() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FForm ? FForm->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FForm); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text T) const override {
    const TQXGraphicControl* C = Control();
    if (!C) return {};
    if (T == QAccessible::Name) return QString::fromStdString(C->AccessibleName());
    if (T == QAccessible::Value) return QString::fromStdString(C->AccessibleValue());
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const TQXGraphicControl* C = Control();
    if (!C) return {};
    const int S = FForm->Scale();
    const TRect& B = C->BoundsRect();
    // Bounds are in unscaled units, so position and size are both multiplied. At scale 2, Left 10
    // and width 30 give a rectangle 60 wide that starts 20 pixels into the form.
    return QRect(FForm->mapToGlobal(QPoint(B.Left * S, B.Top * S)), QSize(B.Width() * S, B.Height() * S));
  }

  QAccessible::Role role() const override {
    const TQXGraphicControl* C = Control();
    return C ? RoleOf(C->AccessibleRole()) : QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State S;
    const TQXGraphicControl* C = Control();
    if (!C) {
      // Without a control the other flags mean nothing, and FForm may be null here too.
      S.invalid = true;
      return S;
    }
    S.invisible = !C->Visible();
    S.disabled = !C->Enabled();
    S.focusable = C->Focusable();
    S.focused = FForm->FocusedControl() == C;
    S.checkable = C->AccessibleRole() == TQXGraphicControl::TRole::CheckButton;
    S.checked = C->AccessibleChecked();
    return S;
  }

  void* interface_cast(QAccessible::InterfaceType Type) override {
    // The cast is needed because the result is a void pointer: with two base classes the action
    // part lies at its own address, which a plain this would miss.
    return Type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    const TQXGraphicControl* C = Control();
    const bool Pressable = C && (C->AccessibleRole() == TQXGraphicControl::TRole::Button ||
                                 C->AccessibleRole() == TQXGraphicControl::TRole::CheckButton);
    return Pressable ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& Name) override {
    // A press is sent as the Space key, so it takes the same path as the keyboard, including the
    // button's own check that it is enabled.
    if (TQXGraphicControl* C = Control(); C && Name == pressAction()) C->KeyPress(Qt::Key_Space, 0);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  TQXGraphicControl* Control() const {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (!FForm || FIndex < 0 || size_t(FIndex) >= FForm->Controls().size()) return nullptr;
    return FForm->Controls()[size_t(FIndex)];
  }
  TQXFormEx* FForm;
  int FIndex;
};

// The window, with its controls as children.
class TQXAccessibleForm : public QAccessibleWidget {
 public:
  explicit TQXAccessibleForm(TQXFormEx* Form) : QAccessibleWidget(Form, QAccessible::Window), FForm(Form) {}
  ~TQXAccessibleForm() override {
    // The children were registered by id and have no QObject whose end would remove them, so they
    // are deleted here.
    for (auto& [Index, Id] : FChildren) QAccessible::deleteAccessibleInterface(Id);
  }

  int childCount() const override { return int(FForm->Controls().size()); }
  QAccessibleInterface* child(int Index) const override {
    // The bound is checked before the cache: after the list shrinks, old entries stay in FChildren
    // but are no longer handed out.
    if (Index < 0 || Index >= childCount()) return nullptr;
    auto It = FChildren.find(Index);
    if (It == FChildren.end())
      It = FChildren.emplace(Index, QAccessible::registerAccessibleInterface(new TQXAccessibleControl(FForm, Index)))
               .first;
    return QAccessible::accessibleInterface(It->second);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    // Searches the children made so far; an interface that child() has not created gives -1.
    for (const auto& [Index, Id] : FChildren)
      if (QAccessible::accessibleInterface(Id) == Child) return Index;
    return -1;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    // Goes from the last control to the first, so where two overlap the higher index wins.
    for (int I = childCount() - 1; I >= 0; --I)
      if (QAccessibleInterface* C = child(I); C && C->rect().contains(X, Y)) return C;
    return nullptr;
  }

 private:
  TQXFormEx* FForm;
  mutable std::map<int, QAccessible::Id> FChildren;
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
  // A null result tells Qt that this factory does not handle the object, and others may try.
  if (auto* Form = dynamic_cast<TQXFormEx*>(Object)) return new TQXAccessibleForm(Form);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static bool Installed = false;
  if (!Installed) QAccessible::installFactory(Factory);
  Installed = true;
}

QAccessibleInterface* AccessibleControl(TQXFormEx* Form, int Index) {
  QAccessibleInterface* Window = QAccessible::queryAccessibleInterface(Form);
  return Window ? Window->child(Index) : nullptr;
}

void NotifyAccessibleFocus(TQXFormEx* Form, int Index) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent Event(Form, QAccessible::Focus);
  // With the child index set, Qt resolves the event to the control's interface instead of the
  // form's.
  Event.setChild(Index);
  QAccessible::updateAccessibility(&Event);
}

}  // namespace qx
