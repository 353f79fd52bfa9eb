// TextureCache: decodes each image file once; a file that cannot be loaded is logged once and
// stands as an empty texture. Atlas pages are composed from their images' files: each image is
// copied to its place with a two-pixel border of its own edge pixels, so linear filtering at its
// edge samples what a lone texture clamped to its edge would. Painted pages get the same pixels
// piece by piece.
#include "engine/render/texture_cache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/texture.h"

namespace engine {

// Pixels decoded ahead on a thread, by file name, until taken: a fixed list for the first screen
// (prefetch: taking one waits for it however far the thread is) or a queue fed as pages are made
// (read-ahead: one not started yet is given up to the caller, and the decoded pixels not taken
// stay under a byte cap). One worker loop serves both.
struct TextureCache::Prefetched {
  enum class State { Queued, Decoding, Done };
  // Pixels nobody took, and files queued behind them, wanted this many frames before a file now
  // held up by the cap, are dropped: a page made but not drawn since (a pop-up never opened, a
  // screen on its way out) must not hold up the next screen's. Its painter then decodes them, as
  // files never read ahead.
  static constexpr unsigned long kStaleFrames = 60;
  struct Entry {
    State state = State::Queued;
    bool ok = false;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    unsigned long since = 0;  // frames counted when it was queued, then when it was decoded
  };
  std::mutex mutex;
  std::condition_variable ready;  // an entry is done
  std::condition_variable work;   // the queue, the held bytes, the pause or stop changed
  std::map<std::string, Entry> entries;
  std::deque<std::string> queue;
  size_t held = 0, cap = SIZE_MAX;  // bytes of decoded pixels not taken; the most of them
  bool waitQueued = false;          // take() waits for a queued file too (prefetch)
  bool stop = false;
  std::atomic<bool> paused{false};
  std::atomic<size_t> queued{0};         // queue.size(), read without the lock by pause()
  std::atomic<unsigned long> frames{0};  // frames the platform paused it over
  std::thread worker;

  ~Prefetched() { shutdown(); }

  // Takes a file's pixels (waiting while it is decoded); false for a file not here, one not
  // started yet (read-ahead: the worker then skips it, so nothing waits behind a page not drawn),
  // or one that failed.
  bool take(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::unique_lock<std::mutex> lock(mutex);
    auto it = entries.find(file);
    if (it == entries.end()) return false;
    if (it->second.state == State::Queued && !waitQueued) {
      entries.erase(it);
      return false;
    }
    ready.wait(lock, [&] { return it->second.state == State::Done; });
    const bool ok = it->second.ok;
    held -= std::min(held, it->second.rgba.size());
    if (ok) {
      w = it->second.w;
      h = it->second.h;
      rgba.swap(it->second.rgba);
    }
    entries.erase(it);
    work.notify_one();
    return ok;
  }

  // Whether taking the file now would neither wait nor leave the decode to the caller.
  bool isReady(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(file);
    return it == entries.end() || it->second.state == State::Done;
  }

  bool has(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    return entries.count(file) > 0;
  }

  // Queues files for the worker (started when first needed); those already there stay, wanted
  // again from now.
  void add(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(mutex);
    if (stop) return;
    for (const std::string& file : files) {
      auto found = entries.find(file);
      if (found != entries.end()) {
        found->second.since = std::max(found->second.since, frames.load());
        continue;
      }
      Entry& entry = entries[file];
      entry.state = State::Queued;
      entry.since = frames;
      queue.push_back(file);
    }
    queued = queue.size();
    if (!worker.joinable()) worker = std::thread([this] { run(); });
    work.notify_one();
  }

