/*
 * Builds the menus and their buttons as two levels of linked lists, tests the mouse position
 * against them, and supplies their pictures and quads. Elements hold indices into a shared texture
 * cache, not textures, so a picture can be released and loaded again under the same index while
 * the cache keeps its entries. Showing a menu moves it to the end of the list, so list order
 * decides what lies on top. The quad buffer has to be created before anything is drawn, since
 * drawing without it does nothing. The menu, popup, tooltip and list-row globals are shared state.
 */
#include "ui/menu.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/core/d3d_helpers.h"
#include "app/core/game_state.h"
#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "platform/files/files.h"
#include "ui/menu_input.h"

std::int32_t UiScreenWidth = 640;
std::int32_t UiScreenHeight = 480;
std::int32_t NextUiElementId = 0;
Menu* ActivePopupMenu = nullptr;
std::int32_t ActiveMenuId = 0;
char PendingTooltip[kTooltipSize] = {};
char ListRowText[kListRowSize] = {};

std::vector<UiTextureEntry> UiTextureCache;
IDirect3DVertexBuffer8* UiQuadBuffer = nullptr;

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
// All four corners get the same value, so texture coordinates run evenly across a quad, without
// perspective.
constexpr float kUiRhw = 0.5f;
constexpr float kTexelAlignment = 0.5f;
// A minimised menu keeps a strip this wide (of the screen) along its left or top edge.
constexpr float kMinimisedWidth = 0.025f;
// At 640 x 480 both strips come to 16 pixels: 0.025 x 640 across and 0.033333335 x 480 down.
constexpr float kMinimisedHeight = 0.033333335f;
constexpr const char* kMenuGraphicsFolder = "menu_graphics";

// Null counts as empty text, and a text that is too long is cut to capacity - 1 characters, always
// with its terminator.
void CopyBounded(char* field, size_t capacity, const char* text) {
  if (text == nullptr) text = "";
  std::snprintf(field, capacity, "%s", text);
}

bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    // The casts matter: tolower is undefined for a negative char, which a letter outside ASCII can
    // be.
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // Reached when at least one text has ended, so a mere prefix does not count as equal.
  return *a == *b;
}

// Loads one cache entry's texture under a file name of the current folder.
void LoadEntry(IDirect3DDevice8* device, UiTextureEntry& entry, const char* fileName) {
  if (device == nullptr) return;
  IDirect3DTexture8* texture = nullptr;
  if (SUCCEEDED(LoadTextureKeyed(device, fileName, &texture, kOpaqueBlack, 1))) entry.texture = texture;
}

// Frees the picture but keeps the entry, so the indices held by other elements still name the same
// file and the next lookup loads it again.
void ReleaseEntryTexture(std::int32_t index) {
  if (IsUiTextureIndex(index)) ReleaseAndClear(UiTextureCache[static_cast<size_t>(index)].texture);
}

void ReleaseAllEntries() {
  for (UiTextureEntry& entry : UiTextureCache) ReleaseAndClear(entry.texture);
  UiTextureCache.clear();
  UiTextureCache.shrink_to_fit();
}

}  // namespace

// ---- Elements ----

UiElement::UiElement() : id(NextUiElementId++) {}

void UiElement::SetName(const char* text) { CopyBounded(name, sizeof name, text); }

bool UiElement::ContainsPointAt(int px, int py, float originX, float originY) const {
  const float width = static_cast<float>(UiScreenWidth), height = static_cast<float>(UiScreenHeight);
  const float fx = static_cast<float>(px), fy = static_cast<float>(py);
  // With originX 0, x 0.25 and w 0.5 on a 640-pixel screen, pixels 160 to 479 are inside and 480
  // is not, so two elements that share an edge do not both claim a pixel.
  return fx >= width * (originX + x) && fx < width * (originX + x + w) && fy >= height * (originY + y) &&
         fy < height * (originY + y + h);
}

bool UiElement::AddEnableLink(const char* actionButton) {
  if (actionButton == nullptr || std::strlen(actionButton) >= kEnableLinkSize) return false;
  for (char* slot : enableLinks) {
    if (slot[0] == '\0') {
      CopyBounded(slot, kEnableLinkSize, actionButton);
      return true;
    }
  }
  return false;
}

bool UiElement::HasEnableLink(const char* actionButton) const {
  // An unused slot is an empty string, so without this test an empty name would match it.
  if (actionButton == nullptr || actionButton[0] == '\0') return false;
  for (const char* slot : enableLinks)
    if (std::strcmp(slot, actionButton) == 0) return true;
  return false;
}

void Button::SetTooltip(const char* text) { CopyBounded(tooltip, sizeof tooltip, text); }

