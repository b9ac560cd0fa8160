// The host's data-driver protocol: how the host and the components ask a data driver for the map
// records of a rectangle. A driver is a C++ object with the virtual operations below, in slot order
// (slot 0 is the destructor); the host's wrapper and the components call them directly. Every
// operation answers a 32-bit result: 0 or one of the negative codes. Drivers with work of their own
// add their operations after slot 29.
#pragma once

#include <cstdint>

class ParameterSet;  // qvparam
namespace lumera {
class PointArrayAdapter;
}

inline constexpr int32_t QVDD_E_NOT_SUPPORTED = -1;  // operation not supported, or a missing out-pointer
inline constexpr int32_t QVDD_E_NO_DRIVER = -4;
inline constexpr int32_t QVDD_E_PARAMETER = -6;      // missing or unknown parameter or name
inline constexpr int32_t QVDD_E_NO_REQUEST = -7;     // no request record given
inline constexpr int32_t QVDD_E_NOTHING = -9;        // nothing (more) to deliver
inline constexpr int32_t QVDD_E_NOT_OPEN = -11;      // no request is open
inline constexpr int32_t QVDD_E_ALREADY_OPEN = -12;  // a request is already open
inline constexpr int32_t QVDD_E_KIND = -13;          // unknown request kind
inline constexpr int32_t QVDD_E_DISABLED = -14;      // the driver is disabled

inline constexpr int32_t QVDD_KIND_REGION = 1;

// Flags word of a map record.
inline constexpr uint32_t QVDD_FLAG_ONE_WAY = 0x2;   // one-way from the first to the last point
inline constexpr uint32_t QVDD_FLAG_LEVELS = 0x10;   // an attribute entry of kind 1 carries levels

// Attribute entry kind 1: two bytes, the levels at the first and the last point.
inline constexpr int32_t QVDD_ATTRIBUTE_LEVELS = 1;

struct QuorvelDriverParam {
  const char* name;
  intptr_t value;
};

struct QuorvelTextSlot {
  int32_t id;
  int32_t length;  // buffer length in bytes, terminator included
  char* text;      // zero-terminated
};

struct QuorvelAttributeEntry {
  int32_t kind;
  uint8_t bytes[2];
};

// One feature as the driver delivers it (the output record of a request), in the host's word order.
struct QuorvelMapRecord {
  uint32_t key = 0;                                // word 0
  uint32_t featureCode = 0;                        // word 1
  uint32_t values[4] = {0, 0, 0, 0};               // words 2-5, copied unchanged
  QuorvelTextSlot* texts = nullptr;                // words 6-8: slot 0 is the name as the host gives it
  int32_t textCount = 0;
  int32_t textSlots = 0;
  lumera::PointArrayAdapter* points = nullptr;     // words 9-11: written through the adapter
  int32_t pointCount = 0;
  int32_t pointPlaces = 0;                         // at most 8192
  uint32_t flags = 0;                              // word 12: QVDD_FLAG_*
  QuorvelAttributeEntry* attributes = nullptr;     // words 13-15
  int32_t attributeCount = 0;
  int32_t attributePlaces = 0;
  uint32_t rect[4] = {0, 0, 0, 0};                 // words 16-19, copied unchanged
};

// The request record handed to BeginRequest; the driver keeps the pointer until EndRequest.
struct QuorvelRequest {
  QuorvelMapRecord* output = nullptr;  // word 0
  int32_t kind = QVDD_KIND_REGION;     // word 1
  uint32_t reserved[5] = {0, 0, 0, 0, 0};
  uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // words 7-10, packed map coordinates
};

class QuorvelDataDriverProtocol {
 public:
  virtual ~QuorvelDataDriverProtocol() = default;                                        // 0
  virtual int32_t GetParameter(QuorvelDriverParam* param) = 0;                           // 1
  virtual int32_t SetParameter(const QuorvelDriverParam* param) = 0;                     // 2
  virtual int32_t BeginRequest(QuorvelRequest* request, int32_t filter, const ParameterSet* params) = 0;  // 3
  virtual int32_t FetchNext(intptr_t argument) = 0;                                      // 4
  virtual int32_t FetchCurrent(intptr_t argument) = 0;                                   // 5
  virtual int32_t EndRequest(intptr_t argument) = 0;                                     // 6
  virtual int32_t Operation7(intptr_t argument) = 0;                                     // 7
  virtual int32_t Operation8(intptr_t argument) = 0;                                     // 8
  virtual int32_t Operation9(intptr_t a, intptr_t b, intptr_t c) = 0;                    // 9
  virtual int32_t ParameterSet10(const ParameterSet* set) = 0;                           // 10
  virtual int32_t ParameterSet11(const ParameterSet* set) = 0;                           // 11
  virtual int32_t ParameterSet12(const ParameterSet* set) = 0;                           // 12
  virtual int32_t GetName(char* buffer, int32_t size) = 0;                               // 13
  virtual int32_t SetName(const char* text) = 0;                                         // 14
  virtual int32_t SetFlag1(uint8_t value) = 0;                                           // 15
  virtual int32_t GetFlag1(uint8_t* value) = 0;                                          // 16
  virtual int32_t SetFlag2(uint8_t value) = 0;                                           // 17
  virtual int32_t GetFlag2(uint8_t* value) = 0;                                          // 18
  virtual int32_t SetFlag3(uint8_t value) = 0;                                           // 19
  virtual int32_t GetFlag3(uint8_t* value) = 0;                                          // 20
  virtual int32_t SetFlag4(uint8_t value) = 0;                                           // 21
  virtual int32_t GetFlag4(uint8_t* value) = 0;                                          // 22
  virtual int32_t SetFlag5(uint8_t value) = 0;                                           // 23
  virtual int32_t GetFlag5(uint8_t* value) = 0;                                          // 24
  virtual int32_t SetFlag6(uint8_t value) = 0;                                           // 25
  virtual int32_t GetFlag6(uint8_t* value) = 0;                                          // 26
  virtual int32_t Operation27(intptr_t argument) = 0;                                    // 27
  virtual int32_t Operation28(intptr_t argument) = 0;                                    // 28
  virtual int32_t Operation29() = 0;                                                     // 29
};
