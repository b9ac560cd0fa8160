// The message codes, blocks and attributes of the host map's objects (IQuorvelFramework_MapObjects and
// IQuorvelFramework_MapLayerOwner::Message, the annotation service's display and object blocks).
//
// A block word that holds a number is int32_t or uint32_t; a word that holds a pointer or a container is
// pointer-wide. Message's second argument carries an immediate value or a block's address, by code:
//
//   code                       sent to                     argument
//   10021 MAPOBJ_CREATE        annotation object           QvCreateTagBlock*
//                              layer                       QvCreateBlock*
//   10016 MAPOBJ_SET_ATTRIBUTE both                        QvAttributeBlock*
//   10019 MAPOBJ_GET_ATTRIBUTE layer                       QvAttributeBlock* (value: the out address)
//   10023 MAPOBJ_DELETE        layer                       QvObjectIdBlock*
//   10045 MAPOBJ_GET_COUNT     both                        int32_t* (out)
//   10050 MAPOBJ_GET_BY_INDEX  layer                       QvIndexBlock*
//   10051 MAPOBJ_TEST          both                        QvTestBlock*
//   10053 MAPOBJ_COUNT_TYPES   layer                       QvCountTypesBlock*
//   16                         annotation object           int32_t* (1 shows, 0 hides)
//   16                         layer                       immediate 0 (the layer is about to be dropped)
//   13                         layer                       QvLayerModeBlock* or QvLayerObjectsBlock*
//   37 MAPOBJ_SET_STYLE        annotation object, layer    immediate style
//                              of any kind but MapTags
//   37                         MapTag-kind layer           IUnknown** (out: the selection, one reference)
//   22                         layer                       QvSelectionCountBlock*
//   18                         layer                       immediate: the selection object
//   24 MAPOBJ_PICK_TOOL        layer                       immediate 1: the host's pick tool starts on the
//                                                          layer (its sink hears event 3 with -1, also
//                                                          when the tool was on already); 0: the tool
//                                                          ends when it works on this layer (-2)
#pragma once

#include <cstdint>

struct IUnknown;

inline constexpr int32_t MAPOBJ_CREATE = 10021;
inline constexpr int32_t MAPOBJ_SET_ATTRIBUTE = 10016;
inline constexpr int32_t MAPOBJ_GET_ATTRIBUTE = 10019;
inline constexpr int32_t MAPOBJ_DELETE = 10023;
inline constexpr int32_t MAPOBJ_GET_COUNT = 10045;
inline constexpr int32_t MAPOBJ_CLEAR = MAPOBJ_GET_COUNT;  // the GPS component's name for the same count
inline constexpr int32_t MAPOBJ_GET_BY_INDEX = 10050;
inline constexpr int32_t MAPOBJ_TEST = 10051;
inline constexpr int32_t MAPOBJ_COUNT_TYPES = 10053;
inline constexpr int32_t MAPOBJ_SET_STYLE = 37;
inline constexpr int32_t MAPOBJ_SHOW = 16;
inline constexpr int32_t MAPOBJ_SET_LAYER = 13;
inline constexpr int32_t MAPOBJ_SELECTION = 37;
inline constexpr int32_t MAPOBJ_SELECTION_COUNT = 22;
inline constexpr int32_t MAPOBJ_DELETE_SELECTED = 18;
inline constexpr int32_t MAPOBJ_PICK_TOOL = 24;

