// componentAs<T>(c): what dynamic_cast<T*>(c) gives, for components.
//
// Lookups by type (get<T>, the scene searches, the step lists) run many
// times a frame, and most of them ask a component that is not a T; a failed
// dynamic_cast walks the class tree comparing type names. The answer depends
// only on the component's most-derived class, so it is worked out once per
// class and T and remembered: whether the class is a T, and where the T part
// sits in it.
//
// The scene is only used from the thread that runs the frame, and so is this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ih {

namespace detail {

class CastMemo {
 public:
  static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN + 1;

  std::ptrdiff_t find(const std::type_info* cls) const {
    if (table_.empty()) return kUnknown;
    size_t mask = table_.size() - 1;
    for (size_t i = slotOf(cls) & mask;; i = (i + 1) & mask) {
      const Entry& e = table_[i];
      if (e.cls == cls) return e.offset;
      if (!e.cls) return kUnknown;
    }
  }

  void remember(const std::type_info* cls, std::ptrdiff_t offset) {
    if ((used_ + 1) * 2 > table_.size()) grow();
    place(cls, offset);
    ++used_;
  }

 private:
  struct Entry {
    const std::type_info* cls = nullptr;
    std::ptrdiff_t offset = 0;
  };
  static size_t slotOf(const std::type_info* cls) {
    return static_cast<size_t>((reinterpret_cast<std::uintptr_t>(cls) >> 4) * 0x9E3779B97F4A7C15ull >> 32);
  }
  void place(const std::type_info* cls, std::ptrdiff_t offset) {
    size_t mask = table_.size() - 1;
    size_t i = slotOf(cls) & mask;
    while (table_[i].cls) i = (i + 1) & mask;
    table_[i] = {cls, offset};
  }
  void grow() {
    std::vector<Entry> old = std::move(table_);
    table_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
    for (const Entry& e : old)
      if (e.cls) place(e.cls, e.offset);
  }
  std::vector<Entry> table_;
  size_t used_ = 0;
};

template <class T>
inline CastMemo castMemo;

}  // namespace detail

template <class T, class From>
T* componentAs(From* c) {
  static_assert(std::is_polymorphic_v<From>);
  static_assert(!std::is_const_v<From> || std::is_const_v<T>, "would drop const");
  using Bare = std::remove_cv_t<T>;
  using Source = std::remove_cv_t<From>;
  Source* src = const_cast<Source*>(c);
  if constexpr (std::is_base_of_v<Bare, Source>) {
    return src;
  } else {
    if (!src) return nullptr;
    // The memo's offsets are from the start of the most-derived object,
    // the one typeid names.
    const std::type_info* cls = &typeid(*src);
    char* whole = static_cast<char*>(dynamic_cast<void*>(src));
    detail::CastMemo& memo = detail::castMemo<Bare>;
    std::ptrdiff_t at = memo.find(cls);
    if (at == detail::CastMemo::kUnknown) {
      Bare* t = dynamic_cast<Bare*>(src);
      at = t ? reinterpret_cast<char*>(t) - whole : detail::CastMemo::kNotA;
      memo.remember(cls, at);
      return t;
    }
    return at == detail::CastMemo::kNotA ? nullptr : reinterpret_cast<Bare*>(whole + at);
  }
}

}  // namespace ih
