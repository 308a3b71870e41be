// One menu's share of a frame's input, in the order of its steps: the layout editor, the
// popups the game state forces open, a hidden menu, the main menu's clicks that lead from
// screen to screen, cancelling, the Escape key, the hit test under an open popup,
// dragging, the clicked button's links and action, held buttons, the tooltip, minimising,
// and the building-information window's end rule.
//
// Every hit test uses the point where the cursor stood before this frame's movement (the
// cursor less the doubled movement the mouse made), and a dragged element moves by that
// movement, so that it follows the cursor pixel for pixel.
#include <strings.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/camera_view.h"
#include "app/core/game_clock.h"
#include "app/core/game_state.h"
#include "app/core/root_path.h"
#include "app/core/sound_manager.h"
#include "colony/economy.h"
#include "colony/messages.h"
#include "colony/missions.h"
#include "gamedata/building_types.h"
#include "platform/base/checked_convert.h"
#include "ui/colony_actions.h"
#include "ui/main_menu_actions.h"
#include "ui/menu_actions.h"
#include "ui/menu_input.h"

Button* DraggedButton = nullptr;
std::int32_t SummaryShown = 0;
float ButtonRepeatTime = 0.0f;

namespace {

constexpr int kEscapeKey = 1;  // DirectInput's code
constexpr BYTE kKeyDown = 0x80;
constexpr float kLeaveViewClimb = 10.0f;
constexpr float kAboveBuilding = 6.0f;

MissionOutcomeSource& OutcomeSource() {
  static MissionOutcomeSource source;
  return source;
}

bool Elapsed(float since, float periodMs) { return std::fabs(GameClock - since) > periodMs; }

float Fraction(int pixels, std::int32_t screen) {
  return screen != 0 ? static_cast<float>(pixels) / static_cast<float>(screen) : 0.0f;
}

bool NamedAnyCase(const UiElement& element, const char* name) { return strcasecmp(element.name, name) == 0; }

// A popup the game state holds open: shown and put on top when it appears. Put on top
// every frame, it would hide the popup opened over it and reset every other menu's
// buttons in each frame (the build menu's list could never stay open under it).
void HoldPopupOpen(Menu& menu, MenuList& menus) {
  if (menu.state != kMenuHidden) return;
  menu.state = kMenuShown;
  menu.linkDepth = 0;
  if (menus.head != &menu) ShowMenu(&menu, menus);
}

// The menus in list order as the call begins; showing one on top moves it in the list.
std::vector<Menu*> MenusInOrder(const MenuList& menus) {
  std::vector<Menu*> order;
  for (Menu* m = menus.head; m != nullptr; m = m->next) order.push_back(m);
  return order;
}

// Escape inside a building: the view from inside ends, the eye over the building.
void LeaveInsideView(BYTE* keyState) {
  FoundTreasureType = -1;
  InsideBuildingMode = 0;
  keyState[kEscapeKey] = 0;
  const MapCell* cell = CursorMapCell();
  if (cell == nullptr) return;
  if (cell->typeIndex >= 0 && cell->typeIndex < BuildingTypeCount) {
    CameraEye.y = static_cast<float>(cell->MAP_TIP_POLJA) * kLevelHeight + BuildingTypes[cell->typeIndex]->height +
                  kAboveBuilding;
    CameraTarget.y = CameraEye.y - 1.0f;
  } else {
    CameraEye.y += kLeaveViewClimb;
  }
}

// Escape with no tool: the load and save window opens with the saved games listed, and
// every other menu that is not on by default closes.
void OpenLoadSaveWindow(MenuList& menus, BYTE* keyState) {
  for (Menu* m : MenusInOrder(menus)) {
    if (!Named(*m, "load_save")) {
      if (!m->onByDefault) HideMenu(*m);
      continue;
    }
    keyState[kEscapeKey] = 0;
    m->state = kMenuShown;
    m->linkDepth = 0;
    ShowMenu(m, menus);
    PlayInterfaceSound("open.wav");
    EnterGameFolder("save_game");
    m->FillFileList("*.sav");
    EnterRootFolder();
    SaveGameName[0] = '\0';
    TextEntryActive = 1;
  }
}

// The menus that the clicked button opens; the last of them goes on top.
void OpenLinkedMenus(const Button& clicked, MenuList& menus, std::int32_t* clickFlag) {
  Menu* last = nullptr;
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    if (!m->HasEnableLink(clicked.name)) continue;
    m->state = kMenuShown;
    m->linkDepth = 0;
    if (clickFlag != nullptr) *clickFlag = 0;  // the click is spent for the menus after
    if (NamedAnyCase(*m, "personnel")) SelectedPersonnel = -1;
    if (NamedAnyCase(*m, "comments")) {
      Comments.Scroll(0);
      Comments.ExpireMessages();
    }
    if (NamedAnyCase(*m, "production")) OpenProductionWindow(*m);
    last = m;
  }
  if (last != nullptr) ShowMenu(last, menus);
}

