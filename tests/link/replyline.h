// The module's side of a fake line on virtual time: its answers in the order it sent them, each arriving at
// its own time, and what the link did with each answer.
// Layer: tests of the link (plain C++, no Qt).
//
// A line keeps its order: a byte arrives at its own time, but never before the bytes sent ahead of it.
// Dropping the input drops only what has arrived; an answer still on its way comes after it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "virtualenv.h"

namespace kelmore::link::testkit {

class ReplyLine {
 public:
  using TimePoint = LinkEnv::Clock::time_point;

  // What became of one answer.
  struct Answer {
    std::size_t size = 0;
    TimePoint due{};                     // when its last byte arrives, unless lost
    std::size_t read = 0;                // bytes of it the link read
    std::optional<TimePoint> readWhole;  // when the link read its last byte
    bool lost = false;                   // the line dropped it before it arrived
  };

  explicit ReplyLine(VirtualEnv& env) : env_(env) {}

  // One answer, arriving `delayMs` after now (but not before the answers ahead of it).
  void queue(std::span<const std::uint8_t> bytes, int delayMs) {
    if (bytes.empty()) return;
    TimePoint due = env_.clock + std::chrono::milliseconds(delayMs);
    if (!bytes_.empty() && bytes_.back().due > due) due = bytes_.back().due;
    Answer answer;
    answer.size = bytes.size();
    answer.due = due;
    answers_.push_back(answer);
    for (std::uint8_t b : bytes) bytes_.push_back({b, due, answers_.size() - 1});
  }
  // What has arrived, in order, at most into.size() bytes.
  std::size_t take(std::span<std::uint8_t> into) {
    std::size_t n = 0;
    while (n < into.size() && arrived()) {
      into[n++] = bytes_.front().value;
      Answer& answer = answers_[bytes_.front().answer];
      if (++answer.read == answer.size) answer.readWhole = env_.clock;
      bytes_.pop_front();
    }
    return n;
  }
  bool arrived() const { return !bytes_.empty() && bytes_.front().due <= env_.clock; }
  // The input purge: what has arrived goes, what is on its way stays.
  void dropArrived() {
    while (arrived()) bytes_.pop_front();
  }
  // Nothing more comes: what is on its way is lost, what arrived is dropped as well when `arrivedToo`.
  void dropAll(bool arrivedToo) {
    if (!arrivedToo) {
      while (!bytes_.empty() && !bytes_.back().arrivedBy(env_.clock)) {
        answers_[bytes_.back().answer].lost = true;
        bytes_.pop_back();
      }
      return;
    }
    for (const Byte& b : bytes_)
      if (!b.arrivedBy(env_.clock)) answers_[b.answer].lost = true;
    bytes_.clear();
  }
  const std::vector<Answer>& answers() const { return answers_; }

 private:
  struct Byte {
    std::uint8_t value;
    TimePoint due;
    std::size_t answer;
    bool arrivedBy(TimePoint now) const { return due <= now; }
  };

  VirtualEnv& env_;
  std::deque<Byte> bytes_;
  std::vector<Answer> answers_;
};

}  // namespace kelmore::link::testkit
