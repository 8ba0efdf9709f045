// GL's default pixel-store state around a transfer between GL and a buffer of
// ours, so that a buffer sized for tightly packed rows with 4-byte alignment is
// what GL reads or writes.
#pragma once

// Resets packing and unpacking for its lifetime and restores the caller's
// state after. Lua errors skip destructors: make one only once nothing on its
// frame can raise.
class DefaultPixelStore {
 public:
  DefaultPixelStore();
  ~DefaultPixelStore();
  DefaultPixelStore(const DefaultPixelStore&) = delete;
  DefaultPixelStore& operator=(const DefaultPixelStore&) = delete;
};
