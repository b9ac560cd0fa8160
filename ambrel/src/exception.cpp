// CQVLException and the library's string table.
#include <ambrel/qvl_exception.h>

#include <algorithm>
#include <cstring>

namespace {

struct StringEntry {
  unsigned int id;
  const char* text;
};

// Entries with printf placeholders are patterns: whoever formats one must pass arguments of
// matching type and order. Lookup is by ID, so the order of the entries does not matter, but IDs
// must stay unique because the first match wins.
constexpr StringEntry kStrings[] = {
    {4401, "CQVLMgr object required when initializing CQVLBase."},
    {4403, "Ambrel version %d.%02d"},
    {4404, "Ambrel bad cache"},
    {4405, "Ambrel option not implemented."},
    {4407, "For file %s expected %s version %d but found version %g"},
    {4410, "Error: SpLoc files contain overlapping useful mag ranges."},
    {4411, "For file %s expected %s timestamp %ld but found timestamp %ld in data."},
    {4413, "Placename file (%s) was sorted for %s but the local environment is %s."},
    {4414, "Warning! "},
    {4415, "Lookup errors may occur unless you change your regional setting to %s in the Windows Control Panel."},
    {4416, "Validity test failure for type %lu (%s)."},
    {4417, "ZIP Code"},
    {4418, "Standard Area Code and Exchange"},
    {4419, "Standard Point"},
    {4420, "Search was aborted because route was too long for the range specified (out of memory)."},
    {4421, "Standard City/Town"},
    {4422, "For file %s the header field %s holds %lu but must be from %lu to %lu."},
};

}  // namespace

// An unknown ID gives an empty string, not an error; an exception built from it then reports FALSE
// from GetErrorMessage.
CString QVLLoadString(unsigned int id) {
  for (const StringEntry& e : kStrings)
    if (e.id == id) return CString(e.text);
  return CString();
}

// The table text is taken as it stands, placeholders included. A message with values has to be
// formatted first and passed to the text constructor.
CQVLException::CQVLException(unsigned int id) : m_strText(QVLLoadString(id)) {}
CQVLException::CQVLException(const char* text) : m_strText(text) {}
CQVLException::CQVLException(const CQVLException& other) : CException(other), m_strText(other.m_strText) {}
CQVLException::~CQVLException() = default;

// Cuts the text to fit and always terminates it once the arguments are accepted: "Warning! " in a
// buffer of 5 becomes "Warn". An empty message still writes the terminator but returns FALSE.
BOOL CQVLException::GetErrorMessage(char* buffer, UINT size, UINT* /*helpContext*/) {
  if (size == 0 || buffer == nullptr) return FALSE;
  // size - 1 cannot wrap around, since a size of 0 has already returned.
  size_t n = std::min<size_t>(static_cast<size_t>(m_strText.GetLength()), size - 1);
  std::memcpy(buffer, m_strText.str().data(), n);
  buffer[n] = '\0';
  return m_strText.IsEmpty() ? FALSE : TRUE;
}
