/*
 * Changes a tag's label in its record and on the map together, and looks for records that describe
 * the same item.
 */
#include <toolkit/map/map_tag.h>

namespace toolkit {

void MapTagRecord::SetLabelLine(int32_t index, const char* text) {
  // Index 0 is label1 and any other index is label2. Null text keeps the old label but still asks
  // for the redraw below.
  if (text) (index == 0 ? label1 : label2) = text;
  IQuorvelFramework_MapLayerOwner* command = layer.command();
  if (!command) return;
  if (text) {
    QvLabelValue label{index, text};
    QvAttributeBlock block{id1, id2, MAPATTR_LABEL, reinterpret_cast<intptr_t>(&label)};
    command->Message(MAPOBJ_SET_ATTRIBUTE, reinterpret_cast<intptr_t>(&block));
  }
  if (IQuorvelFramework_AnnotationList2* service = MapAnnotationService()) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(layer.handle());
    QvDisplayBlock display{2, h, h, id1, id2};
    service->RedrawObject(1, &display, -1);
  }
}

bool MapTagList::Contains(const MapTagRecord& record) const {
  // The ids and label2 are not compared.
  for (const MapTagRecord& r : records_)
    if (r.item_flag == record.item_flag && r.item_value == record.item_value && r.label1 == record.label1) return true;
  return false;
}

}  // namespace toolkit
