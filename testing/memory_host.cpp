// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/memory_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Stands in for the file system with shared byte buffers kept by name, so that tests can watch
// file operations, make chosen ones fail and change files between them. Opening a file shares its
// buffer, while installing a new version puts a fresh buffer under the name, so a reader already
// open keeps the old version. Writers gather bytes apart from the host's files, and these appear
// there once Prepare and then Install have succeeded. Most steps pass through
// MemoryHost::Operation, which counts them, calls the test's hook and returns the failure a test
// asked for.
class MemoryReadableFile : public ReadableFile {
 public:
  MemoryReadableFile(MemoryHost& host, std::string name, std::shared_ptr<MemoryHost::Bytes> bytes)
      : host_(host), name_(std::move(name)), bytes_(std::move(bytes)) {}

  Status Size(uint64_t& bytes) override {
    // Operation takes the same mutex again, which is why it is a recursive one.
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    Status fault = host_.Operation(HostOp::kSize, name_);
    if (fault.ok()) bytes = bytes_->size();
    return fault;
  }
  // The bytes themselves stand for the change time: a test that changes the file changes them.
  Status Stamp(FileStamp& stamp) override {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    Status fault = host_.Operation(HostOp::kStamp, name_);
    if (!fault.ok()) return fault;
    // The buffer's address serves as the inode: Put makes a new buffer, so a replaced file differs
    // even when its bytes are equal. The share held here keeps the address from being used again.
    stamp.inode = reinterpret_cast<uintptr_t>(bytes_.get());
    stamp.size = bytes_->size();
    stamp.changeSeconds = static_cast<int64_t>(std::hash<std::string>{}(*bytes_));
    return {};
  }
  Status View(uint64_t offset, size_t length, const uint8_t*& bytes, size_t& got) override {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    // The test's hook runs in here, before the size is looked at, so a file shrunk at this read
    // gives a short view.
    Status fault = host_.Operation(HostOp::kRead, name_);
    if (!fault.ok()) return fault;
    // A copy, as a real read is: the test may change the file while the view is held.
    got = offset < bytes_->size() ? std::min<size_t>(length, bytes_->size() - offset) : 0;
    // With 100 bytes, offset 90 and length 20 give 10 bytes; offset 100 or more gives none, and
    // the pointer then stays at the start instead of passing the end.
    view_.assign(bytes_->data() + (got ? offset : 0), got);
    // This points into view_, so it holds until the next View on this reader or the reader's end.
    bytes = reinterpret_cast<const uint8_t*>(view_.data());
    return {};
  }
  // Counted as an open of the file.
  Status Another(std::unique_ptr<ReadableFile>& reader) override {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    Status fault = host_.Operation(HostOp::kOpen, name_);
    // The new reader shares this one's buffer instead of looking the name up again, so both read
    // the same version even if the name has been replaced since.
    if (fault.ok()) reader = std::make_unique<MemoryReadableFile>(host_, name_, bytes_);
    return fault;
  }

 private:
  MemoryHost& host_;
  std::string name_;
  std::shared_ptr<MemoryHost::Bytes> bytes_;
  MemoryHost::Bytes view_;
};

// A new version's bytes in memory: Write goes on after what it wrote before, WriteAt writes
// at a place, each a write of the host's (HostOp::kWrite) about `name`.
class MemoryWriter : public Replacement {
 public:
  MemoryWriter(MemoryHost& host, std::string name) : host_(host), name_(std::move(name)) {}
  Status Write(const char* data, size_t size) override {
    Status written = WriteAt(data, size, position_);
    // A failed write leaves the position where it was, and WriteAt by itself does not move it.
    if (written.ok()) position_ += size;
    return written;
  }
  Status WriteAt(const char* data, size_t size, uint64_t offset) override {
    std::lock_guard<std::recursive_mutex> lock(host_.mutex);
    if (done_) return kNotOpen;
    // A failure comes before the bytes are touched, so a failed write changes nothing and is not
    // listed in host_.writes.
    Status fault = host_.Operation(HostOp::kWrite, name_);
    if (!fault.ok()) return fault;
    MemoryHost::Bytes& bytes = Bytes();
    // A gap is filled with zeros: 3 bytes written at offset 10 of a 4-byte file make it 13 long,
    // with zeros at 4 to 9.
    if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
    bytes.replace(offset, size, data, size);
    host_.writes.push_back({name_, offset, size});
    WrittenOut(size);
    return {};
  }
  // As fallocate does: the file is that long at once, zeros where nothing was written.
  Status Reserve(uint64_t size) override {
    if (done_) return kNotOpen;
    host_.reserved[name_] = size;
    // Keeps how many writes about this name came before the reservation, so a test can tell
    // whether space was reserved first.
    host_.writtenBeforeReserve[name_] = static_cast<size_t>(
        std::count_if(host_.writes.begin(), host_.writes.end(),
                      [&](const MemoryHost::Written& write) { return write.file == name_; }));
    MemoryHost::Bytes& bytes = Bytes();
    // A size below the present length does not shorten the file.
    if (bytes.size() < size) bytes.resize(size, '\0');
    return {};
  }

