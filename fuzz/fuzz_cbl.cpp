// Fuzz target of the image list reader: whatever a .cbl file holds, the reader keeps at most the list's
// 1000 images, each within the ranges the tool allows, and what it kept (labels with blanks at their ends
// included) is written and read back the same.
// Layer: fuzz (plain C++, no Qt).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "imagetool/cblfile.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool sameRecords(const std::vector<kelmore::imagetool::ImageRecord>& a,
                 const std::vector<kelmore::imagetool::ImageRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A path is kept relative to the list's folder, so "/a//b/" comes back as "/a/b": the same file.
    const auto normal = [](const std::string& path) {
      std::string n = std::filesystem::path(path).lexically_normal().string();
      while (n.size() > 1 && n.back() == '/') n.pop_back();
      return n;
    };
    const auto samePath = [&](const std::string& x, const std::string& y) { return normal(x) == normal(y); };
    if (a[i].imgLabel != b[i].imgLabel || !samePath(a[i].imgPath, b[i].imgPath) || a[i].imgX != b[i].imgX ||
        a[i].imgY != b[i].imgY || a[i].imgCheck != b[i].imgCheck || a[i].imgMemory != b[i].imgMemory ||
        a[i].imgAddress != b[i].imgAddress)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmore::imagetool;
  const std::filesystem::path folder = "/fuzz/list";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CblRead read = readCblText(text, folder);
  require(read.records.size() <= 1000);
  for (const ImageRecord& r : read.records) require(r.imgX >= 0 && r.imgY >= 0 && r.imgAddress >= 0);
  // A clean read survives its own writing; values the writer cannot carry (line breaks) are its concern.
  if (read.isList && read.messages.empty()) {
    bool writable = true;
    for (const ImageRecord& r : read.records) {
      // The reader keeps a label exactly, blanks at its ends too, dropping only the one blank the writer
      // puts after "=": every label without a line break comes back as it was.
      const std::string_view label = r.imgLabel;
      writable = writable && label.find_first_of("\r\n") == std::string_view::npos;
      // Every other value is trimmed, so blanks at either end of a path, or at the start of a name in it
      // (which may begin the relative path written), are the format's, not a fault.
      const std::string_view path = r.imgPath;
      writable = writable && path.find_first_of("\r\n") == std::string_view::npos &&
                 (path.empty() || (path.front() != ' ' && path.front() != '\t' && path.back() != ' ' &&
                                   path.back() != '\t')) &&
                 path.find("/ ") == std::string_view::npos && path.find("/\t") == std::string_view::npos;
    }
    if (writable) {
      const CblRead again = readCblText(cblText(read.records, folder), folder);
      require(again.messages.empty() && sameRecords(read.records, again.records));
    }
  }
  return 0;
}
