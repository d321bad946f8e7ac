/*
 * Turns the text of a skin.xml into a flat token list and fills the skin description from it in
 * separate passes: menus, windows with their controls, the info block and the colour presets.
 * Element names are lower-cased once in Tokenize, so the passes compare them with lower-case
 * literals. The window pass alone judges the root element and its version; the other passes read
 * their blocks whatever it finds. What is ignored in menus and windows ends up as text in
 * Warnings, in the order of the passes. The smaller entry points tokenize their own text and run a
 * single pass.
 */
#include "QXSkinReader.h"

#include <functional>

#include "QXXMLReader.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr std::string_view RootName = "quavix3.skin";
constexpr std::string_view SupportedVersion = "3.0";

// One XML token with its own copies of the texts, so that several passes can walk the list after
// the reader is gone. The typed getters hand a missing attribute on as empty text, which the value
// parsers turn into their default.
struct TToken {
  TXMLTokenKind Kind;
  std::string Name;  // lower-cased
  std::vector<TXMLAttribute> Attributes;
  std::string Text;

  bool Is(TXMLTokenKind K, std::string_view N) const { return Kind == K && Name == N; }
  bool HasAttributes() const { return !Attributes.empty(); }
  // The first attribute of exactly this spelling, or null when there is none. The pointer refers
  // into this token.
  const std::string* Find(std::string_view Attr) const {
    for (const TXMLAttribute& A : Attributes)
      if (A.Name == Attr) return &A.Value;
    return nullptr;
  }
  // Default stands in for a missing attribute alone; one written with empty text stays empty.
  std::string Get(std::string_view Attr, std::string_view Default = {}) const {
    const std::string* V = Find(Attr);
    return V ? *V : std::string(Default);
  }
  int Int(std::string_view Attr, int Default = 0) const { return SkinInteger(Get(Attr), Default); }
  bool Bool(std::string_view Attr, bool Default = false) const { return SkinBoolean(Get(Attr), Default); }
  TRGB Colour(std::string_view Attr) const { return SkinColour(Get(Attr)); }
  // Keeps a missing colour apart from a malformed one, which SkinColour turns into black.
  std::optional<TRGB> OptionalColour(std::string_view Attr) const {
    const std::string* V = Find(Attr);
    return V ? std::optional<TRGB>(SkinColour(*V)) : std::nullopt;
  }
  TSpriteRect Sprite(std::string_view Attr) const { return SkinSpriteRect(Get(Attr)); }
};

// Gives an empty list when no reader can be made; ReadSkinDescription then reports a missing root
// element.
std::vector<TToken> Tokenize(std::string_view Xml) {
  std::vector<TToken> Tokens;
  auto Reader = TQXXMLReader::FromMemory(Xml);
  if (!Reader) return Tokens;
  while (Reader->Next())
    Tokens.push_back(TToken{Reader->Kind(), LowerCase(Reader->Name()), Reader->Attributes(), Reader->Text()});
  return Tokens;
}

// --- Menus -----------------------------------------------------------------

class TMenuBuilder {
 public:
  TMenuBuilder(const std::vector<TToken>& Tokens, TSkinDescription& Skin) : FTokens(Tokens), FSkin(Skin) {}
  // An end tag without a start tag makes the outermost level return early, so the loop resumes
  // behind it until the tokens are used up.
  void Run() {
    while (FPos < FTokens.size()) ReadLevel(std::nullopt);
  }

 private:
  // Where an item lives: its menu and the index at each depth. Paths, not
  // pointers, because later items and menus grow the vectors that hold them.
  struct TPath {
    size_t Menu = 0;
    std::vector<size_t> Indexes;
  };