void Button::LoadTextures(IDirect3DDevice8* device) {
  // Room for the longest name, 255 characters, with "_off.bmp" and the terminator. The cache takes
  // file names of up to 127 characters, so a button name may have at most 119 for its "_off.bmp"
  // picture to be looked up.
  char file[kUiNameSize + 16];
  if (clickable) {
    std::snprintf(file, sizeof file, "%s_on.bmp", name);
    LookUpUiTexture(device, file, textureIndex);
  }
  std::snprintf(file, sizeof file, "%s_off.bmp", name);
  LookUpUiTexture(device, file, offTextureIndex);
}

void Button::ReleaseTextures() {
  ReleaseEntryTexture(textureIndex);
  ReleaseEntryTexture(offTextureIndex);
  textureIndex = -1;
  offTextureIndex = -1;
}

// ---- Menus ----

Menu::Menu() { PendingTooltip[0] = '\0'; }

Menu::~Menu() { DeleteButtons(); }

// Appends in constant time through lastButton_, which is null exactly while the list is empty; in
// that case the new button becomes the head. The order of adding is the order in which HitTest
// walks the buttons.
Button* Menu::AddButton(const char* buttonName, float bx, float by, float bw, float bh) {
  Button* button = new (std::nothrow) Button;
  if (button == nullptr) return nullptr;
  button->SetName(buttonName);
  button->x = bx;
  button->y = by;
  button->w = bw;
  button->h = bh;
  (lastButton_ != nullptr ? lastButton_->next : buttons) = button;
  lastButton_ = button;
  ++buttonCount;
  return button;
}

void Menu::DeleteButtons() {
  while (buttons != nullptr) {
    Button* next_button = buttons->next;
    delete buttons;
    buttons = next_button;
  }
  // Left as it was, this would point at a deleted button and the next AddButton would write its
  // link there.
  lastButton_ = nullptr;
  buttonCount = 0;
  fileList.clear();
  fileCount = 0;
}

Button* Menu::FindButton(const char* buttonName) const {
  for (Button* b = buttons; b != nullptr; b = b->next)
    if (std::strcmp(b->name, buttonName) == 0) return b;
  return nullptr;
}

// Sets the state of the visible buttons afresh on each call. Where two buttons overlap, both take
// the hovered, held or clicked state, but only the later one is returned.
Button* Menu::HitTest(int px, int py, std::int32_t clickFlag, std::int32_t heldFlag) {
  Button* hit = nullptr;
  for (Button* b = buttons; b != nullptr; b = b->next) {
    if (b->state < 0) continue;
    b->state = kButtonNormal;
    if (!b->ContainsPointAt(px, py, x, y)) continue;
    b->state = kButtonHovered;
    if (heldFlag) b->state = kButtonHeld;
    // Tested after the held flag, so a click wins when both flags are set in the same frame.
    if (clickFlag) b->state = kButtonClicked;
    hit = b;
  }
  return hit;
}

void Menu::SetMinimized(int on) {
  // The size is saved only on the change to minimised. A second call with on set would otherwise
  // save the strip as the size to give back.
  if (on && !minimised) {
    savedSize[0] = w;
    savedSize[1] = h;
    // Compares screen fractions, not pixels: a menu of 0.5 x 0.25 becomes 0.025 wide and keeps its
    // height, and equal fractions also shrink the width.
    if (w >= h) {
      w = kMinimisedWidth;
    } else {
      h = kMinimisedHeight;
    }
    minimised = 1;
  } else if (!on && minimised) {
    w = savedSize[0];
    h = savedSize[1];
    minimised = 0;
  }
}

void Menu::FillFileList(const char* pattern) {
  std::vector<std::string> found;
  for (const DirEntry& entry : ListMatching(pattern))
    if (!entry.isDirectory) found.push_back(entry.name);
  if (found.empty()) return;
  fileList = std::move(found);
  fileCount = static_cast<std::int32_t>(fileList.size());
}

// The result lies in the shared ListRowText, so it holds only until the next call; copy it to keep
// it.
const char* Menu::GetListRow(int row) {
  ListRowText[0] = '\0';
  // Widened before adding, so that a large row plus the scroll cannot overflow. With listScroll 3,
  // row 2 is file 5.
  const long long index = static_cast<long long>(row) + listScroll;
  if (index < 0 || index >= fileCount || index >= static_cast<long long>(fileList.size())) return ListRowText;
  CopyBounded(ListRowText, sizeof ListRowText, fileList[static_cast<size_t>(index)].c_str());
  const size_t length = std::strlen(ListRowText);
  // Cuts four characters whatever they are, so "town.sav" gives "town". A name of four characters
  // or fewer stays whole.
  if (length > 4) ListRowText[length - 4] = '\0';
  return ListRowText;
}

void Menu::LoadBackground(IDirect3DDevice8* device) {
  LookUpUiTexture(device, texture, textureIndex);
  // Set even if no picture was found, so a missing file is not searched for again at every
  // LoadTextures call.
  loaded = 1;
}

