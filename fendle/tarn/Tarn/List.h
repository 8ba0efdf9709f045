// An ordered container whose elements keep a stable integer handle for their
// whole life. Used for child frames, frame layers, GL objects and key listeners.
#pragma once

#include <vector>

#include "Tarn/Base.h"

// A handle on one element of a List. Never 0 for a live element; 0 means none.
using ListId = int;

template <class T>
class List {
 public:
  class Iterator;
  class ConstIterator;

  List() : entries_(1), free_head_(0), size_(0) {}

  // Appends a value and returns its handle.
  ListId push_back(const T& value);
  // Unlinks an element; its handle is the next one handed out.
  void erase(ListId id);
  // Drops every element and every entry.
  void clear();

  T& operator[](ListId id) { return entries_[CheckedId(id)].value; }
  const T& operator[](ListId id) const { return entries_[CheckedId(id)].value; }

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Walking by handle: 0 ends the walk.
  ListId first_id() const { return entries_[0].next; }
  ListId last_id() const { return entries_[0].prev; }
  ListId next_id(ListId id) const { return entries_[CheckedId(id)].next; }
  ListId prev_id(ListId id) const { return entries_[CheckedId(id)].prev; }

  Iterator begin() { return Iterator(this, first_id()); }
  Iterator end() { return Iterator(this, 0); }
  ConstIterator begin() const { return ConstIterator(this, first_id()); }
  ConstIterator end() const { return ConstIterator(this, 0); }

  class Iterator {
   public:
    Iterator(List* list, ListId id) : list_(list), id_(id) {}
    T& operator*() const { return (*list_)[id_]; }
    T* operator->() const { return &(*list_)[id_]; }
    Iterator& operator++() {
      id_ = list_->next_id(id_);
      return *this;
    }
    bool operator==(const Iterator& other) const { return id_ == other.id_; }
    bool operator!=(const Iterator& other) const { return id_ != other.id_; }
    ListId id() const { return id_; }

   private:
    List* list_;
    ListId id_;
  };

  class ConstIterator {
   public:
    ConstIterator(const List* list, ListId id) : list_(list), id_(id) {}
    const T& operator*() const { return (*list_)[id_]; }
    const T* operator->() const { return &(*list_)[id_]; }
    ConstIterator& operator++() {
      id_ = list_->next_id(id_);
      return *this;
    }
    bool operator==(const ConstIterator& other) const { return id_ == other.id_; }
    bool operator!=(const ConstIterator& other) const { return id_ != other.id_; }
    ListId id() const { return id_; }

   private:
    const List* list_;
    ListId id_;
  };

 private:
  // Entry 0 is the sentinel: its next is the first element, its prev the last.
  // Free entries are chained through their next fields, starting at free_head_.
  struct Entry {
    T value{};
    ListId prev = 0;
    ListId next = 0;
  };

  ListId CheckedId(ListId id) const {
    ASSERT(id > 0 && id < (ListId)entries_.size());
    return id;
  }
  void Grow();

  std::vector<Entry> entries_;
  ListId free_head_;
  int size_;
};

template <class T>
void List<T>::Grow() {
  int old_count = (int)entries_.size();
  int new_count = (size_ == 0 ? 10 : 2 * size_) + 1;
  if (new_count <= old_count) new_count = old_count + 1;
  entries_.resize(new_count);
  for (int i = new_count - 1; i >= old_count; i--) {
    entries_[i].next = free_head_;
    free_head_ = i;
  }
}

template <class T>
ListId List<T>::push_back(const T& value) {
  if (free_head_ == 0) Grow();
  ListId id = free_head_;
  Entry& entry = entries_[id];
  free_head_ = entry.next;
  entry.value = value;
  entry.prev = entries_[0].prev;
  entry.next = 0;
  entries_[entry.prev].next = id;
  entries_[0].prev = id;
  size_++;
  return id;
}

template <class T>
void List<T>::erase(ListId id) {
  Entry& entry = entries_[CheckedId(id)];
  entries_[entry.prev].next = entry.next;
  entries_[entry.next].prev = entry.prev;
  entry.value = T{};
  entry.prev = 0;
  entry.next = free_head_;
  free_head_ = id;
  size_--;
}

template <class T>
void List<T>::clear() {
  entries_.assign(1, Entry());
  free_head_ = 0;
  size_ = 0;
}