  // One nesting level; Parent receives the items read here (the current popup
  // menu when there is none). Returns at this level's end tag.
  void ReadLevel(const std::optional<TPath>& Parent) {
    // The last child opened at this level. Because of it, FInsideMenu ends with the element around
    // the menus and not at a menu's own end tag.
    std::string LastStart;
    while (FPos < FTokens.size()) {
      const TToken& T = FTokens[FPos++];
      if (T.Kind == TXMLTokenKind::EndTag) {
        if (LastStart == "menu") FInsideMenu = false;
        return;
      }
      // An empty element has no end tag of its own: descending into it would use up the parent's
      // end tag and move the following siblings one level down.
      if (T.Kind != TXMLTokenKind::StartTag) continue;
      // Stays empty for anything but an item, so items nested in another element go to the top of
      // the current menu.
      std::optional<TPath> Made;
      if (T.Name == "menus" && T.HasAttributes()) ReadLook(T);
      else if (T.Name == "menu" && T.HasAttributes()) StartMenu(T);
      else if (T.Name == "item" && T.HasAttributes() && FInsideMenu) Made = AddItem(T, Parent);
      LastStart = T.Name;
      ReadLevel(Made);
    }
  }

  // Follows the path to a list: menu 0 with indexes 2, 1 leads to the Items of item 1 inside item
  // 2 of the first menu. The reference holds until an item or menu is added, so AddItem fetches it
  // anew for each item. Without a path a menu must already exist, which FInsideMenu ensures.
  std::vector<TSkinMenuItem>& ItemsAt(const std::optional<TPath>& Path) {
    if (!Path) return FSkin.Menus[FCurrentMenu].Items;
    std::vector<TSkinMenuItem>* Items = &FSkin.Menus[Path->Menu].Items;
    for (size_t Index : Path->Indexes) Items = &(*Items)[Index].Items;
    return *Items;
  }

  void ReadLook(const TToken& T) {
    TSkinMenuLook& L = FSkin.MenuLook;
    L.Modern = T.Bool("modern");
    if (!L.Modern) return;
    L.BackColor = T.Colour("backcolor");
    L.IconBarColor = T.Colour("iconbarcolor");
    L.SelectionBackColor = T.Colour("selectionbackcolor");
    L.SelectionBorderColor = T.Colour("selectionbordercolor");
    L.TextHighlightedColor = T.Colour("texthighlightedcolor");
    L.TextColor = T.Colour("textcolor");
    L.TextDisabledColor = T.Colour("textdisabledcolor");
    L.SeparatorColor = T.Colour("separatorcolor");
    L.DrawGradientBar = T.Bool("drawgradientbar");
    L.DrawSelectionBar = T.Bool("drawselectionbar");
  }

  // A menu with a bad or repeated id is still added after the warning; otherwise its items would
  // end up in the menu before it. The search for the id runs before the new menu is added, or it
  // would find that very menu.
  void StartMenu(const TToken& T) {
    const std::string Id = T.Get("id");
    if (!IsIdentifier(Id)) FSkin.Warnings.push_back("menu id '" + Id + "' is not an identifier");
    else if (FSkin.FindMenu(Id)) FSkin.Warnings.push_back("menu id '" + Id + "' is used twice; the first counts");
    FSkin.Menus.push_back(TSkinMenu{Id, {}});
    FCurrentMenu = FSkin.Menus.size() - 1;
    FInsideMenu = true;
  }

  TPath AddItem(const TToken& T, const std::optional<TPath>& Parent) {
    TSkinMenuItem Item;
    Item.Action = T.Get("action");
    Item.Command = std::string(ActionHandler(Item.Action));
    Item.DynamicKind = DynamicSubmenuKind(Item.Action);
    Item.IconIndex = T.Int("iconindex", -1);
    Item.Default = T.Bool("default");
    Item.Enabled = Item.Command != "Close";
    auto& Items = ItemsAt(Parent);
    Items.push_back(std::move(Item));
    // The path of an item is its parent's path with its own index appended: the third child of the
    // item at index 2 in menu 0 gets indexes 2, 2.
    TPath Path = Parent ? *Parent : TPath{FCurrentMenu, {}};
    Path.Indexes.push_back(Items.size() - 1);
    return Path;
  }

