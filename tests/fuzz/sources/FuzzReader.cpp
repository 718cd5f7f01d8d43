// Feeds arbitrary bytes to one playlist or station file reader as the content of a file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sources/Playlists.h"
#include "sources/Station.h"
#include "sources/StationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input goes into an anonymous in-memory file, so the reader opens it by path as it would a
  // real file on disk.
  const int fd = ::memfd_create("fuzz", 0);
  if (fd < 0) return 0;
  // Write may take fewer bytes than asked, so it loops; a failed or zero write stops early and
  // leaves the file shorter.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::string name, url;
#if defined(FUZZ_READER_pls)
  sources::plsurl(path, name, url);
#elif defined(FUZZ_READER_m3u)
  sources::m3uurl(path, name, url);
#elif defined(FUZZ_READER_asx)
  sources::asxurl(path, name, url);
#else
  // With no reader chosen at build time, the station file reader is the one fed.
  sources::ReadiniFrom(path);
#endif
  ::close(fd);
  return 0;
}
