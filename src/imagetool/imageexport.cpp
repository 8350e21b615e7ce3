// The image command file export.
// Layer: image tool (plain C++, no Qt).
#include "imagetool/imageexport.h"

#include <ctime>
#include <span>
#include <vector>

#include "common/numbers.h"
#include "common/prtline.h"
#include "common/strings.h"
#include "imagetool/imagefile.h"
#include "platform/atomicfile.h"

namespace kelmore::imagetool {

// True when at least one FROM page is set; the header's any() adds the RAM flag to it.
bool ExportAreas::anyFrom() const {
  for (bool page : from)
    if (page) return true;
  return false;
}

// The clock exportImages falls back on when the caller gives none: tm_year counts from 1900 and
// tm_mon from 0, so the header gets the calendar year and a month of 1-12.
ExportTime localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

namespace {

// One flash page of the module; the blocks of the block models are cut from it.
constexpr std::size_t kPageBufferBytes = 65536;
// Block models write the assembled page in pieces of this size, each with its own define line: a
// 10000-byte page gives blocks of 4096, 4096 and 1808 bytes.
constexpr std::int32_t kFlashBlockBytes = 4096;
// Block data goes out in PRT lines of 16 bytes each, so a full block takes 256 lines.
constexpr std::size_t kItemsPerLine = 16;
// Follows an image of odd size so that the next image starts at an even offset.
constexpr std::uint8_t kPadByte = 0xFF;

constexpr std::uint8_t kRamDefine[] = {0x1F, 0x28, 0x66, 0x01};
constexpr std::uint8_t kUserModeIn[] = {0x1F, 0x28, 0x65, 0x01, 0x49, 0x4E};
constexpr std::uint8_t kUserModeOut[] = {0x1F, 0x28, 0x65, 0x02, 0x4F, 0x55, 0x54};
constexpr std::uint8_t kFlashDefine[] = {0x1F, 0x28, 0x65, 0x10};

// The last two decimal digits, zero-padded: 7 gives "07" and 125 gives "25".
std::string twoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// One byte of a little-endian field: byteOf(0x12345, 8) is 0x23.
std::uint8_t byteOf(std::int64_t value, int shift) {
  return static_cast<std::uint8_t>((value >> shift) & 0xFF);
}

// Failures end the export: the message goes to the user, nothing is written.
struct ExportFailure {
  // Thrown from inside Writer and caught only in exportImages, which drops all text written so far
  // and returns count 0 with this message.
  std::string message;
};

// The message leads with the image's 1-based number, so index 0 is reported as image 1, followed
// by the resource text of suffixId.
std::string imageMessage(int index, int suffixId) {
  return std::string(resString(4200)) + std::to_string(index + 1) + std::string(resString(suffixId));
}

// A flash area name: the first page with room, a page range, or one page.
bool isFlashArea(std::string_view memory) {
  // Besides the three named areas, "F " followed by one digit of an existing page matches: with
  // eight pages "F 7" is a flash area and "F 8" is not.
  return memory == "FROM" || memory == "F 1-4" || memory == "F any" ||
         (memory.size() == 3 && memory.starts_with("F ") && memory[2] >= '0' &&
          memory[2] < '0' + kImageFlashPages);
}

// Collects the whole file text in `text`; page_ holds the flash page being assembled and is reused
// from page to page. That reuse works because every byte below the running offset of a page was
// written in that page: a gap throws.
class Writer {
 public:
  Writer(const ExportSource& source, const std::function<void(int)>& imageDone)
      : source_(source), imageDone_(imageDone), page_(kPageBufferBytes, 0) {}

  std::string text;

  // Each line ends in CR LF, and the result's count includes both characters.
  void line(std::string_view content = {}) {
    text += content;
    text += "\r\n";
  }
  void prt(std::span<const std::uint8_t> bytes, bool semicolon) { line(prtLine(bytes, semicolon)); }

  // The bitmap of image `index`, which must still have the size of its entry.
  PrtImage image(int index) {
    const ImageRecord& r = source_.list.at(index);
    const BitmapFile file = readBitmapFile(r.imgPath);
    // The checks run in this order: a non-bitmap gets the 4203 message, any other refusal the 4201
    // message, and only then is the size compared.
    if (file.refusal == BitmapRefusal::NotBitmap) throw ExportFailure{imageMessage(index, 4203)};
    if (file.refusal != BitmapRefusal::None) throw ExportFailure{imageMessage(index, 4201)};
    if (file.widthDots != r.imgX || file.heightDots != r.imgY)
      throw ExportFailure{std::string(resString(4200)) + std::to_string(index + 1) + " is " +
                          std::to_string(file.widthDots) + "x" + std::to_string(file.heightDots) +
                          ", not the " + std::to_string(r.imgX) + "x" + std::to_string(r.imgY) +
                          " of the list."};
    // The callback runs only after an image passed its checks, so an image that fails is never
    // counted; the count runs on across RAM and FROM.
    ++imagesDone_;
    if (imageDone_) imageDone_(imagesDone_);
    // Only imgCheck 1 converts as "posi"; every other value goes in as false.
    return bmpToPrt(file.image, r.imgCheck == 1);
  }