  // ASCII letters, digits and underscores, with no digit in front: "main_1" passes, while "1main",
  // "my-menu" and empty text do not.
  static bool IsIdentifier(std::string_view Id) {
    if (Id.empty() || (Id[0] >= '0' && Id[0] <= '9')) return false;
    for (char C : Id)
      if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_')) return false;
    return true;
  }

  const std::vector<TToken>& FTokens;
  TSkinDescription& FSkin;
  size_t FPos = 0;
  size_t FCurrentMenu = 0;
  bool FInsideMenu = false;
};

// --- Windows and controls --------------------------------------------------

void ReadSizable(const TToken& T, TSkinWindow& W) {
  // Reached for the playlist window and for a main window that is not classic; other windows keep
  // Sizable false.
  W.Sizable = true;
  W.W = T.Int("w", 320);
  W.H = T.Int("h", 240);
  W.MinW = T.Int("minw", 320);
  W.MinH = T.Int("minh", 240);
  // Zero means no upper limit.
  W.MaxW = T.Int("maxw", 0);
  W.MaxH = T.Int("maxh", 0);
  TSkinFramePieces& F = W.Frame;
  F.TL = T.Sprite("tl");
  F.TM = T.Sprite("tm");
  F.TR = T.Sprite("tr");
  F.BL = T.Sprite("bl");
  F.BM = T.Sprite("bm");
  F.BR = T.Sprite("br");
  F.LM = T.Sprite("lm");
  F.RM = T.Sprite("rm");
  F.TC = T.Sprite("tc");
  // A tile without extent could never fill its edge.
  if (F.TM.W <= 0) F.TM.W = 5;
  if (F.BM.W <= 0) F.BM.W = 5;
  if (F.LM.H <= 0) F.LM.H = 5;
}

void ReadPlaylistView(const TToken& T, TSkinPlaylistView& V) {
  V.Rect = SkinPlacement(T.Get("rect"));
  V.Font = T.Get("font");
  V.Color = T.OptionalColour("color");
  V.BackColor = T.OptionalColour("backcolor");
  V.CurrentColor = T.OptionalColour("currentcolor");
  V.SelectedColor = T.OptionalColour("selectedcolor");
  V.SelectionColor = T.OptionalColour("selectioncolor");
  V.TimeFormat = T.Get("timeformat", "h:mm:ss");
  // The default given to Get covers a missing attribute; this covers an empty one.
  if (V.TimeFormat.empty()) V.TimeFormat = "h:mm:ss";
  V.MenuItems = T.Get("menuitems");
  V.AutoHideScrollBar = T.Bool("autohidescrollbar");
  // The 8-bit casts in this function keep the low eight bits: 300 becomes 44.
  V.ScrollBarWidth = uint8_t(T.Int("scrollbarwidth"));
  V.ScrollBarTopMargin = uint8_t(T.Int("scrollbartopmargin"));
  V.ScrollBarBottomMargin = uint8_t(T.Int("scrollbarbottommargin"));
  V.ScrollBar = T.Get("scrollbar");
  V.NormalX = T.Int("normalx");
  V.NormalY = T.Int("normaly");
  V.PressedX = T.Int("pressedx");
  V.PressedY = T.Int("pressedy");
  V.HighlightedX = T.Int("highlightedx");
  V.HighlightedY = T.Int("highlightedy");
  V.ButtonW = T.Int("buttonw");
  V.ButtonH = T.Int("buttonh");
  V.Tile = T.Sprite("tile");
  V.BorderSize = uint8_t(T.Int("bordersize"));
  V.DragDrop = T.Get("dragdrop");
}

