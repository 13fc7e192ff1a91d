#pragma once
// The one runner of blocking work: runs a job of file work on the blocking pool and waits for it.
// A job that is lost (it threw, or no thread could be started for it) becomes the error its
// caller makes of that, by default AppError::Install "{what} task failed: {detail}", so the
// command still answers.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/services.hpp"

namespace mavlet {

template <class T>
struct JobResult {
  Outcome<T> outcome;
  bool lost = false;  // the job never returned; `outcome` holds the "task failed" error
};

// Makes the error of a lost job from what was known of its loss.
using LostJob = std::function<AppError(const std::string& why)>;

template <class T>
JobResult<T> run_blocking_job(TaskRunner& tasks, const LostJob& lost,
                              const std::function<Outcome<T>()>& job) {
  std::optional<Outcome<T>> result;
  std::string why = "the job ended without a result";
  auto guarded = [&] {
    try {
      result.emplace(job());
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown failure";
    }
  };
  try {
    tasks.run_blocking(guarded);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!result) return {fail(lost(why)), true};
  return {std::move(*result), false};
}

template <class T>
JobResult<T> run_blocking_job(TaskRunner& tasks, std::string_view what,
                              const std::function<Outcome<T>()>& job) {
  return run_blocking_job<T>(
      tasks,
      [what](const std::string& why) {
        return AppError::install(std::string(what) + " task failed: " + why);
      },
      job);
}

}  // namespace mavlet
