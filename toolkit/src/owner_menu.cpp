/*
 * Measures and draws owner-drawn menu items and finds the item for a mnemonic key. The item data
 * of each entry is the address of an OwnerMenuItem, and a null address is drawn as a separator. In
 * the text, '&' marks the mnemonic and a tab splits off a right-aligned part; measuring drops both
 * characters, drawing splits at the tab, and the key search reads the letter after '&'.
 */
#include <toolkit/owner_menu.h>

#include <cctype>
#include <cstring>
#include <string>

namespace toolkit {

namespace {

const OwnerMenuItem* ItemOf(ULONG_PTR data) { return reinterpret_cast<const OwnerMenuItem*>(data); }

std::string Stripped(const char* text) {
  std::string out;
  if (!text) return out;
  // "&Open\tCtrl+O" becomes "OpenCtrl+O", so both parts count towards the width but the markers do
  // not.
  for (const char* p = text; *p; ++p)
    if (*p != '&' && *p != '\t') out += *p;
  return out;
}

}  // namespace

void MeasureOwnerMenuItem(MEASUREITEMSTRUCT& mis, const Appearance& appearance) {
  const OwnerMenuItem* item = ItemOf(mis.itemData);
  const std::string text = Stripped(item ? item->text : nullptr);
  HDC dc = GetDC(HWND{});
  HGDIOBJ old = appearance.font() ? SelectObject(dc, appearance.font()) : HGDIOBJ{};
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(HWND{}, dc);
  const bool header = item && (item->flags & kMenuItemHeader);
  // Drawing keeps 20 pixels free on the left and 10 on the right, so of these 38 pixels 8 remain
  // as a gap between the two parts. A header has no such margins.
  mis.itemWidth = static_cast<UINT>(size.cx + (header ? 0 : 38));
  mis.itemHeight = static_cast<UINT>(size.cy + (header ? 0 : 2));
}

void DrawOwnerMenuItem(const DRAWITEMSTRUCT& dis, const Appearance& appearance, HIMAGELIST images) {
  HDC dc = dis.hDC;
  if (!dc) return;
  // Both ways out restore this level, which undoes the font and colours selected below.
  const int saved = SaveDC(dc);
  const OwnerMenuItem* item = ItemOf(dis.itemData);
  RECT r = dis.rcItem;
  if (!item) {
    // A separator: the field brush and an etched line along the middle.
    if (appearance.brush(3)) FillRect(dc, &r, appearance.brush(3));
    // A separator from 0 to 8 gets a line rectangle from 3 to 5, of which BF_TOP draws the upper
    // edge.
    RECT line{r.left, (r.top + r.bottom) / 2 - 1, r.right, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    RestoreDC(dc, saved);
    return;
  }
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
  SelectObject(dc, (dis.itemState & ODS_DEFAULT) ? appearance.bold_font() : appearance.font());
  if (item->flags & kMenuItemFullWidth) {
    RECT menu{};
    // The clip box serves as the menu's width here, so the row may reach beyond its own item
    // rectangle.
    GetClipBox(dc, &menu);
    r.right = r.left + (menu.right - menu.left) + 6;
  }
  // Brush 4 is the selected look. A disabled full-width row keeps brush 3 even when selected.
  const HBRUSH brush = appearance.brush(selected && !((item->flags & kMenuItemFullWidth) && disabled) ? 4 : 3);
  if (brush) FillRect(dc, &r, brush);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : appearance.colour(9));
  SetBkColor(dc, appearance.colour(selected ? 6 : 5));
  SetBkMode(dc, TRANSPARENT);
  const std::string text = item->text ? item->text : "";
  if (item->flags & kMenuItemHeader) {
    RECT t = r;
    DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    RECT t{r.left + 20, r.top, r.right - 10, r.bottom};
    const size_t tab = text.find('\t');
    // Without a tab, npos makes substr return the whole text.
    const std::string left = text.substr(0, tab);
    DrawTextA(dc, left.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::string::npos) {
      const std::string right = text.substr(tab + 1);
      DrawTextA(dc, right.c_str(), -1, &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  if ((item->flags & kMenuItemImage) == kMenuItemImage && images)
    ImageList_Draw(images, item->image, dc, r.left, r.top, 0);
  RestoreDC(dc, saved);
}

LRESULT OwnerMenuChar(HMENU menu, char ch) {
  const int count = GetMenuItemCount(menu);
  // The cast matters for characters above 127: tolower is undefined for negative values other than
  // EOF.
  const int wanted = std::tolower(static_cast<unsigned char>(ch));
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    const OwnerMenuItem* item = ItemOf(info.dwItemData);
    if (!item || !item->text) continue;
    // The last '&' counts, so in "A && &B" the key is B. An '&' at the very end names no key.
    const char* amp = std::strrchr(item->text, '&');
    if (!amp || !amp[1]) continue;
    if (std::tolower(static_cast<unsigned char>(amp[1])) == wanted)
      return MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
  }
  // 0 means MNC_IGNORE: the system drops the key and beeps.
  return 0;
}

}  // namespace toolkit