  // Takes the entries in list order whose memory is exactly "RAM". Each define line is kRamDefine
  // followed by the address in two bytes, a zero byte and the size in three bytes: address 0x1234
  // with size 0x10000 gives 34 12 00 00 00 01.
  void ramSection() {
    line("***");
    line("*** RAM ***");
    line("***");
    for (int i = 0; i < source_.list.count(); ++i) {
      const ImageRecord& r = source_.list.at(i);
      if (r.imgMemory != "RAM") continue;
      const PrtImage picture = image(i);
      line("*** " + r.imgLabel + "," + r.imgFileName + "," +
           hexUpper(static_cast<std::uint32_t>(r.imgAddress)) + "h");
      const std::int64_t a = r.imgAddress;
      // The size comes from the list's dots through imageBytes, not from the converted bitmap.
      const std::int64_t s = imageBytes(r.imgX, r.imgY);
      std::vector<std::uint8_t> define(std::begin(kRamDefine), std::end(kRamDefine));
      define.insert(define.end(),
                    {byteOf(a, 0), byteOf(a, 8), 0x00, byteOf(s, 0), byteOf(s, 8), byteOf(s, 16)});
      prt(define, true);
      line();
      text += picture.text;
    }
  }

  void fromSection(const ExportAreas& areas) {
    line("***");
    line("*** User Set Mode");
    prt(kUserModeIn, false);
    line();
    line();
    for (int k = 0; k < kImageFlashPages; ++k)
      if (areas.from[static_cast<std::size_t>(k)]) page(k);
    line();
    line();
    line("*** Exit user set mode");
    line();
    prt(kUserModeOut, false);
  }

 private:
  void page(int k) {
    const std::int32_t used = source_.allocation.fromUsed[static_cast<std::size_t>(k)];
    const bool blocks = source_.model.blockImageFlash;
    line("***");
    line("*** FROM (" + std::to_string(k) + ") ***");
    line("***");
    line();
    // A page header line is kFlashDefine, two zero bytes, the page number and the allocation's
    // used bytes in three bytes: used 0x1235 on page 2 gives 00 00 02 35 12 00.
    if (!blocks) {
      line("*** Page Header");
      std::vector<std::uint8_t> header(std::begin(kFlashDefine), std::end(kFlashDefine));
      header.insert(header.end(), {0x00, 0x00, static_cast<std::uint8_t>(k), byteOf(used, 0), byteOf(used, 8),
                                   byteOf(used, 16)});
      prt(header, true);
    }
    line();
    std::int32_t offset = 0;
    // Each pass over the list takes the entries that sit at the running offset. Images of 5 and 8
    // bytes at 0 and 6 fill bytes 0-4, pad byte 5, then 6-13. When the second entry comes after
    // the first in the list, one pass takes both; otherwise a second pass does.
    while (offset < used) {
      const std::int32_t before = offset;
      for (int i = 0; i < source_.list.count(); ++i) {
        const ImageRecord& r = source_.list.at(i);
        if (!isFlashArea(r.imgMemory) || r.imgPage != k || r.imgAddress != offset) continue;
        const PrtImage picture = image(i);
        line("*** " + r.imgLabel + "," + r.imgFileName + "," + hexUpper(static_cast<std::uint32_t>(k)) + ":" +
             hexUpper(static_cast<std::uint32_t>(r.imgAddress)) + "h");
        // The allocation gave the entry its size; the bitmap was checked to have it.
        const auto size = static_cast<std::int32_t>(picture.bytes.size());
        // The pad goes in when the image ends at an odd offset: offset 0 with size 5 puts FF at 5
        // and moves the offset to 6.
        const bool padded = (offset + size) % 2 != 0;
        // This check comes before the copy, so no image or pad byte can be written past the
        // 65536-byte buffer.
        if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(size) + (padded ? 1 : 0) >
            page_.size())
          throw ExportFailure{std::string(resString(4200)) + std::to_string(i + 1) +
                              " runs past the end of FROM" + std::to_string(k) + "."};
        std::copy(picture.bytes.begin(), picture.bytes.end(), page_.begin() + offset);
        offset += size;
        if (padded) page_[static_cast<std::size_t>(offset++)] = kPadByte;
        // Page header models write each image's own PRT text as it comes; block models only fill
        // the buffer here.
        if (!blocks) {
          text += picture.text;
          if (padded) prt(std::span<const std::uint8_t>(&kPadByte, 1), false);
        }
      }
      // A whole pass without an entry at the offset means a gap; throwing is also what ends the
      // loop, which would otherwise spin forever.
      if (offset == before)
        throw ExportFailure{"A image FROM" + std::to_string(k) + " address:" + std::to_string(offset) +
                            " cannot be found"};
    }
    // The assembled length is passed rather than `used`, so a final pad byte is written too.
    if (blocks) writeBlocks(k, offset);
  }

