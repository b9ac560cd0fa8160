// The composite control's owner-drawn menu items: their item data record, measuring, drawing and the
// mnemonic search of WM_MENUCHAR.
//
// An item whose item data is null is a separator to the painter and an empty text to the measure and
// WM_MENUCHAR (which skips it); nothing dereferences a null item data.
#pragma once

#include <toolkit/appearance.h>

#include <plat/win/gdi.h>
#include <plat/win/menu.h>

#include <cstdint>

namespace toolkit {

inline constexpr uint32_t kMenuItemImage = 0x3;       // 0x1 and 0x2 together: draw the image
inline constexpr uint32_t kMenuItemHeader = 0x4;      // centred text, bare size
inline constexpr uint32_t kMenuItemFullWidth = 0x8;   // widened to the menu's width + 6

// The item data of an owner-drawn menu item (owned by the caller, alive while the menu is shown).
struct OwnerMenuItem {
  uint32_t flags = 0;
  const char* text = nullptr;  // a tab separates the accelerator text
  int32_t image = -1;          // index in the menu image list
};

// WM_MEASUREITEM: the text without '&' and tab characters in font value 1; + 38 wide and + 2 high,
// except header items (bare size).
void MeasureOwnerMenuItem(MEASUREITEMSTRUCT& mis, const Appearance& appearance);
// WM_DRAWITEM for ODT_MENU. The menu's laid-out width is the DC's clip box width.
void DrawOwnerMenuItem(const DRAWITEMSTRUCT& dis, const Appearance& appearance, HIMAGELIST images);
// WM_MENUCHAR: MAKELRESULT(index, MNC_EXECUTE) for the first item whose character after its last '&'
// equals `ch` (both lower-cased); 0 when none.
LRESULT OwnerMenuChar(HMENU menu, char ch);

}  // namespace toolkit
