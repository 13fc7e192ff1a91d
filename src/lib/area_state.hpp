#pragma once
// What an area keeps for as long as its program runs (the downloads table, ...), owned by the
// program's Services rather than by globals: two runners in one process, or two tests, never
// share it, and lib names no area to hold it.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace mavlet {

class AreaStates {
 public:
  // The one T of this program, made (value-initialised) on first use; it lives as long as this.
  template <class T>
  T& get() {
    const std::lock_guard lock(mutex_);
    std::shared_ptr<void>& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace mavlet