// Reads the attributes of the window element itself; its controls are appended later by
// TWindowReader. Equalizer and fullscreen windows take just the file, group and menu.
TSkinWindow ReadWindow(const TToken& T, TSkinWindowId Id) {
  TSkinWindow W;
  W.Id = Id;
  W.File = T.Get("file");
  W.Group = T.Int("group");
  W.Menu = T.Get("menu");
  if (Id == TSkinWindowId::Main) {
    W.Style = T.Get("style");
    const std::string Style = LowerCase(W.Style);
    // A main window without a style counts as classic, which leaves it with a fixed size and no
    // frame pieces.
    W.Classic = Style.empty() || Style == "classic";
    W.VideoColor = T.Colour("videocolor");
    W.VideoRect = SkinPlacement(T.Get("videorect"));
    W.Logo = T.Get("logo");
    if (!W.Classic) ReadSizable(T, W);
  }
  if (Id == TSkinWindowId::Playlist) {
    ReadSizable(T, W);
    ReadPlaylistView(T, W.List);
  }
  return W;
}

// What each control kind reads beyond its kind.
enum TReads : unsigned {
  // Separate bits, so that one rule can combine several of them.
  rdSize = 1, rdFile = 2, rdMenu = 4, rdAction = 8, rdSprites = 16, rdFont = 32, rdSlider = 64,
  rdLabelAlign = 128,
};

struct TControlRule {
  TSkinControlKind Kind;
  unsigned Reads;
};

// Picks a rule by element, then by action without regard to case, then by window where that
// matters. The rules are static, so the pointer stays valid after the call. Null comes with a
// reason in Why, which TakeControl puts into its warning.
const TControlRule* RuleFor(std::string_view Element, std::string_view Action, TSkinWindowId Window,
                            std::string& Why) {
  using K = TSkinControlKind;
  static constexpr unsigned Common = rdSize | rdFile | rdMenu | rdAction;
  static const TControlRule Button{K::Button, Common | rdSprites};
  static const TControlRule Volume{K::VolumeSlider, Common | rdSprites | rdSlider};
  static const TControlRule Seek{K::SeekSlider, Common | rdSprites | rdSlider};
  static const TControlRule EqSlider{K::EqualizerSlider, Common | rdSprites | rdSlider};
  static const TControlRule TiledSeek{K::TiledSeekSlider, Common | rdSprites | rdSlider};
  static const TControlRule Time{K::TimeDisplay, Common | rdFont};
  static const TControlRule Duration{K::DurationDisplay, Common | rdFont};
  static const TControlRule PlaylistLength{K::PlaylistLengthDisplay, Common | rdFont};
  static const TControlRule Title{K::TitleLabel, Common | rdFont | rdLabelAlign};
  static const TControlRule Info{K::InfoLabel, Common | rdFont | rdLabelAlign};
  static const TControlRule Static{K::StaticLabel, rdSize | rdFont | rdLabelAlign};
  static const TControlRule Playback{K::PlaybackState, rdFile};
  static const TControlRule VolumeState{K::VolumeState, rdFile};
  static const TControlRule AudioMode{K::AudioModeState, rdFile};
  static const TControlRule EqDisplay{K::EqualizerDisplay, rdSize};
  static const TControlRule Visual{K::Visual, rdSize | rdFile | rdMenu};
  const std::string A = LowerCase(Action);
  if (Element == "button") return &Button;
  if (Element == "slider") {
    if (A == "volume") return &Volume;
    if (A == "seek") return &Seek;
    // Any action starting with "band" is accepted here; ReadSlider works out the band number.
    if (A == "preamp" || A.starts_with("band")) {
      if (Window == TSkinWindowId::Equalizer) return &EqSlider;
      Why = "an equaliser slider outside the equalizer window";
      return nullptr;
    }
  } else if (Element == "sliderex") {
    if (A == "seek") return &TiledSeek;
  } else if (Element == "timer") {
    if (A == "time") return &Time;
    if (A == "duration") return &Duration;
    if (A == "playlistlength") {
      if (Window == TSkinWindowId::Playlist) return &PlaylistLength;
      Why = "a playlist length display outside the playlist window";
      return nullptr;
    }
  } else if (Element == "label") {
    if (A == "title") return &Title;
    if (A == "info") return &Info;
    // A label with another action, or with none, is static text, so no label is refused.
    return &Static;
  } else if (Element == "state") {
    if (A == "playback") return &Playback;
    if (A == "volume") return &VolumeState;
    if (A == "audiomode") return &AudioMode;
    if (A == "equalizer") return &EqDisplay;
  } else if (Element == "visual") {
    if (!A.empty()) {
      Why = "a visual takes no action";
      return nullptr;
    }
    if (Window == TSkinWindowId::Main) return &Visual;
    Why = "a visual outside the main window";
    return nullptr;
  } else {
    Why = "unknown element";
    return nullptr;
  }
  // Reached by slider, sliderex, timer and state elements whose action matched nothing above.
  Why = "no " + std::string(Element) + " has the action '" + std::string(Action) + "'";
  return nullptr;
}

