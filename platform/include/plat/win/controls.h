// The basic controls: built-in window classes with an in-memory model. They answer their messages and
// send the same notifications, in the same order, as the real controls. Notifications are sent, not
// posted: they reach the parent before the call that caused them returns.
//
// Classes (names compare without case): "Button", "Static", "Edit", "RICHEDIT" and "RichEdit20A",
// "ComboBox", "ListBox", "msctls_updown32", "msctls_progress32", "tooltips_class32", "SysAnimate32".
// A combo box's window is as high as its closed field (21 pixels); the height it is created or sized
// with is kept as the height of its dropped-down list.
//
// Programmatic versus user changes:
//  - WM_SETTEXT on a single-line edit sends EN_UPDATE then EN_CHANGE; on a multi-line edit nothing.
//    EM_REPLACESEL sends both; typing sends both after each change; EN_MAXTEXT when the limit refuses a
//    character (ES_NUMBER refuses non-digits silently, with a beep).
//  - CB_SETCURSEL, CB_SELECTSTRING, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING and WM_SETTEXT send no
//    CBN_. CB_SETCURSEL sets a drop-down combo's edit text to the item; CB_RESETCONTENT empties the list and
//    the edit text. Typing into a drop-down combo's edit sends CBN_EDITUPDATE then CBN_EDITCHANGE. A user
//    pick from the list sends CBN_SELCHANGE (edit text not yet updated), sets the edit text, then
//    CBN_SELENDOK, then CBN_CLOSEUP. An open list closed without a pick (a click on the combo, Escape,
//    the focus leaving) sends CBN_SELENDCANCEL then CBN_CLOSEUP (then CBN_KILLFOCUS when the focus left);
//    Enter closes it with CBN_SELENDOK, CBN_CLOSEUP. Up and Down (in a drop-down list, or in a drop-down
//    combo's edit) select the previous or next item: CBN_SELCHANGE, then the edit shows the item.
//  - BM_SETCHECK and BM_SETSTATE send nothing. A click (mouse down and up inside, or BM_CLICK) on an enabled
//    button sends BN_CLICKED; an auto check box toggles and an auto radio checks itself and unchecks the
//    other auto radios of its WS_GROUP group first. Disabled buttons ignore BM_CLICK.
//  - UDM_SETPOS and UDM_SETRANGE send nothing; with UDS_SETBUDDYINT they write the buddy's text (which
//    sends the buddy's EN_CHANGE). A click on an arrow sends UDN_DELTAPOS (non-zero refuses), sets the
//    position, writes the buddy, sends WM_VSCROLL (SB_THUMBPOSITION, position), and WM_VSCROLL
//    (SB_ENDSCROLL) when the button is released. A step starts from the number typed into a
//    UDS_SETBUDDYINT buddy. With UDS_ARROWKEYS, Up and Down in the buddy step the same way (SB_ENDSCROLL
//    on the key's release).
//  - An edit's limit is 32,767 bytes until EM_LIMITTEXT (0 lifts it).
// Focus: edits send EN_SETFOCUS / EN_KILLFOCUS; a drop-down combo passes the focus to its edit child (id
// 1001) and sends CBN_SETFOCUS / CBN_KILLFOCUS when the focus enters or leaves it.
// Colour messages, asked of the parent just before a control paints: static, group box, check box, radio,
// read-only or disabled edit -> WM_CTLCOLORSTATIC; edit -> WM_CTLCOLOREDIT; push button -> WM_CTLCOLORBTN;
// list box -> WM_CTLCOLORLISTBOX; a combo's edit child asks the combo, which forwards the message unchanged
// (lParam = the edit) to its own parent. The answer is recorded in the control's face.
// Owner-draw buttons: WM_DRAWITEM ODA_DRAWENTIRE when painted, ODA_SELECT with or without ODS_SELECTED when
// pressed or released, ODA_FOCUS when the focus comes or goes; itemState carries ODS_DISABLED and
// ODS_FOCUS. Tooltips: TTN_NEEDTEXTA to the tool's owner with idFrom = the tool window and szText zeroed;
// never more than 79 bytes are read from szText.
#pragma once

#include <plat/win/winuser.h>

// ---- Button ----
inline constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
                       BS_RADIOBUTTON = 4, BS_GROUPBOX = 7, BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 0xB,
                       BS_TYPEMASK = 0xF, BS_MULTILINE = 0x2000;
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                      BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8;
inline constexpr UINT BN_CLICKED = 0;

// ---- Static ----
inline constexpr DWORD SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKRECT = 4,
                       SS_OWNERDRAW = 0xD, SS_BITMAP = 0xE, SS_ETCHEDHORZ = 0x10, SS_TYPEMASK = 0x1F,
                       SS_NOTIFY = 0x100, SS_SUNKEN = 0x1000;
inline constexpr UINT STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173;
inline constexpr UINT IMAGE_BITMAP = 0, IMAGE_ICON = 1;
inline constexpr UINT STN_CLICKED = 0;

// ---- Edit ----
inline constexpr DWORD ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_AUTOVSCROLL = 0x40,
                       ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SCROLLCARET = 0x00B7, EM_GETLINECOUNT = 0x00BA,
                      EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5,
                      EM_SETREADONLY = 0x00CF, EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
                      EN_MAXTEXT = 0x0501;

