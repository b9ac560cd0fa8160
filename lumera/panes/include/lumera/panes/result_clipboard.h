// The clipboard text of result rows: for each row a block of "title:\tvalue\r\n" lines, one per column
// whose value is not empty; the blocks of several rows are separated by an empty line ("\r\n" before
// every non-empty block but the first).
#pragma once

#include <plat/win/winuser.h>

#include <string>
#include <utility>
#include <vector>

namespace lumera {

// One row's cells as (column title, value).
using ClipboardRow = std::vector<std::pair<std::string, std::string>>;

std::string ClipboardBlock(const ClipboardRow& row);
std::string ClipboardResultText(const std::vector<ClipboardRow>& rows);

// Puts CP1252 text on the clipboard as CF_TEXT (its bytes and a terminator). The clipboard is opened
// for `owner` and emptied first; an empty text leaves it emptied. False when it cannot be opened, the
// text is empty or the memory cannot be had.
bool CopyTextToClipboard(HWND owner, const std::string& text);

}  // namespace lumera
