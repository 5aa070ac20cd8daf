#pragma once
// Draws into an SDL_Renderer through the view transform (world points → frame pixels): sprites
// by SDL's copy, turned ones as triangles, nothing outside the frame. On the software renderer
// sprites, repeating images and quarter turns are drawn from cached copies of their on-screen
// size, sorted into opaque (unblended), empty (skipped) and blended runs; fades blend cheaply.
// Given the surface SDL draws the frame into, it copies and blends those copies there itself.
// Each sprite's draw is planned (DrawPlan), then carried out by the executor for the frame:
// the frame surface, SDL's own calls, or, for what is about to show, the copies made ahead.

#include "base/Types.h"
#include "render/DrawPlan.h"
#include "render/SdlMemory.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Surface;
struct SDL_Vertex;

namespace eng {

class AheadExecutor;
class DrawExecutor;
class FrameQueue;
class SdlExecutor;
class SurfaceExecutor;
class Texture;

class Renderer {
public:
    // A vertex in world points, with its colour and texture coordinates (0..1).
    struct Vertex {
        Vec2 position;
        Color4B color;
        Vec2 uv;
    };
    struct Stats {
        uint32_t copies = 0;        // fast-path copies
        uint32_t geometry = 0;      // triangle draws
        uint32_t culled = 0;        // skipped, outside the frame
        uint32_t cachedCopies = 0;  // copies served from an already stretched copy
        uint32_t opaqueRuns = 0;    // parts of cached copies copied without blending
        uint32_t blendedRuns = 0;   // parts of cached copies blended
        int64_t hiddenPx = 0;       // pixels of the frame surface left undrawn, covered by a later opaque run
    };
    /// Pixels the stretched copies may hold at once, bytes; the least recently drawn go first.
    static constexpr size_t kScaledCacheBytes = size_t(96) << 20;
    /// A copy this small (an animation's frame) not drawn for kStaleCopyFrames is dropped before
    /// the bound pushes it out: remade, it costs a millisecond, bytes.
    static constexpr size_t kStaleCopyMaxBytes = size_t(1) << 20;
    /// Frames a small copy may go undrawn before it is dropped (two seconds at 60 frames a second).
    static constexpr uint64_t kStaleCopyFrames = 120;
    /// A copy larger than this on either side (a sprite blown up far past the frame) is not cached, pixels.
    static constexpr int kMaxScaledSidePx = 4096;
    /// A copy covering more than this many frames' worth of pixels is neither cached nor given to
    /// SDL whole: only the source texels that reach the frame are stretched.
    static constexpr float kMaxCopyFrameAreas = 2.0f;
    /// An image with alpha drawn at its own size gets a sorted copy too from this many pixels up.
    static constexpr int kMinSortedAreaPx = 256 * 256;
    /// Rows in one band of a sorted copy, pixels.
    static constexpr int kSortBandPx = 16;
    /// An opaque or transparent stretch narrower than this is blended with its neighbours, pixels.
    static constexpr int kMinRunPx = 16;

    /// Cuts a copy of src onto dst down to the whole source texels that reach the frame (src in
    /// texels, dst in frame pixels, flip as SDL_RendererFlip); false when none does.
    static bool clipCopyToFrame(SDL_Rect& src, SDL_FRect& dst, int flip, Size frame);

    /// Draws into sdl (not owned).
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    SDL_Renderer* sdl() const { return sdl_; }

    /// World points → frame pixels, and the frame size in pixels.
    void setView(const Affine& worldToPixels, Size framePixels);
    const Affine& getView() const { return view_; }
    Size getFrameSize() const { return frame_; }