void ReadSprites(const TToken& T, TSkinControl& C) {
  // The casts keep the low 16 bits: 40000 becomes -25536.
  C.NormalX = int16_t(T.Int("normalx"));
  C.NormalY = int16_t(T.Int("normaly"));
  C.PressedX = int16_t(T.Int("pressedx"));
  C.PressedY = int16_t(T.Int("pressedy"));
  C.HighlightedX = int16_t(T.Int("highlightedx"));
  C.HighlightedY = int16_t(T.Int("highlightedy"));
}

// Kind, Action and Anchors of C must be filled in beforehand: the first two decide the value range
// and the band, and the third is extended for a tiled slider.
void ReadSlider(const TToken& T, TSkinControl& C) {
  C.ButtonW = T.Int("buttonw");
  C.ButtonH = T.Int("buttonh");
  const int Style = T.Int("style", 1);
  // A missing style and one out of range, such as 7, both give Complex.
  C.Style = Style >= 0 && Style <= 3 ? TSliderStyle(Style) : TSliderStyle::Complex;
  const std::string Kind = T.Get("kind");
  C.Horizontal = Kind == "h" || Kind == "H";
  const std::string A = LowerCase(C.Action);
  C.Min = 0;
  C.Max = 1000;
  // The centre is 100 for the pre-amplifier and 0 for a band. RestingThumb in the preview uses
  // these two values, so the ranges must change together with it.
  if (C.Kind == TSkinControlKind::EqualizerSlider) {
    C.PreAmp = A == "preamp";
    C.Min = C.PreAmp ? 0 : -100;
    C.Max = C.PreAmp ? 200 : 100;
    // "band3" gives 3; "band10" has six characters and keeps -1, as "preamp" does.
    if (A.size() == 5 && A[4] >= '0' && A[4] <= '9') C.Band = A[4] - '0';
  }
  if (C.Kind == TSkinControlKind::TiledSeekSlider) {
    C.TileA = T.Sprite("tilea");
    C.TileB = T.Sprite("tileb");
    C.BorderSize = uint8_t(T.Int("bordersize"));
    // Adds to what the align code gave: left and top (3) joined with left and right (5) make 7.
    C.Anchors |= C.Horizontal ? akLeft | akRight : akTop | akBottom;  // it stretches along its track
  }
}

void ReadFont(const TToken& T, TSkinControl& C) {
  C.Font.Face = T.Get("font");
  C.Font.Size = T.Int("size");
  C.Font.Bold = T.Bool("bold");
  C.Font.Italic = T.Bool("italic");
  C.Font.Underline = T.Bool("underline");
  C.Color = T.Colour("color");
  C.BackColor = T.Colour("backcolor");
  if (C.Kind == TSkinControlKind::StaticLabel) C.Text = T.Get("text");
  if (C.Kind == TSkinControlKind::TimeDisplay || C.Kind == TSkinControlKind::DurationDisplay ||
      C.Kind == TSkinControlKind::PlaylistLengthDisplay) {
    C.Format = T.Get("format");
    // Differs from the playlist view's default, which has a single h.
    if (C.Format.empty()) C.Format = "hh:mm:ss";
    C.TimeAlign = T.Int("timealign");
  }
}

