// Verbs: the actions a container asks of an embedded object by number (show, open, the property pages),
// and the one call that carries them. Only the verb call of the object interface is kept: the container
// names the verb, the message that caused it (may be null), its own window (the owner of anything the
// object shows) and the object's rectangle in it (may be null).
//
// Answers: S_OK when the object carried the verb out; E_NOTIMPL for a negative (predefined) verb the
// object does not offer; OLEOBJ_S_INVALIDVERB for a positive verb it does not know; a failure of the
// action itself as its own error (E_FAIL when a window could not be made).
#pragma once

#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/win/winuser.h>

inline constexpr LONG OLEIVERB_PRIMARY = 0, OLEIVERB_SHOW = -1, OLEIVERB_OPEN = -2, OLEIVERB_HIDE = -3,
                      OLEIVERB_UIACTIVATE = -4, OLEIVERB_INPLACEACTIVATE = -5, OLEIVERB_DISCARDUNDOSTATE = -6,
                      OLEIVERB_PROPERTIES = -7;
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040181;

// {A78D43B6-203F-4653-AD67-66E6264018AA}
inline constexpr IID IID_IOleVerbs = {0xA78D43B6, 0x203F, 0x4653, {0xAD, 0x67, 0x66, 0xE6, 0x26, 0x40, 0x18, 0xAA}};

struct IOleVerbs : IUnknown {
  // Slot 3: carries out verb `verb` (see the answers above).
  virtual HRESULT DoVerb(LONG verb, const MSG* msg, HWND parent, const RECT* rect) = 0;
};
