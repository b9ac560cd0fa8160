// FormatMessageA for the system's message table (the English texts of the codes the layer produces)
// and LocalFree for the blocks it allocates.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <plat/base/winerror.h>

namespace {

struct SystemText {
  DWORD code;
  const char* text;
};

// The system's English texts, each ending in CR LF as the system's do. "%1" and "%2" are inserts.
constexpr SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, "The data is invalid.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.\r\n"},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.\r\n"},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
    {ERROR_MORE_DATA, "More data is available.\r\n"},
    {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_BADKEY, "The configuration registry key is invalid.\r\n"},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened.\r\n"},
    {ERROR_CANTREAD, "The configuration registry key could not be read.\r\n"},
    {ERROR_CANTWRITE, "The configuration registry key could not be written.\r\n"},
};

// Answers nullptr for a code without a text, which FormatMessageA reports as
// ERROR_MR_MID_NOT_FOUND.
const char* find_text(DWORD code) {
  for (const SystemText& t : kSystemTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

// Replaces %1..%9 by the string arguments. false when an insert has no argument to take.
bool expand_inserts(std::string_view text, DWORD flags, va_list* arguments, std::string& out) {
  // The string arguments in order, taken once each.
  const char* args[9] = {};
  // Counts the arguments already pulled from the va_list; args[0] to args[taken - 1] hold them for
  // reuse.
  int taken = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A '%' at the end of the text, or one not followed by 1 to 9, is ordinary text and is copied
    // as it stands.
    if (c != '%' || i + 1 >= text.size() || text[i + 1] < '1' || text[i + 1] > '9') {
      out += c;
      continue;
    }
    // The digit is one-based and the array zero-based: "%2" gives index 1. The extra step over the
    // digit keeps it from being copied as text on the next round.
    int index = text[i + 1] - '1';
    ++i;
    // The insert stays in the output as written, so a caller can get "%1 is not a valid Win32
    // application." without passing arguments.
    if (flags & FORMAT_MESSAGE_IGNORE_INSERTS) {
      out += '%';
      out += text[i];
      continue;
    }
    if (!arguments) return false;
    if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
      // The va_list* is really an array of pointer-wide values.
      const char* const* array = reinterpret_cast<const char* const*>(arguments);
      // The array carries no length, so the caller must supply at least as many entries as the
      // highest insert in the text.
      args[index] = array[index];
    } else {
      // A va_list can only be read forwards, so everything up to the wanted index is taken and
      // kept. A text with "%2" before "%1" takes two arguments at the first insert and finds
      // args[0] ready at the second. Each one is read as a string pointer, even where the text
      // shows a number.
      while (taken <= index) {
        args[taken] = va_arg(*arguments, const char*);
        ++taken;
      }
    }
    out += args[index] ? args[index] : "";
  }
  return true;
}

// The texts exist in one language only; FormatMessageA refuses other ids with
// ERROR_INVALID_PARAMETER.
bool known_language(DWORD language) {
  return language == 0 || language == 0x400 || language == 0x409 || language == 0x800;
}

}  // namespace

// Answers the text's length without its NUL, or 0 with the reason in the last error. The text is
// built completely in a string first, so a failure leaves the caller's buffer untouched.
DWORD FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD message_id, DWORD language_id, LPSTR buffer,
                     DWORD size, va_list* arguments) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
      !known_language(language_id) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = find_text(message_id);
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::string out;
  if (!expand_inserts(text, flags, arguments, out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD length = static_cast<DWORD>(out.size());
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // When allocating, size is a minimum and not a limit. "Access is denied." with its CR LF has
    // 19 characters, so size 0 gives a block of 20 bytes and size 64 one of 64.
    size_t capacity = std::max<size_t>(out.size() + 1, size);
    char* block = static_cast<char*>(std::malloc(capacity));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // In this mode buffer is really the address of a char pointer, which receives the block; the
    // caller then owns it and gives it back through LocalFree.
    std::memcpy(block, out.c_str(), out.size() + 1);
    *reinterpret_cast<char**>(buffer) = block;
    return length;
  }
  // The NUL needs room too: a text of 19 characters fails with size 19 and fits with size 20.
  if (size < length + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return length;
}

// Must stay paired with the malloc in FormatMessageA. Null is accepted, and the empty handle is
// the Win32 sign of success.
HLOCAL LocalFree(void* mem) {
  std::free(mem);
  return HLOCAL();
}
