// Image list files (.cbl) and imgpath.tmp.
// Layer: image tool (plain C++, no Qt).
//
// A .cbl file is UTF-8 text with CR LF: "*** image list ***", then per image the lines "No = n",
// "label = ", "File = ", "X = ", "Y = ", "Check = ", "Memory = ", "Address = ", and "EOF". A value is the
// rest of the line after the first "=", trimmed; a label only loses the one blank after "=", so it reads
// back exactly as it was written. File is relative to the list's folder, written with "/" and read with
// "/" or "\". The reader ignores unknown keys and lines without "=", accepts a missing "EOF", takes at most
// 1000 images, and stops at a record whose numbers are out of range or whose memory names no area, telling
// the line: the images from there on are not read.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "imagetool/imagelist.h"
#include "platform/atomicfile.h"

namespace kelmore::imagetool {

inline constexpr std::string_view kCblFirstLine = "*** image list ***";

std::string cblText(const std::vector<ImageRecord>& records, const std::filesystem::path& listFolder);

struct CblRead {
  std::vector<ImageRecord> records;
  std::vector<std::string> messages;  // why the file was read only in part; empty when read whole
  bool isList = true;                 // false: the first line is not the list's
};
CblRead readCblText(std::string_view text, const std::filesystem::path& listFolder);

// Reading and writing files. A failed save leaves every file as it was and says why.
struct CblLoad {
  CblRead read;
  std::string error;  // the file could not be read, or is no image list
};
CblLoad loadImageList(const std::filesystem::path& file);
// Asked before a bitmap's copy would replace `existing`, a file of its name beside the list that is neither
// that bitmap nor the same bytes; false keeps the file.
using ReplaceQuestion = std::function<bool(const std::filesystem::path& existing)>;
struct CblSave {
  platform::WriteResult written;
  std::vector<std::filesystem::path> notCopied;  // bitmaps whose copy the user declined
};
// With `withBmp` every bitmap is copied beside the list, and the list names each copy beside it and each
// bitmap not copied where it is. Every question comes first; then every bitmap is read and every copy and
// the list are checked and staged before the first file changes, and they are put in place together: a
// failed save (an unreadable bitmap, a copy or a list that cannot be written) leaves every file as it was.
CblSave saveImageList(const std::vector<ImageRecord>& records, const std::filesystem::path& file,
                      bool withBmp, const ReplaceQuestion& mayReplace);

// imgpath.tmp in the configuration folder: line 1 the list file name, line 2 "Y" or "N" for "with BMP".
struct ImgPath {
  std::string fileName;
  bool withBmp = false;
};
// Nothing (the defaults) when the file is missing or short.
ImgPath readImgPath();
platform::WriteResult writeImgPath(const ImgPath& value);

}  // namespace kelmore::imagetool
