#pragma once
// Runs a job of file work on the blocking pool and waits for it. A job that is lost (it threw, or
// no thread could be started for it) becomes AppError::Install "{what} task failed: {detail}",
// so the command still answers.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_error.hpp"
#include "lib/services.hpp"

namespace mavlet {

template <class T>
struct JobResult {
  Outcome<T> outcome;
  bool lost = false;  // the job never returned; `outcome` holds the "task failed" error
};

template <class T>
JobResult<T> run_blocking_job(TaskRunner& tasks, std::string_view what,
                              const std::function<Outcome<T>()>& job) {
  std::optional<Outcome<T>> result;
  std::string lost;
  auto guarded = [&] {
    try {
      result.emplace(job());
    } catch (const std::exception& e) {
      lost = e.what();
    } catch (...) {
      lost = "unknown failure";
    }
  };
  try {
    tasks.run_blocking(guarded);
  } catch (const std::exception& e) {
    lost = e.what();
  }
  if (!result) {
    return {fail(AppError::install(std::string(what) + " task failed: " + lost)), true};
  }
  return {std::move(*result), false};
}

}  // namespace mavlet
