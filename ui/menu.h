// The 2-D interface: one list of menus, each with its buttons. Menus and buttons hold only
// their layout (a rectangle in screen fractions, flags, links) and their state; every image,
// text and action is chosen by the element's name elsewhere. Rectangles are fractions of the
// screen (pixel = fraction x UiScreenWidth or UiScreenHeight); a button's position is
// relative to its menu's.
//
// The images of the menus ("menu_graphics") are kept in one texture cache shared by every
// element: elements that use the same file share one entry and one texture. A menu's images
// are loaded at its first draw and released for whole groups of menus when the game changes
// mode, every 200 seconds for the hidden game menus, and all at once with the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/screen_drawing.h"
#include "platform/gfx/d3d8.h"

class BitmapFont;
class Button;
class Menu;
struct MenuList;

constexpr int kUiNameSize = 256;          // element names: 255 characters
constexpr int kEnableLinkSlots = 10;      // action buttons that can switch one element on
constexpr int kEnableLinkSize = 64;       // a link: 63 characters
constexpr int kTooltipSize = 512;         // a tooltip: 511 characters
constexpr int kMenuTextureSize = 128;     // a menu's background file name: 127 characters
constexpr int kUiTextureNameSize = 128;   // a cache entry's file name: 127 characters
constexpr int kListRowSize = 260;         // one row of a menu's file list
constexpr int kDefaultVisibleRows = 5;    // list rows a menu shows
constexpr int kLongListVisibleRows = 10;  // the load and save window and the profile screen

// Element states. Menus: 0 hidden, 1 shown. Buttons: -1 hidden, 0 normal, 1 hovered, 2 held,
// 3 clicked.
constexpr std::int32_t kMenuHidden = 0;
constexpr std::int32_t kMenuShown = 1;
constexpr std::int32_t kButtonHidden = -1;
constexpr std::int32_t kButtonNormal = 0;
constexpr std::int32_t kButtonHovered = 1;
constexpr std::int32_t kButtonHeld = 2;
constexpr std::int32_t kButtonClicked = 3;

// The screen size the fractions are taken of (the device's, given at every device creation
// and reset).
extern std::int32_t UiScreenWidth;
extern std::int32_t UiScreenHeight;
// The id the next element gets (the first gets 0).
extern std::int32_t NextUiElementId;
// The last popup shown, and its id (the menu input also keeps the menu of a dragged button
// here).
extern Menu* ActivePopupMenu;
extern std::int32_t ActiveMenuId;
// Written by the menu input while a button is under the cursor; drawn and cleared by the
// menus that show tooltips.
extern char PendingTooltip[kTooltipSize];
// The last row given by Menu::GetListRow.
extern char ListRowText[kListRowSize];

class UiElement {
 public:
  UiElement();

  void SetName(const char* text);
  // Whether the pixel (px, py) lies in the rectangle (placed at the origin's fractions):
  // left and top edges inside, right and bottom edges outside.
  bool ContainsPoint(int px, int py) const { return ContainsPointAt(px, py, 0.0f, 0.0f); }
  bool ContainsPointAt(int px, int py, float originX, float originY) const;
  // Stores an action button's name in the first empty link slot; nothing when every slot is
  // used or the name does not fit a slot whole (a cut name could match another button).
  // True when it was stored.
  bool AddEnableLink(const char* actionButton);
  // True when the name is not empty and one slot holds it exactly.
  bool HasEnableLink(const char* actionButton) const;

  std::int32_t id;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  char name[kUiNameSize] = {};
  std::int32_t state = 0;
  // Buttons: has an "on" image, shown while hovered, held or clicked. Menus: may be dragged.
  std::int32_t clickable = 0;
  // Index into the texture cache: the menu's background or the button's "on" image; -1 none.
  std::int32_t textureIndex = -1;
  std::int32_t onByDefault = 0;
  char enableLinks[kEnableLinkSlots][kEnableLinkSize] = {};
  std::int32_t linkDepth = 0;
  // Menus: the background and button images have been loaded.
  std::uint8_t loaded = 0;
};

class Button : public UiElement {
 public:
  void SetTooltip(const char* text);
  // The two images: "<name>_on.bmp" (clickable buttons only) and "<name>_off.bmp".
  void LoadTextures(IDirect3DDevice8* device);
  void ReleaseTextures();
  // One quad of the shown menu at (menuX, menuY), chosen and lit by the button's name.
  void Draw(IDirect3DDevice8* device, float menuX, float menuY);
  // The data text the button's name stands for.
  void DrawData(IDirect3DDevice8* device, float menuX, float menuY, BitmapFont* font, BitmapFont* smallFont,
                std::int32_t visibleRows, std::int32_t listScroll, Menu& menu);

  Button* next = nullptr;
  // Building buttons: the building type the button stands for.
  std::int32_t dataIndex = 0;
  char tooltip[kTooltipSize] = {};
  std::int32_t offTextureIndex = -1;
  std::int32_t enableData = 1;
};

class Menu : public UiElement {
 public:
  // Also clears PendingTooltip.
  Menu();
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // A new button at the end of the list; null (and nothing added) without memory.
  Button* AddButton(const char* buttonName, float bx, float by, float bw, float bh);
  // Deletes the buttons and the file list.
  void DeleteButtons();
  // The first button of that name; null for none.
  Button* FindButton(const char* buttonName) const;
  // Every visible button becomes normal, those under the point hovered (held while the left
  // button is held, clicked in the frame of a click); the last of them in list order is the
  // result. Hidden buttons keep their state.
  Button* HitTest(int px, int py, std::int32_t clickFlag, std::int32_t heldFlag);
  // Reduces the menu to an edge strip (the shorter way across), or gives it back its size.
  void SetMinimized(int on);
  // The file names of the current folder that match the pattern, in name order; a search
  // that finds nothing keeps the previous list.
  void FillFileList(const char* pattern);
  // The file of list row `row` (from listScroll) without its extension; "" past the list.
  const char* GetListRow(int row);