// The linked buttons of the menu: its default buttons back as they were, and those the
// clicked button switches on shown one link deeper.
void ShowLinkedButtons(Menu& menu, const Button& clicked) {
  for (Button* b = menu.buttons; b != nullptr; b = b->next) {
    if (!b->onByDefault) continue;
    b->state = kButtonNormal;
    b->linkDepth = 0;
  }
  for (Button* b = menu.buttons; b != nullptr; b = b->next) {
    if (!b->HasEnableLink(clicked.name)) continue;
    b->state = kButtonNormal;
    b->linkDepth = clicked.linkDepth + 1;
  }
}

}  // namespace

// ---- Shared helpers ----

void SetMissionOutcomeSource(MissionOutcomeSource source) { OutcomeSource() = std::move(source); }

MissionOutcome CurrentMissionOutcome() {
  if (OutcomeSource()) return OutcomeSource()();
  return MissionOutcome{CampaignMissions.GetResult(), CampaignMissions.HasCurrent()};
}

bool ButtonRepeatDue() {
  if (!Elapsed(ButtonRepeatTime, kButtonRepeatMs)) return false;
  ButtonRepeatTime = GameClock;
  return true;
}

bool Named(const UiElement& element, const char* name) { return std::strcmp(element.name, name) == 0; }

void HideMenu(Menu& menu) {
  menu.state = kMenuHidden;
  menu.linkDepth = 0;
}

void HideButton(Button& button) {
  button.state = kButtonHidden;
  button.linkDepth = 0;
}

void HideUnlessDefault(Menu& menu) {
  if (!menu.onByDefault) HideMenu(menu);
}

void CloseNonDefaultMenusAndButtons(MenuList& menus) {
  for (Menu* m = menus.head; m != nullptr; m = m->next) {
    if (!m->onByDefault) {
      HideMenu(*m);
      continue;
    }
    for (Button* b = m->buttons; b != nullptr; b = b->next)
      if (!b->onByDefault) HideButton(*b);
  }
}

void ListStockedGoods() {
  for (std::int32_t i = 0; i < Economy.resourceCount; ++i)
    Economy.resources[i].listed = Economy.resources[i].stock > 0.0f ? 1 : 0;
  for (std::int32_t i = 0; i < Economy.treasureCount; ++i)
    Economy.treasures[i].listed = Economy.treasures[i].stock > 0.0f ? 1 : 0;
}

void PlayInterfaceSound(const char* wave) {
  if (GameSoundManager != nullptr) GameSoundManager->Play2D(wave, 0, -1, 0, GUID_NULL, 1);
}

MapCell* CursorMapCell() {
  return CellAt(TruncateToRange<std::int32_t>(CursorCell.row), TruncateToRange<std::int32_t>(CursorCell.column));
}

// ---- The input's steps ----