 protected:
  // The buffer that writes land in, which the derived class owns or borrows.
  virtual MemoryHost::Bytes& Bytes() = 0;
  // Called after each successful write; a class that does not override it makes no early
  // write-out.
  virtual void WrittenOut(size_t) {}

  MemoryHost& host_;
  std::string name_;
  // Set by the derived classes when the version is finished or has failed; writes are then
  // refused.
  bool done_ = false;

 private:
  uint64_t position_ = 0;  // where Write goes on
};

// Holds a file's new version in pending_ until Install. Destroying it before then leaves the
// host's file as it was.
class MemoryReplacement : public MemoryWriter {
 public:
  MemoryReplacement(MemoryHost& host, std::string name) : MemoryWriter(host, std::move(name)) {
    // The count falls in the destructor and not at Install, so it tells how many of these objects
    // are still alive.
    ++host_.openReplacements;
  }
  ~MemoryReplacement() override { --host_.openReplacements; }

  Status Prepare() override {
    if (done_ || prepared_) return kNotOpen;
    prepared_ = true;
    // A failed early write-out is reported here in place of the sync, which is then neither tried
    // nor counted.
    if (!early_.ok()) {
      done_ = true;
      return early_;
    }
    Status fault = host_.Operation(HostOp::kSync, name_);
    if (!fault.ok()) done_ = true;
    return fault;
  }
  Status Install() override {
    if (done_ || !prepared_) return kNotOpen;
    // Set before the steps, so an Install that failed cannot be tried again.
    done_ = true;
    // Both steps come before Put, so a failure in either leaves the old version under the name.
    for (HostOp step : {HostOp::kClose, HostOp::kRename}) {
      Status fault = host_.Operation(step, name_);
      if (!fault.ok()) return fault;
    }
    host_.Put(name_, pending_);
    return {};
  }

 private:
  MemoryHost::Bytes& Bytes() override { return pending_; }
  // The early write-out of what was written, every host_.writeBackBytes; its first failure
  // waits for Prepare.
  // One for each writeBackBytes written in all, so that two threads writing at once make as
  // many as one, in whatever order their writes come.
  void WrittenOut(size_t size) override {
    sinceWriteBack_ += size;
    // With writeBackBytes at 100, writes of 60, 60 and 90 make no, one and one write-out, and 10
    // bytes are carried on. writeBackBytes must not be 0, or the loop would not end.
    for (; sinceWriteBack_ >= host_.writeBackBytes; sinceWriteBack_ -= host_.writeBackBytes) {
      Status fault = host_.Operation(HostOp::kWriteBack, name_);
      if (early_.ok()) early_ = fault;
    }
  }

  MemoryHost::Bytes pending_;
  size_t sinceWriteBack_ = 0;
  Status early_;
  bool prepared_ = false;
};

// A file of a directory's new version: written into the directory's bytes for it.
class MemoryDirectoryFile : public MemoryWriter {
 public:
  MemoryDirectoryFile(MemoryHost& host, std::string name, MemoryHost::Bytes& bytes)
      : MemoryWriter(host, std::move(name)), bytes_(bytes) {}
  // Ends the writing through this object without a sync; the directory's Prepare makes one for the
  // whole version.
  Status Prepare() override {
    if (done_) return kNotOpen;
    done_ = true;
    return {};
  }
  // Nothing to do here, as the directory's Install puts all its files in place together.
  Status Install() override { return {}; }

