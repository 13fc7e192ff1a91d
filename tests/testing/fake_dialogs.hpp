#pragma once
// The Dialogs seam for headless tests: scripted choices, and a record of what was asked.

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/services.hpp"

namespace mavlet::test {

class FakeDialogs final : public Dialogs {
 public:
  // What every dialog answers from now on (nullopt: cancelled).
  void answer(std::optional<std::filesystem::path> choice) {
    std::lock_guard lock(mutex_);
    choice_ = std::move(choice);
  }
  // The next dialog throws instead of answering, as a dialog job that breaks down would.
  void fail_next() {
    std::lock_guard lock(mutex_);
    fails_ = true;
  }

  std::optional<std::filesystem::path> pick_folder() override { return next("folder"); }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>& filters) override {
    {
      std::lock_guard lock(mutex_);
      filters_ = filters;
    }
    return next("file");
  }
  std::optional<std::filesystem::path> choose_save_path(const std::string& proposed) override {
    return next("save " + proposed);
  }

  // "folder", "file", "save {proposed name}" per dialog shown, in order.
  std::vector<std::string> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<FileFilter> last_filters() const {
    std::lock_guard lock(mutex_);
    return filters_;
  }

 private:
  std::optional<std::filesystem::path> next(std::string what) {
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(what));
    if (fails_) {
      fails_ = false;
      throw std::runtime_error("dialog failed");
    }
    return choice_;
  }

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> choice_;
  bool fails_ = false;
  std::vector<std::string> shown_;
  std::vector<FileFilter> filters_;
};

}  // namespace mavlet::test
