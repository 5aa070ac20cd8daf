/*
 * Judges image, sound and font files from their headers and structure, without decoding them.
 * inspectImage and inspectSound pick a format by its leading bytes and hand over to a walker for
 * PNG, JPEG or WAV; inspectFont walks the table directory itself. Each result carries a verdict,
 * and a problem text worded to follow the file's name when something is wrong. Truncated means
 * that the header made sense but the bytes stop early, while a refusal leaves the verdict at its
 * default.
 */
#include "assets/FileCheck.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define PRALVIO_MAP_SOUND_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#define PRALVIO_MAP_SOUND_FILES 0
#endif

namespace eng::filecheck {

namespace {
// These readers build the number byte by byte, so neither the machine's byte order nor the
// pointer's alignment matters. They check no bounds: the caller must have made sure the bytes are
// there.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint32_t le16(const uint8_t* p) {
    return uint32_t(p[1]) << 8 | p[0];
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

ImageInfo refuse(std::string why) {
    ImageInfo info;
    info.problem = std::move(why);
    return info;
}

// The limits are tested on the unsigned values, before the casts to int, so a declared width of
// 0xFFFFFFFF is refused and never turns negative.
ImageInfo sized(uint32_t w, uint32_t h) {
    if (w == 0 || h == 0) return refuse("declares an empty picture");
    if (w > uint32_t(maxImageSidePx) || h > uint32_t(maxImageSidePx))
        return refuse("declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                      std::to_string(maxImageSidePx) + " a side");
    ImageInfo info;
    info.verdict = Verdict::Usable;
    info.widthPx = int(w);
    info.heightPx = int(h);
    return info;
}

ImageInfo inspectPng(const uint8_t* d, size_t n) {
    // The first chunk must be IHDR, 13 bytes: width, height, then the rest.
    if (n < 8 + 8 + 13 || be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return refuse("has no PNG header chunk");
    ImageInfo info = sized(be32(d + 16), be32(d + 20));
    // A PNG closes with an IEND chunk of length, type and checksum, 4 bytes each and no body, so
    // its type sits 8 bytes before the end. Extra bytes after that chunk also give Truncated.
    if (info.verdict == Verdict::Usable && (n < 12 || std::memcmp(d + n - 8, "IEND", 4) != 0)) {
        info.verdict = Verdict::Truncated;
        info.problem = "ends before its last PNG chunk";
    }
    return info;
}

// Of the markers C0 to CF, three are no frame headers: C4 holds Huffman tables, C8 is reserved and
// CC sets arithmetic coding.
bool isFrameMarker(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

ImageInfo inspectJpeg(const uint8_t* d, size_t n) {
    // Walk the marker segments up to the frame header, which holds the dimensions.
    size_t pos = 2;
    // Four bytes are needed for each step: 0xFF, the marker and a two-byte length.
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF) return refuse("has a broken JPEG segment");
        const uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image or scan data before any frame
        const size_t length = be16(d + pos + 2);
        // The length counts its own two bytes, so a smaller value is impossible.
        if (length < 2) return refuse("has a broken JPEG segment");
        if (isFrameMarker(marker)) {
            // Nine bytes from pos reach the end of the width: marker 2, length 2, precision 1,
            // height 2, width 2. Height comes first in the file, hence the swapped offsets below.
            if (pos + 2 + 7 > n) break;
            ImageInfo info = sized(be16(d + pos + 7), be16(d + pos + 5));
            if (info.verdict == Verdict::Usable && (d[n - 2] != 0xFF || d[n - 1] != 0xD9)) {
                info.verdict = Verdict::Truncated;
                info.problem = "ends before its JPEG end marker";
            }
            return info;
        }
        pos += 2 + length;
    }
    return refuse("has no JPEG frame header");
}

SoundInfo refuseSound(std::string why) {
    SoundInfo info;
    info.problem = std::move(why);
    return info;
}

// d holds the n bytes at hand and fileSize is the length of the whole file. Header reads are
// bounded by n, chunk extents by fileSize.
SoundInfo inspectWav(const uint8_t* d, size_t n, size_t fileSize) {
    if (n < 12 || std::memcmp(d + 8, "WAVE", 4) != 0) return refuseSound("is RIFF but not WAVE");
    // The RIFF size leaves out its own 8-byte header: a whole file of 1044 bytes declares 1036.
    bool truncated = size_t(le32(d + 4)) + 8 > fileSize;
    bool haveFormat = false, haveData = false;
    SoundInfo info;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const size_t chunk = le32(d + pos + 4);
        const uint8_t* body = d + pos + 8;
        if (std::memcmp(d + pos, "fmt ", 4) == 0) {
            // Decoders differ on which of two format chunks they believe: a file has one.
            if (haveFormat) return refuseSound("has two format chunks");
            if (chunk < 16 || pos + 8 + 16 > n) return refuseSound("has a short format chunk");
            const uint32_t format = le16(body), channels = le16(body + 2), rate = le32(body + 4);
            const uint32_t blockAlign = le16(body + 12), bits = le16(body + 14);
            // 1 is PCM, 3 is float and 0xFFFE is the extensible form.
            if (format != 1 && format != 3 && format != 0xFFFE)
                return refuseSound("has sample format " + std::to_string(format) + ", not PCM or float");
            if (channels < 1 || channels > uint32_t(maxSoundChannels))
                return refuseSound("declares " + std::to_string(channels) + " channels");
            if (rate < uint32_t(minSoundRateHz) || rate > uint32_t(maxSoundRateHz))
                return refuseSound("declares a rate of " + std::to_string(rate) + " Hz");
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
                return refuseSound("declares " + std::to_string(bits) + " bits per sample");
            // One block is a sample for every channel: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
            if (blockAlign != channels * bits / 8) return refuseSound("has a block size that does not fit its format");
            info.channels = int(channels);
            info.rateHz = int(rate);
            haveFormat = true;
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            if (!haveFormat) return refuseSound("has sound data before its format");
            if (haveData) return refuseSound("has two data chunks");
            if (chunk == 0) return refuseSound("has no sound data");
            if (chunk > maxSoundDataBytes)
                return refuseSound("announces " + std::to_string(chunk) + " bytes of sound data, more than " +
                                   std::to_string(maxSoundDataBytes));
            haveData = true;
            // Sound data cut short is only Truncated, since its beginning is there; any other
            // chunk that overruns is refused below.
            if (pos + 8 + chunk > fileSize) {
                truncated = true;
                break;  // nothing can follow data that runs past the end
            }
        }
        if (pos + 8 + chunk > fileSize) return refuseSound("has a chunk reaching past the end of the file");
        // Chunks start on even offsets, so an odd one has a pad byte: a 5-byte chunk at 12 puts
        // the next at 12 + 8 + 5 + 1 = 26.
        pos += 8 + chunk + (chunk & 1);
    }
    if (!haveFormat) return refuseSound("has no format chunk");
    if (!haveData) return refuseSound("has no sound data");
    info.verdict = truncated ? Verdict::Truncated : Verdict::Usable;
    if (truncated) info.problem = "ends before the sound data its header announces";
    return info;
}
}  // namespace

ImageInfo inspectImage(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        ImageInfo info = inspectPng(data, size);
        info.format = "PNG";
        return info;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        ImageInfo info = inspectJpeg(data, size);
        info.format = "JPG";
        return info;
    }
    return refuse("is neither PNG nor JPEG");
}

