/*
 * Converts between RGBA sprites and PNG bytes, using zlib for compression and checksums. Encode
 * picks a filter for each row, compresses all rows as one stream and wraps it in chunks; Write
 * puts the result in a file. Decode walks the chunks, joins and unpacks the image data, then
 * undoes the filters row by row, which needs the rows in order because each may depend on the one
 * above. Read loads a file and hands it to Decode. Both directions share the Paeth predictor, so a
 * change to it must suit both.
 */
#include "platform/render/Png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vx::Png {
namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Big-endian, the reverse of Put32. The casts come before the shifts because a byte of 128 or
// more, promoted to int, would not fit once shifted by 24.
uint32_t Get32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The length counts only the data, while the checksum covers type and data, so start is taken
// after the length is written.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left, above and upper left is nearest to a + b - c. With 100, 110 and 105 the
// estimate is 105, so c wins. Ties go to a, then b; the format fixes that order, and another would
// decode to wrong pixels.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Filters one row into out (filter byte first) with the given filter type.
void FilterRow(int type, const uint8_t* row, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    for (size_t i = 0; i < n; ++i) {
        // a is the same channel one pixel to the left, b the byte above and c the one above a;
        // neighbours outside the image count as 0.
        int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        int b = prev ? prev[i] : 0;
        int c = (prev && i >= static_cast<size_t>(bpp)) ? prev[i - bpp] : 0;
        int pred = type == 1   ? a
                   : type == 2 ? b
                   : type == 3 ? (a + b) / 2
                   : type == 4 ? Paeth(a, b, c)
                               : 0;
        // The difference wraps modulo 256 and loses nothing: 5 - 10 is stored as 251, and decoding
        // adds 10 to get 261, which wraps back to 5.
        out[i + 1] = static_cast<uint8_t>(row[i] - pred);
    }
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// An empty result means failure, either too few pixels for the size or a compression error; Write
// relies on this.
std::vector<uint8_t> Encode(const Sprite& img) {
    const int w = img.width, h = img.height;
    if (w <= 0 || h <= 0 || img.pixels.size() < static_cast<size_t>(w) * h * 4) return {};
    bool opaque = true;
    // Starts at the first alpha byte and stops at the first one that is not 255. Without
    // transparency the alpha channel is left out, saving a quarter of the raw pixel bytes.
    for (size_t i = 3; i < img.pixels.size() && opaque; i += 4) opaque = img.pixels[i] == 255;
    const int bpp = opaque ? 3 : 4;
    const size_t rowBytes = static_cast<size_t>(w) * bpp;

    // Each row takes one extra byte in front for its filter type.
    std::vector<uint8_t> raw((rowBytes + 1) * h);
    std::vector<uint8_t> row(rowBytes), prev(rowBytes), best(rowBytes + 1), trial(rowBytes + 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = &img.pixels[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x)
            std::memcpy(&row[static_cast<size_t>(x) * bpp], src + x * 4, bpp);
        // The usual heuristic: the filter whose output has the smallest sum of magnitudes.
        long bestScore = -1;
        for (int type = 0; type <= 4; ++type) {
            FilterRow(type, row.data(), y > 0 ? prev.data() : nullptr, rowBytes, bpp, trial.data());
            long score = 0;
            // Bytes are read as signed, so 251 counts as 5: a small step down costs as little as a
            // small step up.
            for (size_t i = 1; i <= rowBytes; ++i) score += std::abs(static_cast<int8_t>(trial[i]));
            // A negative bestScore means nothing has been tried yet. On a tie the lower filter
            // type stays, and the swap is harmless because the next trial overwrites its whole
            // buffer.
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best.swap(trial);
            }
        }
        std::memcpy(&raw[y * (rowBytes + 1)], best.data(), rowBytes + 1);
        // The next row is predicted from these unfiltered bytes, the same ones the decoder will
        // have restored by then.
        prev.swap(row);
    }

    // compressBound gives the worst case, so the buffer is large enough; compress2 then sets
    // packedSize to the bytes really used, and the resize below cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(w));
    Put32(ihdr, static_cast<uint32_t>(h));
    // Bit depth 8, colour type 2 (RGB) or 6 (RGBA), then the standard compression and filter
    // methods and no interlace.
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(opaque ? 2 : 6), 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool Write(const std::filesystem::path& file, const Sprite& image, std::string* error) {
    std::vector<uint8_t> data = Encode(image);
    if (data.empty()) return Fail(error, "no pixels to write");
    // ec is not checked: if the folder cannot be made, opening the file fails and reports it.
    std::error_code ec;
    // A missing last folder is made; a path whose upper folders are missing is a mistake,
    // not a reason to make a tree wherever the text points.
    if (file.has_parent_path()) std::filesystem::create_directory(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return Fail(error, "cannot write " + file.string());
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Buffered bytes may reach the disk only on close, so the stream is tested again afterwards to
    // catch a full disk.
    f.close();
    if (!f) return Fail(error, "cannot write " + file.string());
    return true;
}

bool Decode(const std::vector<uint8_t>& d, Sprite& out, std::string* error) {
    if (d.size() < 8 || std::memcmp(d.data(), kSignature, 8) != 0)
        return Fail(error, "not a PNG file");
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int colorType = -1;
    std::vector<uint8_t> packed;
    bool ended = false;
    // 12 bytes are the smallest chunk: length, type and checksum around no data.
    while (pos + 12 <= d.size() && !ended) {
        uint32_t len = Get32(&d[pos]);
        if (pos + 12 + static_cast<size_t>(len) > d.size()) return Fail(error, "truncated chunk");
        const uint8_t* type = &d[pos + 4];
        const uint8_t* body = &d[pos + 8];
        // The checksum is compared before any field of the chunk is used, and also for chunk types
        // that are then skipped.
        uLong crc = crc32(0L, type, len + 4);
        if (crc != Get32(body + len)) return Fail(error, "bad chunk checksum");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len < 13) return Fail(error, "short IHDR");
            w = Get32(body);
            h = Get32(body + 4);
            if (body[8] != 8) return Fail(error, "only 8-bit channels are read");
            colorType = body[9];
            if (body[12] != 0) return Fail(error, "interlaced files are not read");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The image data may be split over several IDAT chunks; joined in file order they form
            // one zlib stream.
            packed.insert(packed.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        pos += 12 + len;
    }
    if (!ended) return Fail(error, "truncated file (no end chunk)");
    // Palette files (type 3) and files without an IHDR (still -1) both end up with 0 channels and
    // are refused.
    int channels = colorType == 0   ? 1
                   : colorType == 2 ? 3
                   : colorType == 4 ? 2
                   : colorType == 6 ? 4
                                    : 0;
    if (channels == 0) return Fail(error, "colour type not read (grey, RGB, RGBA only)");
    // The limit is checked before the buffers are sized from it; a 16384 square image already
    // needs 1 GiB as RGBA.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return Fail(error, "bad image size");
    const size_t rowBytes = static_cast<size_t>(w) * channels;
    std::vector<uint8_t> raw((rowBytes + 1) * h);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The unpacked size must match exactly: a 2 by 2 RGB image has two rows of 1 + 6 bytes, 14 in
    // all.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size())
        return Fail(error, "bad image data");

    // The zeroed prev stands in for the row above the first one, as the null prev does in
    // FilterRow.
    std::vector<uint8_t> cur(rowBytes), prev(rowBytes, 0);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    // Filling with 255 makes grey and RGB pixels opaque, since the loop below writes alpha only
    // when the file has it.
    out.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* line = &raw[y * (rowBytes + 1)];
        int filter = line[0];
        if (filter > 4) return Fail(error, "bad row filter");
        for (size_t i = 0; i < rowBytes; ++i) {
            // Reads bytes of cur restored earlier in this same loop, so the row must be undone
            // from left to right.
            int a = i >= static_cast<size_t>(channels) ? cur[i - channels] : 0;
            int b = prev[i];
            int c = i >= static_cast<size_t>(channels) ? prev[i - channels] : 0;
            int pred = filter == 1   ? a
                       : filter == 2 ? b
                       : filter == 3 ? (a + b) / 2
                       : filter == 4 ? Paeth(a, b, c)
                                     : 0;
            cur[i] = static_cast<uint8_t>(line[i + 1] + pred);
        }
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &out.pixels[(static_cast<size_t>(y) * w + x) * 4];
            const uint8_t* s = &cur[static_cast<size_t>(x) * channels];
            if (channels <= 2) {
                p[0] = p[1] = p[2] = s[0];
                if (channels == 2) p[3] = s[1];
            } else {
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                if (channels == 4) p[3] = s[3];
            }
        }
        prev.swap(cur);
    }
    return true;
}

// An empty file opens normally and is then refused by Decode for lacking the signature.
bool Read(const std::filesystem::path& file, Sprite& out, std::string* error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return Fail(error, "cannot read " + file.string());
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
    return Decode(data, out, error);
}

}  // namespace vx::Png
