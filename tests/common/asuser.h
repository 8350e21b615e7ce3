// Part of a test run as an ordinary user: a forked child that becomes "nobody" while the tests run as root
// (root may write any file whatever its mode), else stays the user running the tests.
// Layer: tests (plain C++, no Qt).
//
// Only a child that could not become the user is a reason to skip; a child that aborts, crashes, throws,
// exits with a failure or fails an expectation of its own fails the test.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelmore::testkit {

struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
};

// This user, or "nobody" while the tests run as root; nothing where root has no "nobody".
inline std::optional<OrdinaryUser> ordinaryUser() {
  if (::geteuid() != 0) return OrdinaryUser{::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return OrdinaryUser{nobody->pw_uid, nobody->pw_gid};
}

struct ChildRun {
  enum class Outcome { Done, NoSwitch, Failed };
  Outcome outcome = Outcome::Failed;
  std::string report;  // what the child's work returned, when Done
  std::string why;     // how the child ended, when not Done
};

namespace as_user_detail {
constexpr int kNoSwitch = 2;
constexpr int kOwnFailure = 3;
constexpr int kThrew = 4;
constexpr int kNotSent = 5;
}  // namespace as_user_detail

// Runs `work` in a child as `user`, with `groups` as its supplementary groups (which only root can give);
// what `work` returns comes back through a pipe.
inline ChildRun runAs(const OrdinaryUser& user, const std::function<std::string()>& work,
                      const std::vector<gid_t>& groups = {}) {
  using namespace as_user_detail;
  int channel[2];
  if (::pipe(channel) != 0)
    return {ChildRun::Outcome::Failed, {}, std::string("pipe: ") + std::strerror(errno)};
  std::fflush(nullptr);  // nothing buffered before the fork is written twice
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const bool root = ::geteuid() == 0;
    if ((!root && !groups.empty()) || (root && (::setgroups(groups.size(), groups.data()) != 0 ||
                                                ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)))
      ::_exit(kNoSwitch);
    int status = 0;
    try {
      const std::string report = work();
      if (::write(channel[1], report.data(), report.size()) != static_cast<long>(report.size()))
        status = kNotSent;
    } catch (...) {
      status = kThrew;
    }
    if (status == 0 && testing::Test::HasFailure()) status = kOwnFailure;
    std::fflush(nullptr);  // the child's own failures are in its output
    ::_exit(status);
  }
  ::close(channel[1]);
  if (child < 0) {
    ::close(channel[0]);
    return {ChildRun::Outcome::Failed, {}, std::string("fork: ") + std::strerror(errno)};
  }
  ChildRun run;
  char buffer[512];
  for (long n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    run.report.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) {
    run.why = "the child was lost";
  } else if (WIFSIGNALED(status)) {
    run.why = std::string("the child ended by signal ") + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) == kNoSwitch) {
    run.outcome = ChildRun::Outcome::NoSwitch;
    run.why = "cannot become uid " + std::to_string(user.uid) + " here (no permission to change user)";
  } else if (WEXITSTATUS(status) == kOwnFailure) {
    run.why = "the child failed its own checks";
  } else if (WEXITSTATUS(status) == kThrew) {
    run.why = "the child threw";
  } else if (WEXITSTATUS(status) != 0) {
    run.why = "the child exited with " + std::to_string(WEXITSTATUS(status));
  } else {
    run.outcome = ChildRun::Outcome::Done;
  }
  return run;
}

}  // namespace kelmore::testkit