void Menu::LoadTextures(IDirect3DDevice8* device) {
  if (loaded) return;
  LoadBackground(device);
  for (Button* b = buttons; b != nullptr; b = b->next) b->LoadTextures(device);
  loaded = 1;
}

void Menu::ReloadTextures(IDirect3DDevice8* device) {
  // Menus that never loaded are left to their first LoadTextures. For the others the lookups write
  // the indices anew, which is needed once the cache has been emptied.
  if (!loaded) return;
  LoadBackground(device);
  for (Button* b = buttons; b != nullptr; b = b->next) b->LoadTextures(device);
}

void Menu::ReleaseTextures() {
  loaded = 0;
  ReleaseEntryTexture(textureIndex);
  textureIndex = -1;
  for (Button* b = buttons; b != nullptr; b = b->next) b->ReleaseTextures();
}

// ---- The list ----

Menu* MenuList::Append() {
  Menu* menu = new (std::nothrow) Menu;
  if (menu == nullptr) return nullptr;
  Menu** end = &head;
  while (*end != nullptr) end = &(*end)->next;
  *end = menu;
  return menu;
}

Menu* MenuList::Find(const char* menuName) const {
  for (Menu* m = head; m != nullptr; m = m->next)
    if (std::strcmp(m->name, menuName) == 0) return m;
  return nullptr;
}

std::int32_t MenuList::Count() const {
  std::int32_t count = 0;
  for (Menu* m = head; m != nullptr; m = m->next) ++count;
  return count;
}

void MenuList::Clear() {
  while (head != nullptr) {
    Menu* next_menu = head->next;
    // Cleared before the delete, so that the global does not outlive the menu it points to.
    if (ActivePopupMenu == head) ActivePopupMenu = nullptr;
    if (DraggedButton != nullptr) DraggedButton = nullptr;  // it may be one of these buttons
    delete head;
    head = next_menu;
  }
  layoutComplete = false;
}

void ResetButtons(Menu& menu) {
  for (Button* b = menu.buttons; b != nullptr; b = b->next) {
    b->state = b->onByDefault ? kButtonNormal : kButtonHidden;
    b->linkDepth = 0;
  }
}

// A popup replaces the one shown before, while a menu that is on by default appears without
// touching the popup. Showing the current popup again hides it for a moment and then sets it back
// to shown.
void ShowMenu(Menu* menu, MenuList& menus) {
  if (menu == nullptr) return;
  if (!menu->onByDefault) {
    if (ActivePopupMenu != nullptr) {
      ActivePopupMenu->state = kMenuHidden;
      ActivePopupMenu->linkDepth = 0;
      for (Menu* other = menus.head; other != nullptr; other = other->next)
        if (other != menu) ResetButtons(*other);
    }
    ActivePopupMenu = menu;
    ActiveMenuId = menu->id;
  }
  menu->state = kMenuShown;
  menu->linkDepth = 0;
  // In a running game, opening "load_save" turns text entry on and showing any other menu turns it
  // off; in the main menu the flag stays as it was.
  if (InMainMenu == 0) TextEntryActive = std::strcmp(menu->name, "load_save") == 0 ? 1 : 0;

  // To the end of the list, unless it is last already or not in it.
  Menu** link = &menus.head;
  while (*link != nullptr && *link != menu) link = &(*link)->next;
  // Here link is the pointer that led to the menu, either head or the previous menu's next. With
  // A, B, C in the list, showing A gives B, C, A.
  if (*link == menu && menu->next != nullptr) {
    *link = menu->next;
    Menu** end = link;
    while (*end != nullptr) end = &(*end)->next;
    *end = menu;
    // Must follow the move: the old next still points into the list, and leaving it would close
    // the list into a ring that no walk could finish.
    menu->next = nullptr;
  }
  ResetButtons(*menu);
}

void ReleaseMainMenuTextures(MenuList& menus) {
  for (Menu* m = menus.head; m != nullptr; m = m->next)
    if (m->name[0] == '_') m->ReleaseTextures();
}

void ReleaseGameMenuTextures(MenuList& menus, std::int32_t hiddenOnly) {
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    if (m->name[0] == '_') continue;
    // A menu counts as shown when its state is above 0; with hiddenOnly it keeps its pictures.
    if (hiddenOnly && m->state > 0) continue;
    m->ReleaseTextures();
  }
}

// ---- The texture cache ----

bool IsUiTextureIndex(std::int32_t index) { return index >= 0 && static_cast<size_t>(index) < UiTextureCache.size(); }

IDirect3DTexture8* UiTextureAt(std::int32_t index) {
  return IsUiTextureIndex(index) ? UiTextureCache[static_cast<size_t>(index)].texture : nullptr;
}