    /// Clears the whole frame and resets the statistics (and the clip rectangle).
    void beginFrame(Color4B clear);
    /// Finishes the frame: what was put off is drawn now, so the frame may be read or shown after it.
    void endFrame();
    /// Draws only inside r (frame pixels from the top-left) until the next beginFrame.
    void setClipRect(const Rect& r);
    const Stats& stats() const { return stats_; }
    /// Whether stretched copies are cached (on by default on the software renderer, where stretching costs most).
    void setScaledCopyCache(bool on);
    bool isScaledCopyCache() const { return cacheEnabled_; }
    /// Bytes of pixels the cache holds now.
    size_t scaledCacheBytes() const { return cacheBytes_; }
    /// The surface sdl draws the frame into (not owned; null: none known). Cached copies are then
    /// kept as pixels and copied and blended into it directly, faster than SDL's blits.
    void setFrameSurface(SDL_Surface* frame);
    /// The frame surface draws go to, null when none is known.
    SDL_Surface* frameSurface() const { return frameSurface_; }
    /// Only the frame rows marked in rows (one byte a row) need hold the frame after endFrame: a
    /// host showing the frame smaller than its size reads no others. Empty: every row.
    void setRowsShown(std::vector<uint8_t> rows);
    /// Drops the stretched copies not drawn since the last beginFrame (a screen that has left).
    void dropCopiesNotDrawnThisFrame();
    /// Drops the stretched copies of the texture with serial from every live renderer (it is being destroyed).
    static void textureDestroyed(uint64_t serial);

    /// Draws the pixel rectangle srcPx of tex (stored rotated 90° clockwise in the image when
    /// srcRotated) onto quad (node points) placed by world, tinted by color.
    void drawTexture(Texture* tex, const Rect& srcPx, bool srcRotated, const Rect& quad, const Affine& world,
                     Color4B color, bool flipX = false, bool flipY = false);
    /// Draws nothing: only notes the copies such a draw will need soon (an animation's next
    /// frame), for the ahead pass to make.
    void prepareTexture(Texture* tex, const Rect& srcPx, bool srcRotated, const Rect& quad, const Affine& world,
                        Color4B color, bool flipX = false, bool flipY = false);
    /// Fills a rectangle of node points placed by world.
    void fillRect(const Rect& quad, const Affine& world, Color4B color);
    /// Fills the whole frame (fades).
    void fillFrame(Color4B color);
    /// Draws a line strip through world points (debug outlines).
    void drawLines(const std::vector<Vec2>& worldPoints, bool closed, Color4B color);
    /// Draws triangles of world-space vertices with tex (null: untextured); particles use it.
    void drawGeometry(Texture* tex, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                      bool additive = false);

    // --- Copies made ahead (CopyAhead.cpp) ---------------------------------------------------
    /// Work of making copies ahead allowed in one frame, in pixels stretched or read back.
    static constexpr int64_t kAheadPxPerFrame = int64_t(320) * 1024;
    /// Whether copies are made ahead at all (only where stretched copies are cached).
    bool wantsCopiesAhead() const { return cacheEnabled_; }
    /// While one lives, draws draw nothing and only note the copies they will need (a scene
    /// about to come on show).
    class CopiesOnly {
    public:
        explicit CopiesOnly(Renderer& r) : r_(r), was_(r.copiesOnly_) { r_.copiesOnly_ = true; }
        ~CopiesOnly() { r_.copiesOnly_ = was_; }
        CopiesOnly(const CopiesOnly&) = delete;
        CopiesOnly& operator=(const CopiesOnly&) = delete;

