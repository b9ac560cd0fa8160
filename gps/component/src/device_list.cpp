/*
 * Reads receiver descriptions from an XML file into a list of entries looked up by make, and
 * changes those entries in memory. LoadDeviceList drops the previous entries, error and document,
 * checks the path and the file, and then parses with the object as its own error handler;
 * KeepError records what goes wrong and ReadDevice appends one entry for each Device element.
 * GetAt and FindByMake hand out pointers into the list itself, so a change through them or through
 * UpdateDevice is seen by later lookups, and a new load makes such pointers invalid.
 */
#include <gps/component/device_list.h>

#include <plat/base/winerror.h>
#include <plat/sys/debug_output.h>
#include <plat/sys/path.h>
#include <plat/text/codepage.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace gps::component {

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

// The view borrows the parser's text without copying, so it must not outlive the node. Null text
// gives an empty view.
std::u16string_view View(const XMLCh* text) {
  if (!text) return {};
  return std::u16string_view(reinterpret_cast<const char16_t*>(text), xercesc::XMLString::stringLen(text));
}

// An element name as 8-bit text, cut to kMaxNameChars with its terminator.
std::string NameOf(const DOMNode* node) {
  std::string name = plat::utf16_to_cp1252(View(node->getNodeName()));
  if (name.size() > CGpsDeviceList::kMaxNameChars - 1) name.resize(CGpsDeviceList::kMaxNameChars - 1);
  return name;
}

// The element's direct text nodes joined, each kept only when it fits whole in what is left.
std::string ValueOf(const DOMNode* element) {
  std::string value;
  for (const DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() != DOMNode::TEXT_NODE) continue;
    std::string part = plat::utf16_to_cp1252(View(n->getNodeValue()));
    // A piece that does not fit is skipped, but a later, shorter one may still be taken. If the
    // limit were 100 and 90 bytes were held, a piece of 10 would be dropped (90 + 10 + 1 is 101)
    // and one of 9 kept.
    if (value.size() + part.size() + 1 > CGpsDeviceList::kMaxValueBytes) continue;
    value += part;
  }
  return value;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first so that std::equal does not read past the end of b. The casts are
  // needed because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The result points into the caller's text; a text of blanks only becomes empty.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool OneOf(std::string_view field, std::initializer_list<std::string_view> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view a) { return EqualNoCase(field, a); });
}

}  // namespace

