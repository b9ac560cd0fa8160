// Resources per module handle: string tables, dialog templates and animation clips.
//
// Each deliverable registers its tables under its own module handle (plat::this_module()) when it is
// loaded; the platform's own resources live under plat::res::PlatformModule(). Strings are Windows-1252
// bytes (markup and bytes such as 0xB0 kept as they are).
#pragma once

#include <plat/win/dialog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::res {

struct StringEntry {
  UINT id;
  const char* text;
};

PLAT_API void RegisterStrings(HMODULE module, const std::vector<StringEntry>& strings);
PLAT_API void RegisterDialog(HMODULE module, UINT id, DialogTemplate tmpl);
// An animation clip: its id and its number of frames.
PLAT_API void RegisterClip(HMODULE module, UINT id, uint32_t frames);
// A cursor resource of the module; LoadCursorA(module, MAKEINTRESOURCEA(id)) answers its handle
// (the same handle every time; never freed). `hot` is the hot spot, kept for the drawing layer.
PLAT_API HCURSOR RegisterCursor(HMODULE module, UINT id, POINT hot = POINT{0, 0});
PLAT_API HCURSOR FindCursor(HMODULE module, UINT id);
// Removes every table of a module (a library being unloaded).
PLAT_API void UnregisterModule(HMODULE module);

PLAT_API std::optional<std::string> FindString(HMODULE module, UINT id);
// The template, copied; empty when the module has none with that id.
PLAT_API std::optional<DialogTemplate> FindDialog(HMODULE module, UINT id);
PLAT_API std::optional<uint32_t> FindClip(HMODULE module, UINT id);
// The search a CString::LoadString makes: the calling module first, then the platform's.
PLAT_API std::optional<std::string> LoadStringSearch(HMODULE caller, UINT id);
PLAT_API HMODULE PlatformModule();

}  // namespace plat::res

// Copies at most size - 1 bytes and terminates; answers the bytes copied. A missing id answers 0 and an
// empty text; size 0 copies nothing. A null buffer asserts.
PLAT_API int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int size);