  // The page from the buffer: 4096 bytes a block, each after its own define line.
  void writeBlocks(int k, std::int32_t bytes) {
    // A block's define line is kFlashDefine, the start in two bytes, the page, the length in two
    // bytes and a zero byte.
    for (std::int32_t start = 0; start < bytes; start += kFlashBlockBytes) {
      const std::int32_t n = std::min(kFlashBlockBytes, bytes - start);
      std::vector<std::uint8_t> define(std::begin(kFlashDefine), std::end(kFlashDefine));
      define.insert(define.end(), {byteOf(start, 0), byteOf(start, 8), static_cast<std::uint8_t>(k),
                                   byteOf(n, 0), byteOf(n, 8), 0x00});
      prt(define, false);
      const std::span<const std::uint8_t> block(page_.data() + start, static_cast<std::size_t>(n));
      for (std::size_t at = 0; at < block.size(); at += kItemsPerLine)
        prt(block.subspan(at, std::min(kItemsPerLine, block.size() - at)), true);
      // A block of whole lines is closed by a line without items, kept as the module's files have it.
      if (block.size() % kItemsPerLine == 0)
        line("PRT ");
      else
        line();
    }
  }

  // source_ and imageDone_ are references to exportImages' arguments, so a Writer must not outlive
  // that call.
  const ExportSource& source_;
  const std::function<void(int)>& imageDone_;
  std::vector<std::uint8_t> page_;
  int imagesDone_ = 0;
};

}  // namespace

ExportResult exportImages(const ExportSource& source, const ExportAreas& areas, const ExportClock& clock,
                          const std::function<void(int imagesDone)>& imageDone) {
  ExportAreas taken;
  // An area is only taken when it is both set and exportable; an empty or overflowing area is
  // dropped without a message.
  taken.ram = areas.ram && areaExportable(source.allocation.ramUsed, source.capacities.ramCapacity);
  for (std::size_t k = 0; k < taken.from.size(); ++k)
    taken.from[k] =
        areas.from[k] && areaExportable(source.allocation.fromUsed[k], source.capacities.fromCapacity[k]);

  Writer out(source, imageDone);
  // A clock that was given replaces the local time in the header.
  const ExportTime t = clock ? clock() : localTimeNow();
  out.line("*** PX display module Image file ***");
  out.line("***");
  out.line("*** " + std::to_string(t.year) + "/" + twoDigits(t.month) + "/" + twoDigits(t.day) + " " +
           twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second));
  out.line();
  out.line();
  // Any failure in either section discards the header and everything else written, leaving empty
  // text and count 0.
  try {
    if (taken.ram) out.ramSection();
    if (taken.anyFrom()) out.fromSection(taken);
  } catch (const ExportFailure& failure) {
    return ExportResult{{}, 0, failure.message};
  }
  out.line("*** End of File");
  out.line();
  ExportResult result;
  // The header and footer are always written, so a success has count above 0 even when no area was
  // taken.
  result.count = out.text.size();
  result.text = std::move(out.text);
  return result;
}

ExportResult exportImagesToFile(const std::filesystem::path& path, const ExportSource& source,
                                const ExportAreas& areas, const ExportClock& clock,
                                const std::function<void(int imagesDone)>& imageDone) {
  // The file is only touched after the text was built in full; a failed export leaves it as it
  // was.
  ExportResult result = exportImages(source, areas, clock, imageDone);
  if (!result.ok()) return result;
  if (const platform::WriteResult written = platform::writeFileAtomic(path, result.text); !written.ok)
    return ExportResult{{}, 0, std::string(kFileWriteError) + " " + written.error};
  return result;
}

}  // namespace kelmore::imagetool