// Skips blanks, takes one optional sign and reads digits up to the first other character: "12ab"
// gives 12, while "abc" and null give 0.
int32_t AtoiText(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // The cap keeps v from overflowing however many digits follow. It lies one above INT32_MAX so
    // that "-2147483648" keeps its exact value, while the same digits without the sign are clamped
    // to 2147483647.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

CGpsDeviceList::CGpsDeviceList() = default;

// The document is released in the destructor's body, while m_xerces and the other members still
// exist.
CGpsDeviceList::~CGpsDeviceList() { ReleaseDocument(); }

void CGpsDeviceList::ReleaseDocument() {
  if (m_document) {
    m_document->release();
    m_document = nullptr;
  }
}

// Only the first error's text is kept, because later ones are often just its consequences; m_error
// is set by each of them.
void CGpsDeviceList::KeepError(const xercesc::SAXParseException& e) {
  m_error = true;
  if (!m_firstError.empty()) return;
  m_firstError = "line " + std::to_string(e.getLineNumber()) + ", column " + std::to_string(e.getColumnNumber()) +
                 ": " + plat::utf16_to_cp1252(View(e.getMessage()));
}

// The result is false in all cases, so a caller can report and leave in a single return statement.
bool CGpsDeviceList::Refuse(const std::string& shown, const std::string& why) {
  OutputDebugStringA(("GPS device list " + shown + ": " + why + "; no receiver make is listed").c_str());
  return false;
}

// The old list is gone even when the load fails, and m_path keeps the path that was tried.
bool CGpsDeviceList::LoadDeviceList(const std::string& path) {
  m_path = path;
  m_entries.clear();
  m_error = false;
  m_firstError.clear();
  ReleaseDocument();
  if (!m_xerces.ok()) return false;

  plat::MappedPath mapped = plat::map_path(path);
  if (mapped.error == ERROR_ACCESS_DENIED) return Refuse(mapped.path, "a folder on its way may not be searched");
  if (mapped.error != 0) return Refuse(mapped.path, "its folder cannot be found");
  struct stat st {};
  // Checking the file before the parser sees it lets a missing, unreachable or empty file be
  // reported as such and not as damaged XML.
  if (::stat(mapped.path.c_str(), &st) != 0)
    return Refuse(mapped.path, errno == ENOENT ? std::string("the file is missing")
                                               : std::string("the file cannot be reached: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Refuse(mapped.path, "not a file");
  if (st.st_size == 0) return Refuse(mapped.path, "the file is empty");
  try {
    // Declared before the parser so that it is destroyed after it: the parser keeps only a pointer
    // to it.
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    xercesc::XercesDOMParser parser;
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Auto);
    parser.setDoNamespaces(false);
    parser.setErrorHandler(this);
    // These two calls replace the values set above, so the parse runs without validation and with
    // namespaces.
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.setDoNamespaces(true);
    // The file name comes from a registry value: never fetch a DTD or an external entity.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.parse(mapped.path.c_str());
    // adoptDocument passes ownership to this object, so the document survives the parser and has
    // to be freed by ReleaseDocument.
    m_document = parser.adoptDocument();

    if (m_error || !m_document)
      return Refuse(mapped.path, "not a device list (cut or damaged XML): " +
                                     (m_firstError.empty() ? std::string("no document") : m_firstError));
    DOMElement* root = m_document->getDocumentElement();
    if (!root) return Refuse(mapped.path, "no root element");
    if (NameOf(root) != "QuorvelGPSDevices")
      return Refuse(mapped.path, "the root element is \"" + NameOf(root) + "\", not \"QuorvelGPSDevices\"");
    XMLCh tag[] = {u'D', u'e', u'v', u'i', u'c', u'e', 0};
    // The search covers all levels below the root and returns elements in document order, which
    // becomes the order of the entries.
    xercesc::DOMNodeList* devices = root->getElementsByTagName(tag);
    for (XMLSize_t i = 0; devices && i < devices->getLength(); ++i) {
      ReadDevice(static_cast<const DOMElement*>(devices->item(i)));
    }
    return true;
  } catch (...) {
    // Parser exceptions (XML, DOM, out of memory): whatever was appended stays.
    return Refuse(mapped.path, "the parser stopped with an exception");
  }
}

// Elements with other names are ignored, a missing one leaves the entry's initial value, and of a
// repeated one the last counts. Two devices with the same make are both stored.
void CGpsDeviceList::ReadDevice(const DOMElement* device) {
  GpsDeviceEntry e;
  for (const DOMNode* c = device->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    const std::string name = NameOf(c);
    const std::string value = ValueOf(c);
    if (name == "Name") {
      e.name = value;
    } else if (name == "Make") {
      e.make = AtoiText(value.c_str());
    } else if (name == "Settings") {
      e.settings = value;
    } else if (name == "Flags") {
      e.flags = AtoiText(value.c_str());
    } else if (name == "Instructions") {
      e.instructions = value;
    } else if (name == "WaypointMax") {
      e.waypointMax = AtoiText(value.c_str());
    }
  }
  m_entries.push_back(std::move(e));
}

// An index outside 0 to GetCount() - 1 gives null. The pointer leads to the stored entry, not to a
// copy.
GpsDeviceEntry* CGpsDeviceList::GetAt(int32_t index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  auto it = m_entries.begin();
  std::advance(it, index);
  return &*it;
}

// The first entry with the make wins, so a later duplicate is reached only through GetAt.
GpsDeviceEntry* CGpsDeviceList::FindByMake(int32_t make) {
  for (GpsDeviceEntry& e : m_entries) {
    if (e.make == make) return &e;
  }
  return nullptr;
}

bool CGpsDeviceList::GetSettingsByMake(int32_t make, char* buffer, size_t size) {
  const GpsDeviceEntry* e = FindByMake(make);
  // The text is copied whole or not at all: "9600,8,N,1" has 10 characters and needs a size of at
  // least 11. On false the buffer is unchanged.
  if (!e || !buffer || e->settings.size() + 1 > size) return false;
  std::memcpy(buffer, e->settings.c_str(), e->settings.size() + 1);
  return true;
}

// Splits the text at its commas and checks the four fields against fixed lists, ignoring blanks
// around a field and letter case. " 9600, 8,n,1" passes; "9600,8,N" fails at the third field
// because no comma follows it.
bool CGpsDeviceList::ValidateSettings(const char* text) {
  if (!text) return false;
  std::string_view rest(text);
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    size_t comma = rest.find(',');
    if (i < 3 && comma == std::string_view::npos) return false;  // a missing field
    fields[i] = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return OneOf(fields[0], {"300", "600", "1200", "2400", "4800", "9600", "19200"}) && OneOf(fields[1], {"7", "8"}) &&
         OneOf(fields[2], {"N", "O", "E"}) && OneOf(fields[3], {"1", "1.5", "2"});
}

// The make is the search key, so an entry is changed but never added: an unknown make returns 1,
// success 0. Fields holding kNoCopy, in any letter case, or kNoChange keep their stored value.
int32_t CGpsDeviceList::UpdateDevice(const GpsDeviceEntry& entry) {
  GpsDeviceEntry* stored = FindByMake(entry.make);
  if (!stored) return 1;
  auto text = [](std::string& to, const std::string& from) {
    if (!EqualNoCase(from, kNoCopy)) to = from;
  };
  auto number = [](int32_t& to, int32_t from) {
    if (from != kNoChange) to = from;
  };
  number(stored->make, entry.make);
  text(stored->name, entry.name);
  text(stored->settings, entry.settings);
  number(stored->flags, entry.flags);
  text(stored->instructions, entry.instructions);
  number(stored->waypointMax, entry.waypointMax);
  number(stored->comPort, entry.comPort);
  return 0;
}

void CGpsDeviceList::SetSettings(GpsDeviceEntry* entry, const char* text) {
  // A null entry, as FindByMake returns for an unknown make, is ignored; null text clears the
  // settings.
  if (entry) entry->settings = text ? text : "";
}

void CGpsDeviceList::SetWaypointMax(GpsDeviceEntry* entry, int32_t value) {
  if (entry) entry->waypointMax = value;
}

void CGpsDeviceList::SetComPort(GpsDeviceEntry* entry, int32_t value) {
  if (entry) entry->comPort = value;
}

}  // namespace gps::component