std::int32_t Menu::HandleInput(int cursorX, int cursorY, int dx2, int dy2, std::int32_t* clickFlag,
                               std::int32_t leftHeld, std::int32_t rightHeld, std::int32_t middleClick, MenuList& menus,
                               BYTE* keyState, float* keyPressTime) {
  const int px = cursorX - dx2, py = cursorY - dy2;
  const std::int32_t click = clickFlag != nullptr ? *clickFlag : 0;
  const float moveX = Fraction(dx2, UiScreenWidth), moveY = Fraction(dy2, UiScreenHeight);

  // 1. The layout editor: hovering picks a button, holding drags it, the release drops it.
  if (LayoutEditMode) {
    if (state == kMenuHidden) return 0;
    if (!leftHeld) {
      Button* picked = HitTest(px, py, click, 0);
      if (picked != nullptr) DraggedButton = picked;
      ActiveMenuId = id;
      if (click) DraggedButton = nullptr;
    } else if (DraggedButton != nullptr && ActiveMenuId == id) {
      DraggedButton->x += moveX;
      DraggedButton->y += moveY;
    }
    return 1;
  }

  // 2. The popups the game state holds open.
  if (InMainMenu == 0) {
    const MissionOutcome mission = CurrentMissionOutcome();
    if (mission.result == 0 && Requests.HasMessage()) {
      if (Named(*this, "special_requests")) {
        HoldPopupOpen(*this, menus);
      } else if (!onByDefault) {
        return 1;  // blocked while the request waits
      }
    }
    const char* endPopup = mission.result < 0 ? "mission_failed" : "mission_complete";
    // The summary counts as open from the frame it is opened: opened from the end popup, it
    // moves to the end of the list, and the menus before it would otherwise see it closed
    // for one walk and hold the popup open over it, which closes it again.
    const Menu* summary = menus.Find("summary");
    const bool summaryOpen = SummaryShown != 0 || (summary != nullptr && summary->state != kMenuHidden);
    if (mission.result != 0) {
      if (Named(*this, "summary")) {
        SummaryShown = state;
      } else {
        // The end popup stays once the summary is closed; everything else closes.
        const bool endPopupHeld = mission.current && !summaryOpen && Named(*this, endPopup);
        if (!onByDefault && !endPopupHeld) HideMenu(*this);
        if (summaryOpen) return 1;
      }
    }
    if (mission.current && !summaryOpen && mission.result != 0) {
      if (!Named(*this, endPopup)) return 1;
      HoldPopupOpen(*this, menus);
    }
  }
  if (ToolMode == -3 && Named(*this, "treasure")) {
    state = kMenuShown;
    linkDepth = 0;
  }
  if (Named(*this, "inf") && MapExists()) {
    if (ToolMode != 0) {
      HideMenu(*this);
      return 0;
    }
    if (const MapCell* cell = CursorMapCell()) {
      if (cell->typeIndex < 0) {
        HideMenu(*this);
        return 0;
      }
      state = kMenuShown;
      linkDepth = 0;
    }
  }
  if (InMainMenu == 0 && Named(*this, "cross")) {
    state = InsideBuildingMode ? kMenuShown : kMenuHidden;
    onByDefault = InsideBuildingMode ? 1 : 0;  // the cancels leave it alone while inside
  }

  // 3. A hidden menu takes nothing.
  if (state == kMenuHidden) {
    if (ActivePopupMenu == this) ActivePopupMenu = nullptr;
    return 0;
  }

  Button* hit = nullptr;
  if (InMainMenu == 1) {
    // 4. The main menu: a click on a button that opens a screen leaves this one.
    hit = HitTest(px, py, click, leftHeld);
    if (hit != nullptr && hit->state == kButtonClicked) {
      // The main menu's own actions run first; several of them end the call.
      const std::int32_t own = RunMainMenuAction(*this, *hit, menus);
      if (own != kGoOn) return own;
      for (Menu* m = menus.head; m != nullptr; m = m->next) {
        if (!m->HasEnableLink(hit->name)) continue;
        m->state = kMenuShown;
        m->linkDepth = 0;
        ShowMenu(m, menus);
        HideMenu(*this);
        PlayInterfaceSound("open.wav");
        return 2;
      }
    }
    if (state == kMenuHidden && !onByDefault) return 0;
  } else {
    // 5. Cancel: the right button held with no tool, or a middle click.
    if ((rightHeld && ToolMode == 0) || middleClick) {
      SelectedBuildingType = -1;
      ToolMode = 0;
      ActiveMenuId = -1;
      FoundTreasureType = -1;
      TextEntryActive = 0;
      HideUnlessDefault(*this);
      if (Named(*this, "production")) CloseProductionWindow(*this);
      ActivePopupMenu = nullptr;
      ResetButtons(*this);
    }

    // 6. Escape, in the first menu of the walk that gets here.
    if ((keyState[kEscapeKey] & kKeyDown) != 0 && Elapsed(keyPressTime[kEscapeKey], kEscapeRepeatMs)) {
      keyPressTime[kEscapeKey] = GameClock;
      if (InsideBuildingMode) {
        LeaveInsideView(keyState);
      } else if (ToolMode == 0) {
        OpenLoadSaveWindow(menus, keyState);
      } else {
        ToolMode = 0;
        SelectedBuildingType = 0;
        CloseNonDefaultMenusAndButtons(menus);
      }
      return 1;
    }

    // 7. The hit test; an open popup covers the menus under it.
    Menu* popup = ActivePopupMenu;
    if (popup != nullptr && popup != this) {
      const bool covered = popup->ContainsPoint(px, py) || popup->HitTest(px, py, click, leftHeld) != nullptr;
      if (!covered) hit = HitTest(px, py, click, leftHeld);
    } else {
      hit = HitTest(px, py, click, leftHeld);
    }
  }

  // 8. Dragging: a held button moves its draggable menu too; never past the screen's edge.
  const bool cursorInside =
      cursorX >= 1 && cursorX <= UiScreenWidth - 2 && cursorY >= 1 && cursorY <= UiScreenHeight - 2;
  if (((hit != nullptr && !hit->clickable) || ContainsPoint(px, py)) && leftHeld && cursorInside &&
      (clickable || MenuDragMode)) {
    x += moveX;
    y += moveY;
  }

  // 9. to 13. The button under the point.
  if (hit != nullptr) {
    const std::int32_t hitState = hit->state;
    if (hitState == kButtonClicked && !minimised) {
      Economy.ComputeExpenses();
      if (hit->clickable && !Named(*hit, "button_x") && !Named(*hit, "desc_x")) PlayInterfaceSound("open.wav");
      ShowLinkedButtons(*this, *hit);
      OpenLinkedMenus(*hit, menus, clickFlag);
      const std::int32_t result = RunClickedAction(*this, *hit, menus);
      if (result != kGoOn) return result;
    }
    if (hitState == kButtonHeld && !minimised) {
      RunHeldAction(*hit);
      if (ButtonRepeatDue()) RunRepeatedAction(*this, *hit, menus);
    }
    const bool sizeButton = Named(*hit, "minimize") || Named(*hit, "maximize");
    if (hitState > kButtonNormal && (!minimised || sizeButton))
      std::snprintf(PendingTooltip, sizeof PendingTooltip, "%s", hit->tooltip);
    if (hitState == kButtonClicked && sizeButton) {
      PlayInterfaceSound("min.wav");
      SetMinimized(minimised ? 0 : 1);
    }
  }

  // 14. The building-information window leaves an empty cell.
  if (Named(*this, "inf") && ToolMode == 0 && MapExists()) {
    const MapCell* cell = CursorMapCell();
    if (cell != nullptr && cell->typeIndex < 0) HideMenu(*this);
  }
  return ContainsPoint(px, py) || hit != nullptr ? 1 : 0;
}
