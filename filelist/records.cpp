#include "filelist/records.h"

#include <cstring>

namespace {

int16_t Int16At(const uint8_t* bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}

int32_t Int32At(const uint8_t* bytes, size_t offset) {
  uint32_t value = static_cast<uint32_t>(bytes[offset]) |
                   (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                   (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                   (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}

// The short text at `offset`, its length cut to `capacity`, stored straight into `text`: no
// blank text is made and copied for each field of a record that the list writer decodes.
void TakeTextAt(ShortText& text, const uint8_t* bytes, size_t offset, size_t capacity) {
  size_t length = bytes[offset] < capacity ? bytes[offset] : capacity;
  text.Assign({reinterpret_cast<const char*>(bytes + offset + 1), length});
}

ShortText TextAt(const uint8_t* bytes, size_t offset, size_t capacity) {
  ShortText text;
  TakeTextAt(text, bytes, offset, capacity);
  return text;
}

constexpr size_t kAreaNamesOffset = 592;
constexpr size_t kAreaNameBytes = 31;

}  // namespace

void DecodeFileInfoRecord(const uint8_t* bytes, FileInfoRecord& record) {
  TakeTextAt(record.fileName, bytes, kFileNameOffset, 12);
  TakeTextAt(record.fileDate, bytes, 17, 8);
  TakeTextAt(record.description1, bytes, 26, 40);
  TakeTextAt(record.description2, bytes, 67, 40);
  record.areaLetter.Assign(AreaLetterText(bytes));
  record.downloads = Int16At(bytes, 150);
  record.fileSize = Int32At(bytes, 152);
  record.fileFlag = FileFlag(bytes);
}

void DecodeConfigRecord(const uint8_t* bytes, ConfigRecord& record) {
  // The summary reads straight into record.bytes; then there is nothing to copy.
  if (bytes != record.bytes) std::memcpy(record.bytes, bytes, ConfigRecord::kSize);
  record.version = TextAt(bytes, 0, 34);
  record.sysopFirstName = TextAt(bytes, 35, 15);
  record.sysopLastName = TextAt(bytes, 51, 255);
  record.bbsName = TextAt(bytes, 317, 255);
  record.areaCount = Int16At(bytes, 5187);
  record.listFlaggedFiles = bytes[5224];
}

ShortText AreaName(const ConfigRecord& record, int n) {
  if (n < 1) return {};
  size_t offset = kAreaNamesOffset + kAreaNameBytes * static_cast<size_t>(n - 1);
  if (offset + kAreaNameBytes > ConfigRecord::kSize) return {};
  return TextAt(record.bytes, offset, 30);
}