// Fills a control with the attributes its rule names. Kind, Action and Anchors are set before the
// helpers run because ReadSlider and ReadFont depend on them; attributes peculiar to one kind
// follow in the switch.
TSkinControl ReadControl(const TToken& T, const TControlRule& Rule) {
  TSkinControl C;
  C.Kind = Rule.Kind;
  C.Element = T.Name;
  C.Action = T.Get("action");
  C.X = T.Int("x");
  C.Y = T.Int("y");
  C.Group = T.Int("group");
  C.Anchors = AnchorsOf(T.Get("align"), Rule.Reads & rdLabelAlign);
  // Playback, volume and audio mode pictures have no such bit and keep W and H at 0; the preview
  // takes their size from the image.
  if (Rule.Reads & rdSize) {
    C.W = T.Int("w");
    C.H = T.Int("h");
  }
  if (Rule.Reads & rdFile) C.File = T.Get("file");
  if (Rule.Reads & rdMenu) C.Menu = T.Get("menu");
  if (Rule.Reads & rdSprites) ReadSprites(T, C);
  if (Rule.Reads & rdSlider) ReadSlider(T, C);
  if (Rule.Reads & rdFont) ReadFont(T, C);
  switch (C.Kind) {
    case TSkinControlKind::Button:
      C.Command = std::string(ActionHandler(C.Action));
      C.CheckBox = T.Bool("checkbox");
      if (C.CheckBox) {
        C.CheckedX = int16_t(T.Int("checkedx"));
        C.CheckedY = int16_t(T.Int("checkedy"));
      }
      // The value is cut to eight bits before the cap: 150 gives 100, 300 gives 44.
      C.Fade = std::min<uint8_t>(uint8_t(T.Int("fade")), 100);
      break;
    // The preview divides the image height by this count, so a kind drawn from a stack needs a
    // value above zero.
    case TSkinControlKind::PlaybackState: C.Pictures = 3; break;
    case TSkinControlKind::VolumeState: C.Pictures = 4; break;
    case TSkinControlKind::AudioModeState: C.Pictures = 3; break;
    case TSkinControlKind::EqualizerDisplay:
      C.LineColor = T.Colour("linecolor");
      C.BandsColor = T.Colour("bandscolor");
      break;
    case TSkinControlKind::Visual:
      C.Custom = T.Get("custom");
      C.PeaksColor = T.Colour("peakscolor");
      C.LineColor = T.Colour("linecolor");
      C.BackColor = T.Colour("backcolor");
      break;
    default: break;
  }
  return C;
}

// Consumes the tokens in document order. Before the root is found, other elements are passed over;
// after it, a start tag can open a window, and an empty element with attributes becomes a control
// of the window accepted last.
class TWindowReader {
 public:
  explicit TWindowReader(TSkinDescription& Skin) : FSkin(Skin) {}

  // False when the document must not be read any further.
  bool Take(const TToken& T) {
    if (!FSkin.RootFound) return TakeBeforeRoot(T);
    if (T.Kind == TXMLTokenKind::StartTag && T.Name == "window" && T.HasAttributes()) TakeWindow(T);
    else if (T.Kind == TXMLTokenKind::EmptyTag && T.HasAttributes() && FCurrent) TakeControl(T);
    else if (T.Kind == TXMLTokenKind::EmptyTag && T.Name == "window") Warn("a window written as an empty element");
    return true;
  }

 private:
  bool TakeBeforeRoot(const TToken& T) {
    if (T.Kind == TXMLTokenKind::Text || T.Kind == TXMLTokenKind::EndTag) return true;
    if (T.Name != RootName) {
      // The first wrong element names the error. The search goes on, and a root found later clears
      // it.
      if (!FSkin.Error.empty()) return true;
      FSkin.Error = "the root element is <" + T.Name + ">, not <Quavix3.Skin>";
      return true;
    }
    FSkin.RootFound = true;
    FSkin.Version = T.Get("ver");
    FSkin.Error.clear();
    // The version is compared as text, so "3" and "3.00" are refused. Returning false ends the
    // window pass; the info block and the presets are still read.
    if (FSkin.Version != SupportedVersion) {
      FSkin.Error = "x Skin version NOT supported (" + FSkin.Version + ")";
      return false;
    }
    FSkin.Usable = true;
    return true;
  }