 private:
  MemoryHost::Bytes& Bytes() override { return bytes_; }
  // Refers to an entry of the directory replacement's files_, so this object must not outlive that
  // replacement.
  MemoryHost::Bytes& bytes_;
};

class MemoryDirectoryReplacement : public DirectoryReplacement {
 public:
  MemoryDirectoryReplacement(MemoryHost& host, std::string name)
      : host_(host), name_(std::move(name)) {
    ++host_.openReplacements;
  }
  ~MemoryDirectoryReplacement() override { --host_.openReplacements; }

  Status BeginFile(const std::string& base, std::unique_ptr<Replacement>& file) override {
    if (done_ || prepared_ || files_.count(base)) return kNotOpen;
    // files_[base] creates the entry at once, so a file begun but never written is installed
    // empty. A std::map keeps references to its entries valid as others are added.
    file = std::make_unique<MemoryDirectoryFile>(host_, name_ + "/" + base, files_[base]);
    return {};
  }
  Status WriteAt(const std::string& base, const char* data, size_t size, uint64_t offset) override {
    auto found = files_.find(base);
    if (done_ || prepared_ || found == files_.end()) return kNotOpen;
    // A writer made for this one call has a done_ of its own, so a file can still be written at a
    // place after its own Prepare, until the directory's.
    return MemoryDirectoryFile(host_, name_ + "/" + base, found->second)
        .WriteAt(data, size, offset);
  }
  Status Prepare() override {
    if (done_ || prepared_) return kNotOpen;
    prepared_ = true;
    Status fault = host_.Operation(HostOp::kSync, name_);
    if (!fault.ok()) done_ = true;
    return fault;
  }
  Status Install() override {
    if (done_ || !prepared_) return kNotOpen;
    done_ = true;
    Status fault = host_.Operation(HostOp::kRename, name_);
    if (!fault.ok()) return fault;
    // The slash keeps a replacement of "www" from removing files of "www2". Old files go even when
    // the new version has none of that name.
    const std::string prefix = name_ + "/";
    std::erase_if(host_.files,
                  [&prefix](const auto& file) { return file.first.starts_with(prefix); });
    for (const auto& [base, bytes] : files_) host_.Put(prefix + base, bytes);
    // Makes Open and BeginReplacement refuse the directory's name as not a regular file.
    host_.notRegular.insert(name_);
    return {};
  }

 private:
  MemoryHost& host_;
  std::string name_;
  std::map<std::string, MemoryHost::Bytes> files_;
  bool prepared_ = false;
  bool done_ = false;
};

}  // namespace

void MemoryHost::Put(const std::string& name, const Bytes& bytes) {
  // A new buffer, not new contents in the old one: open readers go on with the version they
  // opened.
  files[name] = std::make_shared<Bytes>(bytes);
}

MemoryHost::Bytes MemoryHost::Get(const std::string& name) const {
  auto found = files.find(name);
  return found == files.end() ? "<missing>" : *found->second;
}

// Unlike Put, this cuts the shared buffer itself, so readers already open see the shorter file. It
// never lengthens one.
void MemoryHost::Shrink(const std::string& name, size_t size) {
  auto found = files.find(name);
  if (found != files.end() && found->second->size() > size) found->second->resize(size);
}

const char* HostOpName(HostOp op) {
  // By the kinds' order in the enumeration.
  static constexpr const char* kNames[] = {"open",  "read",       "size",        "write",
                                           "close", "begin",      "sync",        "rename",
                                           "look",  "write-back", "second-name", "stamp"};
  return kNames[static_cast<int>(op)];
}

int MemoryHost::Count(HostOp op) const {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto found = counts_.find(op);
  return found == counts_.end() ? 0 : found->second;
}

// `nth` counts from 1 and from the host's first operation, not from this call. With no `file` it
// counts that kind of operation over all files: 3 fails the third write of all, while with "a" it
// fails the third write to "a".
void MemoryHost::Fail(HostOp op, int nth, int err, const std::string& file) {
  faults_.push_back({op, nth, err, file});
}

