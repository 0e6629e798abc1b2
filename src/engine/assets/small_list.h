/*
 * Elements live in raw storage, either inline_ or one heap block, and data_ points at whichever is
 * in use. Only the first size_ slots hold constructed objects, so each change to size_ goes with a
 * construction or a destruction. Growing moves elements to a new block, and moving a list either
 * takes over the block or moves inline elements one by one. Pointers to inline elements therefore
 * do not survive a list move, unlike with std::vector.
 */
#pragma once
// A list that keeps its first N elements inside itself and moves to the heap only beyond them. Load
// operations and load handles almost always hold one dependency, one callback, one registered
// operation: a burst of ten thousand loads would otherwise make ten thousand one-element heap blocks
// of each kind.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename T, std::size_t N = 1>
class SmallList {
  static_assert(N >= 1);
  // A throw halfway through Grow would leave the elements split between two blocks.
  static_assert(std::is_nothrow_move_constructible_v<T>, "elements are moved when the list grows");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  SmallList() noexcept = default;
  SmallList(std::initializer_list<T> items) {
    reserve(items.size());
    for (const T& item : items) push_back(item);
  }
  SmallList(const SmallList& other) {
    reserve(other.size_);
    for (const T& item : other) push_back(item);
  }
  SmallList(SmallList&& other) noexcept { TakeFrom(other); }
  SmallList& operator=(const SmallList& other) {
    if (this != &other) {
      // The copy is made first, so if copying an element throws, this list keeps its old contents.
      SmallList copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  SmallList& operator=(SmallList&& other) noexcept {
    if (this != &other) {
      // Returns this list to the empty inline state that TakeFrom relies on.
      Destroy();
      TakeFrom(other);
    }
    return *this;
  }
  ~SmallList() { Destroy(); }

  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type capacity() const noexcept { return capacity_; }
  T& operator[](size_type i) noexcept { return data_[i]; }
  const T& operator[](size_type i) const noexcept { return data_[i]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  void push_back(const T& item) { emplace_back(item); }
  void push_back(T&& item) { emplace_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      // Built before the move, so an argument that refers into this list stays valid.
      T item(std::forward<Args>(args)...);
      // Capacity doubles: with N = 1 it goes 1, 2, 4, 8. N >= 1 keeps the doubling from sticking
      // at zero.
      Grow(capacity_ * 2);
      return *::new (static_cast<void*>(data_ + size_++)) T(std::move(item));
    }
    return *::new (static_cast<void*>(data_ + size_++)) T(std::forward<Args>(args)...);
  }
  // The list must not be empty: size_ is unsigned and would wrap around.
  void pop_back() noexcept { data_[--size_].~T(); }
  void reserve(size_type wanted) {
    // Grows to exactly the wanted count and never shrinks.
    if (wanted > capacity_) Grow(wanted);
  }
  // Keeps the storage, as std::vector does.
  void clear() noexcept {
    for (size_type i = 0; i < size_; ++i) data_[i].~T();
    size_ = 0;
  }

 private:
  bool OnHeap() const noexcept { return data_ != Inline(); }
  T* Inline() noexcept { return reinterpret_cast<T*>(inline_); }
  const T* Inline() const noexcept { return reinterpret_cast<const T*>(inline_); }

  void Grow(size_type capacity) {
    // Allocated before anything is touched, so a failed allocation leaves the list as it was.
    T* bigger = std::allocator<T>().allocate(capacity);
    for (size_type i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(bigger + i)) T(std::move(data_[i]));
      data_[i].~T();
    }
    // Must come before capacity_ changes, as deallocate needs the count the old block was
    // allocated with.
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = bigger;
    capacity_ = capacity;
  }

  void Destroy() noexcept {
    clear();
    if (OnHeap()) std::allocator<T>().deallocate(data_, capacity_);
    data_ = Inline();
    capacity_ = N;
  }

  // Leaves `other` empty; this list must hold nothing.
  void TakeFrom(SmallList& other) noexcept {
    if (other.OnHeap()) {
      data_ = other.data_;
      capacity_ = other.capacity_;
      size_ = other.size_;
      // Pointing `other` back at its own storage keeps its destructor from freeing the block that
      // now belongs here.
      other.data_ = other.Inline();
      other.capacity_ = N;
      other.size_ = 0;
      return;
    }
    // Inline elements cannot change owner by pointer. They fit here because both lists have the
    // same N.
    for (size_type i = 0; i < other.size_; ++i) {
      ::new (static_cast<void*>(Inline() + i)) T(std::move(other.data_[i]));
      other.data_[i].~T();
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  // Raw bytes, so an empty list constructs no T and T needs no default constructor.
  alignas(T) unsigned char inline_[N * sizeof(T)];
  // While inline this points into the object itself, so a list must not be relocated by copying
  // its bytes.
  T* data_ = Inline();
  size_type size_ = 0;
  size_type capacity_ = N;
};

}  // namespace engine