  // Drops what these files have here, decoded or not (their page was let go before it was drawn).
  void forget(const std::vector<std::string>& files) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& file : files) {
      auto it = entries.find(file);
      if (it == entries.end()) continue;
      if (it->second.state == State::Done) held -= std::min(held, it->second.rgba.size());
      entries.erase(it);  // one being decoded is dropped by the worker when it finds no entry
    }
    work.notify_one();
  }

  // Waits until the worker has nothing it may do now: no file queued or being decoded, or the
  // cap reached with nothing old enough to give way.
  void settle() {
    std::unique_lock<std::mutex> lock(mutex);
    work.notify_one();  // what may give way changes with the frames counted
    ready.wait(lock, [&] {
      if (stop || worker.get_id() == std::thread::id()) return true;
      if (!queue.empty() && !underCap()) return true;
      for (const auto& entry : entries)
        if (entry.second.state != State::Done) return false;
      return true;
    });
  }
  // Called around every frame: the lock is taken only to wake a worker with files waiting.
  void pause(bool on) {
    paused = on;
    if (!on) ++frames;
    if (on || queued == 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    work.notify_one();
  }
  size_t heldBytes() {
    std::lock_guard<std::mutex> lock(mutex);
    return held;
  }

  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    work.notify_all();
    if (worker.joinable()) worker.join();
  }

  // With the cap reached, drops what was wanted more than kStaleFrames before the newest file
  // waiting behind it (decoded or queued; the worker skips a queued file it finds gone); true
  // when the held bytes are then under the cap. Called with the lock.
  bool underCap() {
    if (held < cap) return true;
    bool waiting = false;
    unsigned long newest = 0;
    for (const auto& entry : entries) {
      if (entry.second.state != State::Queued) continue;
      waiting = true;
      newest = std::max(newest, entry.second.since);
    }
    if (!waiting) return false;
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.state != State::Decoding && it->second.since + kStaleFrames < newest) {
        if (it->second.state == State::Done) held -= std::min(held, it->second.rgba.size());
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    return held < cap;
  }

  // The worker: one file at a time, in queue order, while unpaused and the held bytes are under
  // the cap. The thread touches only this store and the files (no textures: reference counts
  // are for one thread).
  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      work.wait(lock, [&] { return stop || (!paused && !queue.empty() && underCap()); });
      if (stop) return;
      const std::string file = queue.front();
      queue.pop_front();
      queued = queue.size();
      auto it = entries.find(file);
      if (it == entries.end() || it->second.state != State::Queued) continue;
      it->second.state = State::Decoding;
      lock.unlock();
      Entry decoded;
      std::vector<uint8_t> data;
      if (FileUtils::getInstance()->getData(file, data)) {
        decoded.ok =
            Texture::decodePngPixels(data.data(), data.size(), decoded.w, decoded.h, decoded.rgba);
      }
      decoded.state = State::Done;
      decoded.since = frames;
      lock.lock();
      it = entries.find(file);
      if (it != entries.end()) {
        held += decoded.rgba.size();
        it->second = std::move(decoded);
      }
      ready.notify_all();
    }
  }
};

