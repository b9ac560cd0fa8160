// MapTags as the component remembers them: the record of one MapTag and the component's list of them.
#pragma once

#include <toolkit/map/map_object_ref.h>

#include <list>
#include <string>

namespace toolkit {

struct MapTagRecord {
  uint32_t id1 = 0;  // the host's id of the MapTag's map object
  uint32_t id2 = 0;
  CMapObjectRef layer;  // the annotation object that holds the MapTag
  plat::ComPtr<IUnknown> item;  // the result item the MapTag marks
  std::string label1;
  std::string label2;
  int32_t item_flag = 0;
  int32_t item_value = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  int32_t add_value = 0;
  int32_t command_value = 0;

  // Set one label line on the map (attribute 48, then a redraw of the object) when the record's
  // annotation object has a command interface. A non-null text is also kept in the record, so that
  // MapTagList::Contains compares what the map shows.
  void SetLabelLine1(const char* text) { SetLabelLine(0, text); }
  void SetLabelLine2(const char* text) { SetLabelLine(1, text); }

 private:
  void SetLabelLine(int32_t index, const char* text);
};

class MapTagList {
 public:
  // A copy of the record at the end (its item and annotation object referenced once more).
  void Append(const MapTagRecord& record) { records_.push_back(record); }
  // Whether some record has the same item flag, item value and first label line (exact comparison).
  bool Contains(const MapTagRecord& record) const;

  std::list<MapTagRecord>& records() { return records_; }
  const std::list<MapTagRecord>& records() const { return records_; }
  size_t size() const { return records_.size(); }

 private:
  std::list<MapTagRecord> records_;
};

}  // namespace toolkit
