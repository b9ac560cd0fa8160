/*
 * Builds the find control's dialog and its four panes as templates in code and registers them,
 * with their strings and icons, under the current module. The template functions only return data;
 * RegisterFindControlResources passes it to the resource registry, once, guarded by a flag.
 * LumeraControlString triggers that registration itself before looking up a string, so its callers
 * need no set-up call, but code that opens one of the dialogs directly has to register first.
 * Window code finds controls by the numeric ids given here, so an id has to change on both sides
 * together.
 */
#include <lumera/component/lumera_component.h>
#include <lumera/resources/find_resources.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/icon.h>

#include <mutex>

namespace lumera {

namespace {

// Common base of the control styles. A control whose style lacks WS_VISIBLE is still created, but
// stays unseen until the window code shows it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The system does not paint owner-drawn buttons: the parent receives WM_DRAWITEM and has to draw
// face, caption and focus itself.
constexpr DWORD kOwnerDrawButton = kChild | WS_TABSTOP | BS_OWNERDRAW;
constexpr DWORD kCheckBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kSeparator = kChild | SS_ETCHEDHORZ;
// There is no WS_TABSTOP, so the Tab key passes over these text boxes, though their text can still
// be selected with the mouse.
constexpr DWORD kRichBox = kChild | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER;
// LVS_SHAREIMAGELISTS means the list does not destroy its image lists when it closes, so whoever
// creates them must. LVS_SHOWSELALWAYS keeps the selection visible while a button has the focus.
constexpr DWORD kResultList = kChild | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER | WS_TABSTOP;
// This kind only lets the user pick an entry, while kDropCombo also accepts typed text. The height
// of 100 units that the templates give both kinds includes the open list, not just the closed box.
constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kDropCombo = kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;

// Gives the panes one size, 362 x 53 units, so that they can take the same place in the find
// control. Unlike the control itself, a pane has no WS_VISIBLE and starts hidden.
// WS_EX_CONTROLPARENT lets the Tab key move into the pane's controls from the window around it.
plat::DialogTemplate Pane(std::vector<plat::DialogItemTemplate> items) {
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 362;
  t.cy = 53;
  t.items = std::move(items);
  return t;
}

plat::DialogTemplate FindControl() {
  plat::DialogTemplate t;
  t.style = WS_CHILD | WS_VISIBLE;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 422;
  t.cy = 56;
  // In every item of these templates the last four numbers are x, y, width and height in dialog
  // units. The order of the items is also the Tab order: Results comes before Radar here although
  // it lies lower, at y 42 against 28.
  t.items = {
      {"Button", "QuickSearch", 427, kOwnerDrawButton, 0, 1, 1, 47, 13},
      {"Button", "Advanced", 428, kOwnerDrawButton, 0, 1, 14, 47, 13},
      {"Button", "Results", 429, kOwnerDrawButton, 0, 1, 42, 54, 13},
      {"Button", "Radar", 430, kOwnerDrawButton, 0, 1, 28, 47, 13},
  };
  return t;
}

plat::DialogTemplate QuickSearchPane() {
  // Rich text box 434 and list 445 both start at (130, 0) and both carry WS_VISIBLE, so the
  // template does not choose between them. The list ends at x 334, which leaves room for the
  // paging buttons at 346. Controls 436, 438 and 431 have the same ids and places in the Advanced
  // and Results panes. Other ids change meaning from pane to pane: 434 is a text box here and the
  // Interrupt button in the Radar pane, so a control must be looked up in its own pane.
  return Pane({
      {"ComboBox", "", 435, kDropCombo, 0, 1, 11, 124, 100},
      {"Button", "SelTag", 436, kOwnerDrawButton, 0, 1, 25, 16, 14},
      {"Button", "ClrTag", 438, kOwnerDrawButton, 0, 18, 25, 16, 14},
      {"Button", "MapTags", 431, kCheckBox, 0, 1, 40, 73, 8},
      {"Button", "Search", 433, kOwnerDrawButton, 0, 79, 25, 45, 11},
      {"Button", "Go To", 452, kOwnerDrawButton, 0, 79, 37, 45, 11},
      {"RICHEDIT", "", 434, kRichBox, 0, 130, 0, 225, 45},
      {"Static", "Search For:", 432, kLabel, 0, 1, 1, 124, 8},
      {"Static", "", 443, kSeparator, 0, 127, 0, 1, 49},
      {"SysListView32", "List1", 445, kResultList, 0, 130, 0, 204, 45},
      {"Button", "Up2", 447, kOwnerDrawButton, 0, 346, 0, 12, 12},
      {"Button", "Up", 448, kOwnerDrawButton, 0, 346, 11, 12, 12},
      {"Button", "Dn", 449, kOwnerDrawButton, 0, 346, 22, 12, 12},
      {"Button", "Dn2", 450, kOwnerDrawButton, 0, 346, 33, 12, 12},
  });
}

plat::DialogTemplate AdvancedPane() {
  // Clear (426) and Results (451) occupy the same rectangle, and only Results starts visible,
  // which is why Clear spells out its style without WS_VISIBLE. The ids of the five field labels
  // run from 416 to 420, but their boxes are 415, 421, 423, 424 and 425, so a box cannot be found
  // by adding a fixed offset to its label's id.
  return Pane({
      {"Static", " Find:", 410, kLabel, 0, 1, 2, 28, 8},
      {"ComboBox", "", 412, kDropList, 0, 30, 0, 94, 100},
      {"Static", " Within:", 411, kLabel, 0, 1, 15, 28, 8},
      {"ComboBox", "", 413, kDropList, 0, 30, 13, 94, 100},
      {"Button", "SelTag", 436, kOwnerDrawButton, 0, 1, 25, 16, 14},
      {"Button", "ClrTag", 438, kOwnerDrawButton, 0, 18, 25, 16, 14},
      {"Button", "MapTags", 431, kCheckBox, 0, 1, 40, 73, 8},
      {"Button", "Search", 422, kOwnerDrawButton, 0, 79, 25, 45, 11},
      {"Button", "Clear", 426, WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 0, 79, 37, 45, 11},
      {"Button", "Results", 451, kOwnerDrawButton, 0, 79, 37, 45, 11},
      {"Static", "Field 1", 416, kLabel, 0, 130, 2, 40, 8},
      {"ComboBox", "", 415, kDropCombo, 0, 171, 0, 60, 100},
      {"Static", "Field 2", 417, kLabel, 0, 130, 15, 40, 8},
      {"ComboBox", "", 421, kDropCombo, 0, 171, 13, 60, 100},
      {"Static", "Field 3", 418, kLabel, 0, 130, 28, 40, 8},
      {"ComboBox", "", 423, kDropCombo, 0, 171, 26, 60, 100},
      {"Static", "Field 4", 419, kLabel, 0, 234, 2, 40, 8},
      {"ComboBox", "", 424, kDropCombo, 0, 275, 0, 60, 100},
      {"Static", "Field 5", 420, kLabel, 0, 234, 15, 40, 8},
      {"ComboBox", "", 425, kDropCombo, 0, 275, 13, 60, 100},
      {"RICHEDIT", "", 414, kRichBox, 0, 130, 40, 228, 13},
      {"Static", "", 443, kSeparator, 0, 127, 0, 1, 49},
  });
}

plat::DialogTemplate ResultsPane() {
  // List 403 covers the same rectangle as list 445 of the QuickSearch pane, with the four paging
  // buttons again at its right. Label 402 lies inside the frame of group box 401. The texts of 400
  // and 402 appear as written until the window sets others. Text box 444 fills the gap between
  // ClrTag, which ends at x 34, and the buttons that start at x 80.
  return Pane({
      {"SysListView32", "List1", 403, kResultList, 0, 130, 0, 204, 45},
      {"Button", "SelTag", 436, kOwnerDrawButton, 0, 1, 25, 16, 14},
      {"Button", "ClrTag", 438, kOwnerDrawButton, 0, 18, 25, 16, 14},
      {"Button", "MapTags", 431, kCheckBox, 0, 1, 40, 73, 8},
      {"Button", "Go To", 405, kOwnerDrawButton | BS_DEFPUSHBUTTON, 0, 80, 37, 45, 11},
      {"Button", "New Search", 453, kOwnerDrawButton, 0, 80, 25, 45, 11},
      {"Static", "result count here", 400, kLabel, 0, 1, 1, 124, 8},
      {"Button", "", 401, kChild | BS_GROUPBOX, 0, 0, 7, 126, 17},
      {"Static", "input hint here", 402, kLabel, 0, 4, 13, 120, 8},
      {"Button", "Up2", 406, kOwnerDrawButton, 0, 346, 0, 12, 12},
      {"Button", "Up", 407, kOwnerDrawButton, 0, 346, 11, 12, 12},
      {"Button", "Dn", 408, kOwnerDrawButton, 0, 346, 22, 12, 12},
      {"Button", "Dn2", 409, kOwnerDrawButton, 0, 346, 33, 12, 12},
      {"Static", "", 443, kSeparator, 0, 127, 0, 1, 49},
      {"RICHEDIT", "", 444, kChild | ES_MULTILINE | ES_READONLY | ES_CENTER, 0, 37, 24, 40, 14},
  });
}

plat::DialogTemplate RadarPane() {
  // This is a mask to combine with &, not a style to add with |: it clears WS_VISIBLE and keeps
  // every other bit.
  constexpr DWORD kHidden = ~WS_VISIBLE;
  constexpr DWORD kNumber = kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER;
  // UDS_AUTOBUDDY attaches each up-down control to the control just before it in the template, so
  // 468 must directly follow edit 463 and 472 must follow edit 460. Another item placed between
  // them would become the buddy. UDS_SETBUDDYINT then writes the position into that edit as a
  // number.
  constexpr DWORD kUpDown = kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
  // Several hidden controls share space with visible ones. The group from 475 to 461 lies over the
  // result list and the controls beside it, list 308 lies over combo box 470, and Interrupt waits
  // next to Search, so showing one set means hiding the other. Info has WS_GROUP and Directions
  // follows it without, which makes the two radio buttons exclude each other; they have to stay
  // adjacent and in this order.
  return Pane({
      {"Button", "Radar Search Control", 457, (kChild | BS_GROUPBOX) & kHidden, 0, 0, 0, 126, 53},
      {"Static", "Search For", 474, kLabel, 0, 2, 2, 40, 8},
      {"ComboBox", "", 470, kDropList, 0, 44, 0, 80, 100},
      {"SysListView32", "", 308,
       (kChild | LVS_SMALLICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP) &
           kHidden,
       0, 44, 0, 80, 24},
      {"Button", "Repeat Search Every", 471, kCheckBox, 0, 2, 14, 70, 8},
      {"Edit", "", 463, kNumber, 0, 74, 13, 20, 10},
      {"msctls_updown32", "", 468, kUpDown, 0, 94, 13, 8, 10},
      {"Static", "min", 469, kLabel, 0, 104, 14, 16, 8},
      {"Static", "Search Area", 459, kLabel, 0, 2, 26, 40, 8},
      {"Edit", "", 460, kNumber, 0, 44, 25, 24, 10},
      {"msctls_updown32", "", 472, kUpDown, 0, 68, 25, 8, 10},
      {"Static", "", 473, kLabel, 0, 78, 26, 40, 8},
      {"Button", "Search", 433, kOwnerDrawButton, 0, 2, 38, 45, 11},
      {"SysListView32", "", 462,
       kChild | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS | WS_BORDER |
           WS_TABSTOP,
       0, 130, 0, 110, 45},
      {"Button", "Recenter", 405, kOwnerDrawButton, 0, 244, 0, 48, 11},
      {"Button", "Insert Stop", 406, kOwnerDrawButton, 0, 244, 12, 48, 11},
      {"RICHEDIT", "", 465, kRichBox, 0, 296, 0, 62, 45},
      {"Button", "Info", 466, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 244, 26, 48, 8},
      {"Button", "Directions", 467, kChild | BS_AUTORADIOBUTTON, 0, 244, 36, 48, 8},
      {"RICHEDIT", "", 475, (kChild | ES_MULTILINE | ES_READONLY) & kHidden, 0, 130, 0, 225, 10},
      {"Static", "", 476, kLabel & kHidden, 0, 130, 11, 225, 8},
      {"msctls_progress32", "", 480, kChild & kHidden, 0, 130, 21, 180, 8},
      {"Static", "", 477, kLabel & kHidden, 0, 312, 21, 40, 8},
      {"Static", "", 461, kLabel & kHidden, 0, 130, 31, 225, 8},
      {"Button", "Interrupt", 434, kOwnerDrawButton & kHidden, 0, 50, 38, 45, 11},
  });
}

void RegisterIcons() {
  // 115 is left out because RegisterLumeraResources supplies that icon.
  for (UINT id : {110u, 111u, 112u, 113u, 114u, 116u}) {
    plat::win::IconResource icon;
    icon.sizes.push_back(plat::win::IconPicture{16, 16, {}, {}});
    plat::win::RegisterIcon(plat::this_module(), id, std::move(icon));
  }
}

}  // namespace

void RegisterFindControlResources() {
  static std::once_flag once;
  // Threads that arrive during the first call wait until it has finished. If the function throws,
  // the flag stays unset and the next call runs it again from the start. Nothing called in here
  // may come back to RegisterFindControlResources or LumeraControlString, since entering call_once
  // again on the same flag would deadlock.
  std::call_once(once, [] {
    RegisterLumeraResources();  // string 299 and icon 115
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, 105, FindControl());
    plat::res::RegisterDialog(module, 106, QuickSearchPane());
    plat::res::RegisterDialog(module, 107, AdvancedPane());
    plat::res::RegisterDialog(module, 108, ResultsPane());
    plat::res::RegisterDialog(module, 109, RadarPane());
    // Callers format many of these texts, so the number, order and type of the placeholders are
    // part of each id's contract: 210 takes the keywords, 312 the keywords and then the category,
    // and 367 two integers and a text. Singular and plural have separate ids, as with 221 and 210
    // or 250 and 251. Strings 323 to 326 begin with a space because they fit the %s directly after
    // "coordinate" in 237 and 321: 323 gives "a coordinate ("47.6062, -122.3321") and then press".
    plat::res::RegisterStrings(
        module,
        {
            {202, "Find %s"},
            {203, "Find %s within %s"},
            {204, "Click <b>Search</b> or press the ENTER key to select from <b>%s</b> categories."},
            {205, "Go To"},
            {206, "Speak"},
            {209, "Performs simple searches."},
            {210, "Matching keywords: <b>%s</b>. "},
            {211, "Provides advanced search options."},
            {212, "To search <b>%s</b>, click <b>Search</b> or press the ENTER key on your keyboard."},
            {213, "Displays most recent search results."},
            {214, "<b><color=0x000000FF>No categories match your keywords.</color></b> Try using different word(s), "
                  "shorter word(s), or use <b>or</b> to separate words."},
            {215, "Searches for points of interest while tracking with a GPS device."},
            {219, "Current route is uncalculated.\nClick the <b>%s</b> tab to calculate your route."},
            {220, "Click the <b>%s</b> tab to create a route."},
            {221, "Matching keyword: <b>%s</b>."},
            {227, "Type a city, state or a street address."},
            {229, "Type a city, state or a street address."},
            {230, "<b>Your QuickSearch was not clear.</b>  Please modify any incorrect fields. <b>To see the closest "
                  "results,</b> click the <b>Search</b> button or press the ENTER key."},
            {231, "Performs the search."},
            {232, "Shows or hides all MapTags."},
            {235, "You can browse results, starting with <b>%s</b>."},
            {237, "Type a place name (\"Seattle, WA\" or \"Denver\"), a street address (\"1600 Main Street\"), a ZIP "
                  "Code (\"98101\"), or a coordinate%s and then press the ENTER key on your keyboard or click "
                  "<b>Search</b>. Finally, right-click a result for additional options."},
            {238, "Describes last search."},
            {239, "Describes last search."},
            {240, "Describes last search."},
            {241, "%s results for:"},
            {242, "Select to highlight. Double-click to center. Click header to sort."},
            {243, "Deletes selected MapTag(s)."},
            {244, "Deletes all MapTags."},
            {245, "Click to select and move MapTags on the map."},
            {246, "Click to finish your MapTag changes."},
            {248, "Centers the map on the selected item."},
            {249, "No %s results for:"},
            {250, "One %s result for:"},
            {251, "%s %s results for:"},
            {268, "Only %s of your %s results can be listed at one time.\nSort the results differently by clicking the "
                  "header of a column."},
            {270, "Unable to map the requested data\nbecause of insufficient address information."},
            {271, "Moves to previous page of results."},
            {272, "Moves back one result."},
            {273, "Moves to next page of results."},
            {274, "Moves forward one result."},
            {275, "Select to highlight. Double-click to center."},
            {276, "Delete all MapTags?"},
            {277, "Choose what you are searching for."},
            {278, "Choose the region to search."},
            {279, "Choose what you are searching for."},
            {280, "Choose the region to search."},
            {282, "Performs the search."},
            {283, "Clears the current search input fields."},
            {288, "Add MapTag"},
            {289, "Places MapTags on the map for the selected items."},
            {292, "Please enter a valid search string."},
            {298, "Copy to Clipboard"},
            {300, "<b>An exact match for your QuickSearch was not found.</b>  Please modify any incorrect fields. "
                  "<b>To see the closest results,</b> click the <b>Search</b> button or press the ENTER key."},
            {301, "Go To"},
            {302, "Add Tags"},
            {303, "\n\nYour QuickSearch found no results."},
            {304, "\n\nYour Advanced search found no results."},
            {305, "Select All"},
            {307, "\n\nYour Advanced search for <b>%s</b> found no results."},
            {311, "QuickSearch cannot understand your search.  Try again following\none of the examples shown, or "
                  "use <b>Advanced</b> to try a more specific search."},
            {312, "Matching keywords: <b>%s</b> are in the category <b>%s</b>. "},
            {313, "Matching keyword: <b>%s</b> is in the category <b>%s</b>. "},
            {314, "Display most recent Advanced results."},
            {315, "Return to Advanced search dialog."},
            {321, "Type a name (\"New York\" or \"Paris, France\" or \"Louvre\"), or a coordinate%s and then press the "
                  "ENTER key on your keyboard or click <b>Search</b>. Finally, right-click a result for additional "
                  "options."},
            {322, "Info"},
            {323, " (\"47.6062, -122.3321\")"},
            {324, " (\"10T 550200 5272700\")"},
            {325, " (\"WA N 1270000 230000\")"},
            {326, " (\"10TET5020072700\")"},
            {327, "Set as Start"},
            {328, "Set as Finish"},
            {329, "Insert as Stop"},
            {330, "Choose the type of destinations to find."},
            {331, "Gas Stations"},
            {332, "Truck/RV Stop/Service"},
            {333, "Restaurants"},
            {334, "Fast Food"},
            {335, "Accommodations"},
            {336, "Amusements/Recreation"},
            {337, "Exit Services"},
            {338, "Find routes to all of your requested destinations of interest."},
            {339, "Select a search distance."},
            {340, "Select a valid search distance."},
            {341, "Distance must be no more than %s."},
            {342, "Finding Routes From Map Center"},
            {343, "Finding Routes from GPS"},
            {344, "<b>No results from search.</b>"},
            {346, "Click INTERRUPT to list items found so far."},
            {348, "Searching..."},
            {349, "Recenter map on route to selected destination."},
            {351, "Inserts selected destination into your Active Route."},
            {352, "ATMs"},
            {353, "Destinations will appear in the list to the left.  Select a destination to view details "
                  "or directions here."},
            {356, "Show directions to selected destination."},
            {357, "Show description of selected destination."},
            {358, "GPS position is unavailable.  Radar search will use current map center."},
            {359, "Do not show this warning again."},
            {360, "<b><i>Routed to exit. Distance from exit unknown. </b></i>"},
            {361, "Enter number of minutes for automatically repeating search."},
            {362, "Insert stop at <b>%s</b> into route <b>%s</b>?"},
            {363, "Interrupt"},
            {366, "Preparing..."},
            {367, "Found %d of %d (%s)"},
            {368, "Sorting..."},
            {372, "Automatically repeats search."},

        });
    RegisterIcons();
  });
}

// Registering on every call makes the lookup work whatever code runs first; after the first time
// it costs only the check of the flag. An unknown id gives an empty string and no error, so a
// caller that needs the text has to test for that.
std::string LumeraControlString(uint32_t id) {
  RegisterFindControlResources();
  return plat::res::FindString(plat::this_module(), id).value_or(std::string());
}

}  // namespace lumera
