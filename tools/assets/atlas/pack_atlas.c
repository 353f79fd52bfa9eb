/* pack_atlas: lays out images on atlas pages with stb_rect_pack and writes the index the engine
 * reads to compose each page from the per-file images when a screen first needs one of them
 * (the small per-file PNGs stay what is shipped and downloaded).
 *   pack_atlas ASSET_DIR LIST INDEX_NAME
 * LIST has one page a line, "PAGE atlas: IMAGE.png ..." ('#' starts a comment), or
 * "PAGE glyphs FONT: IMAGE.png ..." for a small page the engine puts on FONT's glyph texture (at
 * most kGlyphPageWidth wide), so those images batch with the font's labels. Each image gets room
 * for a border of its own edge pixels (the engine fills it), so linear filtering at its edges
 * samples what a lone texture clamped to its edge would. Writes ASSET_DIR/INDEX_NAME:
 *   picname-atlas 1
 *   page PAGE WIDTH HEIGHT [glyphs FONT]
 *   IMAGE.png X Y W H          (its place on the page above, pixels, top-left origin)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

/* kGlyphPageWidth: what fits across the engine's glyph pages (512 pixels, less a gutter). */
enum { kBorder = 2, kMaxImages = 64, kMaxSide = 2048, kGlyphPageWidth = 448 };

typedef struct {
  char name[128];
  int w, h;
} Image;

static int tryPack(Image* images, int n, int width, int height, stbrp_rect* rects) {
  stbrp_context ctx;
  static stbrp_node nodes[kMaxSide];
  stbrp_init_target(&ctx, width, height, nodes, kMaxSide);
  for (int i = 0; i < n; ++i) {
    rects[i].id = i;
    rects[i].w = images[i].w + 2 * kBorder;
    rects[i].h = images[i].h + 2 * kBorder;
  }
  return stbrp_pack_rects(&ctx, rects, n);
}

/* Packs one page; returns 0 on success. */
static int packPage(const char* dir, const char* page, const char* font, char** names, int n,
                    FILE* index) {
  Image images[kMaxImages];
  char path[1024];
  for (int i = 0; i < n; ++i) {
    Image* im = &images[i];
    snprintf(im->name, sizeof im->name, "%s", names[i]);
    snprintf(path, sizeof path, "%s/%s", dir, names[i]);
    int channels = 0;
    if (!stbi_info(path, &im->w, &im->h, &channels)) {
      fprintf(stderr, "pack_atlas: cannot read %s\n", path);
      return 1;
    }
  }
  /* The smallest page (by area) of the widths tried that holds every image. */
  stbrp_rect rects[kMaxImages], best[kMaxImages];
  int bestW = 0, bestH = 0;
  long bestArea = 0;
  const int maxWidth = font != NULL ? kGlyphPageWidth : kMaxSide;
  for (int width = 128; width <= maxWidth; width += 64) {
    if (!tryPack(images, n, width, kMaxSide, rects)) continue;
    int height = 0;
    for (int i = 0; i < n; ++i) {
      if (rects[i].y + rects[i].h > height) height = rects[i].y + rects[i].h;
    }
    if (bestArea == 0 || (long)width * height < bestArea) {
      bestArea = (long)width * height;
      bestW = width;
      bestH = height;
      memcpy(best, rects, sizeof(stbrp_rect) * n);
    }
  }
  if (bestArea == 0) {
    fprintf(stderr, "pack_atlas: %s: the images do not fit %dx%d\n", page, maxWidth, kMaxSide);
    return 1;
  }
  if (font != NULL) {
    fprintf(index, "page %s %d %d glyphs %s\n", page, bestW, bestH, font);
  } else {
    fprintf(index, "page %s %d %d\n", page, bestW, bestH);
  }
  for (int i = 0; i < n; ++i) {
    const Image* im = &images[best[i].id];
    fprintf(index, "%s %d %d %d %d\n", im->name, best[i].x + kBorder, best[i].y + kBorder, im->w,
            im->h);
  }
  printf("pack_atlas: %s %dx%d, %d images\n", page, bestW, bestH, n);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: pack_atlas ASSET_DIR LIST INDEX_NAME\n");
    return 2;
  }
  FILE* list = fopen(argv[2], "r");
  if (list == NULL) {
    fprintf(stderr, "pack_atlas: cannot read %s\n", argv[2]);
    return 1;
  }
  char indexPath[1024];
  snprintf(indexPath, sizeof indexPath, "%s/%s", argv[1], argv[3]);
  FILE* index = fopen(indexPath, "w");
  if (index == NULL) {
    fprintf(stderr, "pack_atlas: cannot write %s\n", indexPath);
    return 1;
  }
  fprintf(index, "picname-atlas 1\n");
  char line[4096];
  int status = 0;
  while (status == 0 && fgets(line, sizeof line, list) != NULL) {
    char* hash = strchr(line, '#');
    if (hash != NULL) *hash = '\0';
    char* colon = strchr(line, ':');
    if (colon == NULL) continue;
    *colon = '\0';
    char page[256], kind[64] = "", font[256] = "";
    if (sscanf(line, "%255s %63s %255s", page, kind, font) < 1) continue;
    const int glyphs = strcmp(kind, "glyphs") == 0;
    if (glyphs && font[0] == '\0') {
      fprintf(stderr, "pack_atlas: %s: 'glyphs' names no font\n", page);
      status = 1;
      break;
    }
    char* names[kMaxImages];
    int n = 0;
    for (char* tok = strtok(colon + 1, " \t\r\n"); tok != NULL && n < kMaxImages;
         tok = strtok(NULL, " \t\r\n")) {
      names[n++] = tok;
    }
    status = packPage(argv[1], page, glyphs ? font : NULL, names, n, index);
  }
  fclose(list);
  if (fclose(index) != 0) status = 1;
  return status;
}