namespace {

constexpr int kBorder = 2;
// Rows of an image decoded and painted onto its page at a time.
constexpr int kBandRows = 32;
constexpr int kMaxPageSide = 4096;

// Copies an image onto the page at (x, y), its edge pixels repeated kBorder pixels outwards.
void blitWithBorder(const Texture& image, std::vector<uint8_t>& page, int pageW, int pageH, int x,
                    int y) {
  const int w = image.getWidth(), h = image.getHeight();
  const std::vector<uint8_t>& src = image.getPixels();
  for (int row = -kBorder; row < h + kBorder; ++row) {
    const int py = y + row;
    if (py < 0 || py >= pageH) continue;
    const int sy = std::clamp(row, 0, h - 1);
    for (int col = -kBorder; col < w + kBorder; ++col) {
      const int px = x + col;
      if (px < 0 || px >= pageW) continue;
      const int sx = std::clamp(col, 0, w - 1);
      std::memcpy(&page[(static_cast<size_t>(py) * pageW + px) * 4],
                  &src[(static_cast<size_t>(sy) * w + sx) * 4], 4);
    }
  }
}

// Decodes an image file without logging (for getting pixels back; the first decode logged).
bool decodePixels(const std::string& filename, int& w, int& h, std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> data;
  if (!FileUtils::getInstance()->getData(filename, data)) return false;
  Texture* image = Texture::createWithImageData(data.data(), data.size(), filename);
  if (image == nullptr) return false;
  w = image->getWidth();
  h = image->getHeight();
  rgba.swap(image->mutablePixels());
  return true;
}

using PlacedImage = TextureCache::PlacedImage;

// The fields of a line, split at spaces and tabs.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A whole field as a decimal int (optional sign); false for anything else or out of range.
bool parseInt(const std::string& field, int& out) {
  if (field.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(field.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

// The pixels of a page holding these images (for getting a dropped page back).
bool recomposePage(const std::vector<PlacedImage>& images, int pageW, int pageH,
                   std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(pageW) * pageH * 4, 0);
  for (const PlacedImage& image : images) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodePixels(image.file, w, h, rgba) || w != image.w || h != image.h) return false;
    Texture* decoded = Texture::createWithPixels(w, h, std::move(rgba), image.file);
    if (decoded == nullptr) return false;
    blitWithBorder(*decoded, out, pageW, pageH, image.x, image.y);
  }
  return true;
}

// Puts the part [x0, x1) x [y0, y1) (page coordinates) of an image placed at (x, y) and
// extended by its repeated edge pixels, clipped to the page.
void putEdge(const Texture::Piece& put, const uint8_t* src, int w, int h, int x, int y, int x0,
             int y0, int x1, int y1, int pageW, int pageH) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, pageW);
  y1 = std::min(y1, pageH);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<uint8_t> strip(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
  uint8_t* out = strip.data();
  for (int py = y0; py < y1; ++py) {
    const int sy = src == nullptr ? 0 : std::clamp(py - y, 0, h - 1);
    for (int px = x0; px < x1; ++px, out += 4) {
      if (src == nullptr) continue;  // a clear place
      const int sx = std::clamp(px - x, 0, w - 1);
      std::memcpy(out, &src[(static_cast<size_t>(sy) * w + sx) * 4], 4);
    }
  }
  put(x0, y0, x1 - x0, y1 - y0, strip.data());
}

// The images of a page in the order they are painted and read ahead: largest first, so the
// largest decode comes while least of the page is in memory.
std::vector<PlacedImage> paintOrder(std::vector<PlacedImage> images) {
  std::stable_sort(images.begin(), images.end(), [](const PlacedImage& a, const PlacedImage& b) {
    return static_cast<long>(a.w) * a.h > static_cast<long>(b.w) * b.h;
  });
  return images;
}

// The pieces of the images painted on a page (a lone image is a page of one), one part each;
// the pixels come from the first screen's prefetch or the read-ahead when they have them.
struct PagePainter {
  std::vector<PlacedImage> images;  // in paint order
  int pageW = 0, pageH = 0;
  std::shared_ptr<TextureCache::Prefetched> ahead, readAhead;

  bool ready(size_t i) const {
    const std::string& file = images[i].file;
    return (ahead == nullptr || ahead->isReady(file)) &&
           (readAhead == nullptr || readAhead->isReady(file));
  }
  bool paint(size_t i, const Texture::Piece& put) const;
};