    private:
        Renderer& r_;
        bool was_;
    };
    /// The ahead pass, after the frame: the copies noted since beginFrame (what the frame's
    /// draws found within a frame's width or height of the frame, what was prepared) are made
    /// within this frame's allowance, the first noted first.
    void makeCopiesAhead();
    /// Paces copies made ahead by time: each frame's allowance is what its drawing left of
    /// nsPerFramePx nanoseconds per pixel of the frame, at the rate the work has gone so far,
    /// between an eighth and all of kAheadPxPerFrame. 0 (the default, and what tests keep, since
    /// it does not depend on the machine) gives every frame the whole allowance.
    void setAheadPacing(double nsPerFramePx) { aheadNsPerFramePx_ = nsPerFramePx; }
    /// The frame's update starts now: paced copies made ahead count it as part of the frame.
    void noteFrameStart();
    /// The pacing hosts that show frames use: 3.5 ms at 1080 × 1920, a fifth of a 60 Hz frame.
    static constexpr double kAheadPacingNsPerFramePx = 1.7;
    /// Whether a copy is being made band by band over several frames.
    bool isMakingCopyAhead() const { return job_ != nullptr; }
    /// The host's time between frames, until deadline: the copy being made ahead goes on, band
    /// by band, at the rate the work has gone so far. Whether no copy is left being made.
    bool useIdleTime(std::chrono::steady_clock::time_point deadline);
    /// Copies made ahead since the renderer was made, whole or by bands.
    uint64_t copiesMadeAhead() const { return copiesMadeAhead_; }

private:
    friend class AheadExecutor;
    friend class SdlExecutor;
    friend class SurfaceExecutor;
    /// Gives the frame's allowance (the copy being made band by band goes on first), then takes it back.
    void beginAhead();
    void endAhead();
    // One stretched copy: the source texture (by serial), its region, the size on screen and the flips.
    struct ScaledKey {
        uint64_t serial;
        int srcX, srcY, srcW, srcH, dstW, dstH, flip;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    // A rectangle of a copy whose pixels are all opaque, or not all (the transparent ones are dropped).
    struct Run {
        int x, y, w, h;
        bool opaque;
    };
    struct ScaledCopy {
        SDL_Texture* texture = nullptr;  // null while the sprite's size keeps changing (scaledCopy)
        // With a frame surface the copy's pixels (ARGB, w x h, rows packed) instead of a texture.
        PixelBlock pixels;
        int w = 0, h = 0;
        uint64_t madeFrame = 0;
        // A copy without alpha read back into pixels band by band: the rows so far, the frame of the last band.
        PixelBlock readBack;
        int rowsRead = 0;
        uint64_t readFrame = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        bool sorted = false;  // runs cover the copy's visible pixels; otherwise it is drawn whole
        std::vector<Run> runs;
        SDL_Texture* opaqueTwin = nullptr;  // the same pixels without alpha, made when first drawn faded
        bool made() const { return texture || pixels; }
    };

    // The part of a texture a copy is made from, whatever its size on screen.
    struct Region {
        uint64_t serial;
        int srcX, srcY, srcW, srcH, flip;
        bool operator==(const Region&) const = default;
    };

