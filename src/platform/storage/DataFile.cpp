/*
 * Moves whole byte vectors to and from disk, and packs, unpacks and checksums them with zlib. The
 * functions share no state, so a caller chains them itself. Unpacking needs the original size,
 * which a zlib stream does not carry, so the caller has to keep it beside the packed bytes.
 */
#include "platform/storage/DataFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace vx::DataFile {
namespace {

std::string Errno(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// write may take only part of the data: if 6 of 10 bytes go out, the loop continues with the last
// 4. On false, errno still holds the cause.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool WriteAtomically(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* why) {
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    std::error_code ec;
    // A bare file name has no parent, and the folder is opened by name further down.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot make the folder " + folder.string() + ": " + ec.message());
    // The temporary file sits in the same folder because rename cannot cross filesystems. The
    // process id keeps two running programs from sharing one name.
    const fs::path temp = path.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Errno("cannot write " + temp.string(), errno));
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return fail(Errno("cannot write " + temp.string(), err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return fail(Errno("cannot rename " + temp.string() + " to " + path.string(), e));
    }
    // The rename itself is only durable once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool ReadLimited(const fs::path& path, size_t maxBytes, std::vector<uint8_t>& out,
                 std::string* why) {
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return fail("no file " + path.string());
    // Checked before opening, because opening a pipe could block. Links are followed, so a link to
    // a regular file passes.
    if (!fs::is_regular_file(st)) return fail(path.string() + " is not a file");
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("cannot read " + path.string() + ": " + ec.message());
    if (size > maxBytes)
        return fail(path.string() + " is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(maxBytes) + " a file of this kind may hold");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(Errno("cannot open " + path.string(), errno));
    // The size limit has been checked by now, so it bounds this allocation. Earlier failures leave
    // out untouched; later ones do not.
    out.assign(static_cast<size_t>(size), 0);
    const size_t got = size ? std::fread(out.data(), 1, out.size(), f) : 0;
    // A file that grew while being read is refused rather than cut.
    const bool more = std::fgetc(f) != EOF;
    std::fclose(f);
    if (got != out.size() || more) return fail("cannot read " + path.string() + " whole");
    return true;
}

// An empty result means failure: even empty input packs to a few bytes.
std::vector<uint8_t> Deflate(const uint8_t* data, size_t size) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(bound);
    if (compress2(out.data(), &bound, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    // compress2 has replaced the worst-case bound with the length really written.
    out.resize(bound);
    return out;
}

bool Inflate(const uint8_t* data, size_t size, size_t expectedSize, std::vector<uint8_t>& out) {
    out.assign(expectedSize, 0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    // One spare byte tells a stream that gives more than it should.
    uint8_t spare = 0;
    // With nothing expected, the spare byte gives zlib a valid place to write; any byte landing
    // there fails the total_out test below.
    zs.next_out = expectedSize ? out.data() : &spare;
    zs.avail_out = static_cast<uInt>(expectedSize ? expectedSize : 1);
    int rc = inflate(&zs, Z_FINISH);
    // A full buffer may only mean that the stream's trailer is still unread. If 5 bytes are
    // expected and the stream holds 6, the second call fills the spare byte and is refused; if it
    // holds 5, that call just finishes.
    if ((rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_out == 0 && expectedSize) {
        // Full but not at the end: a stream that gives more than it said is refused.
        zs.next_out = &spare;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) rc = Z_DATA_ERROR;
    }
    // Reaching the stream's end also means zlib's own checksum matched. Input left over after it
    // counts as a fault.
    const bool ok = rc == Z_STREAM_END && zs.total_out == expectedSize && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!ok) out.clear();
    return ok;
}

// Starts from zlib's initial value 0, so empty data gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

}  // namespace vx::DataFile
