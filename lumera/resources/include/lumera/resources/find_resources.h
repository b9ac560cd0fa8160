// The find control's and the panes' resources in the deliverable (plat::this_module()): dialog 105 (the
// control) and 106 to 109 (the QuickSearch, Advanced, Results and Radar panes), the strings of their
// tooltips and messages, and the icons 110 to 114 and 116 of the pane buttons. String 299 and icon 115
// are the component's (RegisterLumeraResources) and are registered through it.
//
// Dialog 105, which nothing else gives: 422 x 56 dialog units (the 87-pixel tab column and a 362 x 53
// pane with 3-pixel margins), Arial 8, WS_EX_CONTROLPARENT; the four tab buttons owner-drawn tab stops.
// 427, 428 and 430 are placed by their tab positions when the window starts; 429 keeps the template's
// place, the fourth slot (1, 42, 54 x 13 units: pixels 1, 68 to 82, 89).
#pragma once

#include <cstdint>
#include <string>

namespace lumera {

// Registers the resources once per module.
void RegisterFindControlResources();
// A string of the deliverable's table ("" when missing).
std::string LumeraControlString(uint32_t id);

}  // namespace lumera