  void LoadBackground(IDirect3DDevice8* device);
  void LoadTextures(IDirect3DDevice8* device);
  void ReloadTextures(IDirect3DDevice8* device);
  void ReleaseTextures();

  void Draw(IDirect3DDevice8* device, BitmapFont* font, BitmapFont* smallFont);
  void DrawTooltip(BitmapFont* font);

  // The menu's share of one frame's input (ui/menu_input.cpp): the cursor, the doubled
  // mouse movement of the frame, the click flag (a linked menu's opening clears it for the
  // menus after), the three buttons, the list, and the key states and press times by
  // DirectInput code. 0: the menu did not take the mouse; 1: it did; 2: it did and changed
  // the screen (the walk stops).
  std::int32_t HandleInput(int cursorX, int cursorY, int dx2, int dy2, std::int32_t* clickFlag, std::int32_t leftHeld,
                           std::int32_t rightHeld, std::int32_t middleClick, MenuList& menus, BYTE* keyState,
                           float* keyPressTime);

  Menu* next = nullptr;
  Button* buttons = nullptr;
  std::int32_t buttonCount = 0;
  std::int32_t enableTooltipText = 0;
  float tooltipPos[2] = {};
  std::int32_t minimised = 0;
  std::int32_t listScroll = 0;
  std::int32_t visibleRows = kDefaultVisibleRows;
  std::int32_t tooltipColour[3] = {255, 20, 20};
  float savedSize[2] = {};
  char texture[kMenuTextureSize] = {};
  std::vector<std::string> fileList;
  std::int32_t fileCount = 0;

 private:
  Button* lastButton_ = nullptr;  // the end of the list, where buttons are added
};

// Every menu of the game in draw order (later menus over earlier ones), which is also the
// order in which they are offered the input. Menus are made by the layout reader and live
// until the end; while the game runs they are only shown, hidden, moved and re-ordered.
struct MenuList {
  MenuList() = default;
  ~MenuList() { Clear(); }
  MenuList(const MenuList&) = delete;
  MenuList& operator=(const MenuList&) = delete;

  // A new menu at the end; null without memory.
  Menu* Append();
  // The first menu of that name; null for none.
  Menu* Find(const char* menuName) const;
  std::int32_t Count() const;
  // Destroys every menu.
  void Clear();

  Menu* head = nullptr;
  // The layout was read whole, up to its end key: only such a list is written back.
  bool layoutComplete = false;
};

// Shows a menu on top: a popup (not on by default) first hides the popup shown before and
// resets the buttons of every other menu; the menu moves to the end of the list and its
// buttons are reset.
void ShowMenu(Menu* menu, MenuList& menus);
// The buttons of a menu as the layout put them: those on by default normal, the others
// hidden; every link depth 0.
void ResetButtons(Menu& menu);

// While the main menu shows none of its screens (names beginning with '_', the title aside), only a window
// that one of them opened and closed itself for (the options, the load and save window), the
// background picture of the screen "_mainmenu" is drawn (without its buttons), so that the
// window stands over the main menu's scene instead of an empty frame. No state changes:
// the hidden screen still takes no input.
void DrawMainMenuBackdrop(IDirect3DDevice8* device, const MenuList& menus);

// The pictures of the skill levels 0 .. count - 1 the profile screen shows (the game
// object's, loaded with its device objects); null: none.
void SetLevelPictures(IDirect3DTexture8* const* pictures, int count);

// Releases the images of the main-menu screens (names beginning with '_'), or of the game's
// menus (the others; with hiddenOnly set, only those not shown).
void ReleaseMainMenuTextures(MenuList& menus);
void ReleaseGameMenuTextures(MenuList& menus, std::int32_t hiddenOnly);

// ---- The texture cache and the quad buffer ----

struct UiTextureEntry {
  char name[kUiTextureNameSize];
  IDirect3DTexture8* texture;
};
// The cache: entries are only added while the device lives; elements keep their indices.
extern std::vector<UiTextureEntry> UiTextureCache;
// The one vertex buffer of four UiVertex every quad of the interface is drawn through.
extern IDirect3DVertexBuffer8* UiQuadBuffer;

// The entry of that file name (any case) into `index`, added when there is none; its
// texture is loaded from "menu_graphics" when it holds none. A name that does not fit an
// entry, or a cache that cannot grow, leaves `index` as it was.
void LookUpUiTexture(IDirect3DDevice8* device, const char* fileName, std::int32_t& index);
// The texture of an entry; null for an index outside the cache or an entry without one.
IDirect3DTexture8* UiTextureAt(std::int32_t index);
// Whether the index names an entry of the cache.
bool IsUiTextureIndex(std::int32_t index);

void CreateUiQuadBuffer(IDirect3DDevice8* device);
// With the device: every texture and the quad buffer released, the cache emptied.
void ReleaseUiTextures();
// At the end: every texture released and the cache emptied.
void FreeUiTextureCache();
// Entries that hold a texture.
std::int32_t CountLoadedUiTextures();

// Writes one quad of the given pixel rectangle, colour and texture span into the quad
// buffer (its corners half a pixel up and left, on the texel grid of a picture the size
// of the rectangle) and draws it as a fan of two triangles with the texture set now.
void DrawUiQuad(IDirect3DDevice8* device, float left, float top, float right, float bottom, D3DCOLOR diffuse,
                float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);