Status MemoryHost::Operation(HostOp op, const std::string& file) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  int all = ++counts_[op];
  int ofFile = ++fileCounts_[{op, file}];
  // The hook runs after counting and before the faults are searched, so a fault it adds can strike
  // this very operation. It runs with the mutex held.
  if (before) before(*this, op, file, ofFile);
  for (const Fault& fault : faults_) {
    if (fault.op != op) continue;
    if (fault.file.empty() ? fault.nth == all : (fault.file == file && fault.nth == ofFile))
      return StatusFromErrno(fault.err);
  }
  return {};
}

std::vector<std::string> MemoryHost::BoardNames() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  names.insert(names.end(), notRegular.begin(), notRegular.end());
  return names;
}

Status MemoryHost::Open(const std::string& name, Access, std::unique_ptr<ReadableFile>& file) {
  Status fault = Operation(HostOp::kOpen, name);
  if (!fault.ok()) return fault;
  if (notRegular.count(name)) return kNotRegularFile;
  auto found = files.find(name);
  if (found == files.end()) return StatusFromErrno(ENOENT);
  // Shares the buffer, so what Shrink does later shows through this reader.
  file = std::make_unique<MemoryReadableFile>(*this, name, found->second);
  return {};
}

Status MemoryHost::BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) {
  Status fault = Operation(HostOp::kBegin, name);
  if (!fault.ok()) return fault;
  // A name with no file yet is accepted, since a replacement may also create the file.
  if (notRegular.count(name)) return kNotRegularFile;
  file = std::make_unique<MemoryReplacement>(*this, name);
  return {};
}

Status MemoryHost::BeginDirectoryReplacement(const std::string& name,
                                             std::unique_ptr<DirectoryReplacement>& version) {
  Status fault = Operation(HostOp::kBegin, name);
  if (!fault.ok()) return fault;
  if (files.count(name)) return kNotDirectory;
  version = std::make_unique<MemoryDirectoryReplacement>(*this, name);
  return {};
}

namespace {

// `name` with "." and ".." taken away as they stand, and whether it names a directory by its
// form (it ends in "/", "." or "..").
std::string Normalized(const std::string& name, bool& namesDirectory) {
  std::vector<std::string> parts;
  size_t at = 0;
  std::string last;
  // The bound takes in the end of the name, so that "www/" yields a last empty part, which marks
  // it as a directory. "www/./a/../site/" becomes "www/site".
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    last = name.substr(at, end - at);
    if (last == "..") {
      // A ".." with nothing before it is dropped, so "../x" becomes "x".
      if (!parts.empty()) parts.pop_back();
    } else if (!last.empty() && last != ".") {
      parts.push_back(last);
    }
    at = end + 1;
  }
  namesDirectory = last.empty() || last == "." || last == "..";
  std::string normal = !name.empty() && name[0] == '/' ? "/" : "";
  for (const std::string& part : parts)
    normal += (normal.empty() || normal == "/" ? "" : "/") + part;
  return normal;
}

// Directories have no record of their own, so the hash of the normalized name identifies them. The
// leading 1 keeps them apart from files (2) and other entries (3).
FileId IdOfDirectory(const std::string& directory) {
  return {1, std::hash<std::string>{}(directory)};
}

}  // namespace

