/*
 * Holds the checks that preset and settings readers share. The value helpers throw JsonReadError
 * with the key in the message, and ReadJsonDocument adds the source's name. ReadTextFile instead
 * returns its error as text and sets the output only on success. It works on one open descriptor
 * throughout, so the file it examines is the file it reads.
 */
#include "runtime/settings/json_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>

#include "runtime/core/mix_blend.h"

namespace tintora::host {

const Json& Member(const Json& object, const char* key, const std::string& path) {
  // Checked first because operator[] on a const object requires the key to exist.
  if (!object.contains(key)) throw JsonReadError{path + key + ": missing"};
  return object[key];
}

std::string Shown(const Json& value) {
  if (value.is_structured()) return value.is_array() ? "a list" : "an object";
  if (value.is_string()) return QuotedText(value.get_ref<const std::string&>());
  return value.dump();
}

int32_t Integer(const Json& value, const std::string& key, int32_t min, int32_t max) {
  if (!value.is_number_integer()) throw JsonReadError{key + ": expected an integer"};
  // The parser holds non-negative numbers as unsigned; above INT32_MAX none
  // fits, and some would wrap on the way to int64.
  const bool huge = value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX;
  // The order matters: 18446744073709551615 would become -1 as int64 and could pass a range that
  // includes it, so huge is tested before the conversion.
  const bool inRange = !huge && value.get<int64_t>() >= min && value.get<int64_t>() <= max;
  if (!inRange) {
    throw JsonReadError{key + ": " + value.dump() + " is outside " + std::to_string(min) + ".." +
                        std::to_string(max)};
  }
  return static_cast<int32_t>(value.get<int64_t>());
}

double MixNumber(const Json& value, const std::string& key) {
  // The type test comes first, since get<double>() on a text would throw the library's own
  // exception.
  if (!value.is_number() || !IsMix(value.get<double>())) {
    throw JsonReadError{key + ": " + MixExpected + ", not " + Shown(value)};
  }
  return value.get<double>();
}

int32_t WholeNumber(const Json& value, const std::string& key) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<uint64_t>();
      if (u <= INT32_MAX) return static_cast<int32_t>(u);
    } else {
      const auto i = value.get<int64_t>();
      if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int32_t>(i);
    }
    throw JsonReadError{key + ": outside the 32-bit integer range"};
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2e1 is held as the double 20.0 and passes, while 2.5 truncates to 2 and is refused.
    if (std::trunc(d) != d) throw JsonReadError{key + ": expected a whole number"};
    // Must come before the cast: converting a double that does not fit int32_t is undefined. Both
    // limits are exact as doubles.
    if (d < INT32_MIN || d > INT32_MAX) {
      throw JsonReadError{key + ": outside the 32-bit integer range"};
    }
    return static_cast<int32_t>(d);
  }
  throw JsonReadError{key + ": expected a whole number"};
}

std::string ReadTextFile(const std::string& path, std::string* text) {
  // Not blocking: a FIFO would wait for a writer before it could be refused.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path + ": cannot be opened";
  // Closes the descriptor on every return below, the early refusals included.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat status {};
  if (fstat(fd, &status) != 0) return path + ": cannot be read";
  if (S_ISDIR(status.st_mode)) return path + ": is a folder, not a file";
  if (!S_ISREG(status.st_mode)) return path + ": is not a regular file";
  if (status.st_size > MaxTextFileBytes) {
    return path + ": " + std::to_string(status.st_size) + " bytes, more than the " +
           std::to_string(MaxTextFileBytes >> 20) + " MB a settings or preset file may hold";
  }
  std::string read;
  try {
    read.resize(size_t(status.st_size));
  } catch (const std::exception&) {
    return path + ": too large to read";
  }
  // The size as it was when looked at: a file growing meanwhile is read no
  // further than that, and one still growing past the limit is refused.
  size_t done = 0;
  // Once the expected bytes are in, one more byte is asked for. For a 100-byte file, a result of 0
  // there means the end, and 1 means the file grew. A read may deliver less than asked, so the
  // loop goes on from done.
  for (;;) {
    char extra = 0;
    char* into = done < read.size() ? read.data() + done : &extra;
    const size_t want = done < read.size() ? read.size() - done : 1;
    const ssize_t got = ::read(fd, into, want);
    if (got < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      return path + ": cannot be read";
    }
    if (got == 0) break;
    if (done >= read.size()) return path + ": it grew while it was read";
    done += size_t(got);
  }
  // A file that shrank meanwhile ends early; this drops the unfilled zero bytes at the end.
  read.resize(done);
  *text = std::move(read);
  return {};
}

}  // namespace tintora::host
