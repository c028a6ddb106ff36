// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --utf8 FILE: the very lines of ZEVEZOD.DAT, each character as the Unicode character the DOS
// screen shows for it, in UTF-8, each line ending in LF: the list as a Linux terminal, a pager
// or a web browser reads it.
#include "filelist/forms/form_text.h"
#include "filelist/forms/text_list_form.h"

namespace {

class Utf8ListForm : public TextListForm {
 public:
  explicit Utf8ListForm(TextFile& file) : TextListForm(file, EveryLine()), text_(file) {}

  void WriteFooter(int32_t total) override {
    TextListForm::WriteFooter(total);
    text_.Flush();
  }

 protected:
  void PutLine(Line& line) override {
    text_.AppendUtf8(line.View());
    text_.Append('\n');
  }

 private:
  FormText text_;
};

}  // namespace

std::unique_ptr<ListForm> MakeUtf8ListForm(TextFile& file) {
  return std::make_unique<Utf8ListForm>(file);
}