// ---- Rich edit ----
// Text is kept with "\r" line breaks (positions count one per break); WM_GETTEXT answers "\r\n".
// EM_SETSEL / EM_EXSETSEL with start -1 removes the selection and, with end -1, puts the caret at the
// end (the append idiom). SCF_SELECTION on an empty selection sets the format the next EM_REPLACESEL
// inserts with. EN_CHANGE is sent only with ENM_CHANGE in the event mask; no WM_CTLCOLOR* is asked.
inline constexpr UINT EM_EXGETSEL = 0x0434, EM_EXSETSEL = 0x0437, EM_GETCHARFORMAT = 0x043A,
                      EM_SETBKGNDCOLOR = 0x0443, EM_SETCHARFORMAT = 0x0444, EM_SETEVENTMASK = 0x0445,
                      EM_GETEVENTMASK = 0x043B;
inline constexpr UINT SCF_DEFAULT = 0, SCF_SELECTION = 1, SCF_ALL = 4;
inline constexpr DWORD CFM_BOLD = 1, CFM_ITALIC = 2, CFM_UNDERLINE = 4, CFM_FACE = 0x20000000,
                       CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000u;
inline constexpr DWORD CFE_BOLD = 1, CFE_ITALIC = 2, CFE_UNDERLINE = 4, CFE_AUTOCOLOR = 0x40000000;
inline constexpr DWORD ENM_NONE = 0, ENM_CHANGE = 1;
inline constexpr int LF_FACESIZE = 32;
struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_FACESIZE];
};
struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

// ---- Combo box ----
inline constexpr DWORD CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_AUTOHSCROLL = 0x40,
                       CBS_SORT = 0x100;
inline constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142,
                      CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146,
                      CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149,
                      CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B, CB_FINDSTRING = 0x014C,
                      CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
                      CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_GETDROPPEDSTATE = 0x0157,
                      CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1, CB_ERRSPACE = -2, LB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
                      CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9,
                      CBN_SELENDCANCEL = 10;
inline constexpr int kComboEditId = 1001;

// ---- ComboBoxEx ----
// Messages of the "ComboBoxEx32" class (no model here: the numbers for callers that ask such a window for
// its parts; other classes read 0x0406 and 0x0407 as their own messages).
inline constexpr UINT CBEM_GETCOMBOCONTROL = 0x0406, CBEM_GETEDITCONTROL = 0x0407;

// ---- List box ----
inline constexpr DWORD LBS_NOTIFY = 1, LBS_SORT = 2, LBS_USETABSTOPS = 0x80;
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                      LB_RESETCONTENT = 0x0184, LB_SETCURSEL = 0x0186, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189,
                      LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B, LB_FINDSTRING = 0x018F,
                      LB_SETTABSTOPS = 0x0192, LB_FINDSTRINGEXACT = 0x01A2, LB_GETITEMDATA = 0x0199,
                      LB_SETITEMDATA = 0x019A;
inline constexpr UINT LBN_SELCHANGE = 1;

// ---- Up-down ----
inline constexpr DWORD UDS_SETBUDDYINT = 2, UDS_ALIGNRIGHT = 4, UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20;
inline constexpr UINT UDM_SETRANGE = 0x0465, UDM_GETRANGE = 0x0466, UDM_SETPOS = 0x0467, UDM_GETPOS = 0x0468,
                      UDM_SETBUDDY = 0x0469, UDM_GETBUDDY = 0x046A, UDM_SETRANGE32 = 0x046F,
                      UDM_GETRANGE32 = 0x0470;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

// ---- Progress bar ----
inline constexpr UINT PBM_SETRANGE = 0x0401, PBM_SETPOS = 0x0402, PBM_DELTAPOS = 0x0403, PBM_SETSTEP = 0x0404,
                      PBM_STEPIT = 0x0405, PBM_SETRANGE32 = 0x0406, PBM_GETRANGE = 0x0407, PBM_GETPOS = 0x0408,
                      PBM_SETBARCOLOR = 0x0409, PBM_SETBKCOLOR = 0x2001;
struct PBRANGE {
  int iLow;
  int iHigh;
};

// ---- Tooltip ----
inline constexpr DWORD TTS_ALWAYSTIP = 1;
inline constexpr UINT TTM_ACTIVATE = 0x0401, TTM_SETDELAYTIME = 0x0403, TTM_ADDTOOLA = 0x0404,
                      TTM_DELTOOLA = 0x0405, TTM_RELAYEVENT = 0x0407, TTM_GETTOOLCOUNT = 0x040D,
                      TTM_UPDATETIPTEXTA = 0x040C, TTM_SETMAXTIPWIDTH = 0x0418, TTM_POP = 0x041C;
inline constexpr UINT TTF_IDISHWND = 1, TTF_SUBCLASS = 0x10;
inline constexpr UINT TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;
inline constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
inline LPSTR const LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
};
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using TOOLTIPTEXTA = NMTTDISPINFOA;

// Registers the built-in classes (done on first use of the window layer; calling again is harmless).
namespace plat::win {
PLAT_API void RegisterBuiltinClasses();
}

// ---- Animation ----
// A model of the clip's state only: ACM_OPENA looks the clip up among the module's clip resources (id ->
// frame count); ACM_PLAY with repeat -1 plays for ever (playing until stopped); a finite play shows its
// `to` frame and stops (nothing advances frames without a display). `to` -1 is the last frame.
inline constexpr DWORD ACS_CENTER = 1, ACS_TRANSPARENT = 2, ACS_AUTOPLAY = 4;
inline constexpr UINT ACM_OPENA = 0x0464, ACM_PLAY = 0x0465, ACM_STOP = 0x0466;
namespace plat::win {
struct AnimationState {
  UINT clip = 0;  // 0: closed
  uint32_t frames = 0;
  bool playing = false;
  int repeat = 0;
  int from = 0, to = 0, current = 0;
};
PLAT_API AnimationState GetAnimationState(HWND animate);
}  // namespace plat::win
