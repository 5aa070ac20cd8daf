#pragma once
// The nearest-pixel stretch of a 32-bit picture, to the pixel as SDL's SDL_BlitScaled stretches
// between surfaces of one format: destination pixel i takes source pixel (step / 2 + i step) >> 16,
// step being (source size << 16) / destination size. The rows it reads are known before the
// picture is drawn, so a frame shown smaller than its size need only draw those.

#include <cstdint>
#include <vector>

namespace eng {

class NearestStretch {
public:
    /// Stretches a srcW × srcH picture to dstW × dstH (every side at least 1 pixel, at most 65535).
    NearestStretch(int srcW, int srcH, int dstW, int dstH);
    /// Whether the sizes can be stretched this way.
    static bool supports(int srcW, int srcH, int dstW, int dstH);
    /// The source pixel destination pixel i of a side takes.
    static int sourceOf(int i, int srcSize, int dstSize);
    int width() const { return dstW_; }
    int height() const { return dstH_; }
    /// For each of the srcH source rows, whether a destination row reads it.
    std::vector<uint8_t> rowsRead() const;

    /// Writes the dstW × dstH picture to dst from src (pitches in bytes).
    void stretch(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch) const;

private:
    int srcH_, dstW_, dstH_;
    std::vector<int> columns_;  // the source column of each destination column
};

}  // namespace eng
