// TextureCache: each image file is decoded once per process, whatever screen asks for it. Images
// named in an atlas index draw from a shared page, composed from their files when one of them is
// first asked for (or painted image by image when first uploaded, see setPaintedPages); a page
// the index puts on a font's glyph page is composed into that texture, so its images batch with
// the font's labels. The director owns it (and hands it on across Director::reset); nodes reach
// it through NodeHooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Texture;

class TextureCache {
 public:
  TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();
  // The texture for an asset name (retained by the cache). A missing or undecodable file logs one
  // line naming it and gives an empty texture of size 0 (also cached, so it logs once). An image
  // of an atlas page comes as a region of that page, of the image's own size.
  Texture* addImage(const std::string& filename);
  // Reads an atlas index (the asset build's images.atlas format): from then on the images it
  // names are regions of its pages. False, after a log line, for a missing or malformed index.
  bool loadAtlasIndex(const std::string& indexFile);
  // Releases the textures (and atlas pages) nothing but the cache holds, e.g. those of a screen
  // just replaced; they load again when asked for. Returns how many were released.
  size_t removeUnused();
  // Whether atlas pages are painted rather than composed: with it on, asking for an image of a
  // page reads only the headers of the page's files (size, opacity), and the page's images are
  // decoded one at a time when a renderer first uploads it, each dropped after its piece went up,
  // so no whole page is ever in memory. A file found damaged then is logged and leaves its place
  // clear. Off by default (everything is decoded when first asked for, as a renderer without
  // piecewise uploads needs); the desktop window turns it on.
  void setPaintedPages(bool on) { paintedPages_ = on; }
  // Starts decoding these image files on a thread of its own (a platform does so while its
  // window opens). When one is then asked for, on its own or while its atlas page is painted,
  // its pixels come from there, waited for if need be; one that failed there is read again the
  // usual way (which logs it). endPrefetch() waits for the thread and frees what nobody took.
  void prefetch(const std::vector<std::string>& files);
  void endPrefetch();
  // With painted pages: each page, when made, queues its images on a thread of its own that
  // decodes them ahead (largest first, as the upload takes them), holding at most maxBytes of
  // decoded pixels not yet taken; the upload then takes them from there (waiting for one being
  // decoded, decoding itself one not started). A page let go before it is drawn drops what was
  // read for it. What was wanted 60 frames (counted by pauseReadAhead) before a file now waiting
  // behind the cap, read or queued, is dropped for it (a pop-up never opened must not hold up the
  // next screen), and its page decodes it when drawn. 0 (the default) turns it off and ends the
  // thread.
  void setReadAhead(size_t maxBytes);
  // While paused the thread starts no new file (a platform pauses it over each frame's own work,
  // so it decodes while the main thread waits for the swap and the next frame).
  void pauseReadAhead(bool paused);
  // Waits until the read-ahead thread has done what it may (nothing queued or being decoded, or
  // the cap reached), and the decoded bytes it holds that nothing took yet.
  void settleReadAhead();
  size_t readAheadBytes() const;
  struct Prefetched;    // shared by the decoding thread and the painters of pages
  struct PlacedImage {  // an image file at its place on a page
    std::string file;
    int x, y, w, h;
  };
  size_t size() const { return textures_.size(); }
  unsigned long decodeCount() const { return decodes_; }
  // Forgets every texture (GPU handles must already be released by the renderer) and the atlas
  // index.
  void removeAll();

 private:
  struct Placement {
    std::string page;
    int x = 0, y = 0, w = 0, h = 0;
    bool opaque = false;  // known once the page is composed
  };
  struct Page {
    int width = 0, height = 0;
    std::vector<std::string> images;
    std::string font;  // hosted on this font's glyph page (none: a texture of its own)
  };
  Texture* decodeFile(const std::string& filename);
  // A lone image whose header alone is read now (painted pages): decoded when first uploaded,
  // read ahead meanwhile. nullptr, after a log line, when the file or its header fails.
  Texture* deferredFile(const std::string& filename);
  // A painted texture of these images (in paint order), queued for the read-ahead.
  Texture* paintedTexture(std::vector<PlacedImage> images, int w, int h, const std::string& key,
                          bool opaque);
  Texture* composePage(const std::string& name, const Page& page);
  Texture* paintedPage(const std::string& name, const Page& page);
  // The page's images decoded, each at its place with its border (misfits and failures noted).
  void composePixels(const Page& page, std::vector<uint8_t>& pixels);
  // An image of a page hosted on a font's glyph page; nullptr when that cannot be.
  Texture* hostedImage(const std::string& filename, const Placement& at);
  std::shared_ptr<Prefetched> prefetched_;
  std::shared_ptr<Prefetched> readAhead_;
  std::map<std::string, RefPtr<Texture>> textures_;
  std::map<std::string, RefPtr<Texture>> pages_;  // composed pages by page name
  std::map<std::string, Placement> placements_;
  std::map<std::string, Page> atlasPages_;
  std::map<std::string, bool> failed_;  // atlas images that could not be placed, by name
  unsigned long decodes_ = 0;
  bool paintedPages_ = false;
};

}  // namespace engine
