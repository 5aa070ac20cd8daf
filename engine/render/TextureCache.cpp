#include "render/TextureCache.h"

#include "assets/AssetLocator.h"
#include "assets/FileCheck.h"
#include "base/EventLog.h"
#include "render/Renderer.h"
#include "render/SdlMemory.h"
#include "render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

namespace {

// The file's bytes; false (and one warning naming path) when it cannot be read.
bool readImageFile(const std::string& path, const std::string& file, std::vector<uint8_t>& bytes) {
    // In one read of the file's size: a byte at a time through a stream iterator took a
    // millisecond or two for a menu page's images, in the frame that builds the page.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    bytes.clear();
    if (size > 0) {
        bytes.resize(size_t(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    }
    if (size < 0 || (size > 0 && bytes.size() != size_t(size))) {
        logWarning("image %s cannot be read", path.c_str());
        return false;
    }
    return true;
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Whether a PNG is 8-bit RGB or RGBA with nothing that would make libpng's reader give other
// pixels than SDL_image's (a gamma or colour profile it would apply, a transparent colour
// SDL_image keeps as a colour key); alpha says whether it has an alpha channel.
bool isPlainTrueColourPng(const uint8_t* data, size_t size, bool& alpha) {
    constexpr size_t signatureBytes = 8, chunkHeaderBytes = 8, chunkCrcBytes = 4;
    if (size < signatureBytes + chunkHeaderBytes + 13) return false;
    const uint8_t* ihdr = data + signatureBytes + chunkHeaderBytes;
    const uint8_t bitDepth = ihdr[8], colourType = ihdr[9];
    if (bitDepth != 8 || (colourType != 2 && colourType != 6)) return false;
    alpha = colourType == 6;
    for (size_t at = signatureBytes; at + chunkHeaderBytes <= size;) {
        const size_t length = bigEndian32(data + at);
        const std::string_view type(reinterpret_cast<const char*>(data + at + 4), 4);
        if (type == "IDAT" || type == "IEND") return true;
        if (type == "gAMA" || type == "iCCP" || type == "tRNS") return false;
        if (length > size - at - chunkHeaderBytes) return false;
        at += chunkHeaderBytes + length + chunkCrcBytes;
    }
    return false;
}

// The number of colour components of a JPEG's frame header; 0 when there is none.
int jpegComponents(const uint8_t* data, size_t size) {
    constexpr size_t markerBytes = 2, componentsAt = 9;  // after the length, precision, height and width
    for (size_t at = markerBytes; at + 4 <= size && data[at] == 0xFF;) {
        const uint8_t marker = data[at + 1];
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return at + componentsAt < size ? data[at + componentsAt] : 0;
        if (marker == 0xD9 || marker == 0xDA || length < 2) return 0;
        at += markerBytes + length;
    }
    return 0;
}

// On the software renderer an image is not decoded as it loads but later, on the image
// decoder's thread (see TextureCache::startDecoding): a plain true-colour PNG by libpng straight
// into its texture (SDL_image would decode it into a surface of its own, which a big sheet held
// beside its texture while it loaded), a grey or colour JPEG by SDL_image. Null to decode now:
// other images, damaged ones (their warnings come as they load) and other renderers.
Texture* waitingImage(SDL_Renderer* renderer, const std::string& path, std::vector<uint8_t>& bytes) {
    if (!Texture::fillsInPlace(renderer)) return nullptr;
    const filecheck::ImageInfo info = filecheck::inspectImage(bytes.data(), bytes.size());
    if (info.verdict != filecheck::Verdict::Usable) return nullptr;
    bool alpha = true;
    if (std::string_view(info.format) == "PNG" && isPlainTrueColourPng(bytes.data(), bytes.size(), alpha))
        return Texture::createWaiting(bytes, info.widthPx, info.heightPx, alpha, Texture::Coding::PlainPng, path);
    // SDL_image gives a grey or colour JPEG opaque RGB pixels, a four-component one alpha.
    const int components = std::string_view(info.format) == "JPG" ? jpegComponents(bytes.data(), bytes.size()) : 0;
    if (components == 1 || components == 3)
        return Texture::createWaiting(bytes, info.widthPx, info.heightPx, false, Texture::Coding::Jpeg, path);
    return nullptr;
}

}  // namespace

SDL_Surface* loadImageFile(const std::string& path, const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!readImageFile(path, file, bytes)) return nullptr;
    return loadImage(path, bytes.data(), bytes.size());
}

SDL_Surface* loadImage(const std::string& path, const uint8_t* data, size_t size) {
    // The header is read first: a decoder given a small file that declares a huge picture
    // would allocate the whole picture before finding out that the data is not there.
    const filecheck::ImageInfo info = filecheck::inspectImage(data, size);
    if (info.verdict == filecheck::Verdict::Refused) {
        logWarning("image %s refused: it %s", path.c_str(), info.problem.c_str());
        return nullptr;
    }
    // The decoder itself, not SDL_image's guess: its guess does not know a JPEG cut short,
    // which libjpeg decodes as far as it goes.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* surface = std::string_view(info.format) == "JPG" ? IMG_LoadJPG_RW(rw) : IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!surface) {
        logWarning("image %s cannot be decoded: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    if (info.verdict == filecheck::Verdict::Truncated)
        logWarning("image %s is damaged: it %s; part of the picture is missing", path.c_str(), info.problem.c_str());
    return surface;
}

TextureCache::TextureCache(AssetLocator& assets)
    : assets_(assets), view_(std::make_shared<TextureView>()), sharedView_(view_) {
#if defined(__GLIBC__)
    // Images are megabytes each. glibc's allocator raises its threshold for mapping a block on
    // its own after the first such block is freed, so later images come from the heap and a
    // screen's art, once freed, stays resident; a fixed threshold gives it back to the system.
    mallopt(M_MMAP_THRESHOLD, int(kMapBlocksFromBytes));
#endif
}

TextureCache::~TextureCache() {
    removeAllTextures();
    *view_ = TextureView{};
}

void TextureCache::setRenderer(Renderer* renderer) {
    view_->renderer = renderer;
}

void TextureCache::setContentScaleFactor(float k) {
    view_->contentScale = k;
}

Texture* TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    Renderer* renderer = view_->renderer;
    if (!renderer) {
        logWarning("texture %s not loaded: no renderer yet", path.c_str());
        return nullptr;
    }
    const std::string file = assets_.resolve(path);
    if (file.empty()) {
        logWarning("image %s not found", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!readImageFile(path, file, bytes)) return nullptr;
    Texture* texture = waitingImage(renderer->sdl(), path, bytes);
    if (texture) pending_.push_back(path);
    if (!texture) {
        SDL_Surface* surface = loadImage(path, bytes.data(), bytes.size());
        if (!surface) return nullptr;
        texture = Texture::createFromSurface(renderer->sdl(), surface, path);
        SDL_FreeSurface(surface);
    }
    if (!texture) {
        logWarning("image %s cannot be uploaded: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    texture->setView(sharedView_);
    texture->retain();
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

void TextureCache::removeUnusedTextures(bool freeLater) {
    std::optional<HeldFrees> held;
    if (freeLater) held.emplace();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Unmapping a screen's pictures takes milliseconds: the host gives their memory back in the
    // time between frames (useIdleTime), or the end of the next frame does.
    if (held) {
        const std::vector<void*> blocks = held->take();
        heldFrees_.insert(heldFrees_.end(), blocks.begin(), blocks.end());
    }
}

size_t TextureCache::pixelBytes() const {
    size_t bytes = 0;
    for (const auto& [path, t] : textures_)
        if (!t->isPending()) bytes += size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4;
    return bytes;
}

std::vector<std::string> TextureCache::paths() const {
    std::vector<std::string> out;
    for (const auto& [path, t] : textures_) out.push_back(path);
    return out;
}

size_t TextureCache::pendingPixelBytes() const {
    size_t bytes = 0;
    for (const auto* list : {&pending_, &decoding_})
        for (const std::string& path : *list)
            if (const Texture* t = getTextureForKey(path); t && t->isPending())
                bytes += size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4;
    return bytes;
}

void TextureCache::startDecoding() {
    for (const std::string& path : pending_)
        if (Texture* t = getTextureForKey(path); t && t->isPending()) {
            t->startDecoding(decoder_);
            decoding_.push_back(path);
        }
    pending_.clear();
}

void TextureCache::advanceDecoding() {
    size_t createdBytes = 0;
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        Texture* t = getTextureForKey(*it);
        // Gone from the cache, or used (and so decoded) already, or now decoded.
        if (!t || t->completeIfDecoded()) {
            it = decoding_.erase(it);
            continue;
        }
        const size_t bytes = size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4;
        // SDL clears each new texture in one go: a frame creates a large one or a few small ones.
        if (t->isReadyToCreate() && (createdBytes == 0 || createdBytes + bytes <= kCreatedBytesPerFrame)) {
            t->createAndDecode(decoder_);
            createdBytes += bytes;
        }
        ++it;
    }
}

bool TextureCache::waitForDecoder(std::chrono::steady_clock::time_point deadline) const {
    return decoder_.waitUntilIdle(deadline);
}

bool TextureCache::useIdleTime(std::chrono::steady_clock::time_point deadline) {
    // Here, not on the decoder's thread: unmapping holds a lock of the process's memory map that
    // the main thread's own allocations wait for, and a thread at the lowest priority can be
    // kept off the core for long while it holds it.
    while (!heldFrees_.empty() && std::chrono::steady_clock::now() < deadline) {
        sdlmemory::release(heldFrees_.back());
        heldFrees_.pop_back();
    }
    return waitForDecoder(deadline) && heldFrees_.empty();
}

void TextureCache::freeHeldMemory() {
    HeldFrees::freeAll(heldFrees_);
    heldFrees_.clear();
}

void TextureCache::removeAllTextures() {
    freeHeldMemory();
    pending_.clear();
    decoding_.clear();
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [path, t] : all) t->release();
}

}  // namespace eng