  void TakeWindow(const TToken& T) {
    const std::string Id = T.Get("id");
    const auto WindowId = SkinWindowFromName(Id);
    if (!WindowId) return Warn("window id '" + Id + "' is unknown");
    auto& Slot = FSkin.Windows[size_t(*WindowId)];
    if (Slot) return Warn("a second " + std::string(SkinWindowName(*WindowId)) + " window is skipped");
    Slot = ReadWindow(T, *WindowId);
    // Points into the array inside FSkin, which does not move; a filled slot is not assigned
    // again, so the pointer stays good.
    FCurrent = &*Slot;
  }

  void TakeControl(const TToken& T) {
    std::string Why;
    const TControlRule* Rule = RuleFor(T.Name, T.Get("action"), FCurrent->Id, Why);
    if (!Rule) return Warn("<" + T.Name + "> in the " + std::string(SkinWindowName(FCurrent->Id)) + " window ignored: " + Why);
    TSkinControl C = ReadControl(T, *Rule);
    auto& Controls = FCurrent->Controls;
    // The new visual takes the old one's index, which keeps the drawing order of the other
    // controls. One index is enough because RuleFor admits visuals to the main window alone.
    if (C.Kind == TSkinControlKind::Visual && FVisual) {
      Warn("a second visual replaces the first");
      Controls[*FVisual] = std::move(C);
      return;
    }
    // Taken before the push, the size is the index the new control will get. A pointer would not
    // do, since later controls can move the vector's elements.
    if (C.Kind == TSkinControlKind::Visual) FVisual = Controls.size();
    Controls.push_back(std::move(C));
  }

  void Warn(std::string Text) { FSkin.Warnings.push_back(std::move(Text)); }

  TSkinDescription& FSkin;
  TSkinWindow* FCurrent = nullptr;
  std::optional<size_t> FVisual;  // the visual's place among the main window's controls
};

// Clears Info, then gathers the text of the known elements inside the first info block. Without
// its end tag Complete stays false, but the fields read so far are kept.
void ReadInfoTokens(const std::vector<TToken>& Tokens, TSkinInfo& Info, bool& Complete) {
  const std::pair<std::string_view, std::string TSkinInfo::*> Fields[] = {
      {"name", &TSkinInfo::Name},         {"version", &TSkinInfo::Version}, {"author", &TSkinInfo::Author},
      {"email", &TSkinInfo::Email},       {"homepage", &TSkinInfo::Homepage}, {"comment", &TSkinInfo::Comment},
      {"screenshot", &TSkinInfo::Screenshot}};
  Info = {};
  Complete = false;
  bool Inside = false;
  std::string TSkinInfo::*Field = nullptr;
  for (const TToken& T : Tokens) {
    if (T.Is(TXMLTokenKind::StartTag, "info")) Inside = true;
    else if (T.Is(TXMLTokenKind::EndTag, "info") && Inside) {
      Complete = true;
      return;
    } else if (Inside && T.Kind == TXMLTokenKind::StartTag) {
      // An unknown element leaves no field selected, so its text is dropped. One nested in a known
      // field also ends that field: the text before it is kept, the text after it is not.
      Field = nullptr;
      for (const auto& [Name, Member] : Fields)
        if (T.Name == Name) Field = Member;
    } else if (Inside && T.Kind == TXMLTokenKind::EndTag) Field = nullptr;
    else if (Inside && Field && T.Kind == TXMLTokenKind::Text) Info.*Field += T.Text;
  }
}