// Attributes (MAPOBJ_SET_ATTRIBUTE value, MAPOBJ_GET_ATTRIBUTE out).
inline constexpr int32_t MAPATTR_TYPE = 21;        // read: the first word of MAPATTR_TYPE_CODES (0 when unset)
inline constexpr int32_t MAPATTR_POSITION = 13;    // QvPositionValue*
inline constexpr int32_t MAPATTR_HIDDEN = 38;      // immediate
inline constexpr int32_t MAPATTR_FEATURE = 43;     // immediate feature code
inline constexpr int32_t MAPATTR_TYPE_CODES = 47;  // QvTypeCodesValue*
inline constexpr int32_t MAPATTR_LABEL = 48;       // QvLabelValue* (CP1252, copied)
inline constexpr int32_t MAPATTR_POINT = 49;       // QvPointValue*
inline constexpr int32_t MAPATTR_MARK5 = 50;       // uint32_t[5]
inline constexpr int32_t MAPATTR_MARK3 = 51;       // uint32_t[3]
inline constexpr int32_t MAPATTR_LABEL_TEXT = 66;  // read: a new BSTR of label 0, freed by the caller
inline constexpr int32_t MAPATTR_POINT_READ = 67;  // read: QvPointValue* (what MAPATTR_POINT set)
inline constexpr int32_t MAPATTR_VALUE = 68;       // read: uint32_t (0 unless set)
inline constexpr int32_t MAPATTR_STYLE73 = 73;     // immediate
inline constexpr int32_t MAPATTR_STYLE76 = 76;     // immediate

// The feature code (attribute 43) that makes an object a MapTag.
inline constexpr uint32_t kMapTagFeatureCode = 0x08860421u;
// The object class of a MapTag (10021 on an annotation object).
inline constexpr int32_t kMapTagObjectClass = 3;
// The style the find component gives its MapTags' annotation object.
inline constexpr int32_t kMapTagContainerStyle = 0x14000801;

// 10021 on an annotation object.
struct QvCreateTagBlock {
  int32_t object_class;  // 3
  int32_t zero;
  int32_t unused;        // not read
  uint32_t id1;          // out
  uint32_t id2;          // out
};

// 10021 on a layer.
struct QvCreateBlock {
  int32_t object_class;
  int32_t zero;
  uint32_t id1;  // out
  uint32_t id2;  // out
};

// 10016 and 10019.
struct QvAttributeBlock {
  uint32_t id1;
  uint32_t id2;
  int32_t attribute;
  intptr_t value;  // immediate, or the value's (10019: the out value's) address
};

// 10023.
struct QvObjectIdBlock {
  uint32_t id1;
  uint32_t id2;
  int32_t zero;
};

// 10050.
struct QvIndexBlock {
  int32_t index;
  uint32_t id1;  // out
  uint32_t id2;  // out
};

// 10051.
struct QvTestBlock {
  uint32_t id1;
  uint32_t id2;
  int32_t flag;  // out: 1 while the object exists
};

// 10053.
struct QvCountTypesBlock {
  int32_t count;  // out
  uint32_t code1;
  uint32_t code2;
};

// 13 {1, mode}.
struct QvLayerModeBlock {
  int32_t kind;  // 1
  int32_t mode;
};

// 13 {2, -> {2, -> {list, count}}}: the annotation objects the layer shows.
struct QvObjectList {
  IUnknown** objects;
  int32_t count;
};
struct QvObjectListRef {
  int32_t kind;  // 2
  QvObjectList* list;
};
struct QvLayerObjectsBlock {
  int32_t kind;  // 2
  QvObjectListRef* ref;
};

// 22.
struct QvSelectionCountBlock {
  IUnknown* selection;
  int32_t count;  // out
};

// Attribute values.
struct QvPositionValue {
  int32_t zero;
  uint32_t x;
  uint32_t y;
};
struct QvLabelValue {
  int32_t index;  // 0 or 1
  const char* text;
};
struct QvTypeCodesValue {
  uint32_t code_b;
  uint32_t code_a;
};
struct QvPointValue {
  uint32_t x;
  uint32_t y;
  double value;
};

// The annotation service's display block (slots 9, 10, 11).
struct QvDisplayBlock {
  int32_t two;  // 2
  uintptr_t container;
  uintptr_t container2;
  uint32_t id1;
  uint32_t id2;
};

// The annotation service's object block (slot 60).
struct QvObjectBlock {
  uintptr_t container;
  uint32_t id1;
  uint32_t id2;
};

// IQuorvelFramework_AnnotationList::Message's block.
struct QvAnnotationMessage {
  int32_t a;
  int32_t b;
  int32_t kind;  // 14
  int32_t d;
  int16_t c;     // the sender's cookie
};
