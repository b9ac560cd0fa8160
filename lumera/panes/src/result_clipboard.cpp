/*
 * Formats result rows as text and puts text on the clipboard. ClipboardResultText joins the blocks
 * from ClipboardBlock with a blank line between them and skips rows whose values are all empty.
 */
#include <lumera/panes/result_clipboard.h>

#include <plat/win/clipboard.h>

#include <cstring>

namespace lumera {

std::string ClipboardBlock(const ClipboardRow& row) {
  std::string block;
  for (const auto& [title, value] : row)
    if (!value.empty()) block += title + ":\t" + value + "\r\n";
  return block;
}

std::string ClipboardResultText(const std::vector<ClipboardRow>& rows) {
  std::string text;
  for (const ClipboardRow& row : rows) {
    const std::string block = ClipboardBlock(row);
    if (block.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += block;
  }
  return text;
}

bool CopyTextToClipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  // Empty text still clears the clipboard, and the function then returns false.
  EmptyClipboard();
  bool copied = false;
  if (!text.empty()) {
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
      if (auto* bytes = static_cast<char*>(GlobalLock(memory))) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        copied = SetClipboardData(CF_TEXT, memory) != HGLOBAL{};
      }
      // After a successful SetClipboardData the system owns the memory, so it is freed only on
      // failure.
      if (!copied) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return copied;
}

}  // namespace lumera
