// quavix3-tool skin check|render: what the skin reader makes of a skin, and
// the pictures of its windows composed by the live windows, off screen.

#include "Json.h"
#include "QXConfig.h"
#include "QXImageCodecs.h"
#include "QXSkinRender.h"
#include "QXSkinReader.h"
#include "QXSkinSource.h"
#include "ToolCommand.h"
#include "UFunctions.h"

#include <QApplication>
#include <cstdlib>

namespace qxtool {

namespace {

// Reads a skin and either describes it as JSON or draws one of its windows to a PNG. Both commands
// go through ReadSkin, which fills a TSkinSource and a TSkinDescription and returns an empty
// string on success. They then remove the unpack folder before acting on the outcome, so a failed
// read is cleaned up too. Check builds its output from the parsed description with the small JSON
// helpers; Render starts a QApplication and passes the skin's location to the renderer.
constexpr const char* kUsage =
    "usage: quavix3-tool skin check PATH|base\n"
    "       quavix3-tool skin render PATH|base --window main|equalizer|playlist|fullscreen\n"
    "                                [--theme NAME] [--width W --height H] OUT.png\n"
    "\n"
    "PATH is a skin folder or a .qz3 package; \"base\" is the built-in skin.\n"
    "check prints the info block, the windows with their controls (element,\n"
    "action, kind, rectangle, image), the menus as a tree, the colour presets\n"
    "and warnings for what was ignored; exit status 1 for a wrong root element\n"
    "or version. render writes the window's face as the player shows it at\n"
    "rest (sizable windows at --width × --height, at most 4096), with the\n"
    "theme's colour shift; pixels outside the window's shape are transparent.\n"
    "It draws off screen unless QT_QPA_PLATFORM names another platform.\n";

TJson ColourJson(const qx::TRGB& C) {
  // Eight characters hold the hash sign, six hex digits and the closing null. Components of 255,
  // 128 and 0 give #FF8000.
  char Text[8];
  std::snprintf(Text, sizeof Text, "#%02X%02X%02X", C.R, C.G, C.B);
  return TJson(std::string(Text));
}

// Keys beyond the action are written only where an item departs from the plain case, so a reader
// must take a missing "enabled" as true and a missing "separator" or "default" as false.
TJson MenuItemsJson(const std::vector<qx::TSkinMenuItem>& Items) {
  TJson Array = TJson::Array();
  for (const qx::TSkinMenuItem& I : Items) {
    TJson Item = TJson::Object({{"action", I.Action}});
    if (I.IsSeparator()) Item.Set("separator", true);
    if (!I.Command.empty()) Item.Set("command", I.Command);
    if (I.DynamicKind) Item.Set("dynamic", I.DynamicKind);
    // Index 0 is a real icon, so absence is marked by a negative index and a plain truth test
    // would lose the first icon.
    if (I.IconIndex >= 0) Item.Set("icon", I.IconIndex);
    if (I.Default) Item.Set("default", true);
    if (!I.Enabled) Item.Set("enabled", false);
    // Submenus are printed by recursion, one call per nesting level; an item without children gets
    // no "items" key.
    if (!I.Items.empty()) Item.Set("items", MenuItemsJson(I.Items));
    Array.Push(std::move(Item));
  }
  return Array;
}

// The first five keys are present for every control, even when the image name is empty. The rest
// appear only when set, so group 0 is left out.
TJson ControlJson(const qx::TSkinControl& C) {
  TJson J = TJson::Object({{"element", C.Element},
                           {"action", C.Action},
                           {"kind", std::string(qx::SkinControlKindName(C.Kind))},
                           {"rect", TJson::Array({C.X, C.Y, C.W, C.H})},
                           {"image", C.File}});
  if (!C.Command.empty()) J.Set("command", C.Command);
  if (C.CheckBox) J.Set("checkbox", true);
  if (!C.Menu.empty()) J.Set("menu", C.Menu);
  if (C.Group) J.Set("group", C.Group);
  return J;
}

TJson WindowJson(const qx::TSkinWindow& W) {
  TJson J = TJson::Object({{"id", std::string(qx::SkinWindowName(W.Id))}, {"image", W.File}, {"group", W.Group}});
  if (!W.Menu.empty()) J.Set("menu", W.Menu);
  // The classic flag is reported for the main window alone.
  if (W.Id == qx::TSkinWindowId::Main) J.Set("classic", W.Classic);
  // Size limits are printed for sizable windows only, each as a width and height pair. Set returns
  // the object, which lets the three calls be chained.
  if (W.Sizable)
    J.Set("size", TJson::Array({W.W, W.H})).Set("min", TJson::Array({W.MinW, W.MinH})).Set("max", TJson::Array({W.MaxW, W.MaxH}));
  TJson Controls = TJson::Array();
  for (const qx::TSkinControl& C : W.Controls) Controls.Push(ControlJson(C));
  J.Set("controls", std::move(Controls));
  return J;
}

// Each preset keeps its entries in skin order, and an entry pairs a group number with its red,
// green and blue shift.
TJson PresetsJson(const std::vector<qx::TColorPreset>& Presets) {
  TJson Array = TJson::Array();
  for (const qx::TColorPreset& P : Presets) {
    TJson Entries = TJson::Array();
    for (const qx::TColorEntry& E : P.Entries)
      Entries.Push(TJson::Object({{"group", int(E.Group)}, {"shift", TJson::Array({E.Shift.Red, E.Shift.Green, E.Shift.Blue})}}));
    Array.Push(TJson::Object({{"id", P.Id}, {"entries", std::move(Entries)}}));
  }
  return Array;
}

// Opens and reads the skin; a message when it cannot be used.
std::string ReadSkin(const std::string& Path, qx::TSkinSource& Source, qx::TSkinDescription& Skin) {
  Source = qx::OpenSkin(qx::LocateSkinPath(Path));
  // These two states end the reading. EntryFailed does not: the skin is still parsed below and the
  // error is added to its warnings.
  if (Source.Unpacked.Status == qx::TUnzipStatus::OpenFailed || Source.Unpacked.Status == qx::TUnzipStatus::LimitExceeded)
    return Source.Unpacked.Error;
  if (!Source.XmlFound) return "no skin.xml in " + Path;
  // The assignment replaces the whole description, so the warnings about the package have to be
  // appended after it or they would be lost.
  Skin = qx::ReadSkinDescription(Source.Xml);
  for (const std::string& Name : Source.Unpacked.Skipped) Skin.Warnings.push_back("unsafe package entry skipped: " + Name);
  if (Source.Unpacked.Status == qx::TUnzipStatus::EntryFailed) Skin.Warnings.push_back(Source.Unpacked.Error);
  return Skin.Usable ? std::string() : Skin.Error;
}

int Check(const TArgs& Args) {
  if (Args.Positional.size() != 2) throw TUsageError("check takes one PATH");
  qx::TSkinSource Source;
  qx::TSkinDescription Skin;
  const std::string Problem = ReadSkin(Args.Positional[1], Source, Skin);
  // From here on only the data held in Source and Skin is needed, so the folder can go before the
  // early return.
  qx::RemoveUnpackFolder();
  if (!Problem.empty()) return Fail(Problem);
  const qx::TSkinInfo& I = Skin.Info;
  TJson Windows = TJson::Array();
  // A slot in Windows can be empty when the skin lacks that window; such slots are skipped and
  // leave no null in the array.
  for (const auto& W : Skin.Windows)
    if (W) Windows.Push(WindowJson(*W));
  TJson Menus = TJson::Array();
  for (const qx::TSkinMenu& M : Skin.Menus) Menus.Push(TJson::Object({{"id", M.Id}, {"items", MenuItemsJson(M.Items)}}));
  TJson Look = TJson::Object({{"modern", Skin.MenuLook.Modern}});
  // The two menu colours are printed for the modern look only; otherwise the object holds just
  // "modern": false.
  if (Skin.MenuLook.Modern)
    Look.Set("backcolor", ColourJson(Skin.MenuLook.BackColor)).Set("textcolor", ColourJson(Skin.MenuLook.TextColor));
  TJson Warnings = TJson::Array();
  for (const std::string& W : Skin.Warnings) Warnings.Push(W);
  PrintJson(TJson::Object({{"info", TJson::Object({{"name", I.Name}, {"version", I.Version}, {"author", I.Author},
                                                   {"email", I.Email}, {"homepage", I.Homepage}, {"comment", I.Comment},
                                                   {"screenshot", I.Screenshot}})},
                           {"windows", std::move(Windows)},
                           {"menulook", std::move(Look)},
                           {"menus", std::move(Menus)},
                           {"presets", PresetsJson(Skin.Presets)},
                           {"warnings", std::move(Warnings)}}));
  return 0;
}

// Options are checked before the skin is opened, so a usage error leaves nothing unpacked. Later
// problems with the skin, the theme, the drawing or the output file are reported through Fail.
int Render(const TArgs& Args) {
  if (Args.Positional.size() != 3) throw TUsageError("render takes PATH and OUT.png");
  const auto Window = qx::SkinWindowFromName(Args.Get("window"));
  if (!Window) throw TUsageError("--window must be main, equalizer, playlist or fullscreen");
  qx::TRenderRequest Request;
  Request.Window = *Window;
  Request.Theme = Args.Get("theme", "None");
  // A size of 0 stands for an option that was not given, which is why the check below refuses
  // negative numbers but lets zero through.
  Request.Width = int(Args.GetInt("width", 0));
  Request.Height = int(Args.GetInt("height", 0));
  if (Request.Width < 0 || Request.Height < 0) throw TUsageError("--width and --height must not be negative");
  qx::TSkinSource Source;
  qx::TSkinDescription Skin;
  std::string Problem = ReadSkin(Args.Positional[1], Source, Skin);
  // An empty preset Id means that the skin has no such theme. The test runs only when --theme was
  // given, and "none" in any letter case is accepted although no preset need carry that name.
  if (Problem.empty() && Args.Has("theme") && qx::LoadColorPreset(Source.Xml, Request.Theme).Id.empty() &&
      qx::LowerCase(Request.Theme) != "none")
    Problem = "the skin has no colour theme '" + Request.Theme + "'";
  qx::RemoveUnpackFolder();
  if (!Problem.empty()) return Fail(Problem);
  // The live windows draw the picture; they need a platform, not a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QApplication keeps references to argc and argv, so these variables must outlive App. Name is
  // an array because argv needs writable characters.
  int Argc = 1;
  char Name[] = "quavix3-tool";
  char* Argv[] = {Name, nullptr};
  // Qt reads QT_QPA_PLATFORM while the application object is constructed, so the variable has to
  // be set before this line. The 0 passed to setenv keeps a value the user has already set.
  QApplication App(Argc, Argv);
  qx::TQXBitmap32 Picture;
  // The renderer gets the location and the request, not the description parsed above; that one
  // served to check the skin and the theme. On failure it leaves its message in Problem.
  if (!qx::RenderSkinWindow(Source.Location, Request, Picture, Problem)) return Fail(Problem);
  const std::string Png = qx::EncodePNG(Picture);
  if (!qx::WriteFileAtomically(Args.Positional[2], Png)) return Fail("cannot write " + Args.Positional[2]);
  // Size comes from the finished picture and theme from the preset that was looked up, so the
  // output tells what was drawn rather than repeating the options.
  PrintJson(TJson::Object({{"written", Args.Positional[2]},
                           {"size", TJson::Array({Picture.Width(), Picture.Height()})},
                           {"theme", qx::LoadColorPreset(Source.Xml, Request.Theme).Id}}));
  return 0;
}

int RunSkin(const TWords& Words) {
  // The four names listed here are options that take a value; other words stay positional, with
  // the verb at index 0.
  const TArgs Args = ParseArgs(Words, {"window", "theme", "width", "height"});
  if (Args.Positional.empty()) throw TUsageError("expected check or render");
  if (Args.Positional[0] == "check") return Check(Args);
  if (Args.Positional[0] == "render") return Render(Args);
  throw TUsageError("unknown skin command '" + Args.Positional[0] + "'");
}

const TRegistration kRegistration{"skin", "read skins and render their windows", kUsage, RunSkin};

}  // namespace

}  // namespace qxtool