Status MemoryHost::Locate(const std::string& name, Location& where) {
  where = {};
  bool namesDirectory = false;
  const std::string path = Normalized(name, namesDirectory);
  for (const char* devices : {"/dev", "/proc"}) {
    // The added slash keeps a name such as "/device" from matching "/dev".
    if (path == devices || path.starts_with(std::string(devices) + "/")) {
      where.amongDevices = true;
      return {};
    }
  }
  std::vector<std::string> names = BoardNames();
  // A folder exists when some name lies below it; the empty name is the board directory itself,
  // which is there even without files.
  auto holdsNames = [&names](const std::string& folder) {
    if (folder.empty()) return true;
    for (const std::string& one : names)
      if (one.starts_with(folder + "/")) return true;
    return false;
  };
  const size_t slash = path.rfind('/');
  const std::string holder = slash == std::string::npos ? "" : path.substr(0, slash);
  // A missing folder is an error, but a missing last part is not: the call then succeeds with
  // where.exists left as it was reset.
  if (!holdsNames(holder)) return StatusFromErrno(ENOENT).About(holder);
  where.directory = IdOfDirectory(holder);
  where.base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (path.empty() || holdsNames(path)) {
    where.exists = where.isDirectory = true;
    where.file = IdOfDirectory(path);
    return {};
  }
  // "list.txt/" asks for a directory: ENOTDIR when list.txt is a file, ENOENT when nothing has
  // that name.
  if (namesDirectory) return StatusFromErrno(files.count(path) ? ENOTDIR : ENOENT).About(path);
  // The buffer's address is the file's identity, so two names that share a buffer, as after
  // KeepSecondName, count as one file, like hard links.
  auto found = files.find(path);
  if (found != files.end()) {
    where.exists = true;
    where.file = {2, reinterpret_cast<uintptr_t>(found->second.get())};
  } else if (notRegular.count(path)) {
    where.exists = true;
    where.file = {3, std::hash<std::string>{}(path)};
  }
  return {};
}

std::string MemoryHost::Environment(const char* name) {
  auto found = environment.find(name);
  return found == environment.end() ? "" : found->second;
}

void MemoryHost::RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<std::string> call{path};
  call.insert(call.end(), arguments.begin(), arguments.end());
  programsRun.push_back(call);
  // Called after the run is recorded, so a test can play the program's part by changing the host's
  // files.
  if (onProgram) onProgram(*this, call);
}

Status MemoryHost::LockBoard(bool& busy) {
  // With busyLooks at 2, the first two calls find the board busy and the third does not.
  busy = boardLooks++ < busyLooks;
  return {};
}

Status MemoryHost::KeepSecondName(const std::string& name) {
  Status made = Operation(HostOp::kSecondName, name);
  if (!made.ok()) return made.About(name);
  // Both names share one buffer, as a hard link does. The file must exist, since at() throws for a
  // missing name.
  files["." + name + ".kept"] = files.at(name);
  kept_ = name;
  keptHook_ = std::make_unique<HaltHook>(
      [](void* host) { static_cast<MemoryHost*>(host)->GiveNameBack(); }, this);
  return {};
}

Status MemoryHost::ReturnSecondName() {
  keptHook_.reset();
  if (kept_.empty()) return {};
  // If the name has a file again, such as a newly installed version, no operation is needed and
  // only the second name is removed.
  Status given = files.count(kept_) ? Status() : Operation(HostOp::kSecondName, kept_);
  if (!given.ok()) {
    const std::string name = std::move(kept_);
    // The second name stays in files after a failure, where RestoreSecondNames can still find it.
    kept_.clear();
    return Because(" could not be given its name again", given).About(name);
  }
  GiveNameBack();
  return {};
}

bool MemoryHost::GiveNameBack() {
  if (kept_.empty()) return false;
  const std::string second = "." + kept_ + ".kept";
  // A file already under the name is the newer one and is kept.
  if (!files.count(kept_)) files[kept_] = files[second];
  files.erase(second);
  kept_.clear();
  return true;
}

void MemoryHost::RestoreSecondNames() {
  // The names are gathered first, because erasing from files while looping over it would break the
  // loop.
  std::vector<std::string> seconds;
  for (const auto& [name, bytes] : files)
    if (name.size() > 6 && name[0] == '.' && name.ends_with(".kept")) seconds.push_back(name);
  for (const std::string& second : seconds) {
    // Takes off the leading dot and the 5 characters of ".kept": ".a.dat.kept" has 11 characters
    // and gives the 5 of "a.dat".
    const std::string name = second.substr(1, second.size() - 6);
    if (!files.count(name)) files[name] = files[second];
    files.erase(second);
  }
}

bool MemoryHost::IsPlainFile(const std::string& name) {
  // A look that fails counts as "not a plain file"; the caller cannot tell the two apart.
  if (!Operation(HostOp::kLook, name).ok()) return false;
  return files.count(name) && !symbolicLinks.count(name) && !notRegular.count(name);
}

void MemoryHost::LogLine(std::string_view line) {
  log += directory + ": ";
  log += line;
  log += '\n';
}