    bool culled(const Rect& pixelBox);
    /// Whether the box lies further than a frame's width or height off the frame.
    bool culledAhead(const Rect& pixelBox) const;
    // A copy being made band by band (CopyAhead.cpp).
    struct CopyJob;
    /// While ahead: makes key's copy, or part of it, within the frame's allowance. Never evicts.
    void copyAhead(Texture* tex, const ScaledKey& key);
    /// Counts usedPx of work done in ns in the rate copies made ahead are paced by.
    void noteAheadRate(int64_t usedPx, double ns);
    /// Makes the job's remaining bands now when it is key's, and puts its copy in copy; false otherwise.
    bool finishJobFor(const ScaledKey& key, ScaledCopy& copy);
    /// Advances the job by at most budgetPx of work; true once its copy is in the cache.
    bool advanceJob(int64_t budgetPx);
    void dropJob();
    /// Touches the job's memory and creates its copy's texture within budgetPx (spent); true once created.
    enum class Creation { Waiting, Made, Failed };
    Creation createJobCopy(int64_t& budgetPx);
    /// Reads srcRows rows of the job's source from row first (of its region) into `into`; false when SDL cannot.
    bool readRowsBack(CopyJob& job, int first, int srcRows, uint32_t* into);
    /// The stretched copy of key, made now if it was also drawn last frame; null to draw directly.
    ScaledCopy* scaledCopy(Texture* tex, const ScaledKey& key);
    /// The copy's twin without alpha (made now, within the memory bound); null when it cannot be had.
    SDL_Texture* opaqueTwinOf(ScaledCopy& copy);
    void destroyCopy(ScaledCopy& copy);
    void evictScaledCopies(size_t needed);
    /// Blends color over frame (the frame surface, or null) where a fill would reach; false when there is no
    /// surface to blend into.
    bool fadeFrameSurface(SDL_Surface* frame, Color4B color);
    /// The frame-sized opaque layer of color (its alpha ignored), made or refilled now; false when it cannot be made.
    bool fadeLayerOf(Color4B color);
    void dropFadeLayer();
    /// The surface to blend a copy into now, or null when SDL must draw it (another target is set).
    SDL_Surface* directFrame();
    // What a draw is to the frame's order.
    enum class Order : uint8_t {
        Later,    // it may wait in the queue
        Now,      // it is drawn at once, by SDL or straight into the frame surface
        Settled,  // no draw: the frame ends, or something the queue may point at goes away
    };
    /// The one place the frame's order is kept. Later: the frame surface to put the draw off
    /// for, or null (what waits then drawn) when SDL must draw it at once. Now: draws what
    /// waits, and gives the frame surface to write into straight away, or null when only SDL
    /// reaches the frame. Settled: draws what waits.
    SDL_Surface* order(Order draw);
    /// Draws what was put off for the frame surface (only through order).
    void flushQueue();
    /// The frame pixels a draw may reach now: frame within SDL's viewport and clip; false when none.
    bool drawableArea(const SDL_Surface* frame, SDL_Rect& area) const;
    /// The frame pixels (frame surface) a draw SDL makes within [x0, x1) x [y0, y1) of the viewport may touch; false
    /// when none.
    bool reachInFrame(float x0, float y0, float x1, float y1, SDL_Rect& box) const;
    /// Puts off one of SDL's copies of tex onto the frame surface (blend as SDL_BlendMode).
    void queueSdlCopy(Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, int flip, Color4B color, int blend);
    /// Reads the next band of the copy's texture back (once a frame); with the last the pixels replace the texture.
    void keepPixelsOf(ScaledCopy& copy);
    /// Puts off SDL's drawing of a textured mesh into the frame surface.
    void queueMesh(Texture* tex, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
    /// Puts off SDL's unblended copy of part of a copy without alpha to (x, y); it covers what is below it.
    void queueOpaqueCopy(SDL_Texture* texture, const SDL_Rect& part, int x, int y, Color4B color);
    /// The copy's texture, made from its pixels if it has none (drawn where the frame surface is not the target).
    SDL_Texture* textureOf(ScaledCopy& copy);
    /// Copies the part of copy kept as pixels to (x, y) of frame, run by run where it is sorted.
    void blendCopyInto(SDL_Surface* frame, const ScaledCopy& copy, const SDL_Rect& part, int x, int y, Color4B color,
                       bool alpha);
    // How far a plan looks: the frame itself, or, ahead, a frame's width or height around it.
    enum class Reach : uint8_t { Frame, Near };
    /// What the draw comes to (decoding a waiting image that reaches the frame, nothing else).
    DrawPlan planDraw(const SpriteDraw& d, Reach reach) const;
    /// A repeating image tiled from one stretched copy, where it is upright and the copy's size
    /// is within bounds: makes plan a RepeatCopy (or a Skip off the frame); otherwise leaves it.
    void planRepeatCopy(const SpriteDraw& d, Reach reach, DrawPlan& plan) const;
    /// How the plan's copy reaches the frame, from the executor that draws it and what the copy
    /// is (or will be once made) now: its pixels, its texture, its next band read back.
    void planPut(const SpriteDraw& d, DrawPlan& plan) const;
    /// Whether nothing of the box is within reach.
    bool offFrame(const Rect& pixelBox, Reach reach) const;
    static ScaledKey keyOf(const DrawPlan::CopyKey& key);
    /// Whether draws go to the frame surface now (it is known, and no other target is set).
    bool drawsIntoSurface() const;
    /// The executor for the frame as it is now.
    DrawExecutor& executor();
    /// Plans the draw within reach of the frame and notes its copies for the ahead pass.
    void prepare(const SpriteDraw& d);
    /// Gives the sprite's texture its colour, for SDL's draws of it.
    static void tintSource(const SpriteDraw& d);
    /// Plans each piece of a Pieces plan and has into carry it out.
    void drawPieces(const DrawPlan& plan, const SpriteDraw& d, DrawExecutor& into);
    /// The vertices and indices of a Mesh plan: a grid of small cells, in frame pixels.
    void buildMesh(const SpriteDraw& sprite, std::vector<SDL_Vertex>& v, std::vector<int>& indices) const;
    /// Sorts the pixels of a copy (ARGB, w × h, rows packed) into runs; the empty parts get none.
    static std::vector<Run> sortIntoRuns(const uint32_t* pixels, int w, int h);
    // Sorts a copy into runs as its rows come, top to bottom, keeping no more than one row of state.
    class RunSorter {
    public:
        RunSorter(int w, int h);
        /// Adds the next rows (ARGB, w pixels each, packed).
        void addRows(const uint32_t* rows, int count);
        /// Whether every row has been added.
        bool done() const { return nextRow_ >= h_; }
        /// The runs, once done.
        std::vector<Run> takeRuns() { return std::move(runs_); }

    private:
        // How the pixels of a band's column look: every one transparent, some partly, or every one opaque.
        enum class Cover : uint8_t { Clear, Mixed, Opaque };
        struct Piece {
            int x, w;
            Cover cover;
        };
        void endBand(int y0, int rows);

        int w_, h_, nextRow_ = 0;
        std::vector<Run> runs_;
        std::vector<Cover> column_;
        std::vector<Piece> pieces_;
        std::vector<size_t> previousBand_, band_;  // indices into runs_ of the runs ending at the band's bottom
    };
    void clearScaledCopies();
    void dropScaledCopiesOf(uint64_t serial);

    /// A sprite's width or height this little under a whole number is drawn at the whole number, pixels.
    static constexpr float kWholeSizeSlackPx = 0.01f;
    /// A repeating image whose stretched copy would be smaller than this on a side is drawn piece by piece, pixels.
    static constexpr int kMinRepeatCopySidePx = 16;
    /// A copy without alpha is read back into pixels of its own this many frames after it was made.
    static constexpr uint64_t kReadBackAfterFrames = 30;
    /// Rows of such a copy read back in one frame, pixels.
    static constexpr int kReadBackRowsPerFrame = 256;
    /// The fade layer is dropped after this many frames without a fade.
    static constexpr uint64_t kFadeLayerKeepFrames = 120;
    /// Bits of ScaledKey::flip above SDL's flips: the copy is turned a quarter turn.
    static constexpr int kTurnedClockwise = 4, kTurnedAnticlockwise = 8;

    /// Turned sprites are drawn as a grid of cells at most this large, pixels (see buildMesh).
    static constexpr float kMaxGeometryCellPx = 256.0f;
    /// A bound on the grid per axis, for sprites scaled far past the frame.
    static constexpr int kMaxGeometryCells = 64;

    SDL_Renderer* sdl_;
    SDL_Surface* frameSurface_ = nullptr;
    // Draws into frameSurface_ put off until endFrame (held apart, so that SDL's types stay
    // out of this header).
    std::unique_ptr<FrameQueue> queue_;
    Affine view_;
    Size frame_;
    Stats stats_;
    bool cacheEnabled_ = false;
    uint64_t frameNumber_ = 0;
    size_t cacheBytes_ = 0;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> cache_;
    // Regions that went without a copy this frame and the last: one that changes size frame
    // after frame (a scale animation) waits for a steady size before it gets a copy.
    std::vector<Region> missedThisFrame_, missedLastFrame_;
    SDL_Texture* fadeLayer_ = nullptr;  // on the software renderer, what fillFrame blends for a fade
    Color4B fadeColor_;
    uint64_t fadeLayerFrame_ = 0;
    std::unique_ptr<SurfaceExecutor> surfaceExecutor_;
    std::unique_ptr<SdlExecutor> sdlExecutor_;
    std::unique_ptr<AheadExecutor> aheadExecutor_;
    bool copiesOnly_ = false;  // draws only note their copies (CopiesOnly)
    bool ahead_ = false;
    int64_t aheadLeftPx_ = 0;   // this frame's allowance still unused
    int64_t aheadGivenPx_ = 0;  // this frame's allowance
    // Pacing by time: the frame's start, when the ahead work began, and how long a pixel of that
    // work has taken (a running average), nanoseconds.
    double aheadNsPerFramePx_ = 0;
    uint64_t frameStartTicks_ = 0, aheadStartTicks_ = 0;
    bool frameStartNoted_ = false;  // frameStartTicks_ is this frame's update's start
    double aheadNsPerWorkPx_ = 0;
    std::unique_ptr<CopyJob> job_;
    uint64_t copiesMadeAhead_ = 0;
    // Kept from job to job, so a job allocates nothing but its copy: the texture a band of
    // source rows is read back through, and the rows read back and stretched.
    // They go after a second without a copy being made, so they do not add to the memory held.
    SDL_Texture* aheadRows_ = nullptr;
    int aheadRowsW_ = 0, aheadRowsH_ = 0;
    std::vector<uint32_t> aheadBand_;
    uint64_t lastJobFrame_ = 0;
    /// The band buffers are let go after this many frames without a copy made band by band.
    static constexpr uint64_t kAheadBuffersKeepFrames = 60;
    void dropAheadBuffers();
};

}  // namespace eng