SoundInfo inspectSound(const uint8_t* data, size_t size, size_t fileSize) {
    if (size > fileSize) fileSize = size;
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return inspectWav(data, size, fileSize);
    // Ogg is accepted on its first four bytes alone; channels and rate keep their defaults.
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        SoundInfo info;
        info.verdict = Verdict::Usable;
        return info;
    }
    return refuseSound("is neither WAV nor Ogg");
}

SoundInfo inspectSoundFile(const std::string& path) {
#if PRALVIO_MAP_SOUND_FILES
    // Only the chunk headers are looked at: mapped, a sound's samples are never read from disk
    // nor copied (a full read of the longest sounds took a third of a millisecond at first play).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuseSound("cannot be read");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return refuseSound("cannot be read");
    }
    const auto size = size_t(st.st_size);
    if (size > maxSoundFileBytes) {
        ::close(fd);
        return refuseSound("is larger than " + std::to_string(maxSoundFileBytes) + " bytes");
    }
    // An empty file cannot be mapped, so it takes the stream path below, as does one whose mapping
    // fails. The mapping outlives the closed descriptor.
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (mapped != MAP_FAILED) {
        SoundInfo info = inspectSound(static_cast<const uint8_t*>(mapped), size, size);
        ::munmap(mapped, size);
        return info;
    }
#endif
    // Opening at the end makes tellg give the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return refuseSound("cannot be read");
    const std::streamoff end = in.tellg();
    if (end < 0) return refuseSound("cannot be read");
    // Every chunk is walked, so the whole file is read (once a session per sound).
    if (size_t(end) > maxSoundFileBytes)
        return refuseSound("is larger than " + std::to_string(maxSoundFileBytes) + " bytes");
    std::vector<uint8_t> head(static_cast<size_t>(end));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())))
        return refuseSound("cannot be read");
    return inspectSound(head.data(), head.size(), size_t(end));
}

// Checks that the directory and each table it lists lie within the n bytes; what the tables
// contain is not looked at.
FontInfo inspectFont(const uint8_t* d, size_t n) {
    FontInfo info;
    constexpr size_t kDirectoryHead = 12, kTableRecord = 16;
    if (n < kDirectoryHead) {
        info.problem = "is too short to be a font";
        return info;
    }
    const uint32_t tag = be32(d);
    // Collections hold several directories; only a single font's is walked.
    if (std::memcmp(d, "ttcf", 4) == 0) {
        info.verdict = Verdict::Usable;
        return info;
    }
    if (tag != 0x00010000u && std::memcmp(d, "OTTO", 4) != 0 && std::memcmp(d, "true", 4) != 0) {
        info.problem = "is not a TrueType or OpenType font";
        return info;
    }
    const size_t tables = be16(d + 4);
    // A font with 12 tables needs 12 + 12 * 16 = 204 bytes here, which keeps the record reads
    // below in bounds.
    if (n < kDirectoryHead + tables * kTableRecord) {
        info.verdict = Verdict::Truncated;
        info.problem = "ends inside its table directory";
        return info;
    }
    info.verdict = Verdict::Usable;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* r = d + kDirectoryHead + i * kTableRecord;
        // 64 bits keep the sum of two 32-bit values from wrapping to a small number that would
        // pass the test.
        const uint64_t offset = be32(r + 8), length = be32(r + 12);
        if (offset + length > n) {
            info.verdict = Verdict::Truncated;
            info.problem = "ends before its table '" + std::string(reinterpret_cast<const char*>(r), 4) + "'";
            return info;
        }
    }
    return info;
}

FontInfo inspectFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        FontInfo info;
        info.problem = "cannot be read";
        return info;
    }
    // Tables may lie anywhere up to the end, and inspectFont compares them with the real size, so
    // the whole file is read.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return inspectFont(bytes.data(), bytes.size());
}

}  // namespace eng::filecheck