// Paints one image: the image, then its border of repeated edge pixels as four strips, as
// blitWithBorder composes it (clipped to the page: none for a lone image). An image that cannot
// be decoded is logged and its place put clear.
bool PagePainter::paint(size_t i, const Texture::Piece& put) const {
  const PlacedImage* image = &images[i];
  const int x = image->x, y = image->y, w = image->w, h = image->h;
  bool painted = false;
  auto paint = [&](int dw, int dh, const uint8_t* src) {
    if (dw != w || dh != h) return;
    put(x, y, w, h, src);
    putEdge(put, src, w, h, x, y, x - kBorder, y - kBorder, x + w + kBorder, y, pageW, pageH);
    putEdge(put, src, w, h, x, y, x - kBorder, y + h, x + w + kBorder, y + h + kBorder, pageW,
            pageH);
    putEdge(put, src, w, h, x, y, x - kBorder, y, x, y + h, pageW, pageH);
    putEdge(put, src, w, h, x, y, x + w, y, x + w + kBorder, y + h, pageW, pageH);
    painted = true;
  };
  int dw = 0, dh = 0;
  std::vector<uint8_t> rgba;
  if ((ahead != nullptr && ahead->take(image->file, dw, dh, rgba)) ||
      (readAhead != nullptr && readAhead->take(image->file, dw, dh, rgba))) {
    paint(dw, dh, rgba.data());
  } else {
    std::vector<uint8_t> data;
    if (FileUtils::getInstance()->getData(image->file, data)) {
      // A band of rows at a time, each with the part of the border beside it: the image is
      // never whole in memory as RGBA (the decoder keeps only its inflated rows, about a byte a
      // pixel for a palette image).
      const bool fits = Texture::decodePngBands(
          data.data(), data.size(), kBandRows,
          [&](int pw, int ph, int row, int rows, const uint8_t* band) {
            if (pw != w || ph != h) return;
            const int top = y + row;
            put(x, top, w, rows, band);
            putEdge(put, band, w, rows, x, top, x - kBorder, top, x, top + rows, pageW, pageH);
            putEdge(put, band, w, rows, x, top, x + w, top, x + w + kBorder, top + rows, pageW,
                    pageH);
            if (row == 0)
              putEdge(put, band, w, rows, x, top, x - kBorder, y - kBorder, x + w + kBorder, y,
                      pageW, pageH);
            if (row + rows == h)
              putEdge(put, band, w, rows, x, top, x - kBorder, y + h, x + w + kBorder,
                      y + h + kBorder, pageW, pageH);
            painted = true;
          });
      painted = painted && fits;
    }
  }
  if (!painted) {
    logWarning("TextureCache: cannot decode image file '%s'%s; its place stays clear",
               image->file.c_str(), pageW == w && pageH == h ? "" : " for its atlas page");
    putEdge(put, nullptr, w, h, x, y, x - kBorder, y - kBorder, x + w + kBorder, y + h + kBorder,
            pageW, pageH);
  }
  return painted;
}

// An image file's size and whether it is opaque, from its PNG header; false, with the line that
// says why, when the file cannot be read or is not a PNG.
bool readImageHeader(const std::string& file, int& w, int& h, bool& opaque) {
  std::vector<uint8_t> data;
  std::string why;
  if (!FileUtils::getInstance()->getData(file, data)) {
    logWarning("TextureCache: cannot read image file '%s'", file.c_str());
    return false;
  }
  if (!Texture::readPngHeader(data.data(), data.size(), w, h, opaque, &why)) {
    logWarning("TextureCache: cannot decode image file '%s' (%s)", file.c_str(), why.c_str());
    return false;
  }
  return true;
}

}  // namespace

Texture* TextureCache::paintedPage(const std::string& name, const Page& page) {
  std::vector<PlacedImage> placed;
  for (const std::string& file : page.images) {
    Placement& at = placements_[file];
    int w = 0, h = 0;
    bool opaque = false;
    if (!readImageHeader(file, w, h, opaque)) {
      failed_[file] = true;
    } else if (w != at.w || h != at.h) {
      logWarning("TextureCache: '%s' is %dx%d, its atlas place %dx%d; drawn on its own",
                 file.c_str(), w, h, at.w, at.h);
      failed_[file] = true;
      Texture* image = decodeFile(file);
      if (image != nullptr) textures_[file].reset(image);
    } else {
      at.opaque = opaque;
      placed.push_back({file, at.x, at.y, at.w, at.h});
    }
  }
  Texture* texture = paintedTexture(paintOrder(std::move(placed)), page.width, page.height,
                                    "<atlas " + name + ">", false);
  if (texture == nullptr) return nullptr;
  pages_[name].reset(texture);
  return texture;
}

