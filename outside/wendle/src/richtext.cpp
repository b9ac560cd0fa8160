// Rich text from markup: the parsed runs replayed into the rich-edit control, each appended at the end
// with its format set on the empty selection first.
#include <wendle/richtext.h>

#include <plat/win/controls.h>

namespace {

class RichEditSink final : public WDLMarkupSink {
 public:
  explicit RichEditSink(HWND rich) : rich_(rich) {}
  void AddRun(const char* text, int32_t length, const WDLTextStyle& style) override {
    SendMessageA(rich_, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_COLOR;
    cf.dwEffects = (style.bold ? CFE_BOLD : 0) | (style.italic ? CFE_ITALIC : 0) | (style.hasColor ? 0 : CFE_AUTOCOLOR);
    cf.crTextColor = style.hasColor ? style.color : 0;
    SendMessageA(rich_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    const std::string run(text, static_cast<size_t>(length < 0 ? 0 : length));
    SendMessageA(rich_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(run.c_str()));
  }

 private:
  HWND rich_;
};

}  // namespace

BOOL WDLSetRichTextFromMarkup(HWND richEdit, const char* markup) {
  if (!markup || !IsWindow(richEdit)) return FALSE;
  SetWindowTextA(richEdit, "");
  RichEditSink sink(richEdit);
  return WDLParseMarkup(markup, sink);
}
