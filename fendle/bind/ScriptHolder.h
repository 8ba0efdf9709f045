// The holder of engine objects that scripts own: the last handle to go queues
// the object for deletion at the frame's end instead of deleting it.
#pragma once

#include <memory>
#include <vector>

#include "fendle/core.h"

// An entry of the deferred-kill list; deleting it deletes its object.
struct DontKillMeBro_KillerBase {
  virtual ~DontKillMeBro_KillerBase() = default;
};

template <class T>
struct DontKillMeBro_Killer : DontKillMeBro_KillerBase {
  explicit DontKillMeBro_Killer(T* object) : object_(object) {}
  ~DontKillMeBro_Killer() override { delete object_; }
  T* object_;
};

// Shared-count holder of a script-owned object. When the last copy goes, the
// object is queued on to_be_killed rather than deleted: it may be in use by
// the drawing or the script call that collected it.
template <class T>
class DontKillMeBro {
 public:
  explicit DontKillMeBro(T* object)
      : object_(object,
                [](T* dying) { to_be_killed.push_back(new DontKillMeBro_Killer<T>(dying)); }) {}
  friend T* get_pointer(const DontKillMeBro& holder) { return holder.object_.get(); }

 private:
  std::shared_ptr<T> object_;
};