Texture* TextureCache::paintedTexture(std::vector<PlacedImage> images, int w, int h,
                                      const std::string& key, bool opaque) {
  auto painter = std::make_shared<PagePainter>();
  painter->images = std::move(images);
  painter->pageW = w;
  painter->pageH = h;
  painter->ahead = prefetched_;
  painter->readAhead = readAhead_;
  if (readAhead_ != nullptr) {
    // In the order they are painted, so the first asked for is the first decoded; those the
    // first screen's prefetch has come from there.
    std::vector<std::string> files;
    for (const PlacedImage& image : painter->images) {
      if (prefetched_ == nullptr || !prefetched_->has(image.file)) files.push_back(image.file);
    }
    readAhead_->add(files);
  }
  Texture::Parts parts;
  parts.count = painter->images.size();
  parts.paint = [painter](size_t i, const Texture::Piece& put) { return painter->paint(i, put); };
  parts.ready = [painter](size_t i) { return painter->ready(i); };
  return Texture::createPainted(w, h, std::move(parts), key, opaque);
}

Texture* TextureCache::deferredFile(const std::string& filename) {
  int w = 0, h = 0;
  bool opaque = false;
  if (!readImageHeader(filename, w, h, opaque)) return nullptr;
  ++decodes_;
  return paintedTexture({{filename, 0, 0, w, h}}, w, h, filename, opaque);
}

Texture* TextureCache::decodeFile(const std::string& filename) {
  Texture* texture = nullptr;
  std::vector<uint8_t> data;
  int w = 0, h = 0;
  std::vector<uint8_t> ahead;
  if (prefetched_ != nullptr && prefetched_->take(filename, w, h, ahead)) {
    ++decodes_;
    texture = Texture::createWithPixels(w, h, std::move(ahead), filename);
  } else if (!FileUtils::getInstance()->getData(filename, data)) {
    logWarning("TextureCache: cannot read image file '%s'", filename.c_str());
  } else {
    ++decodes_;
    std::string why;
    texture = Texture::createWithImageData(data.data(), data.size(), filename, &why);
    if (texture == nullptr)
      logWarning("TextureCache: cannot decode image file '%s' (%s)", filename.c_str(), why.c_str());
  }
  if (texture != nullptr) {
    texture->setRestorer([filename](std::vector<uint8_t>& rgba) {
      int w = 0, h = 0;
      return decodePixels(filename, w, h, rgba);
    });
  }
  return texture;
}

Texture* TextureCache::composePage(const std::string& name, const Page& page) {
  if (paintedPages_) return paintedPage(name, page);
  std::vector<uint8_t> pixels;
  composePixels(page, pixels);
  std::vector<PlacedImage> placed;
  for (const std::string& file : page.images) {
    const Placement& at = placements_[file];
    if (!failed_[file]) placed.push_back({file, at.x, at.y, at.w, at.h});
  }
  Texture* texture =
      Texture::createWithPixels(page.width, page.height, std::move(pixels), "<atlas " + name + ">");
  if (texture == nullptr) return nullptr;
  const int w = page.width, h = page.height;
  texture->setRestorer(
      [placed, w, h](std::vector<uint8_t>& rgba) { return recomposePage(placed, w, h, rgba); });
  pages_[name].reset(texture);
  return texture;
}

Texture* TextureCache::hostedImage(const std::string& filename, const Placement& at) {
  const Page& page = atlasPages_[at.page];
  const std::string key = "<atlas " + at.page + ">";
  if (!GlyphAtlas::hasBlock(page.font, key)) {
    std::vector<uint8_t> pixels;
    composePixels(page, pixels);
    if (!GlyphAtlas::hostBlock(page.font, key, page.width, page.height, pixels)) return nullptr;
  }
  // Composing may have cached a misfit image on its own.
  if (textures_.count(filename) > 0 || failed_[filename]) return nullptr;
  return GlyphAtlas::hostedRegion(page.font, key, at.x, at.y, at.w, at.h, at.opaque, filename);
}

