// The rich-edit control's content from markup (the grammar of WDLParseMarkup in <wendle/wendle.h>).
#pragma once

#include <plat/win/winuser.h>
#include <wendle/wendle.h>

// Replaces the control's whole text with the markup's runs: bold and italic as parsed, the markup's
// colour or the control's automatic colour. FALSE for a null markup or a window that is not there.
WENDLE_API BOOL WDLSetRichTextFromMarkup(HWND richEdit, const char* markup);
