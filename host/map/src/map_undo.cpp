// Undo and redo of the edits made on layers inside an undoable action (map_model.h).
#include <host/map/map_model.h>

#include <algorithm>

namespace host::map {

void MapModel::begin_step() {
  if (step_depth_++ == 0) open_step_.emplace();
}

void MapModel::end_step() {
  if (step_depth_ == 0) return;
  if (--step_depth_ != 0 || !open_step_) return;
  Step step = std::move(*open_step_);
  open_step_.reset();
  if (step.edits.empty()) return;
  bool created = false, deleted = false;
  for (const Edit& e : step.edits) {
    created |= e.kind == Edit::Kind::kCreated;
    deleted |= e.kind == Edit::Kind::kDeleted;
  }
  step.tip = created ? "average" : deleted ? "delete" : "label";
  undo_steps_.push_back(std::move(step));
  redo_steps_.clear();
}

void MapModel::record(Edit edit) {
  if (open_step_) open_step_->edits.push_back(std::move(edit));
}

// Undo (forward false) or redo (forward true) of one edit. An object that is no longer where the edit
// left it (the host or a later edit took it) is passed over.
void MapModel::apply(Edit& e, bool forward) {
  Container* c = container(e.container);
  if (!c) return;
  const bool remove = (e.kind == Edit::Kind::kCreated) != forward;  // created and undone, deleted and redone
  switch (e.kind) {
    case Edit::Kind::kCreated:
    case Edit::Kind::kDeleted:
      if (remove) {
        if (MapObject* o = c->object(0, e.serial)) {
          e.index = static_cast<size_t>(o - c->objects.data());
          e.object = *o;
          c->objects.erase(c->objects.begin() + static_cast<std::ptrdiff_t>(e.index));
        }
      } else if (!c->object(0, e.serial) && e.object.serial == e.serial) {
        const size_t at = std::min(e.index, c->objects.size());
        c->objects.insert(c->objects.begin() + static_cast<std::ptrdiff_t>(at), e.object);
      }
      break;
    case Edit::Kind::kLabelled:
      if (MapObject* o = c->object(0, e.serial)) o->labels[static_cast<size_t>(e.label)] = forward ? e.after : e.before;
      break;
  }
}

bool MapModel::undo() {
  if (undo_steps_.empty() || open_step_) return false;
  Step step = std::move(undo_steps_.back());
  undo_steps_.pop_back();
  for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it) apply(*it, false);
  redo_steps_.push_back(std::move(step));
  return true;
}

bool MapModel::redo() {
  if (redo_steps_.empty() || open_step_) return false;
  Step step = std::move(redo_steps_.back());
  redo_steps_.pop_back();
  for (Edit& e : step.edits) apply(e, true);
  undo_steps_.push_back(std::move(step));
  return true;
}

void MapModel::forget_steps_of(int32_t container) {
  auto touches = [container](const Step& s) {
    return std::any_of(s.edits.begin(), s.edits.end(), [container](const Edit& e) { return e.container == container; });
  };
  std::erase_if(undo_steps_, touches);
  std::erase_if(redo_steps_, touches);
  if (open_step_) std::erase_if(open_step_->edits, [container](const Edit& e) { return e.container == container; });
}

}  // namespace host::map