void TextureCache::composePixels(const Page& page, std::vector<uint8_t>& pixels) {
  pixels.assign(static_cast<size_t>(page.width) * page.height * 4, 0);
  for (const std::string& file : page.images) {
    Placement& at = placements_[file];
    Texture* image = decodeFile(file);
    if (image == nullptr) {
      failed_[file] = true;  // logged; it stays an empty texture as a lone file would
    } else if (image->getWidth() != at.w || image->getHeight() != at.h) {
      logWarning("TextureCache: '%s' is %dx%d, its atlas place %dx%d; drawn on its own",
                 file.c_str(), image->getWidth(), image->getHeight(), at.w, at.h);
      failed_[file] = true;
      textures_[file].reset(image);
    } else {
      blitWithBorder(*image, pixels, page.width, page.height, at.x, at.y);
      at.opaque = image->isOpaque();
    }
  }
}

Texture* TextureCache::addImage(const std::string& filename) {
  auto it = textures_.find(filename);
  if (it != textures_.end()) return it->second.get();

  Texture* texture = nullptr;
  auto placed = placements_.find(filename);
  if (placed != placements_.end()) {
    const Placement& at = placed->second;
    Page& page = atlasPages_[at.page];
    if (!page.font.empty()) {
      // On a font's glyph page; where there is no room for it there, on a page of its own.
      texture = hostedImage(filename, at);
      it = textures_.find(filename);
      if (it != textures_.end()) return it->second.get();
      if (texture == nullptr && !failed_[filename]) page.font.clear();
    }
    if (page.font.empty()) {
      auto composed = pages_.find(at.page);
      Texture* pageTexture =
          composed != pages_.end() ? composed->second.get() : composePage(at.page, page);
      // Composing may have cached a misfit image on its own.
      it = textures_.find(filename);
      if (it != textures_.end()) return it->second.get();
      if (pageTexture != nullptr && !failed_[filename]) {
        const float pw = static_cast<float>(pageTexture->getWidth());
        const float ph = static_cast<float>(pageTexture->getHeight());
        const Rect uv(at.x / pw, at.y / ph, at.w / pw, at.h / ph);
        texture = Texture::createRegion(pageTexture, at.w, at.h, uv, at.opaque, filename);
      }
    }
  } else {
    // With painted pages a lone image is painted too: only its header is read now.
    texture = paintedPages_ ? deferredFile(filename) : decodeFile(filename);
  }
  if (texture == nullptr) texture = Texture::createWithPixels(0, 0, {}, filename);
  if (texture == nullptr) return nullptr;  // out of memory
  textures_[filename].reset(texture);
  return texture;
}