// Every return after the folder change goes back to the root folder first, as a new one must too.
// The entry stays even when its picture fails to load, so the index is valid and a later lookup
// tries again.
void LookUpUiTexture(IDirect3DDevice8* device, const char* fileName, std::int32_t& index) {
  if (fileName == nullptr || std::strlen(fileName) >= kUiTextureNameSize) return;
  EnterGameFolder(kMenuGraphicsFolder);
  for (size_t i = 0; i < UiTextureCache.size(); ++i) {
    UiTextureEntry& entry = UiTextureCache[i];
    if (!EqualIgnoringCase(entry.name, fileName)) continue;
    index = static_cast<std::int32_t>(i);
    if (entry.texture == nullptr) LoadEntry(device, entry, entry.name);
    // Names match in any case, so the stored and the requested spelling can differ; the second is
    // tried only when the first gave no texture.
    if (entry.texture == nullptr) LoadEntry(device, entry, fileName);
    EnterRootFolder();
    return;
  }
  UiTextureEntry added{};
  CopyBounded(added.name, sizeof added.name, fileName);
  try {
    UiTextureCache.push_back(added);
  } catch (const std::bad_alloc&) {
    EnterRootFolder();
    return;
  }
  index = static_cast<std::int32_t>(UiTextureCache.size() - 1);
  LoadEntry(device, UiTextureCache.back(), fileName);
  EnterRootFolder();
}

void CreateUiQuadBuffer(IDirect3DDevice8* device) {
  // Lets the function be called again without leaking the previous buffer.
  ReleaseAndClear(UiQuadBuffer);
  if (device == nullptr) return;
  if (FAILED(device->CreateVertexBuffer(4 * kUiVertexSize, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                                        kUiVertexFormat, D3DPOOL_SYSTEMMEM, &UiQuadBuffer))) {
    UiQuadBuffer = nullptr;
    return;
  }
  const UiVertex white[4] = {
      {0, 0, 0, kUiRhw, kOpaqueWhite, 0, 0.0f, 0.0f},
      {0, 0, 0, kUiRhw, kOpaqueWhite, 0, 1.0f, 0.0f},
      {0, 0, 0, kUiRhw, kOpaqueWhite, 0, 1.0f, 1.0f},
      {0, 0, 0, kUiRhw, kOpaqueWhite, 0, 0.0f, 1.0f},
  };
  BYTE* target = nullptr;
  if (SUCCEEDED(UiQuadBuffer->Lock(0, sizeof white, &target, 0)) && target != nullptr) {
    std::memcpy(target, white, sizeof white);
    UiQuadBuffer->Unlock();
  }
}

void ReleaseUiTextures() {
  ReleaseAllEntries();
  ReleaseAndClear(UiQuadBuffer);
}

void FreeUiTextureCache() { ReleaseAllEntries(); }

std::int32_t CountLoadedUiTextures() {
  std::int32_t count = 0;
  for (const UiTextureEntry& entry : UiTextureCache) count += entry.texture != nullptr;
  return count;
}

// Rewrites the one shared buffer for each quad, so a quad must be drawn before the next is
// written. The caller sets the texture and render states beforehand; only the vertex format and
// stream are set here.
void DrawUiQuad(IDirect3DDevice8* device, float left, float top, float right, float bottom, D3DCOLOR diffuse, float u0,
                float v0, float u1, float v1) {
  if (device == nullptr || UiQuadBuffer == nullptr) return;
  // The device puts pixel centres on whole coordinates: half a pixel up and left, the quad
  // covers the same pixels and lays each texel of a picture as large as its rectangle on
  // one pixel centre, so the interface's pictures stay sharp.
  left -= kTexelAlignment, right -= kTexelAlignment, top -= kTexelAlignment, bottom -= kTexelAlignment;
  const UiVertex quad[4] = {
      {left, top, 0.0f, kUiRhw, diffuse, 0, u0, v0},
      {right, top, 0.0f, kUiRhw, diffuse, 0, u1, v0},
      {right, bottom, 0.0f, kUiRhw, diffuse, 0, u1, v1},
      {left, bottom, 0.0f, kUiRhw, diffuse, 0, u0, v1},
  };
  BYTE* target = nullptr;
  if (FAILED(UiQuadBuffer->Lock(0, sizeof quad, &target, 0)) || target == nullptr) return;
  std::memcpy(target, quad, sizeof quad);
  UiQuadBuffer->Unlock();
  device->SetVertexShader(kUiVertexFormat);
  device->SetStreamSource(0, UiQuadBuffer, kUiVertexSize);
  // The corners run round the rectangle from the top left, so the fan's two triangles are 0, 1, 2
  // and 0, 2, 3. Another corner order would leave part of the rectangle uncovered.
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}
