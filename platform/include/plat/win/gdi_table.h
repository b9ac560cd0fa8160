// The GDI handle table: typed 32-bit handles with a generation count. Stock objects are never freed.
// The drawing layer registers its object kinds (fonts, brushes, pens, bitmaps, regions) here: it adds
// an object with its OBJ_* type and a payload, and DeleteObject / GetObjectType dispatch on the table.
#pragma once

#include <plat/win/winuser.h>

#include <memory>

namespace plat::win {

struct GdiObject {
  DWORD type = 0;  // OBJ_*
  bool stock = false;
  COLORREF color = 0;  // brushes and pens made here (system colour brushes)
  std::shared_ptr<void> payload;  // the drawing layer's data
  bool owned_by_window = false;    // a window region: DeleteObject refuses it
};

PLAT_API HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> obj);
PLAT_API std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ h);

}  // namespace plat::win
