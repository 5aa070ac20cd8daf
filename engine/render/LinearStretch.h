#pragma once
// The smooth (linear) stretch of an ARGB picture computed a band of rows at a time, to the
// pixel as SDL's software renderer stretches the whole picture at once: each destination row
// and column samples the source where the whole stretch would, so a copy made in bands over
// several frames is the copy made in one.

#include <cstdint>
#include <vector>

namespace eng {

class LinearStretch {
public:
    /// Stretches a srcW × srcH picture to dstW × dstH (every side at least 2 pixels).
    LinearStretch(int srcW, int srcH, int dstW, int dstH);
    /// Whether the sizes can be stretched this way (sides of at least 2 pixels, at most 32767).
    static bool supports(int srcW, int srcH, int dstW, int dstH);

    /// The source rows [first, last) that destination rows [rowFrom, rowTo) read.
    void sourceRowsFor(int rowFrom, int rowTo, int& first, int& last) const;
    /// Writes destination rows [rowFrom, rowTo) into dst (rows of dstW pixels, packed) from the
    /// source rows [srcFirst, ...) given in src (rows of srcW pixels, packed). Not for two
    /// threads at once: it blends the rows in buffers of its own.
    void stretchRows(const uint32_t* src, int srcFirst, uint32_t* dst, int rowFrom, int rowTo) const;
    /// Writes columns [colFrom, colTo) of destination row i into dst from the whole source
    /// picture in src (rows srcPitchPx pixels apart): the pixels the whole stretch has there.
    /// Rows asked for one after another, with the same columns and source, reuse the work of
    /// the source rows they share (a picture blown up reads each source row many times).
    void stretchRowPart(const uint32_t* src, int srcPitchPx, int i, int colFrom, int colTo, uint32_t* dst) const;

private:
    // One axis: where destination pixel i samples, in 16.16 source pixels, and how many pixels
    // at each end sit on the edge texel.
    struct Axis {
        int start = 0, step = 0, leftPad = 0, rightPad = 0;
        Axis(int srcN, int dstN);
        int64_t at(int i) const { return int64_t(start) + int64_t(i) * step; }
    };
    /// Source row of destination row i and its weight towards the next row (0-128).
    void sourceRowOf(int i, int& index, int& frac, bool& twoRows) const;

    // Where a destination column samples: the source column pair and the weight of its second.
    struct Column {
        int index, frac;
    };

    int srcW_, srcH_, dstW_, dstH_;
    Axis x_, y_;
    std::vector<Column> columns_;
    // One source row stretched across columns [colFrom, colTo) and not yet truncated: each
    // channel of each column as the two source columns' weighted sum (under 2^15).
    struct Across {
        const uint32_t* source = nullptr;
        int colFrom = 0, colTo = 0;
        std::vector<uint16_t> channels;  // blue, green, red, alpha of each column
    };
    /// The source row stretched across the columns, made now unless kept; keep is not evicted.
    const Across& across(const uint32_t* sourceRow, int colFrom, int colTo, const Across* keep) const;
    mutable Across across_[2];
    mutable std::vector<uint32_t> rowLo_, rowHi_;  // the row being made, blended down the source columns
};

}  // namespace eng
