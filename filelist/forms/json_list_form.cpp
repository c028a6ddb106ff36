// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --json FILE: the list as one JSON document (RFC 8259, UTF-8) for programs, written as a
// stream by RapidJSON's Writer as the passes go, so nothing of the list is held:
//
//   {"board": {"name": S, "sysop": {"first": S, "last": S}, "phone": "(AAA) BBB-CCCC" | null},
//    "generated": "YYYY-MM-DDTHH:MM:SS+HH:MM",
//    "areas": [{"number": N, "letter": "A".."Z" | null, "name": S,
//               "files": [{"name": S, "date": S, "size": N, "downloads": N,
//                          "description": [S, S]}, ...],
//               "count": N, "bytes": N}, ...],
//    "total": N, "bytes": N}
//
// The texts as the list shows them, in UTF-8; filelist(1) tells the whole format.
// The Writer's fast path for unescaped runs of a string, where the processor has it.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "filelist/forms/form_text.h"
#include "filelist/forms/list_form.h"
#include "platform/runtime/halt.h"

namespace {

// The Writer writes into a buffer of its own, which goes to the file whenever it holds this
// much: so the document is a stream, and the buffer never holds more than a block and a file.
constexpr size_t kBlock = 32 * 1024;

class JsonListForm : public ListForm {
 public:
  explicit JsonListForm(TextFile& file) : file_(file), json_(buffer_) {}

  void WriteHeader(const ListHeader& header) override {
    json_.StartObject();
    json_.Key("board");
    json_.StartObject();
    json_.Key("name");
    Text(header.bbsName.View());
    json_.Key("sysop");
    json_.StartObject();
    json_.Key("first");
    Text(header.sysopFirstName.View());
    json_.Key("last");
    Text(header.sysopLastName.View());
    json_.EndObject();
    json_.Key("phone");
    if (header.hasPhone) {
      Text(PhoneText(header.phone));
    } else {
      json_.Null();
    }
    json_.EndObject();
    json_.Key("generated");
    const std::string moment = RunMoment(header);
    json_.String(moment.data(), static_cast<rapidjson::SizeType>(moment.size()));
    json_.Key("areas");
    json_.StartArray();
  }

  void WriteAreaBanner(const AreaHeading& area) override {
    json_.StartObject();
    json_.Key("number");
    json_.Int(area.number);
    json_.Key("letter");
    if (area.letter) {
      json_.String(&area.letter, 1);
    } else {
      json_.Null();
    }
    json_.Key("name");
    Text(area.name.View());
    json_.Key("files");
    json_.StartArray();
    areaBytes_ = 0;
  }

  void WriteEntry(const ListedFile& file) override {
    json_.StartObject();
    json_.Key("name");
    Text(file.fileName);
    json_.Key("date");
    Text(file.fileDate);
    json_.Key("size");
    json_.Int(file.fileSize);
    json_.Key("downloads");
    json_.Int(file.downloads);
    json_.Key("description");
    json_.StartArray();
    Text(file.description1);
    Text(file.description2);
    json_.EndArray();
    json_.EndObject();
    areaBytes_ += file.fileSize;
    if (buffer_.GetSize() >= kBlock) Drain();
  }

  void EndArea(int32_t count) override {
    json_.EndArray();
    json_.Key("count");
    json_.Int(count);
    json_.Key("bytes");
    json_.Int64(areaBytes_);
    json_.EndObject();
    totalBytes_ += areaBytes_;
  }

  void WriteFooter(int32_t total) override {
    json_.EndArray();
    json_.Key("total");
    json_.Int(total);
    json_.Key("bytes");
    json_.Int64(totalBytes_);
    json_.EndObject();
    buffer_.Put('\n');
    Drain();
  }

 private:
  // A board text as a JSON string: its characters in UTF-8, escaped by the Writer.
  void Text(std::string_view cp437) {
    char scratch[FormText::kUtf8Room];
    const std::string_view utf8 = FormText::ToUtf8(cp437, scratch);
    json_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  }

  // Writes out what the Writer has written so far.
  void Drain() {
    Check(file_.Write(std::string_view(buffer_.GetString(), buffer_.GetSize())));
    buffer_.Clear();
  }

  TextFile& file_;
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> json_;
  // The sizes of the files listed in the area begun last, and in all areas before it: 64-bit,
  // so that no board's sum is cut.
  int64_t areaBytes_ = 0, totalBytes_ = 0;
};

}  // namespace

std::unique_ptr<ListForm> MakeJsonListForm(TextFile& file) {
  return std::make_unique<JsonListForm>(file);
}