// The theme "none" and a theme that is not found both give an empty preset, which shifts nothing.
// When an id occurs twice, the later preset replaces the earlier one, entries included.
TColorPreset LoadPresetTokens(const std::vector<TToken>& Tokens, std::string_view Theme) {
  TColorPreset Preset;
  const std::string Wanted = LowerCase(Theme);
  if (Wanted == "none") return Preset;
  bool Collecting = false;
  for (const TToken& T : Tokens) {
    if (T.Is(TXMLTokenKind::EndTag, "colors")) break;
    if (T.Kind == TXMLTokenKind::StartTag) {
      // Decided anew at each start tag, so any other element opened after the preset ends the
      // collecting.
      Collecting = T.Name == "preset" && T.HasAttributes() && LowerCase(T.Get("id")) == Wanted;
      if (Collecting) Preset = TColorPreset{T.Get("id").substr(0, 255), {}};
    } else if (T.Kind == TXMLTokenKind::EmptyTag && Collecting && Preset.Entries.size() < MaxPresetEntries) {
      // The group keeps its low eight bits, so 260 becomes 4. Entries past the sixteenth are
      // passed over.
      Preset.Entries.push_back(TColorEntry{uint8_t(T.Int("group")), SkinShift(T.Get("value"))});
    }
  }
  return Preset;
}

// Collects like LoadPresetTokens but without a wanted id, so presets with the same id are listed
// separately.
std::vector<TColorPreset> ListPresetTokens(const std::vector<TToken>& Tokens) {
  std::vector<TColorPreset> Presets;
  bool Collecting = false;
  for (const TToken& T : Tokens) {
    if (T.Is(TXMLTokenKind::EndTag, "colors")) break;
    if (T.Kind == TXMLTokenKind::StartTag) {
      Collecting = T.Name == "preset" && T.HasAttributes();
      // Tested when a 32nd preset starts, so the 31st still receives its entries.
      if (Collecting && Presets.size() == MaxListedPresets) break;
      if (Collecting) Presets.push_back(TColorPreset{T.Get("id").substr(0, 255), {}});
    } else if (T.Kind == TXMLTokenKind::EmptyTag && Collecting && Presets.back().Entries.size() < MaxPresetEntries) {
      // Collecting becomes true together with a push, so back() has an element here.
      Presets.back().Entries.push_back(TColorEntry{uint8_t(T.Int("group")), SkinShift(T.Get("value"))});
    }
  }
  return Presets;
}

}  // namespace

// Runs the passes over one shared token list and returns a description in any case; callers must
// look at Usable and Error to know whether the skin can be used.
TSkinDescription ReadSkinDescription(std::string_view Xml) {
  TSkinDescription Skin;
  const std::vector<TToken> Tokens = Tokenize(Xml);
  TMenuBuilder(Tokens, Skin).Run();
  TWindowReader Windows(Skin);
  for (const TToken& T : Tokens)
    if (!Windows.Take(T)) break;
  // Covers a text without any element; a wrong element has already set an error of its own.
  if (!Skin.RootFound && Skin.Error.empty()) Skin.Error = "no <Quavix3.Skin> root element";
  ReadInfoTokens(Tokens, Skin.Info, Skin.InfoComplete);
  Skin.Presets = ListPresetTokens(Tokens);
  return Skin;
}

// Checks neither the root element nor its version, so it also yields presets of a skin that
// ReadSkinDescription marks unusable.
TColorPreset LoadColorPreset(std::string_view Xml, std::string_view Theme) {
  return LoadPresetTokens(Tokenize(Xml), Theme);
}

std::vector<TColorPreset> ListColorPresets(std::string_view Xml) { return ListPresetTokens(Tokenize(Xml)); }

// On false, Info holds what was read up to the end of the text; its earlier content is lost either
// way.
bool ReadSkinInfo(std::string_view Xml, TSkinInfo& Info) {
  bool Complete = false;
  ReadInfoTokens(Tokenize(Xml), Info, Complete);
  return Complete;
}

}  // namespace qx