size_t TextureCache::removeUnused() {
  size_t removed = 0;
  auto sweep = [&](std::map<std::string, RefPtr<Texture>>& textures, bool keepEmpty) {
    for (auto it = textures.begin(); it != textures.end();) {
      Texture* texture = it->second.get();
      // An empty one stands for a file that failed: kept, so the failure is logged once.
      if (texture->getReferenceCount() == 1 && !(keepEmpty && texture->getWidth() == 0)) {
        // A lone image let go before it was drawn: what was read ahead for it goes too.
        if (readAhead_ != nullptr && keepEmpty && texture->hasPainter())
          readAhead_->forget({it->first});
        it->second.reset();
        it = textures.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
  };
  sweep(textures_, true);
  if (readAhead_ != nullptr) {
    // Pixels read ahead for a page let go before it was drawn are not wanted any more.
    for (const auto& entry : pages_) {
      if (entry.second->getReferenceCount() != 1) continue;
      auto page = atlasPages_.find(entry.first);
      if (page != atlasPages_.end()) readAhead_->forget(page->second.images);
    }
  }
  sweep(pages_, false);  // after the regions, which hold their pages
  return removed;
}

bool TextureCache::loadAtlasIndex(const std::string& indexFile) {
  std::string text;
  if (!FileUtils::getInstance()->getString(indexFile, text)) {
    logWarning("TextureCache: cannot read atlas index '%s'; images load one by one",
               indexFile.c_str());
    return false;
  }
  // Parsed by hand, not with string streams: those would bring the C++ locale machinery into
  // every build, which costs the page size and start-up time.
  size_t pos = 0;
  auto nextLine = [&](std::string& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line.assign(text, pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return true;
  };
  std::string line, header;
  nextLine(header);
  if (header.rfind("picname-atlas 1", 0) != 0) {
    logWarning("TextureCache: '%s' is not an atlas index; images load one by one",
               indexFile.c_str());
    return false;
  }
  std::map<std::string, Placement> placements;
  std::map<std::string, Page> pages;
  std::string current;
  int lineNo = 1;
  while (nextLine(line)) {
    ++lineNo;
    const std::vector<std::string> fields = splitFields(line);
    if (fields.empty()) continue;
    const std::string& first = fields[0];
    bool ok = true;
    if (first == "page") {
      Page page;
      ok = fields.size() >= 4 && parseInt(fields[2], page.width) &&
           parseInt(fields[3], page.height) && page.width > 0 && page.height > 0 &&
           page.width <= kMaxPageSide && page.height <= kMaxPageSide && pages.count(fields[1]) == 0;
      // "glyphs FONT" after the size: the page's images go onto that font's glyph page.
      if (ok && fields.size() > 4) ok = fields.size() == 6 && fields[4] == "glyphs";
      if (ok && fields.size() == 6) page.font = fields[5];
      if (ok) {
        current = fields[1];
        pages[current] = page;
      }
    } else {
      Placement at;
      at.page = current;
      ok = !current.empty() && fields.size() >= 5 && parseInt(fields[1], at.x) &&
           parseInt(fields[2], at.y) && parseInt(fields[3], at.w) && parseInt(fields[4], at.h);
      const Page& page = pages[current];
      ok = ok && at.w > 0 && at.h > 0 && at.x >= 0 && at.y >= 0 && at.x + at.w <= page.width &&
           at.y + at.h <= page.height && placements.count(first) == 0;
      if (ok) {
        placements[first] = at;
        pages[current].images.push_back(first);
      }
    }
    if (!ok) {
      logWarning("TextureCache: %s:%d: bad atlas line; images load one by one", indexFile.c_str(),
                 lineNo);
      return false;
    }
  }
  for (auto& entry : placements) placements_[entry.first] = entry.second;
  for (auto& entry : pages) atlasPages_[entry.first] = entry.second;
  return true;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  endPrefetch();
  setReadAhead(0);
  removeAll();
}

void TextureCache::setReadAhead(size_t maxBytes) {
  if (readAhead_ != nullptr) readAhead_->shutdown();
  readAhead_.reset();
  if (maxBytes == 0) return;
  readAhead_ = std::make_shared<Prefetched>();
  readAhead_->cap = maxBytes;
}

void TextureCache::pauseReadAhead(bool paused) {
  if (readAhead_ != nullptr) readAhead_->pause(paused);
}

void TextureCache::settleReadAhead() {
  if (readAhead_ != nullptr) readAhead_->settle();
}

size_t TextureCache::readAheadBytes() const {
  return readAhead_ != nullptr ? readAhead_->heldBytes() : 0;
}

void TextureCache::prefetch(const std::vector<std::string>& files) {
  endPrefetch();
  if (files.empty()) return;
  prefetched_ = std::make_shared<Prefetched>();
  prefetched_->waitQueued = true;
  prefetched_->add(files);
}

void TextureCache::endPrefetch() {
  if (prefetched_ == nullptr) return;
  prefetched_->settle();
  prefetched_->shutdown();
  {
    std::lock_guard<std::mutex> lock(prefetched_->mutex);
    prefetched_->entries.clear();
  }
  prefetched_.reset();
}

void TextureCache::removeAll() {
  // One by one in name order, then the entries; regions before the pages they hold.
  for (auto& entry : textures_) entry.second.reset();
  textures_.clear();
  for (auto& entry : pages_) entry.second.reset();
  pages_.clear();
  if (readAhead_ != nullptr) {
    for (const auto& page : atlasPages_) readAhead_->forget(page.second.images);
  }
  placements_.clear();
  atlasPages_.clear();
  failed_.clear();
}

}  // namespace engine
