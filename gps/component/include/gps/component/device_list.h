// The receiver device list: one entry per receiver make (display name, default serial settings,
// transfer directions, user instructions, waypoint limit, COM port), read from the XML file
// "GPSDevices.qgd" in the application folder. Edits stay in memory; nothing writes the file back.
//
// File: root element "QuorvelGPSDevices"; every "Device" element below it (document order, nested ones
// too) is one entry; its element children "Name", "Make", "Settings", "Flags", "Instructions" and
// "WaypointMax" (exact case) give the fields, others are ignored, a repeated child overwrites the
// earlier one. A child's value is its direct text nodes, converted to Windows-1252 ("?" for what has no
// byte) and joined while they fit in kMaxValueBytes with a terminator; a node that does not fit whole is
// dropped. Numbers read as C's atoi does (leading blanks and a sign, digits up to the first other
// character, none: 0), held to the 32-bit range.
//
// The parser loads no external DTD, resolves no external entity and stops at kEntityExpansionLimit
// entity expansions: a hostile file gets false and an empty list, with no file or network access.
//
// A file that gives no list (missing, not XML, cut, another root element) is named once per load on the
// diagnostics stream: its path as the file system has it, why, and where (line and column of the first
// XML error).
//
// Lookups by make answer the first entry in file order with that make.
#pragma once

#include <gps/component/xerces_owner.h>

#include <xercesc/sax/ErrorHandler.hpp>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace gps::component {

struct GpsDeviceEntry {
  std::string name;
  int32_t make = -1;
  std::string settings;
  int32_t flags = 0;  // GPS_DEVICE_FLAGS bits
  std::string instructions;
  int32_t waypointMax = 20;
  int32_t comPort = 1;  // not in the file; set from the saved settings
};

// The "no change" markers of UpdateDevice.
inline constexpr char kNoCopy[] = "No copy";
inline constexpr int32_t kNoChange = -1;

class CGpsDeviceList : public xercesc::ErrorHandler {
 public:
  static constexpr size_t kMaxValueBytes = 1024;  // a value with its terminator
  static constexpr size_t kMaxNameChars = 512;    // an element name with its terminator
  static constexpr size_t kEntityExpansionLimit = 64;

  CGpsDeviceList();
  ~CGpsDeviceList() override;
  CGpsDeviceList(const CGpsDeviceList&) = delete;
  CGpsDeviceList& operator=(const CGpsDeviceList&) = delete;

  // xercesc::ErrorHandler: errors and fatal errors set the error flag and the first one is kept for the
  // diagnostics line; warnings are ignored.
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& e) override { KeepError(e); }
  void fatalError(const xercesc::SAXParseException& e) override { KeepError(e); }
  void resetErrors() override {
    m_error = false;
    m_firstError.clear();
  }
  virtual bool HasErrors() const { return m_error; }

  // Loads the file (a Windows-form or POSIX path); true when the list was built. Any failure leaves
  // the list empty (an exception in the middle of the walk keeps the entries read before it).
  virtual bool LoadDeviceList(const std::string& path);

  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  GpsDeviceEntry* GetAt(int32_t index);  // null outside 0..count-1
  GpsDeviceEntry* FindByMake(int32_t make);
  // Copies the make's settings text with its terminator into buffer (size bytes). False, buffer
  // untouched, when no entry has the make or the text does not fit whole.
  bool GetSettingsByMake(int32_t make, char* buffer, size_t size);
  const std::string& LastPath() const { return m_path; }

  // Fields: baud 300/600/1200/2400/4800/9600/19200, data bits 7/8, parity N/O/E, stop bits 1/1.5/2,
  // separated by commas, blanks around each allowed, any case; text from the fourth comma on is not
  // looked at.
  static bool ValidateSettings(const char* text);

  // Merges `entry` into the stored entry of its make; kNoCopy (any case) and kNoChange keep the stored
  // field. 0, or 1 when no entry has the make.
  int32_t UpdateDevice(const GpsDeviceEntry& entry);
  static void SetSettings(GpsDeviceEntry* entry, const char* text);
  static void SetWaypointMax(GpsDeviceEntry* entry, int32_t value);
  static void SetComPort(GpsDeviceEntry* entry, int32_t value);

 private:
  void ReleaseDocument();
  void KeepError(const xercesc::SAXParseException& e);
  // Names the file and why it gives no list on the diagnostics stream; answers false.
  bool Refuse(const std::string& shown, const std::string& why);
  void ReadDevice(const xercesc::DOMElement* device);

  XercesUse m_xerces;  // first member: held until the document is gone
  std::list<GpsDeviceEntry> m_entries;
  std::string m_path;
  bool m_error = false;
  std::string m_firstError;  // "line L, column C: message" of the first XML error of a load
  xercesc::DOMDocument* m_document = nullptr;
};

// C's atoi on 8-bit text, held to the 32-bit range (never undefined).
int32_t AtoiText(const char* text);

}  // namespace gps::component
