// Image list files and imgpath.tmp.
// Layer: image tool (plain C++, no Qt).
#include "imagetool/cblfile.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "common/text.h"
#include "imagetool/imagefile.h"
#include "platform/fileread.h"
#include "platform/paths.h"

namespace kelmore::imagetool {
namespace {

// Every line that cblText and writeImgPath write ends with this CR LF pair, the last line
// included.
constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kEof = "EOF";
// readCblText strips this byte-order mark before it compares the first line, so a list saved by an
// editor that adds the mark is still taken for a list.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// 1000 records of long paths and labels stay far below this.
constexpr std::size_t kMaxListFileBytes = 16u << 20;
// This is the read cap for imgpath.tmp, which holds two short lines. readImgPath keeps its
// defaults whenever the read fails.
constexpr std::size_t kMaxImgPathBytes = 64u << 10;
constexpr std::string_view kImgPathName = "imgpath.tmp";

// Parses a whole decimal integer that may have one leading '+' or a '-'. Any text left over, an
// empty text, a lone "+" or a value beyond int64 gives nullopt. For example, "+7" gives 7 and
// "12a" gives nullopt.
std::optional<std::int64_t> integer(std::string_view text) {
  std::int64_t value = 0;
  // The end is taken before the '+' is removed, but it points at the same end of the text either
  // way.
  const char* end = text.data() + text.size();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Gives the File value written for a record. It is empty when the record has no bitmap. Otherwise
// the path is made relative to the list's folder, with '/' separators. For example,
// "/home/u/l/bmp/a.bmp" in folder "/home/u/l" gives "bmp/a.bmp". When lexically_relative finds no
// relative form, the whole path is written.
std::string listPath(const ImageRecord& r, const std::filesystem::path& folder) {
  if (r.imgPath.empty()) return {};
  const std::filesystem::path path(r.imgPath);
  const std::filesystem::path relative = path.lexically_relative(folder);
  return relative.empty() ? path.generic_string() : relative.generic_string();
}

// One record as it is read, with the line each number came from.
class RecordReader {
 public:
  // Holds references only: the folder and out must outlive the reader.
  RecordReader(const std::filesystem::path& folder, CblRead& out) : folder_(folder), out_(out) {}

  // Any record still open is closed first. The per-record state is reset, but refused_ carries
  // over, so a refusal ends the whole file.
  void start(int line) {
    finish();
    open_ = true;
    ok_ = true;
    line_ = line;
    record_ = {};
  }

  // Keys match without regard to case. A field before the first "No" is dropped, as is an unknown
  // key. A key given twice in one record keeps its later value.
  void field(std::string_view key, std::string_view value, int line) {
    if (!open_) return;
    if (equalsIgnoringCase(key, "label")) {
      record_.imgLabel = std::string(value);
    } else if (equalsIgnoringCase(key, "File")) {
      // Backslashes become '/' and a relative path is resolved against the list's folder, then
      // normalised. For example, "bmp\a.bmp" in "/l" gives "/l/bmp/a.bmp". An empty File leaves
      // the record without a bitmap.
      std::string path(value);
      for (char& c : path)
        if (c == '\\') c = '/';
      if (!path.empty()) {
        std::filesystem::path p(path);
        if (p.is_relative()) p = folder_ / p;
        record_.imgPath = p.lexically_normal().string();
        record_.imgFileName = fileNamePart(record_.imgPath);
      }
    } else if (equalsIgnoringCase(key, "X")) {
      // The bounds keep every accepted value inside the int16_t or int32_t that the setter casts
      // to.
      number(key, value, line, 0, 32767,
             [this](std::int64_t v) { record_.imgX = static_cast<std::int16_t>(v); });
    } else if (equalsIgnoringCase(key, "Y")) {
      number(key, value, line, 0, 32767,
             [this](std::int64_t v) { record_.imgY = static_cast<std::int16_t>(v); });
    } else if (equalsIgnoringCase(key, "Check")) {
      number(key, value, line, -32768, 32767,
             [this](std::int64_t v) { record_.imgCheck = static_cast<std::int16_t>(v); });
    } else if (equalsIgnoringCase(key, "Address")) {
      number(key, value, line, 0, 2147483647,
             [this](std::int64_t v) { record_.imgAddress = static_cast<std::int32_t>(v); });
    } else if (equalsIgnoringCase(key, "Memory")) {
      // An empty Memory means no area. Any other value must be one that canonicalMemory accepts,
      // and the record stores its canonical spelling.
      if (value.empty()) {
        record_.imgMemory.clear();
      } else if (const auto area = canonicalMemory(value)) {
        record_.imgMemory = std::string(*area);
      } else {
        refuse(line, std::string(key) + " = " + std::string(value) + " is no image memory.");
      }
    }
  }

  // Closes the record; false when reading stops here: the record was refused or the list is full.
  bool finish() {
    // With no record open, the result only says whether anything was refused, so calling it again
    // after a refusal still stops the reading.
    if (!open_) return !refused_;
    open_ = false;
    // The size is checked here rather than per field because X and Y arrive on separate lines. The
    // fault is reported at the record's "No" line.
    if (ok_ && !sizeFits(record_.imgX, record_.imgY)) refuse(line_, tooLargeMessage());
    if (!ok_) return false;
    // The record past the cap is dropped and full_ is set. readCblText adds the message once,
    // after the loop.
    if (out_.records.size() >= static_cast<std::size_t>(ImageList::kImgMax)) {
      full_ = true;
      return false;
    }
    out_.records.push_back(std::move(record_));
    return true;
  }
  bool full() const { return full_; }

 private:
  // Parses the value, checks it against the closed range [low, high] and only then hands it to the
  // setter. A bad value refuses the record and leaves the field as it was.
  template <typename Set>
  void number(std::string_view key, std::string_view value, int line, std::int64_t low, std::int64_t high,
              Set set) {
    const auto v = integer(value);
    if (!v) {
      refuse(line, std::string(key) + " = " + std::string(value) + " is not a number.");
    } else if (*v < low || *v > high) {
      refuse(line, std::string(key) + " = " + std::string(value) + " is out of range.");
    } else {
      set(*v);
    }
  }
  // A refused record ends the reading: the images after it would stand in other places in a list that
  // only looks whole.
  void refuse(int line, const std::string& text) {
    if (refused_) return;  // one message a file
    ok_ = false;
    refused_ = true;
    out_.messages.push_back("Line " + std::to_string(line) + ": " + text);
    out_.messages.push_back("Images from line " + std::to_string(line_) + " on are not loaded.");
  }

  const std::filesystem::path& folder_;
  CblRead& out_;
  ImageRecord record_;
  // open_ is set between start and finish. ok_ is false once the current record is refused.
  // refused_ is set at most once per file. line_ is the line of the current record's "No".
  bool open_ = false;
  bool ok_ = true;
  bool full_ = false;
  bool refused_ = false;
  int line_ = 0;
};

}  // namespace

// Writes the header line, eight lines per record and EOF. A label is written as it is, after " =
// ", and the reader strips only that one blank.
std::string cblText(const std::vector<ImageRecord>& records, const std::filesystem::path& listFolder) {
  std::string text(kCblFirstLine);
  text += kEol;
  const auto line = [&text](std::string_view key, std::string_view value) {
    text.append(key).append(" = ").append(value).append(kEol);
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ImageRecord& r = records[i];
    // The number comes from the record's position. The reader takes "No" only as the start of a
    // record and never reads its value.
    line("No", std::to_string(i + 1));
    line("label", r.imgLabel);
    line("File", listPath(r, listFolder));
    line("X", std::to_string(r.imgX));
    line("Y", std::to_string(r.imgY));
    line("Check", std::to_string(r.imgCheck));
    line("Memory", r.imgMemory);
    line("Address", std::to_string(r.imgAddress));
  }
  text.append(kEof).append(kEol);
  return text;
}

// When the first line, trimmed, is not the header, isList is false and no records or messages are
// returned.
CblRead readCblText(std::string_view text, const std::filesystem::path& listFolder) {
  CblRead out;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  const std::vector<std::string_view> lines = splitLines(text);
  if (lines.empty() || trimWhitespace(lines.front()) != kCblFirstLine) {
    out.isList = false;
    return out;
  }
  RecordReader reader(listFolder, out);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string_view line = trimWhitespace(lines[i]);
    // EOF ends the reading and the lines after it are ignored. A file without EOF is read to its
    // end.
    if (line == kEof) break;
    // The split is at the first '=', so a value may itself hold '='. The key is trimmed from the
    // untrimmed line.
    const std::size_t eq = lines[i].find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimWhitespace(lines[i].substr(0, eq));
    std::string_view value = lines[i].substr(eq + 1);
    // A label reads back as it was saved, blanks at its ends too: only the blank after "=" is the layout's.
    if (!equalsIgnoringCase(key, "label")) {
      value = trimWhitespace(value);
    } else if (value.starts_with(' ')) {
      // For example, "label =  x " gives " x ", keeping the blank saved at each end of the label.
      value.remove_prefix(1);
    }
    if (equalsIgnoringCase(key, "No")) {
      // A "No" closes the previous record, and the reading stops when that record was refused or
      // the list is already full.
      if (!reader.finish()) break;
      reader.start(lineNo);
    } else {
      reader.field(key, value, lineNo);
    }
  }
  // The last record is closed here because no "No" follows it. A refusal there still leaves its
  // messages.
  reader.finish();
  if (reader.full()) out.messages.push_back(listFullMessage());
  return out;
}

// error is set when the file cannot be read or is not a list. Relative File values are resolved
// against the list's own folder.
CblLoad loadImageList(const std::filesystem::path& file) {
  CblLoad load;
  const platform::FileRead read = platform::readRegularFile(file, kMaxListFileBytes);
  if (!read.ok()) {
    load.error = read.message;
    return load;
  }
  load.read = readCblText(read.bytes, file.parent_path());
  if (!load.read.isList) load.error = file.string() + ": not an image list";
  return load;
}

CblSave saveImageList(const std::vector<ImageRecord>& records, const std::filesystem::path& file,
                      bool withBmp, const ReplaceQuestion& mayReplace) {
  const std::filesystem::path folder = file.parent_path();
  // Without bitmaps only the list is written, atomically, and notCopied stays empty.
  if (!withBmp) return {platform::writeFileAtomic(file, cblText(records, folder)), {}};

  // Copies are named bare: two different bitmaps of one name cannot both stand beside the list.
  std::map<std::string, std::filesystem::path> sources;
  for (const auto& r : records) {
    // Blank records have no bitmap to copy.
    if (r.imgPath.empty()) continue;
    const std::filesystem::path source = std::filesystem::path(r.imgPath).lexically_normal();
    // Sources are compared as normalised path text. The same bitmap named twice is copied once,
    // and two different sources with one name refuse the save before any file is touched.
    const auto [it, added] = sources.try_emplace(fileNamePart(r.imgPath), source);
    if (!added && it->second != source)
      return {{false, it->first + ": two bitmaps of this name cannot be copied beside the list"}, {}};
  }
  // Every question comes before the first write. A file that is the bitmap itself, or holds its bytes,
  // needs no copy; another file of its name is the user's and stays unless they agree.
  CblSave save;
  // Names whose copy the user declined. Their records keep pointing at the original bitmap.
  std::set<std::string> kept;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;  // source, target
  for (const auto& [name, source] : sources) {
    const std::filesystem::path target = folder / name;
    std::error_code ec;
    // On error, equivalent reports false and sets ec, as when the target does not exist, so the
    // existence check below decides.
    if (std::filesystem::equivalent(source, target, ec)) continue;
    // symlink_status also counts a dangling link or a non-file as standing there. Such a target
    // fails the byte comparison and leads to the question.
    if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) {
      const platform::FileRead bytes = platform::readRegularFile(source, kMaxBitmapFileBytes);
      if (!bytes.ok()) return {{false, bytes.message}, {}};
      const platform::FileRead standing = platform::readRegularFile(target, kMaxBitmapFileBytes);
      if (standing.ok() && standing.bytes == bytes.bytes) continue;
      if (!mayReplace(target)) {
        kept.insert(name);
        save.notCopied.push_back(source);
        continue;
      }
    }
    copies.emplace_back(source, target);
  }
  // Every source is read and every copy and the list staged before the first file changes: a save that
  // fails on the way leaves every file as it was, the ones the user agreed to replace included.
  platform::FileBatch batch;
  // Each source is read again here and its bytes are staged. Any failure returns before anything
  // is committed.
  for (const auto& [source, target] : copies) {
    const platform::FileRead bytes = platform::readRegularFile(source, kMaxBitmapFileBytes);
    if (!bytes.ok()) return {{false, bytes.message}, {}};
    if (platform::WriteResult staged = batch.stage(target, bytes.bytes); !staged.ok) return {staged, {}};
  }
  std::vector<ImageRecord> listed = records;
  for (ImageRecord& r : listed) {
    const std::string name = fileNamePart(r.imgPath);
    // Records with a copied bitmap, or with one already standing beside the list, are listed at
    // folder/name. Declined names keep their path.
    if (!r.imgPath.empty() && !kept.contains(name)) r.imgPath = (folder / name).string();
  }
  if (platform::WriteResult staged = batch.stage(file, cblText(listed, folder)); !staged.ok)
    return {staged, {}};
  // The list is staged after the copies and everything is committed together. The notCopied list
  // is returned only along with the result of this commit.
  save.written = batch.commit();
  return save;
}

// The first line, trimmed, is the list file name. Only a second line that is exactly "Y" sets
// withBmp.
ImgPath readImgPath() {
  ImgPath value;
  const platform::FileRead read =
      platform::readRegularFile(platform::configDir() / kImgPathName, kMaxImgPathBytes);
  if (!read.ok()) return value;
  const std::vector<std::string_view> lines = splitLines(read.bytes);
  if (!lines.empty()) value.fileName = std::string(trimWhitespace(lines[0]));
  if (lines.size() > 1) value.withBmp = trimWhitespace(lines[1]) == "Y";
  return value;
}

platform::WriteResult writeImgPath(const ImgPath& value) {
  std::string text = value.fileName;
  text.append(kEol).append(value.withBmp ? "Y" : "N").append(kEol);
  // The list file name and the flag are written on two CR LF lines.
  return platform::writeFileAtomic(platform::configDir() / kImgPathName, text);
}

}  // namespace kelmore::imagetool
